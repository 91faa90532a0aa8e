#pragma once

#include <QString>
#include <QStringList>

namespace erpdb::detail {

// An Oracle script cut into statements as SQL*Plus cuts it: a SQL statement ends with ';' at the end of a
// line, a PL/SQL unit (CREATE PACKAGE, PACKAGE BODY, PROCEDURE, FUNCTION, TRIGGER, TYPE, an anonymous block)
// with a line holding only '/'. Comment lines between statements are dropped; those inside one stay with it.
// A statement left without its end throws Error naming `name`.
class SqlPlusScript {
public:
    static QStringList statements(const QString& text, const QString& name);
};

} // namespace erpdb::detail
