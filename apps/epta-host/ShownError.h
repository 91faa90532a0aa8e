#pragma once

#include <QString>
#include <exception>

// An error as the error dialog shows it, for the log of a run without the screens: "[Erro] " and the
// database's wording of the error, then "[Erro técnico] " and the error's own text when the two differ. When
// the database cannot word it, the error's own text is shown with the reason, as the application's last
// resort does, so that neither is lost.
namespace ShownError {

QString text(const std::exception& error);
// The error's own text, whole (what() ends at the first NUL, and a value quoted from a damaged file may hold
// one).
QString technicalText(const std::exception& error);

} // namespace ShownError
