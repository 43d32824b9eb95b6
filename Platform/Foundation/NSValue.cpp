/*
 * Implements the typed reads, equality, hash and text of a box whose content lives in one variant.
 * The index of the variant is the kind, and equality, hash and text each switch on it before
 * touching the fields. Equality and hash must cover the same fields: a field added to one has to
 * be added to the other, or equal boxes could land in different hash buckets.
 */
#include "Platform/Foundation/NSValue.h"

#include <initializer_list>
#include <ostream>
#include <sstream>

namespace platform {

namespace {

// Mixes one value into the seed. The result depends on the order of calls, so a point (1, 2) and a
// point (2, 1) normally hash apart.
void combine(size_t& seed, size_t value) { seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); }

// +0.0 and -0.0 compare equal, so they must hash alike.
size_t hashNumber(double number) { return std::hash<double>()(number + 0.0); }

size_t hashNumbers(size_t seed, std::initializer_list<double> numbers) {
    for (double number : numbers) combine(seed, hashNumber(number));
    return seed;
}

}  // namespace

CMTime NSValue::timeValue() const {
    // get_if gives null for another kind, so a mismatch yields a default time instead of the
    // exception std::get would throw.
    if (auto* time = std::get_if<CMTime>(&storage_)) return *time;
    return CMTime();
}

CGPoint NSValue::pointValue() const {
    if (auto* point = std::get_if<CGPoint>(&storage_)) return *point;
    return CGPoint{};
}

CGSize NSValue::sizeValue() const {
    if (auto* size = std::get_if<CGSize>(&storage_)) return *size;
    return CGSize{};
}

CGRect NSValue::rectValue() const {
    if (auto* rect = std::get_if<CGRect>(&storage_)) return *rect;
    return CGRect{};
}

bool NSValue::operator==(const NSValue& other) const {
    // Different kinds are never equal, even with the same numbers. This check also makes the
    // std::get calls on the other box below valid, as they throw on a mismatch.
    if (storage_.index() != other.storage_.index()) return false;
    switch (kind()) {
    case Kind::time: {
        const CMTime& a = std::get<CMTime>(storage_);
        const CMTime& b = std::get<CMTime>(other.storage_);
        return a.value == b.value && a.timescale == b.timescale && a.flags == b.flags && a.epoch == b.epoch;
    }
    case Kind::point: {
        const CGPoint& a = std::get<CGPoint>(storage_);
        const CGPoint& b = std::get<CGPoint>(other.storage_);
        // Plain floating-point comparison: 0.0 equals -0.0, and a box with a NaN field is not
        // equal even to itself.
        return a.x == b.x && a.y == b.y;
    }
    case Kind::size: {
        const CGSize& a = std::get<CGSize>(storage_);
        const CGSize& b = std::get<CGSize>(other.storage_);
        return a.width == b.width && a.height == b.height;
    }
    case Kind::rect: {
        // Field by field, not the rectangle rules: a negative-width rectangle is its own box.
        const CGRect& a = std::get<CGRect>(storage_);
        const CGRect& b = std::get<CGRect>(other.storage_);
        return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
               a.size.height == b.size.height;
    }
    }
    return false;
}

size_t NSValue::hash() const {
    // Starting from the kind keeps a point (3, 4), seed 1, apart from a size (3, 4), seed 2.
    size_t seed = storage_.index();
    switch (kind()) {
    case Kind::time: {
        const CMTime& t = std::get<CMTime>(storage_);
        combine(seed, std::hash<int64_t>()(t.value));
        combine(seed, std::hash<int32_t>()(t.timescale));
        combine(seed, std::hash<uint32_t>()(t.flags));
        combine(seed, std::hash<int64_t>()(t.epoch));
        return seed;
    }
    case Kind::point: {
        const CGPoint& p = std::get<CGPoint>(storage_);
        return hashNumbers(seed, {p.x, p.y});
    }
    case Kind::size: {
        const CGSize& s = std::get<CGSize>(storage_);
        return hashNumbers(seed, {s.width, s.height});
    }
    case Kind::rect: {
        const CGRect& r = std::get<CGRect>(storage_);
        return hashNumbers(seed, {r.origin.x, r.origin.y, r.size.width, r.size.height});
    }
    }
    return seed;
}

std::string NSValue::description() const {
    // The stream's default precision of six digits applies, so 0.1234567 prints as 0.123457 and
    // two unequal boxes can print the same text. Do not use it as a key.
    std::ostringstream out;
    switch (kind()) {
    case Kind::time: {
        const CMTime& t = std::get<CMTime>(storage_);
        out << "time(" << t.value << "/" << t.timescale << " flags " << t.flags << " epoch " << t.epoch << ")";
        break;
    }
    case Kind::point: out << "point(" << pointValue().x << ", " << pointValue().y << ")"; break;
    case Kind::size: out << "size(" << sizeValue().width << " x " << sizeValue().height << ")"; break;
    case Kind::rect: {
        const CGRect r = rectValue();
        out << "rect(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << " x " << r.size.height << ")";
        break;
    }
    }
    return out.str();
}

void PrintTo(const NSValue& value, std::ostream* os) { *os << value.description(); }

}  // namespace platform
