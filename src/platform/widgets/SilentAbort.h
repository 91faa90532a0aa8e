#pragma once

#include <exception>

namespace platform::widgets {

// Ends an action quietly after a screen has already told the user why (a warning box): the guard of
// event handlers drops it instead of showing an error.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operação cancelada."; }
};

} // namespace platform::widgets
