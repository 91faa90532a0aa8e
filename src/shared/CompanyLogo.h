#pragma once

#include <QImage>

namespace shared {

// The current company's logo, or a null image when there is none or it cannot be read as a bitmap.
// Never raises.
QImage GetLogotipoEmpresa();

} // namespace shared
