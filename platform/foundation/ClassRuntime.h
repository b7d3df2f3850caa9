#pragma once
// The class runtime: classes known by name.
//
// A class registers itself once, when the executable loads, with MARVOLEN_REGISTER_CLASS: its name, its
// direct base, the operations its instances answer (by name) and how to make a default instance. That
// registration is the one static constructor the project allows; objects holding one must be linked
// whole (an OBJECT library or a source of the executable), or the linker drops them.
//
// Promises: classFromString finds a registered class by its exact name, or gives nothing. A class can
// be asked whether it derives from another type (itself included), whether its instances answer an
// operation (its own operations and those of every registered base), and can make a default instance,
// which may be absent when the class's maker gives none. respondsToOperation tests an object's dynamic
// class without calling anything; an absent object, or one whose class is not registered, answers no.
// Every query may run on any thread. Does not promise: any order among registrations, or that a
// registration made after main() began is visible to a query running at the same time.

#include "platform/foundation/Object.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <type_traits>
#include <vector>

namespace marvolen::foundation {

class Class {
public:
    using Maker = std::function<std::shared_ptr<Object>()>;

    Class(std::string name, std::type_index type, std::type_index base, std::vector<std::string> operations,
          Maker maker);

    const std::string& name() const { return name_; }
    std::type_index type() const { return type_; }

    // Whether this class is the given type or derives from it through the registered chain of bases.
    bool isSubclassOf(std::type_index base) const;
    template <class Base>
    bool isSubclassOf() const { return isSubclassOf(std::type_index(typeid(Base))); }

    // Whether instances answer the named operation; the operation is not called.
    bool instancesRespondToOperation(std::string_view operation) const;

    // A new instance made with the class's default initialiser; absent when the maker gives none.
    std::shared_ptr<Object> makeInstance() const;

private:
    const Class* registeredBase() const;

    std::string name_;
    std::type_index type_;
    std::type_index base_;
    std::vector<std::string> operations_;
    Maker maker_;
};

// The registered class of that exact name, or nothing.
const Class* classFromString(std::string_view name);

// The registered class of a C++ type, or nothing.
const Class* classOf(std::type_index type);
template <class T>
const Class* classOf() { return classOf(std::type_index(typeid(T))); }

// The registered name of a C++ type; empty when the type is not registered.
template <class T>
std::string stringFromClass() {
    const Class* cls = classOf<T>();
    return cls ? cls->name() : std::string();
}

// Whether the object's dynamic class answers the operation. An absent object answers no.
bool respondsToOperation(const Object* object, std::string_view operation);
inline bool respondsToOperation(const std::shared_ptr<Object>& object, std::string_view operation) {
    return respondsToOperation(object.get(), operation);
}

// Adds a class to the runtime. A second class under a name already taken is refused (and logged).
void registerClass(Class cls);

namespace detail {

template <class T, class Base>
struct ClassRegistration {
    static_assert(std::is_base_of_v<Object, T> && std::is_base_of_v<Base, T>);
    ClassRegistration(const char* name, std::initializer_list<const char*> operations, Class::Maker maker) {
        std::vector<std::string> ops(operations.begin(), operations.end());
        if (!maker) {
            if constexpr (std::is_default_constructible_v<T>) {
                maker = [] { return std::shared_ptr<Object>(std::make_shared<T>()); };
            }
        }
        registerClass(Class(name, typeid(T), typeid(Base), std::move(ops), std::move(maker)));
    }
};

} // namespace detail

} // namespace marvolen::foundation

#define MARVOLEN_CLASS_CONCAT_INNER(a, b) a##b
#define MARVOLEN_CLASS_CONCAT(a, b) MARVOLEN_CLASS_CONCAT_INNER(a, b)

// Registers TYPE, a direct subclass of BASE, under NAME; its instances answer the listed operations
// (a braced list of names, possibly empty) and are made with TYPE's default constructor.
#define MARVOLEN_REGISTER_CLASS(TYPE, BASE, NAME, ...)                                                 \
    namespace {                                                                                       \
    const ::marvolen::foundation::detail::ClassRegistration<TYPE, BASE> MARVOLEN_CLASS_CONCAT(          \
        marvolenClassRegistration, __LINE__){NAME, __VA_ARGS__, {}};                                  \
    }

// As MARVOLEN_REGISTER_CLASS, with MAKER (a callable giving std::shared_ptr<Object>, possibly empty)
// in place of the default constructor.
#define MARVOLEN_REGISTER_CLASS_WITH_MAKER(TYPE, BASE, NAME, MAKER, ...)                               \
    namespace {                                                                                       \
    const ::marvolen::foundation::detail::ClassRegistration<TYPE, BASE> MARVOLEN_CLASS_CONCAT(          \
        marvolenClassRegistration, __LINE__){NAME, __VA_ARGS__, MAKER};                               \
    }
