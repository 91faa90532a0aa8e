#pragma once

#include "Field.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <vector>

namespace platform::db {

struct ResultColumn {
    QString name;
    FieldKind kind = FieldKind::Text;
    int size = 0; // declared width of a text column; 0 when unknown
};

// The rows of one statement, already in their columns' kinds: numbers as double, texts as QString,
// date-times as QDateTime, bytes as QByteArray, null as an invalid QVariant. How the engine stores them
// is its driver's business.
struct ResultSet {
    QList<ResultColumn> columns;
    std::vector<QVector<QVariant>> rows;
};

} // namespace platform::db
