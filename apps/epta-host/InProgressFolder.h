#pragma once

#include <QString>
#include <QStringList>

// The files a watcher has taken and not finished yet: `em-andamento/` inside the watched folder. A file is
// claimed by renaming it in here before anything else is done with it, so that no other reader can take it
// too (a rename moves the file or fails; it never leaves two), and it stays here until it is moved out by its
// outcome. Beside a claimed file a note names the import it is being loaded into, written before the file is
// read, so before the first line is stored: a run that stopped half way leaves the file and its
// note here, and the next run settles the file against that import instead of loading it again.
class InProgressFolder {
public:
    // `watchedFolder` is the folder the files are dropped in; this one is inside it.
    explicit InProgressFolder(const QString& watchedFolder);

    static QString name() { return QStringLiteral("em-andamento"); }
    QString path() const { return m_path; }

    enum class Claim {
        Claimed,
        Gone,   // the file is no longer where it was: another reader took it, or its owner removed it
        Refused // it could not be moved in (`error` says why); it stays where it is
    };
    // Renames `file` into this folder under its own name, never over a file already here; `claimed` receives
    // its new path.
    Claim claim(const QString& file, QString* claimed, QString* error);
    // The claimed supply files (`.txt`), in name order.
    QStringList claimedFiles() const;

    // Writes the note of the import `claimedFile` is loaded into; answers an error text when it cannot.
    QString noteImport(const QString& claimedFile, qlonglong importKey);
    // The import the note beside `claimedFile` names; 0 when there is no note (or it cannot be read).
    qlonglong notedImport(const QString& claimedFile) const;
    // Removes the note beside `claimedFile` (a file moved out, or one just claimed, which no note may
    // describe yet); answers whether no note is left.
    bool forget(const QString& claimedFile);
    // Removes the notes whose file is no longer here (a run that stopped after moving the file out).
    void forgetOrphanNotes();

private:
    static QString noteOf(const QString& claimedFile) { return claimedFile + QStringLiteral(".importacao"); }

    QString m_path;
};
