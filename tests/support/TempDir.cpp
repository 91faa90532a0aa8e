/*
 * Throws from the constructor when no temporary folder could be made; path() creates no file.
 */
#include "TempDir.h"

#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempDir::path(const QString& fileName) const {
    return m_dir.filePath(fileName);
}

} // namespace testsupport
