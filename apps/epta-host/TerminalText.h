#pragma once

#include <QString>
#include <cstdio>

// Text for an operator's terminal: what a supply file or a message carries is shown, never obeyed.
namespace TerminalText {

// `text` with every control character (escape, carriage return, NUL, the C1 range, ...) written visibly as
// \xHH (\u{HHHH} above 0xFF); line feeds and tabs stay.
QString escaped(const QString& text);
// `text` with every control character written visibly, line feeds and tabs too: for what must stay on its
// own line of the log whatever it holds, a file's name or path above all (a name may hold a line feed, and
// printed raw it would start a line of its own that reads like any other).
QString inLine(const QString& text);
// Writes escaped(`text`) and a line feed to `stream` in UTF-8, whole, and flushes it.
void printLine(std::FILE* stream, const QString& text);

} // namespace TerminalText
