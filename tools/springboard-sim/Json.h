#pragma once
// A small JSON document model for the state dump and the expectations: objects keep their keys in
// insertion order, so a dump written twice from the same state is byte-for-byte the same.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim::json {

class Value {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };
    using Array = std::vector<Value>;
    using Member = std::pair<std::string, Value>;
    using Object = std::vector<Member>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : kind_(Kind::Bool), bool_(b) {}
    Value(int n) : kind_(Kind::Number), number_(n) {}
    Value(unsigned n) : kind_(Kind::Number), number_(n) {}
    Value(long n) : kind_(Kind::Number), number_(double(n)) {}
    Value(double n) : kind_(Kind::Number), number_(n) {}
    Value(const char* s) : kind_(Kind::String), string_(s) {}
    Value(std::string s) : kind_(Kind::String), string_(std::move(s)) {}
    Value(std::string_view s) : kind_(Kind::String), string_(s) {}

    static Value array(Array items = {});
    static Value object();

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isBool() const { return kind_ == Kind::Bool; }
    bool isNumber() const { return kind_ == Kind::Number; }
    bool isString() const { return kind_ == Kind::String; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isObject() const { return kind_ == Kind::Object; }

    bool asBool() const { return bool_; }
    double asNumber() const { return number_; }
    const std::string& asString() const { return string_; }
    const Array& items() const { return array_; }
    Array& items() { return array_; }
    const Object& members() const { return object_; }

    // Arrays.
    Value& push(Value v);
    // Objects: `set` appends a new key or replaces the value of an existing one in place.
    Value& set(std::string key, Value v);
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);

    friend bool operator==(const Value& a, const Value& b);

private:
    Kind kind_ = Kind::Null;
    bool bool_ = false;
    double number_ = 0;
    std::string string_;
    Array array_;
    Object object_;
};

// Numbers are rounded to a millionth and written in their shortest form, so geometry computed in
// floats prints as the values a reader expects (0.7, not 0.69999998807907104).
std::string formatNumber(double n);
std::string write(const Value& v, int indent = 2);
std::string quote(std::string_view s);

// Parses one JSON value filling the whole text; on failure returns nothing and sets `error`.
std::optional<Value> parse(std::string_view text, std::string* error = nullptr);

}  // namespace sim::json
