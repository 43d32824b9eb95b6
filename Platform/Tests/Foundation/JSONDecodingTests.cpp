// Strict JSON decoding: the integer rule, parser strictness, keys and coding paths.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/JSONDecoder.h"
#include "Platform/Foundation/JSONEncoder.h"

namespace platform {
namespace {

struct Leaf {
    std::string name;
    int64_t count;
    // Members are initialised in the order they are declared, so name is read before count, and an
    // object lacking both reports "name".
    explicit Leaf(const JSONValue& decoder)
        : name(decoder["name"].stringValue()), count(decoder["count"].int64Value()) {}
    Leaf(std::string name, int64_t count) : name(std::move(name)), count(count) {}
    // ordered_json keeps insertion order, so these two statements fix the order of the output; the
    // library's default object type would sort the keys.
    void encodeTo(nlohmann::ordered_json& container) const {
        container["name"] = name;
        container["count"] = count;
    }
};

struct Tree {
    std::vector<Leaf> leaves;
    // Each element is built through Leaf's decoding constructor, and its index becomes part of the
    // path of an error, as in "leaves[1].count".
    explicit Tree(const JSONValue& decoder) : leaves(decoder["leaves"].decodeArray<Leaf>()) {}
};

// The text is raw JSON pasted into a document without added quotes, so a string case has to bring
// its own. An empty expected value means that decoding must fail.
struct IntegerCase {
    const char* text;
    std::optional<int64_t> expected;
};

class JSONIntegerRuleTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(JSONIntegerRuleTest, DecodesOnlyExactIntegersInRange) {
    const IntegerCase& c = GetParam();
    const std::string document = std::string("{\"v\":") + c.text + "}";
    if (c.expected) {
        EXPECT_EQ(JSONValue::parse(document)["v"].int64Value(), *c.expected) << c.text;
    } else {
        // Every refusal must have the same kind: a fraction or an out-of-range number counts as a
        // type mismatch just like a boolean, not as corrupt data.
        try {
            (void)JSONValue::parse(document)["v"].int64Value();
            ADD_FAILURE() << c.text << " decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch) << c.text;
            EXPECT_EQ(error.codingPath(), "v");
        }
    }
}

// The exact value decides, not the notation: 1200e-2 is 12 and 4.5e1 is 45, while 1e-1 is refused.
// Going through a double would break the edge rows: 4.0000000000000000001 would round to 4 and be
// accepted, and 9223372036854775807.0 would round up to 2^63, one beyond the largest int64_t.
INSTANTIATE_TEST_SUITE_P(
    Table, JSONIntegerRuleTest,
    ::testing::Values(IntegerCase{"4", 4}, IntegerCase{"-5", -5}, IntegerCase{"0", 0},
                      IntegerCase{"-0", 0}, IntegerCase{"4.0", 4}, IntegerCase{"4e0", 4},
                      IntegerCase{"4E2", 400}, IntegerCase{"4.5e1", 45}, IntegerCase{"-0.0", 0},
                      IntegerCase{"1200e-2", 12}, IntegerCase{"0.0e5", 0},
                      IntegerCase{"9223372036854775807", std::numeric_limits<int64_t>::max()},
                      IntegerCase{"-9223372036854775808", std::numeric_limits<int64_t>::min()},
                      IntegerCase{"9223372036854775807.0", std::numeric_limits<int64_t>::max()},
                      IntegerCase{"9.223372036854775807e18", std::numeric_limits<int64_t>::max()},
                      // Refused: fractions, out of range (also where a double would round
                      // into range), booleans and strings.
                      IntegerCase{"4.5", std::nullopt}, IntegerCase{"4.0000000000000000001", std::nullopt},
                      IntegerCase{"1e-1", std::nullopt}, IntegerCase{"9223372036854775808", std::nullopt},
                      IntegerCase{"-9223372036854775809", std::nullopt},
                      IntegerCase{"18446744073709551615", std::nullopt},
                      IntegerCase{"1e19", std::nullopt}, IntegerCase{"1e300", std::nullopt},
                      IntegerCase{"99999999999999999999999", std::nullopt},
                      IntegerCase{"true", std::nullopt}, IntegerCase{"false", std::nullopt},
                      IntegerCase{"\"4\"", std::nullopt}, IntegerCase{"[4]", std::nullopt},
                      IntegerCase{"{}", std::nullopt}));

TEST(JSONDecodingTest, RefusesTextThatIsNotOneStrictDocument) {
    using namespace std::string_literals;
    // The s suffix keeps the full length of a literal. Built from a plain char pointer, a string
    // would end at its first NUL, and "{\"a\":1}\0" would turn into a valid document.
    const std::string cases[] = {
        // A NUL byte, after the value or inside it.
        "[1]\0{{{"s,
        "{\"a\":1}\0"s,
        "{\"a\":1}  \0  "s,
        "[1,\0 2]"s,
        "\0[1]"s,
        "",
        "   ",
        "{\"a\":1} trailing",
        "{\"a\":1}{}",
        "{\"a\":1 /* comment */}",
        "// comment\n{\"a\":1}",
        "{'a':1}",
        "{\"a\":1,}",
        "{\"a\":\"\xff\"}",
        "{\"a\":NaN}",
        "[1, 2",
    };
    for (const std::string& text : cases) {
        try {
            (void)JSONValue::parse(text);
            ADD_FAILURE() << "parsed: " << text;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted) << text;
            // The description must stay on one line even when the input contains a line break, as
            // the case with the leading comment does.
            EXPECT_EQ(error.description().find('\n'), std::string::npos);
        }
    }
}

TEST(JSONDecodingTest, DeepNestingFailsWithoutCrashing) {
    // A parser that recurses once per bracket could exhaust the stack at 200,000 levels. The input
    // must end in an ordinary DecodingError instead.
    const std::string deep(200000, '[');
    EXPECT_THROW((void)JSONValue::parse(deep), DecodingError);
}

TEST(JSONDecodingTest, ErrorsNameTheCodingPath) {
    struct Case {
        const char* document;
        DecodingError::Kind kind;
        const char* path;
    };
    // The three kinds differ by what is there: a missing key is keyNotFound, a null is
    // valueNotFound, any other wrong value is typeMismatch. In the first row leaf 0 decodes, leaf
    // 1 has a name but no count, so the path is "leaves[1].count". Keys are case-sensitive, so
    // "Name" does not serve as "name". An empty path stands for the document itself.
    const Case cases[] = {
        {R"({"leaves":[{"name":"a","count":1},{"name":"b"}]})", DecodingError::Kind::keyNotFound, "leaves[1].count"},
        {R"({"leaves":[{"name":"a","count":null}]})", DecodingError::Kind::valueNotFound, "leaves[0].count"},
        {R"({"leaves":[{"name":7,"count":1}]})", DecodingError::Kind::typeMismatch, "leaves[0].name"},
        {R"({"leaves":[{"Name":"a","count":1}]})", DecodingError::Kind::keyNotFound, "leaves[0].name"},
        {R"({"leaves":[null]})", DecodingError::Kind::valueNotFound, "leaves[0]"},
        {R"({"leaves":[7]})", DecodingError::Kind::typeMismatch, "leaves[0]"},
        {R"({"leaves":{}})", DecodingError::Kind::typeMismatch, "leaves"},
        {R"({"leaves":null})", DecodingError::Kind::valueNotFound, "leaves"},
        {R"([])", DecodingError::Kind::typeMismatch, ""},
        {R"("text")", DecodingError::Kind::typeMismatch, ""},
    };
    for (const Case& c : cases) {
        try {
            (void)JSONDecoder().decodeFrom<Tree>(c.document);
            ADD_FAILURE() << "decoded: " << c.document;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.document;
            EXPECT_EQ(error.codingPath(), c.path) << c.document;
            // An error at the root has an empty path, and searching for an empty string always
            // succeeds, so the check would prove nothing.
            if (*c.path) {
                EXPECT_NE(error.description().find(c.path), std::string::npos) << error.description();
            }
        }
    }
}

TEST(JSONDecodingTest, IgnoresUnknownKeysAndKeepsOrder) {
    const Tree tree = JSONDecoder().decodeFrom<Tree>(
        R"({"extra":{"x":[1,2]},"leaves":[{"name":"b","count":2,"more":true},{"name":"a","count":1}]})");
    // Fatal, because the lines below index both elements. "b" stands before "a" in the document,
    // so sorting the array would be noticed.
    ASSERT_EQ(tree.leaves.size(), 2u);
    EXPECT_EQ(tree.leaves[0].name, "b");
    EXPECT_EQ(tree.leaves[1].name, "a");
}

TEST(JSONDecodingTest, OptionalKeysTreatNullAsAbsent) {
    const JSONValue value = JSONValue::parse(R"({"a":null,"b":"x"})");
    EXPECT_FALSE(value.decodeIfPresent("a").has_value());
    EXPECT_FALSE(value.decodeIfPresent("c").has_value());
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(value.decodeIfPresent("b").has_value());
    EXPECT_EQ(value.decodeIfPresent("b")->stringValue(), "x");
}

TEST(JSONEncodingTest, KeepsFieldOrderAndRoundTrips) {
    const Leaf leaf("zeta", 9);
    const std::string text = JSONEncoder().encode(leaf);
    // Sorted keys would put "count" first, so the exact text shows that the order comes from
    // encodeTo().
    EXPECT_EQ(text, R"({"name":"zeta","count":9})");
    const Leaf back = JSONDecoder().decodeFrom<Leaf>(text);
    EXPECT_EQ(back.name, "zeta");
    EXPECT_EQ(back.count, 9);
}

TEST(JSONEncodingTest, InvalidUTF8IsReplacedNotThrown) {
    // The byte 0xff never occurs in valid UTF-8, and the JSON library's dump throws on it by
    // default, so the encoder has to ask for replacement.
    const Leaf leaf(std::string("bad\xff"), 1);
    std::string text;
    EXPECT_NO_THROW(text = JSONEncoder().encode(leaf));
    // Decoding again shows that the output is valid UTF-8, since the strict parser refuses a raw
    // 0xff. The name is not compared because the replacement changes it.
    EXPECT_NO_THROW((void)JSONDecoder().decodeFrom<Leaf>(text));
}

}  // namespace
}  // namespace platform
