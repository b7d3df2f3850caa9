/*
 * Erases the callable's type by moving it into a heap-allocated Model<F> seen only through the
 * Concept interface. The wrapper holds nothing but a unique_ptr, so a move passes the pointer and
 * the callable itself is never copied.
 */
#pragma once
// A move-only callable wrapper: work items own what they capture (jobs, handles) and are never copied.

#include <memory>
#include <utility>

namespace marvolen::foundation {

template <class Signature>
class UniqueFunction;

template <class R, class... Args>
class UniqueFunction<R(Args...)> {
public:
    UniqueFunction() = default;
    template <class F>
    UniqueFunction(F f) : callable_(std::make_unique<Model<F>>(std::move(f))) {}

    UniqueFunction(UniqueFunction&&) noexcept = default;
    UniqueFunction& operator=(UniqueFunction&&) noexcept = default;

    explicit operator bool() const { return callable_ != nullptr; }
    // The wrapper must hold a callable; check operator bool first.
    R operator()(Args... args) { return callable_->call(std::forward<Args>(args)...); }

private:
    struct Concept {
        virtual ~Concept() = default;
        virtual R call(Args... args) = 0;
    };
    template <class F>
    struct Model final : Concept {
        explicit Model(F f) : function(std::move(f)) {}
        R call(Args... args) override { return function(std::forward<Args>(args)...); }
        F function;
    };
    std::unique_ptr<Concept> callable_;
};

} // namespace marvolen::foundation
