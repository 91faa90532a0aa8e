#pragma once

#include <QString>
#include <QStringList>

namespace platform::widgets {

// The seam of the desktop shell: opening a document with its associated program.
class Shell {
public:
    virtual ~Shell() = default;
    // Answers whether the document was handed to a program.
    virtual bool openDocument(const QString& path) = 0;

    static Shell& current();
    // Installs `shell` (not owned); nullptr restores the real shell.
    static void install(Shell* shell);
    // The folder for temporary files (reports exported to be opened, ...).
    static QString temporaryFolder();
};

class QtShell : public Shell {
public:
    bool openDocument(const QString& path) override;
};

// Records the paths asked to open; installs itself while it lives.
class ScriptedShell : public Shell {
public:
    ScriptedShell();
    ~ScriptedShell() override;
    ScriptedShell(const ScriptedShell&) = delete;
    ScriptedShell& operator=(const ScriptedShell&) = delete;

    bool openDocument(const QString& path) override;
    const QStringList& opened() const { return m_opened; }
    void setResult(bool result) { m_result = result; }

private:
    QStringList m_opened;
    bool m_result = true;
    Shell* m_previous;
};

} // namespace platform::widgets
