#pragma once
// Result<T>: either a value or an Error; the one shape of every operation that can fail. A result is
// [[nodiscard]]: read it or say why not. Reading the value of a failed result, or the error of a
// successful one, fails a check.
//
// MARVOLEN_TRY(expression) passes a failure on: in a function that returns a Result, it evaluates the
// expression (a Result), returns its error when it failed, and otherwise gives its value (nothing, for
// Result<void>):
//
//     Result<Frame> load(const std::string& path) {
//         Bytes bytes = MARVOLEN_TRY(readFile(path));
//         MARVOLEN_TRY(checkHeader(bytes));
//         return decode(bytes);
//     }
//
// MARVOLEN_CO_TRY is the same for a coroutine whose result is a Result: it co_returns the error. Await
// apart from it (Result<T> r = co_await f(); T v = MARVOLEN_CO_TRY(std::move(r));): GCC does not
// compile a co_await inside a statement expression reliably.

#include "platform/foundation/Check.h"
#include "platform/foundation/Error.h"

#include <utility>
#include <variant>

namespace marvolen::foundation {

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { MARVOLEN_CHECK(ok()); return std::get<0>(state_); }
    const T& value() const& { MARVOLEN_CHECK(ok()); return std::get<0>(state_); }
    T&& value() && { MARVOLEN_CHECK(ok()); return std::get<0>(std::move(state_)); }
    // Moves the value out: the result no longer holds one worth reading.
    T takeValue() && { MARVOLEN_CHECK(ok()); return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Error& error() const { MARVOLEN_CHECK(!ok()); return std::get<1>(state_); }
    Error&& takeError() && { MARVOLEN_CHECK(!ok()); return std::get<1>(std::move(state_)); }

private:
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)), failed_(true) {}

    static Result success() { return {}; }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }

    void takeValue() && { MARVOLEN_CHECK(ok()); }

    const Error& error() const { MARVOLEN_CHECK(failed_); return error_; }
    Error&& takeError() && { MARVOLEN_CHECK(failed_); return std::move(error_); }

private:
    Error error_{"", 0, {}};
    bool failed_ = false;
};

} // namespace marvolen::foundation

// A statement expression (a GNU extension both GCC and clang have), so that the value can be used in
// place; __extension__ keeps -Wpedantic quiet about it.
#define MARVOLEN_TRY(expression)                                                                             \
    __extension__({                                                                                          \
        auto&& marvolen_try_result_ = (expression);                                                          \
        if (!marvolen_try_result_.ok()) return std::move(marvolen_try_result_).takeError();                  \
        std::move(marvolen_try_result_).takeValue();                                                         \
    })

#define MARVOLEN_CO_TRY(expression)                                                                          \
    __extension__({                                                                                          \
        auto&& marvolen_try_result_ = (expression);                                                          \
        if (!marvolen_try_result_.ok()) co_return std::move(marvolen_try_result_).takeError();               \
        std::move(marvolen_try_result_).takeValue();                                                         \
    })
