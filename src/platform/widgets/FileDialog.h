#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace platform::widgets {

// The seam of the open-file dialog: the real one is Qt's, a scripted one answers from a list in tests.
class FileDialog {
public:
    virtual ~FileDialog() = default;
    // Answers the chosen path, or "" when cancelled.
    virtual QString getOpenFileName(QWidget* parent, const QString& title, const QString& folder,
                                    const QString& filter) = 0;

    static FileDialog& current();
    // Installs `dialog` (not owned); nullptr restores the real dialog.
    static void install(FileDialog* dialog);
};

// The filter entries a dialog offers for a screen's filter text, in the active language. A bare text
// (".txt", "*.txt") becomes one entry showing that text and listing the files it names; Qt filters
// ("Texto (*.txt);;...") are kept. An entry for every file always closes the list, so a file whose name
// the first entry does not match can still be picked: the screens never test the picked extension.
class FileDialogFilters {
public:
    static QStringList nameFilters(const QString& filter);
    // "Todos os arquivos (*)" in the active language.
    static QString allFiles();
};

// Qt's own dialog, drawn by Qt (not the desktop's) so its texts follow the installed translations.
class QtFileDialog : public FileDialog {
public:
    QString getOpenFileName(QWidget* parent, const QString& title, const QString& folder,
                            const QString& filter) override;
};

// Answers queued paths in order ("" = cancelled; nothing left = cancelled) and records every request.
// Installs itself while it lives.
class ScriptedFileDialog : public FileDialog {
public:
    struct Request {
        QString title;
        QString folder;
        QString filter;
    };

    ScriptedFileDialog();
    ~ScriptedFileDialog() override;
    ScriptedFileDialog(const ScriptedFileDialog&) = delete;
    ScriptedFileDialog& operator=(const ScriptedFileDialog&) = delete;

    void answer(const QString& path) { m_answers.append(path); }
    QString getOpenFileName(QWidget* parent, const QString& title, const QString& folder,
                            const QString& filter) override;
    const QList<Request>& requests() const { return m_requests; }

private:
    QStringList m_answers;
    QList<Request> m_requests;
    FileDialog* m_previous;
};

} // namespace platform::widgets
