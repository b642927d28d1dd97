#pragma once
// The one error-result type at service and tool boundaries: a value, or the text of what went wrong.
//
//   Result<std::string> read_text(const std::string& path);
//   auto text = read_text("scenes.json");
//   if (!text) { log.error(text.error()); return; }
//   use(*text);
//
//   Result<void> save();            // success carries nothing
//   return Error{"disk full"};      // either kind of Result converts from an Error
//   PITSTOP_TRY(save());            // returns the error to the caller, if there is one
//   auto text = PITSTOP_TRY(read_text("scenes.json")); // ... or yields the value
//
// The running game never throws across a component boundary; errors travel as these values and end as
// the component's log line.

#include <string>
#include <utility>
#include <variant>

namespace pitstop {

struct Error {
    std::string text;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T value_or(T fallback) const { return ok() ? value() : std::move(fallback); }

    // The error text; only meaningful when !ok().
    const std::string& error() const { return std::get<1>(state_).text; }

private:
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : failed_(true), error_(std::move(error.text)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

private:
    bool failed_ = false;
    std::string error_;
};

}

namespace pitstop::result_detail {
// What PITSTOP_TRY yields: the value moved out, or nothing for Result<void>.
template <class T>
T take(Result<T>&& result) { return std::move(result).value(); }
inline void take(Result<void>&&) {}
}

// Returns the error of a failed Result from the enclosing function, whose own Result type may differ;
// otherwise yields the value (`auto scene = PITSTOP_TRY(read_scene(name));`). A GNU statement expression,
// which GCC and clang both take; __extension__ keeps -Wpedantic quiet about it. Not for coroutines, which
// co_return instead.
#define PITSTOP_TRY(expression)                                                                            \
    __extension__({                                                                                        \
        auto pitstop_try_result = (expression);                                                            \
        if (!pitstop_try_result)                                                                           \
            return ::pitstop::Error{pitstop_try_result.error()};                                           \
        ::pitstop::result_detail::take(std::move(pitstop_try_result));                                     \
    })
