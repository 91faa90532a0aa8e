#pragma once

#include <QString>
#include <QVariant>

// A column of a result read back by the host, as the text it prints and parses again: counts and keys come
// from the database as floating-point numbers, and they must read as the whole numbers they are (200000,
// not 2e+05).
namespace ResultText {

QString of(const QVariant& value);

} // namespace ResultText
