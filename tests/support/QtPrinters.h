/*
 * Gives GoogleTest a PrintTo for three Qt types, in the global namespace where Qt declares them,
 * since argument-dependent lookup is what finds it.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

// Readable failure messages for Qt values in GoogleTest assertions.
inline void PrintTo(const QString& value, std::ostream* os) {
    *os << '"' << value.toStdString() << '"';
}
inline void PrintTo(const QStringList& value, std::ostream* os) {
    *os << '[' << value.join(QStringLiteral(" | ")).toStdString() << ']';
}
inline void PrintTo(const QVariant& value, std::ostream* os) {
    *os << value.toString().toStdString();
}
