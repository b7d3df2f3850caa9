#pragma once
// A reference to a class type that the framework makes instances of: the type's identity and a maker
// that calls its no-argument initialiser. Two references to the same type are equal. A reference is
// a static description: it owns nothing.

#include <memory>
#include <typeindex>

namespace marvolen::modules {

template <class Base>
struct TypeReference {
    std::type_index type;
    std::shared_ptr<Base> (*make)();

    bool operator==(const TypeReference&) const = default;
};

template <class T, class Base>
TypeReference<Base> typeReference() {
    static_assert(std::is_base_of_v<Base, T>);
    return TypeReference<Base>{typeid(T), [] { return std::shared_ptr<Base>(std::make_shared<T>()); }};
}

} // namespace marvolen::modules
