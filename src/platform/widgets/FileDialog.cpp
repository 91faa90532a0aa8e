/*
 * Asks the user for a file to open through one replaceable dialog object. Callers go through
 * current(), which hands out the installed dialog or, with none installed, a Qt one kept in a
 * static. The Qt dialog turns the caller's filter text into Qt name filters before it shows
 * itself; the scripted one stores the request and takes its next queued answer. Scripted dialogs
 * stack on g_current, so nested ones must be destroyed in the reverse order of their creation.
 */
#include "FileDialog.h"

#include "platform/i18n/MessageBoxTexts.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTreeView>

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

QString FileDialogFilters::allFiles() {
    // Each translation has to end in "(*)", because nameFilters() recognises an entry for every
    // file by that ending.
    switch (platform::i18n::MessageBoxTexts::language()) {
    case 2:
        return QStringLiteral("Todos los archivos (*)");
    case 3:
        return QStringLiteral("All files (*)");
    default:
        return QStringLiteral("Todos os arquivos (*)");
    }
}

QStringList FileDialogFilters::nameFilters(const QString& filter) {
    QStringList filters;
    const QString all = allFiles();
    const QString text = filter.trimmed();
    // A parenthesis marks a filter already in Qt's form: "Texto (*.txt);;CSV (*.csv)" gives two
    // entries, with their texts unchanged.
    if (text.contains(QLatin1Char('('))) {
        filters = text.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    } else if (!text.isEmpty()) {
        // Each word of a bare text names files: an extension (".txt") or a pattern ("*.txt", "abast*").
        QStringList patterns;
        const QStringList words =
            text.split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts);
        for (const QString& word : words) {
            if (word.contains(QLatin1Char('*')) || word.contains(QLatin1Char('?')))
                patterns.append(word);
            else if (word.startsWith(QLatin1Char('.')))
                patterns.append(QLatin1Char('*') + word);
            else
                patterns.append(QStringLiteral("*.") + word);
        }
        // For "txt;.csv" the entry is "txt;.csv (*.txt *.csv)".
        filters.append(QStringLiteral("%1 (%2)").arg(text, patterns.join(QLatin1Char(' '))));
    }
    bool hasAll = false;
    for (const QString& f : std::as_const(filters))
        hasAll = hasAll || f.endsWith(QStringLiteral("(*)"));
    if (!hasAll)
        filters.append(all);
    return filters;
}

QString QtFileDialog::getOpenFileName(QWidget* parent, const QString& title, const QString& folder,
                                      const QString& filter) {
    QFileDialog dialog(parent, title, folder);
    dialog.setObjectName(QStringLiteral("FileDialog"));
    // Qt wants options set before other properties. The "treeView" lookup below also depends on
    // this one, since a native dialog has no such child widget.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails); // the entry reads as the screen wrote it
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(FileDialogFilters::nameFilters(filter));
    // Qt's default size cuts the size, type and date columns of the detail view; give them the room their
    // texts need and leave the rest to the name.
    dialog.resize(760, 440);
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        // Column 0 is the name, so the loop starts after it.
        for (int column = 1; column < details->header()->count(); ++column)
            details->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

// The previous dialog is saved before install() overwrites g_current; the destructor puts it back.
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
