#pragma once

// What an operation that can fail gives back: its value, or why it failed. One shape for every
// edge where the outside world may say no (files, replies, decoding), so a caller neither
// passes an out-parameter nor guesses which of several optionals to believe.
//
//   kit::Result<Data> readData(const std::string& path) {
//     ...
//     if (!in) return kit::failure("cannot open " + path);
//     return bytes;
//   }
//
//   auto data = fm.readData(path);
//   if (!data.ok()) return console("not read: " + data.error());
//   use(*data);
//
// The error is text unless the edge has a richer kind of its own (URLError). A result that is
// dropped unread is a compile-time warning: a caller that means to ignore a failure says so
// with a cast to void.

#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace kit {

// The failed side of a Result, kept apart from the value so that a Result<std::string> can
// tell a value from an error.
template <typename E>
struct Failure {
  E error;
};

inline Failure<std::string> failure(std::string why) { return {std::move(why)}; }

template <typename E>
requires(!std::is_convertible_v<E, std::string>) Failure<E> failure(E error) { return {std::move(error)}; }

template <typename T>
inline constexpr bool isFailure = false;
template <typename E>
inline constexpr bool isFailure<Failure<E>> = true;

template <typename T, typename E = std::string>
class [[nodiscard]] Result {
 public:
  template <typename U = T>
  requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Result> &&
           !isFailure<std::remove_cvref_t<U>>) Result(U&& value)
      : state_(std::in_place_index<0>, std::forward<U>(value)) {}

  template <typename G>
  requires std::is_constructible_v<E, G&&> Result(Failure<G> failed)
      : state_(std::in_place_index<1>, std::move(failed.error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Only on success.
  T& value() & { return checkedValue(); }
  const T& value() const& { return const_cast<Result*>(this)->checkedValue(); }
  T&& value() && { return std::move(checkedValue()); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  template <typename U>
  T value_or(U&& fallback) const& {
    return ok() ? value() : static_cast<T>(std::forward<U>(fallback));
  }

  // Only on failure.
  const E& error() const {
    assert(!ok());
    return std::get<1>(state_);
  }

  // A success that holds `expected`.
  template <typename U>
  requires(!std::is_same_v<std::remove_cvref_t<U>, Result>) friend bool operator==(const Result& result,
                                                                                   const U& expected) {
    return result.ok() && result.value() == expected;
  }

 private:
  T& checkedValue() {
    assert(ok());
    return std::get<0>(state_);
  }

  std::variant<T, E> state_;
};

// The result of an operation that gives nothing back but may fail.
template <typename E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;

  template <typename G>
  requires std::is_constructible_v<E, G&&> Result(Failure<G> failed) : error_(std::move(failed.error)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }

  // Only on failure.
  const E& error() const {
    assert(failed_);
    return error_;
  }

 private:
  E error_{};
  bool failed_ = false;
};

}  // namespace kit
