#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A fresh folder per test, removed afterwards; database files of a test live here.
class TempDir {
public:
    TempDir();
    QString path(const QString& fileName) const;
    std::string stdPath(const QString& fileName) const { return path(fileName).toStdString(); }

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
