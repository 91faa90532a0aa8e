#pragma once

#include "FormWindow.h"

#include <concepts>
#include <utility>

namespace framework {

// A screen made complete: the screen's class T, built first as it always is, and then initialized (its
// FormCreate runs, as T's). Being the most derived part, its destructor runs first whoever deletes the
// screen (its owner, its parent window, a smart pointer), so FormDestroy runs as T's while all of T is
// still there. Use create<T>() rather than naming this class.
template <std::derived_from<FormWindow> T> class Form final : public T {
public:
    template <class... Args> explicit Form(Args&&... args) : T(std::forward<Args>(args)...) {
        this->initialize();
    }
    ~Form() override { this->finalize(); }
};

// Makes a screen in both phases: constructs T with `args` and runs its FormCreate; FormDestroy then runs when
// it is deleted. The caller (or the parent window given in `args`) owns the screen, as with new.
template <std::derived_from<FormWindow> T, class... Args> T* create(Args&&... args) {
    return new Form<T>(std::forward<Args>(args)...);
}

} // namespace framework
