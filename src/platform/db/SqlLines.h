#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace platform::db {

// The text of a statement as a list of lines: screens find their marker lines and edit the statement
// line by line. Every change is reported to the owner (a query closes and re-reads its parameters).
class SqlLines {
public:
    int count() const { return int(m_lines.size()); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    QString at(int index) const { return m_lines.at(index); }
    QString operator[](int index) const { return m_lines.at(index); }
    const QStringList& lines() const { return m_lines; }
    // The statement: the lines joined by line breaks.
    QString text() const { return m_lines.join(QLatin1Char('\n')); }

    void add(const QString& line);
    void insert(int index, const QString& line);
    void set(int index, const QString& line);
    void removeAt(int index);
    void clear();
    void setLines(const QStringList& lines);
    // Splits at CR LF, LF or CR.
    void setText(const QString& text);
    // Index of the last line containing `fragment`, or -1.
    int lastIndexContaining(const QString& fragment) const;

    // Groups several edits into one change report.
    void beginUpdate() { ++m_updating; }
    void endUpdate();

    void setOnChange(std::function<void()> handler) { m_onChange = std::move(handler); }

private:
    void changed();

    QStringList m_lines;
    std::function<void()> m_onChange;
    int m_updating = 0;
    bool m_pending = false;
};

} // namespace platform::db
