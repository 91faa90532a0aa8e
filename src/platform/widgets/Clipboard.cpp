/*
 * Sends clipboard access through one replaceable pointer and falls back to Qt's clipboard while it
 * is null.
 */
#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform::widgets {

namespace {
Clipboard* g_current = nullptr;
}

Clipboard& Clipboard::current() {
    static SystemClipboard system;
    return g_current ? *g_current : system;
}

void Clipboard::install(Clipboard* clipboard) {
    g_current = clipboard;
}

void SystemClipboard::setText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

QString SystemClipboard::text() const {
    return QGuiApplication::clipboard()->text();
}

// Remembers what was installed before, so nested instances restore one another if destroyed in
// reverse order of creation.
MemoryClipboard::MemoryClipboard() : m_previous(g_current) {
    install(this);
}

MemoryClipboard::~MemoryClipboard() {
    install(m_previous);
}

} // namespace platform::widgets
