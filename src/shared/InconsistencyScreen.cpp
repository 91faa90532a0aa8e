/*
 * Creates the list through one process-wide factory, answering null while none is set.
 */
#include "InconsistencyScreen.h"

namespace shared {

namespace {
InconsistencyScreen::Factory& factory() {
    // Built on first use, whatever the initialisation order.
    static InconsistencyScreen::Factory f;
    return f;
}
} // namespace

void InconsistencyScreen::setFactory(Factory f) {
    factory() = std::move(f);
}

std::unique_ptr<InconsistencyScreen> InconsistencyScreen::create() {
    return factory() ? factory()() : nullptr;
}

} // namespace shared
