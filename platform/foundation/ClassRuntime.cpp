/*
 * Keeps the process-wide table of registered classes and answers lookups on it. registerClass
 * stores each Class once, owned by the by-name map, and adds a second map from C++ type to that
 * same object, both under one mutex. Queries that walk the chain of bases call classOf at every
 * step, so each step takes the lock anew. The walk ends when a base is not registered or the depth
 * cap is reached.
 */
#include "platform/foundation/ClassRuntime.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadSafety.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace marvolen::foundation {
namespace {

// Lookups are short and rare next to the work they serve, so one plain lock covers readers too.
struct Registry {
    Mutex mutex;
    // Owns every registered Class. Nothing here erases an entry, so the pointers the lookups hand
    // out stay valid while the registry lives.
    std::map<std::string, std::unique_ptr<Class>, std::less<>> byName MARVOLEN_GUARDED_BY(mutex);
    // Points into the objects byName owns. Both maps are filled together under the lock, so a type
    // and its name always lead to the same Class.
    std::unordered_map<std::type_index, const Class*> byType MARVOLEN_GUARDED_BY(mutex);
};

// The table of classes is one per process: it is what makes a class findable by name.
Registry& registry() {
    static Registry instance;
    return instance;
}

// The chain of bases is deep only by accident; a cycle would mean two types claiming each other.
constexpr int maxBaseChainLength = 64;

} // namespace

Class::Class(std::string name, std::type_index type, std::type_index base, std::vector<std::string> operations,
             Maker maker)
    : name_(std::move(name)), type_(type), base_(base), operations_(std::move(operations)), maker_(std::move(maker)) {}

const Class* Class::registeredBase() const {
    return classOf(base_);
}

bool Class::isSubclassOf(std::type_index base) const {
    const Class* cls = this;
    // The cap ends the walk after 64 steps, so a cycle in the chain answers false instead of
    // looping forever.
    for (int depth = 0; cls != nullptr && depth < maxBaseChainLength; ++depth) {
        // Comparing base_ as well as type_ lets a direct base that is not registered still match.
        // A class registered with base X answers yes for X even when X has no Class of its own.
        if (cls->type_ == base || cls->base_ == base) return true;
        cls = cls->registeredBase();
    }
    return false;
}

bool Class::instancesRespondToOperation(std::string_view operation) const {
    const Class* cls = this;
    for (int depth = 0; cls != nullptr && depth < maxBaseChainLength; ++depth) {
        if (std::find(cls->operations_.begin(), cls->operations_.end(), operation) != cls->operations_.end()) {
            return true;
        }
        cls = cls->registeredBase();
    }
    return false;
}

std::shared_ptr<Object> Class::makeInstance() const {
    // A type that is not default constructible and was given no maker has an empty maker here, so
    // it answers null.
    return maker_ ? maker_() : nullptr;
}

const Class* classFromString(std::string_view name) {
    Registry& r = registry();
    MutexLock lock(r.mutex);
    const auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second.get();
}

const Class* classOf(std::type_index type) {
    Registry& r = registry();
    MutexLock lock(r.mutex);
    const auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

bool respondsToOperation(const Object* object, std::string_view operation) {
    if (object == nullptr) return false;
    // typeid of *object names the object's dynamic type when Object is polymorphic, so a
    // registered subclass is found through a base pointer.
    const Class* cls = classOf(std::type_index(typeid(*object)));
    return cls != nullptr && cls->instancesRespondToOperation(operation);
}

void registerClass(Class cls) {
    Registry& r = registry();
    MutexLock lock(r.mutex);
    if (r.byName.contains(cls.name()) || r.byType.contains(cls.type())) {
        // The lock is released before logging, so the log sink never runs while the registry is
        // held.
        lock.unlock();
        log("Class runtime: a class named " + cls.name() + " or of the same type is registered already");
        return;
    }
    auto owned = std::make_unique<Class>(std::move(cls));
    r.byType.emplace(owned->type(), owned.get());
    // The name is copied before owned is moved. Because argument evaluation order is unspecified,
    // reading owned->name() inside the emplace could happen after the pointer was moved from.
    std::string name = owned->name();
    r.byName.emplace(std::move(name), std::move(owned));
}

} // namespace marvolen::foundation
