#pragma once
// A value as the script layer passes it: null, boolean, number, text, list or map with text keys.
// A boolean is never a number, and a text holding a numeral is never a number.
// A script text that holds a lone surrogate has no UTF-8 form: it arrives whole as an IllFormedText,
// which is not a text, so whatever asks for a text refuses it instead of using a cut or altered copy.

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace marvolen::modules {

class Value;
using ValueList = std::vector<Value>;
using ValueMap = std::map<std::string, Value, std::less<>>;

struct Null {
    bool operator==(const Null&) const = default;
};

// The UTF-16 code units of a script text that is not well-formed, as they were.
struct IllFormedText {
    std::u16string units;
    bool operator==(const IllFormedText&) const = default;
};

class Value {
public:
    using Storage = std::variant<Null, bool, double, std::string, ValueList, ValueMap, IllFormedText>;

    Value() = default;
    Value(Null) {}
    Value(bool b) : storage_(b) {}
    Value(double d) : storage_(d) {}
    Value(int i) : storage_(static_cast<double>(i)) {}
    Value(long i) : storage_(static_cast<double>(i)) {}
    Value(long long i) : storage_(static_cast<double>(i)) {}
    Value(std::string s) : storage_(std::move(s)) {}
    Value(const char* s) : storage_(std::string(s)) {}
    Value(ValueList l) : storage_(std::move(l)) {}
    Value(ValueMap m) : storage_(std::move(m)) {}
    Value(IllFormedText t) : storage_(std::move(t)) {}

    bool isNull() const { return std::holds_alternative<Null>(storage_); }
    const bool* asBool() const { return std::get_if<bool>(&storage_); }
    const double* asNumber() const { return std::get_if<double>(&storage_); }
    const std::string* asString() const { return std::get_if<std::string>(&storage_); }
    const ValueList* asList() const { return std::get_if<ValueList>(&storage_); }
    const ValueMap* asMap() const { return std::get_if<ValueMap>(&storage_); }
    const IllFormedText* asIllFormedText() const { return std::get_if<IllFormedText>(&storage_); }

    const Storage& storage() const { return storage_; }
    bool operator==(const Value&) const = default;

    // The name of the value's kind, for messages: "null", "boolean", "number", "text", "list", "map",
    // "text with a lone surrogate".
    std::string_view kindName() const;

private:
    Storage storage_;
};

inline std::string_view Value::kindName() const {
    static constexpr std::string_view names[] = {"null", "boolean", "number", "text", "list", "map",
                                                 "text with a lone surrogate"};
    return names[storage_.index()];
}

} // namespace marvolen::modules
