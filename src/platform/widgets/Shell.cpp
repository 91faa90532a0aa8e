/*
 * Opens documents through a replaceable object: current() gives the installed shell or a static Qt
 * one, and a scripted shell takes its place while it lives, recording paths instead of opening
 * them.
 */
#include "Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace platform::widgets {

namespace {
Shell* g_current = nullptr;
} // namespace

Shell& Shell::current() {
    static QtShell real;
    return g_current ? *g_current : real;
}

void Shell::install(Shell* shell) {
    g_current = shell;
}

QString Shell::temporaryFolder() {
    return QDir::tempPath();
}

bool QtShell::openDocument(const QString& path) {
    // fromLocalFile() keeps characters such as "#" as part of the path.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

ScriptedShell::ScriptedShell() : m_previous(g_current) {
    install(this);
}

ScriptedShell::~ScriptedShell() {
    install(m_previous);
}

bool ScriptedShell::openDocument(const QString& path) {
    m_opened.append(path);
    return m_result;
}

} // namespace platform::widgets
