#pragma once

#include <cassert>
#include <utility>
#include <variant>

namespace nelumo {

// The error of an Expected that holds none of its value.
template <typename E> struct Unexpected { E error; };
template <typename E> Unexpected<E> Fail(E error) {
    return Unexpected<E>{std::move(error)};
}

// A value, or the typed error that says why there is none: what every operation of the core
// returns where it can fail (std::expected of C++23, as far as the core needs it).
template <typename T, typename E> class [[nodiscard]] Expected {
public:
    Expected(T value) : held_(std::in_place_index<0>, std::move(value)) {}
    Expected(Unexpected<E> failure) : held_(std::in_place_index<1>, std::move(failure.error)) {}

    bool has_value() const { return held_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() {
        assert(has_value());
        return std::get<0>(held_);
    }
    const T& value() const {
        assert(has_value());
        return std::get<0>(held_);
    }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const E& error() const {
        assert(!has_value());
        return std::get<1>(held_);
    }

private:
    std::variant<T, E> held_;
};

// An operation that gives nothing back but can fail.
template <typename E> class [[nodiscard]] Expected<void, E> {
public:
    Expected() = default;
    Expected(Unexpected<E> failure) : error_(std::move(failure.error)), failed_(true) {}

    bool has_value() const { return !failed_; }
    explicit operator bool() const { return has_value(); }
    const E& error() const {
        assert(failed_);
        return error_;
    }

private:
    E error_{};
    bool failed_ = false;
};

} // namespace nelumo
