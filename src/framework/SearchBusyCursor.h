#pragma once

#include <QApplication>

namespace framework {

// The busy cursor while a search dialog runs a statement; put back however the statement ends.
class SearchBusyCursor {
public:
    SearchBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~SearchBusyCursor() { QApplication::restoreOverrideCursor(); }
    SearchBusyCursor(const SearchBusyCursor&) = delete;
    SearchBusyCursor& operator=(const SearchBusyCursor&) = delete;
};

} // namespace framework
