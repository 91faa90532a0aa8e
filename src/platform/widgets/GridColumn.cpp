/*
 * Builds a cell validator's two answers: acceptance from the struct's defaults, refusal with an
 * optional message.
 */
#include "GridColumn.h"

namespace platform::widgets {

CellValidation CellValidation::accept() {
    return {};
}

CellValidation CellValidation::refuse(const QString& message) {
    CellValidation v;
    v.accepted = false;
    v.message = message;
    return v;
}

} // namespace platform::widgets
