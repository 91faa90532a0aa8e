#pragma once

#include <functional>
#include <utility>

namespace epta {

// Runs `work` when it goes out of scope, whatever ended the action around it. A failure of `work` gives way
// to the action's own outcome, which is what the user must see: it is dropped, and the caller's next
// action does the same work again.
class Afterwards {
public:
    explicit Afterwards(std::function<void()> work) : m_work(std::move(work)) {}
    ~Afterwards() {
        try {
            m_work();
        } catch (...) {
            // See above: the action's own outcome wins.
        }
    }
    Afterwards(const Afterwards&) = delete;
    Afterwards& operator=(const Afterwards&) = delete;

private:
    std::function<void()> m_work;
};

} // namespace epta
