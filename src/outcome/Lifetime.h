#pragma once

#include <memory>
#include <utility>

namespace nelumo {

// Guards the callbacks an object hands out (timers, steps posted to a loop) that may come due
// after the object is gone: a guarded callback runs only while the object's Lifetime lives.
// Held as the last member, so that it ends first.
class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    // The callable, made to do nothing once this Lifetime has ended.
    template <typename F> auto Guard(F callable) const {
        return [alive = std::weak_ptr<const int>(token_),
                callable = std::move(callable)](auto&&... arguments) mutable {
            if (alive.lock()) {
                callable(std::forward<decltype(arguments)>(arguments)...);
            }
        };
    }
    // Ends it now: the callbacks handed out so far do nothing from here on.
    void End() { token_ = std::make_shared<const int>(0); }

private:
    std::shared_ptr<const int> token_ = std::make_shared<const int>(0);
};

} // namespace nelumo
