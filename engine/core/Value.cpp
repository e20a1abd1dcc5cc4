/*
 * Stores one of several kinds of value in a variant and converts between them on request. The
 * numeric getters return their own kind directly and send most others through asDouble(), which
 * reads text with the strict parsers below; the integer getters then clamp the result. Vectors and
 * maps sit behind owning pointers, so copying and comparing must reach through the pointer to the
 * contents. Conversions do not report failure: what cannot be converted becomes 0, false, empty
 * text or an empty container.
 */
#include "engine/core/Value.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// The const container getters return references, so a value of the wrong kind needs a long-lived
// empty object to refer to.
const ValueVector EMPTY_VECTOR;
const ValueMap EMPTY_MAP;

// Surrounding blanks are tolerated (property text often carries them); anything else must be
// part of the number.
std::string_view trimmed(const std::string& text) {
    // The result is a view into text and must not outlive it.
    std::string_view s(text);
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Succeeds when the entire view is one number, and writes out only then. "12abc" fails because
// parsing stops at the "a"; a number too large for T fails through ec.
template <class T>
bool parseWhole(std::string_view s, T& out) {
    // from_chars takes a leading '-' but not '+'; "+-1" must still fail.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return false;
    }
    // Also catches a lone "+", which is empty once its sign is removed.
    if (s.empty()) return false;
    T value{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    out = value;
    return true;
}

// Writes the shortest text that reads back as the same F. The type matters: 0.1f gives "0.1", but
// widened to double first it would give "0.10000000149011612".
template <class F>
std::string formatShortest(F v) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), v);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

// Text read as a number: integer text exactly, otherwise decimal text, otherwise 0.
double textToNumber(const std::string& text) {
    long long i = 0;
    // "2.5" fails here because ".5" is left over, and then succeeds as decimal text. Integer text
    // too long for long long also falls through to parseFloat().
    if (parseInt(text, i)) return double(i);
    double d = 0.0;
    if (parseFloat(text, d)) return d;
    return 0.0;
}

// Converting an out-of-range double or a NaN to an integer is undefined, so both are handled
// before the cast. In-range values lose their fraction: -3.7 gives -3 for int, while for unsigned
// it clamps to 0.
template <class I>
I clampToInteger(double v) {
    if (std::isnan(v)) return 0;
    if (v <= double(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    if (v >= double(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    return I(v);
}

}  // namespace

bool parseInt(const std::string& text, long long& out) {
    return parseWhole(trimmed(text), out);
}

// Refuses a minus sign before parsing, so "-0" fails as well.
bool parseUnsigned(const std::string& text, unsigned long long& out) {
    const std::string_view s = trimmed(text);
    if (!s.empty() && s.front() == '-') return false;
    return parseWhole(s, out);
}

// Decimal and exponent forms such as "1e3" are accepted. from_chars also recognises "inf" and
// "nan", which the finite check turns into failures; out keeps its old value on failure.
bool parseFloat(const std::string& text, double& out) {
    const std::string_view s = trimmed(text);
    double value = 0.0;
    if (!parseWhole(s, value) || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// The container is moved to the heap and the variant holds its pointer, which lets a Value contain
// containers of Value although the type is incomplete where those members are declared.
Value::Value(ValueVector v) : data_(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v) : data_(std::make_unique<ValueMap>(std::move(v))) {}

// data_ starts as None, and the assignment then does the deep copy.
Value::Value(const Value& o) {
    *this = o;
}

// Written by hand because unique_ptr cannot be copied. Containers get a new allocation whose
// elements are copied through this same class, so nested vectors and maps are duplicated rather
// than shared. A new Type needs its own case here.
Value& Value::operator=(const Value& o) {
    if (this == &o) return *this;
    switch (o.getType()) {
        case Type::Vector:
            data_ = std::make_unique<ValueVector>(*std::get<VectorPtr>(o.data_));
            break;
        case Type::Map:
            data_ = std::make_unique<ValueMap>(*std::get<MapPtr>(o.data_));
            break;
        case Type::None:
            data_ = std::monostate{};
            break;
        case Type::Bool:
            data_ = std::get<bool>(o.data_);
            break;
        case Type::Integer:
            data_ = std::get<int>(o.data_);
            break;
        case Type::Unsigned:
            data_ = std::get<unsigned>(o.data_);
            break;
        case Type::Float:
            data_ = std::get<float>(o.data_);
            break;
        case Type::Double:
            data_ = std::get<double>(o.data_);
            break;
        case Type::String:
            data_ = std::get<std::string>(o.data_);
            break;
    }
    return *this;
}

Value::Type Value::getType() const {
    // The variant's alternatives are listed in the order of Type.
    return Type(data_.index());
}

// Text is compared exactly, with no trimming or number parsing: "0.0", " " and "False" are all
// true. Containers are false even when they have elements.
bool Value::asBool() const {
    switch (getType()) {
        case Type::Bool:
            return std::get<bool>(data_);
        case Type::Integer:
            return std::get<int>(data_) != 0;
        case Type::Unsigned:
            return std::get<unsigned>(data_) != 0;
        case Type::Float:
            return std::get<float>(data_) != 0.f;
        case Type::Double:
            return std::get<double>(data_) != 0.0;
        case Type::String: {
            const std::string& s = std::get<std::string>(data_);
            return !s.empty() && s != "0" && s != "false";
        }
        default:
            return false;
    }
}

// Common route for numeric conversion. int, unsigned and float all fit in a double without loss;
// None and containers give 0.
double Value::asDouble() const {
    switch (getType()) {
        case Type::Bool:
            return std::get<bool>(data_) ? 1.0 : 0.0;
        case Type::Integer:
            return std::get<int>(data_);
        case Type::Unsigned:
            return std::get<unsigned>(data_);
        case Type::Float:
            return std::get<float>(data_);
        case Type::Double:
            return std::get<double>(data_);
        case Type::String:
            return textToNumber(std::get<std::string>(data_));
        default:
            return 0.0;
    }
}

// Other kinds are rounded to the nearest float: the integer 16777217 gives 16777216.
float Value::asFloat() const {
    return getType() == Type::Float ? std::get<float>(data_) : float(asDouble());
}

int Value::asInt() const {
    switch (getType()) {
        case Type::Integer:
            return std::get<int>(data_);
        case Type::Unsigned:
            // Integer and Unsigned convert to each other by wrapping, not clamping, so 4294967295
            // becomes -1 and asUnsigned() turns it back. Other kinds clamp: the text "-1" read
            // with asUnsigned() gives 0.
            return int(std::get<unsigned>(data_));
        default:
            return clampToInteger<int>(asDouble());
    }
}

unsigned Value::asUnsigned() const {
    switch (getType()) {
        case Type::Unsigned:
            return std::get<unsigned>(data_);
        case Type::Integer:
            return unsigned(std::get<int>(data_));
        default:
            return clampToInteger<unsigned>(asDouble());
    }
}

// None and containers give empty text, so the result cannot tell them from an empty string.
std::string Value::asString() const {
    switch (getType()) {
        case Type::Bool:
            return std::get<bool>(data_) ? "true" : "false";
        case Type::Integer:
            return std::to_string(std::get<int>(data_));
        case Type::Unsigned:
            return std::to_string(std::get<unsigned>(data_));
        case Type::Float:
            return formatShortest(std::get<float>(data_));
        case Type::Double:
            return formatShortest(std::get<double>(data_));
        case Type::String:
            return std::get<std::string>(data_);
        default:
            return "";
    }
}

const ValueVector& Value::asValueVector() const {
    return getType() == Type::Vector ? *std::get<VectorPtr>(data_) : EMPTY_VECTOR;
}

const ValueMap& Value::asValueMap() const {
    return getType() == Type::Map ? *std::get<MapPtr>(data_) : EMPTY_MAP;
}

// Overload choice follows constness, so even a plain read on a non-const Value lands here and
// discards a number or text it held. Read through a const reference to leave the value alone.
ValueVector& Value::asValueVector() {
    if (getType() != Type::Vector) data_ = std::make_unique<ValueVector>();
    return *std::get<VectorPtr>(data_);
}

ValueMap& Value::asValueMap() {
    if (getType() != Type::Map) data_ = std::make_unique<ValueMap>();
    return *std::get<MapPtr>(data_);
}

// Kinds must match first: integer 1 differs from float 1. Containers are compared by contents,
// since comparing data_ directly would compare the pointers' addresses.
bool Value::operator==(const Value& o) const {
    if (getType() != o.getType()) return false;
    switch (getType()) {
        case Type::Vector:
            return *std::get<VectorPtr>(data_) == *std::get<VectorPtr>(o.data_);
        case Type::Map:
            return *std::get<MapPtr>(data_) == *std::get<MapPtr>(o.data_);
        default:
            return data_ == o.data_;
    }
}

}  // namespace engine
