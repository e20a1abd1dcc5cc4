// A generic value: none, bool, int, unsigned, float, double, text, vector or text-keyed map.
// Conversions follow what map properties need: text parses as a number (invalid or empty text
// gives 0), numbers format as text, a non-empty text other than "0" and "false" is true.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

class Value {
public:
    enum class Type { None, Bool, Integer, Unsigned, Float, Double, String, Vector, Map };

    Value() = default;
    Value(bool v) : data_(v) {}
    Value(int v) : data_(v) {}
    Value(unsigned v) : data_(v) {}
    Value(float v) : data_(v) {}
    Value(double v) : data_(v) {}
    Value(const char* v) : data_(std::string(v)) {}
    Value(std::string v) : data_(std::move(v)) {}
    Value(ValueVector v);
    Value(ValueMap v);

    Value(const Value& o);
    Value(Value&&) noexcept = default;
    Value& operator=(const Value& o);
    Value& operator=(Value&&) noexcept = default;
    ~Value();

    Type getType() const;
    bool isNull() const { return getType() == Type::None; }

    bool asBool() const;
    int asInt() const;
    unsigned asUnsigned() const;
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;

    // Access to the container kinds; a value of another kind gives an empty container.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    ValueVector& asValueVector();  // turns a non-vector value into an empty vector first
    ValueMap& asValueMap();        // turns a non-map value into an empty map first

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

private:
    using VectorPtr = std::unique_ptr<ValueVector>;
    using MapPtr = std::unique_ptr<ValueMap>;
    std::variant<std::monostate, bool, int, unsigned, float, double, std::string, VectorPtr, MapPtr> data_;
};

// Defined here, where the containers' element type is complete, so that dropping a record of
// values (a map object's properties, by the dozen per object) inlines the destructor instead of
// calling out for each value.
inline Value::~Value() = default;

// Text to number helpers shared by the readers: strict (whole text must be a number) parsing
// that reports failure instead of throwing.
bool parseInt(const std::string& text, long long& out);
bool parseUnsigned(const std::string& text, unsigned long long& out);
bool parseFloat(const std::string& text, double& out);

}  // namespace engine
