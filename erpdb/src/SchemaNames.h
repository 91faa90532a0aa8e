#pragma once

#include <QString>
#include <QStringList>

namespace erpdb::detail {

// The names the ERP's schemas take on one server: their own, or each with a prefix, so that a second copy of
// the ERP's database (a test's) lives beside the first without touching it. Applies to any text of the ERP:
// statements, object names, LIKE patterns on owners.
class SchemaNames {
public:
    explicit SchemaNames(QString prefix = {});

    // `text` with every schema name of the ERP (a whole word) carrying the prefix.
    QString apply(const QString& text) const;
    // The ERP's schemas as named on the server.
    QStringList schemas() const;
    const QString& prefix() const { return m_prefix; }

private:
    QString m_prefix;
};

} // namespace erpdb::detail
