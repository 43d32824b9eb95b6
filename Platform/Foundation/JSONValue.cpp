/*
 * Parses a whole JSON text into one shared document and hands out JSONValue views of it. Each view
 * holds the document's shared_ptr, a pointer to one node and the coding path to it, so a child
 * view keeps the document alive. During parsing StrictDOMBuilder uses jsonExactInt64 to store
 * numbers such as 1.0 as integers, which int64Value relies on later. Accessors convert nothing
 * between JSON types: null gives valueNotFound and another wrong type gives typeMismatch, both
 * with the path.
 */
#include "Platform/Foundation/JSONValue.h"

#include <cctype>
#include <limits>
#include <string>

namespace platform {
namespace {

const char* typeName(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::object: return "an object";
        case nlohmann::json::value_t::array: return "an array";
        case nlohmann::json::value_t::string: return "a string";
        case nlohmann::json::value_t::boolean: return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float: return "a number";
        default: return "an unsupported value";
    }
}

// At the top level the key stands alone: "" and "image" give "image", while "image[0]" and "name"
// give "image[0].name".
std::string childPath(const std::string& parent, std::string_view key) {
    if (parent.empty()) return std::string(key);
    return parent + "." + std::string(key);
}

// isdigit is undefined for negative values, which plain char can hold for bytes above 0x7F.
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Builds the document like the library's own DOM builder, but decides the integer rule on
// each fractional or exponent number's text: exactly integral in-range numbers are stored
// as integers, everything else stays floating point (which 64-bit decoding refuses).
class StrictDOMBuilder : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
public:
    using Base = nlohmann::detail::json_sax_dom_parser<nlohmann::json>;
    using Base::Base;

    // Hides the base method instead of overriding it; this works because sax_parse is a template
    // on the builder's type. 1e3 is stored as integer 1000 and 1.5 stays a double. Integers too
    // large for the parser's 64-bit types also arrive here.
    bool number_float(nlohmann::json::number_float_t value, const std::string& text) {
        if (auto exact = jsonExactInt64(text)) return Base::number_integer(*exact);
        return Base::number_float(value, text);
    }
};

}  // namespace

// Reads the decimal text itself, so no rounding through double takes place. "12.50e1" collects
// digits "1250" with 2 fraction digits and exponent 1; the trailing zero moves into the scale, 1 -
// 2 + 1 = 0, and "125" gives 125. "1.5" has scale -1 and gives none. Malformed text gives none
// too.
std::optional<int64_t> jsonExactInt64(std::string_view text) {
    size_t at = 0;
    const bool negative = at < text.size() && text[at] == '-';
    if (negative) ++at;
    std::string digits;  // integer and fraction digits together
    int64_t fractionLength = 0;
    const size_t integerStart = at;
    while (at < text.size() && isDigit(text[at])) digits.push_back(text[at++]);
    if (at == integerStart) return std::nullopt;
    if (at < text.size() && text[at] == '.') {
        ++at;
        const size_t fractionStart = at;
        while (at < text.size() && isDigit(text[at])) digits.push_back(text[at++]);
        fractionLength = static_cast<int64_t>(at - fractionStart);
        if (fractionLength == 0) return std::nullopt;
    }
    int64_t exponent = 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        bool exponentNegative = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) exponentNegative = text[at++] == '-';
        const size_t exponentStart = at;
        while (at < text.size() && isDigit(text[at])) {
            // Clamped: anything this large is out of range or not integral anyway.
            if (exponent < 1000000) exponent = exponent * 10 + (text[at] - '0');
            ++at;
        }
        if (at == exponentStart) return std::nullopt;
        if (exponentNegative) exponent = -exponent;
    }
    if (at != text.size()) return std::nullopt;

    // value = digits x 10^(exponent - fractionLength), exactly.
    const size_t first = digits.find_first_not_of('0');
    // Zero is settled before the exponent matters, so "0.00" and "0e-5" give 0.
    if (first == std::string::npos) return 0;
    const size_t last = digits.find_last_not_of('0');
    const int64_t scale = exponent - fractionLength + static_cast<int64_t>(digits.size() - 1 - last);
    if (scale < 0) return std::nullopt;  // a non-zero digit after the point
    const std::string significant = digits.substr(first, last - first + 1);
    // The largest int64_t has 19 digits, so longer values cannot fit. The bound also keeps the
    // 128-bit arithmetic below from overflowing and the scaling loop short.
    if (static_cast<int64_t>(significant.size()) + scale > 19) return std::nullopt;
    __int128 value = 0;
    for (char digit : significant) value = value * 10 + (digit - '0');
    for (int64_t i = 0; i < scale; ++i) value *= 10;
    // Negated while still 128 bits wide, because the magnitude of the smallest int64_t,
    // 9223372036854775808, does not fit in int64_t.
    if (negative) value = -value;
    if (value < static_cast<__int128>(std::numeric_limits<int64_t>::min()) ||
        value > static_cast<__int128>(std::numeric_limits<int64_t>::max())) {
        return std::nullopt;
    }
    return static_cast<int64_t>(value);
}

JSONValue JSONValue::parse(std::string_view bytes) {
    // The parser reads a NUL byte as the end of the input, so whatever follows one would be
    // ignored: a NUL anywhere is refused like any other text after the value.
    if (const size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
        throw DecodingError(DecodingError::Kind::dataCorrupted, "",
                            "The given data was not valid JSON. Unexpected NUL byte at offset " + std::to_string(nul) +
                                "; expected end of input.");
    }
    auto document = std::make_shared<nlohmann::json>();
    try {
        // Strict: the whole input must be one value; comments are refused.
        StrictDOMBuilder builder(*document, true);
        const bool parsed = nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &builder,
                                                      nlohmann::json::input_format_t::json, true, false);
        // DecodingError is not a library exception, so the handler below lets it through
        // unchanged.
        if (!parsed || builder.is_errored()) {
            throw DecodingError(DecodingError::Kind::dataCorrupted, "", "The given data was not valid JSON.");
        }
    } catch (const nlohmann::json::exception& error) {
        // Syntax errors, bad UTF-8 and numbers beyond double's range such as 1e999 end here, so
        // callers meet one exception type.
        throw DecodingError(DecodingError::Kind::dataCorrupted, "",
                            std::string("The given data was not valid JSON. ") + error.what());
    }
    // Taken first, because the move empties `document`.
    const nlohmann::json* node = document.get();
    return JSONValue(std::move(document), node, "");
}

const nlohmann::json& JSONValue::object() const {
    if (node_->is_null()) {
        throw DecodingError(DecodingError::Kind::valueNotFound, path_, "Expected an object but found null.");
    }
    if (!node_->is_object()) mismatch("an object");
    return *node_;
}

// Always throws, so callers can end on it without returning a value.
void JSONValue::mismatch(const char* expected) const {
    throw DecodingError(DecodingError::Kind::typeMismatch, path_,
                        std::string("Expected ") + expected + " but found " + typeName(*node_) + ".");
}

// A key whose value is null counts as contained, although operator[] throws for it and
// decodeIfPresent treats it as absent. All three throw if this value is not an object.
bool JSONValue::contains(std::string_view key) const {
    const nlohmann::json& container = object();
    return container.find(key) != container.end();
}

JSONValue JSONValue::operator[](std::string_view key) const {
    const nlohmann::json& container = object();
    auto found = container.find(key);
    // Built before the checks so that both errors name the child asked for, not this object.
    std::string path = childPath(path_, key);
    if (found == container.end()) {
        throw DecodingError(DecodingError::Kind::keyNotFound, path,
                            "No value associated with key \"" + std::string(key) + "\".");
    }
    if (found->is_null()) {
        throw DecodingError(DecodingError::Kind::valueNotFound, path,
                            "Expected a value for key \"" + std::string(key) + "\" but found null.");
    }
    return JSONValue(root_, &*found, std::move(path));
}

std::optional<JSONValue> JSONValue::decodeIfPresent(std::string_view key) const {
    const nlohmann::json& container = object();
    auto found = container.find(key);
    if (found == container.end() || found->is_null()) return std::nullopt;
    return JSONValue(root_, &*found, childPath(path_, key));
}

int64_t JSONValue::int64Value() const {
    if (node_->is_null()) {
        throw DecodingError(DecodingError::Kind::valueNotFound, path_, "Expected a 64-bit integer but found null.");
    }
    // The library reports unsigned values as integers too, so they are excluded here. A plain 5 is
    // stored unsigned, -5 signed, and 5.0 signed through the builder.
    if (node_->is_number_integer() && !node_->is_number_unsigned()) {
        return node_->get_ref<const nlohmann::json::number_integer_t&>();
    }
    if (node_->is_number_unsigned()) {
        const auto number = node_->get_ref<const nlohmann::json::number_unsigned_t&>();
        // 9223372036854775807 passes; one more is still stored unsigned and falls through to the
        // error below.
        if (number <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            return static_cast<int64_t>(number);
        }
    }
    // Not exactly integral, or out of range: the parser kept those as floating point.
    if (node_->is_number()) {
        throw DecodingError(DecodingError::Kind::typeMismatch, path_,
                            "Parsed JSON number " + node_->dump() + " is not an integer within 64 bits.");
    }
    mismatch("a 64-bit integer");
}

// Numbers stored as integers are accepted as well; beyond 2^53 the conversion may round.
double JSONValue::doubleValue() const {
    if (!node_->is_number()) {
        if (node_->is_null()) {
            throw DecodingError(DecodingError::Kind::valueNotFound, path_, "Expected a number but found null.");
        }
        mismatch("a number");
    }
    return node_->get<double>();
}

// 0 and 1 are numbers and are refused.
bool JSONValue::boolValue() const {
    if (!node_->is_boolean()) {
        if (node_->is_null()) {
            throw DecodingError(DecodingError::Kind::valueNotFound, path_, "Expected a boolean but found null.");
        }
        mismatch("a boolean");
    }
    return node_->get<bool>();
}

std::string JSONValue::stringValue() const {
    if (!node_->is_string()) {
        if (node_->is_null()) {
            throw DecodingError(DecodingError::Kind::valueNotFound, path_, "Expected a string but found null.");
        }
        mismatch("a string");
    }
    return node_->get_ref<const std::string&>();
}

// Elements are wrapped without being checked: a null element is returned, and throws only when it
// is read. Paths extend by index, "imageList" to "imageList[2]".
std::vector<JSONValue> JSONValue::arrayValue() const {
    if (!node_->is_array()) {
        if (node_->is_null()) {
            throw DecodingError(DecodingError::Kind::valueNotFound, path_, "Expected an array but found null.");
        }
        mismatch("an array");
    }
    std::vector<JSONValue> elements;
    elements.reserve(node_->size());
    size_t index = 0;
    for (const nlohmann::json& element : *node_) {
        elements.push_back(JSONValue(root_, &element, path_ + "[" + std::to_string(index) + "]"));
        ++index;
    }
    return elements;
}

}  // namespace platform
