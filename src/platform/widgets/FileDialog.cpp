#include "FileDialog.h"

#include <QFileDialog>

namespace platform::widgets {

namespace {
FileDialog* g_current = nullptr;
} // namespace

FileDialog& FileDialog::current() {
    static QtFileDialog real;
    return g_current ? *g_current : real;
}

void FileDialog::install(FileDialog* dialog) {
    g_current = dialog;
}

QString QtFileDialog::getOpenFileName(QWidget* parent, const QString& title, const QString& folder,
                                      const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

ScriptedFileDialog::ScriptedFileDialog() : m_previous(g_current) {
    install(this);
}

ScriptedFileDialog::~ScriptedFileDialog() {
    install(m_previous);
}

QString ScriptedFileDialog::getOpenFileName(QWidget*, const QString& title, const QString& folder,
                                            const QString& filter) {
    m_requests.append({title, folder, filter});
    return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
}

} // namespace platform::widgets
