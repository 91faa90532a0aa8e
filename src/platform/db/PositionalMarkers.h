#pragma once

#include <QString>
#include <QStringList>

namespace platform::db {

// A statement with its named parameters (`:NAME`, `:1`) turned into the positional `?` markers of a
// call-level interface, and the name each marker takes its value from (upper case, without the colon; a
// name used twice gives two markers). Literals, quoted names and comments are left as they are.
struct PositionalMarkers {
    QString sql;
    QStringList names;

    static PositionalMarkers from(const QString& namedSql);
};

} // namespace platform::db
