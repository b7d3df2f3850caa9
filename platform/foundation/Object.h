#pragma once
// The root of every class that the class runtime knows. Objects are reference counted through
// std::shared_ptr; an Object is never copied.

namespace marvolen::foundation {

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;
};

} // namespace marvolen::foundation
