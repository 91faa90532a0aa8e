#pragma once

#include <QString>
#include <memory>

class QIODevice;
class QTemporaryFile;

namespace epta {

// The copy of a file being loaded that the import keeps, put together in a temporary file as the lines are
// read instead of in memory: each line ended by CR LF, as UTF-8. The file goes with the object.
class StoredCopy {
public:
    // Raises a GeneralError when the temporary file cannot be made.
    StoredCopy();
    ~StoredCopy();
    StoredCopy(const StoredCopy&) = delete;
    StoredCopy& operator=(const StoredCopy&) = delete;

    // Raises a GeneralError when the line cannot be written; the copy is then no longer whole.
    void add(const QString& line);
    // Every line given was written.
    bool isWhole() const { return m_whole; }
    // The copy as written so far, to be read from its start (empty when no line was given).
    std::shared_ptr<QIODevice> device() const;

private:
    std::shared_ptr<QTemporaryFile> m_file;
    bool m_whole = true;
};

} // namespace epta
