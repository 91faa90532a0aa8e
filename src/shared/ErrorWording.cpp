#include "ErrorWording.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"

namespace shared {

QString ErrorWording::of(const QString& raw) {
    platform::db::Query query;
    query.setName(QStringLiteral("qryMensagemErro"));
    query.sql().add(QStringLiteral("select velda.pkg_erro.mensagem_erro(:1) mensagem from dual"));
    query.paramByName(QStringLiteral("1")).setAsString(raw);
    query.open();
    return query.fieldByName(QStringLiteral("mensagem")).asString();
}

QString ErrorWording::withTechnicalText(const QString& raw) {
    QString worded;
    try {
        worded = of(raw);
    } catch (const platform::db::DatabaseError&) {
        return raw;
    } catch (const platform::db::DataSetError&) {
        return raw;
    }
    if (worded.isEmpty() || worded == raw)
        return raw;
    return worded + QStringLiteral(" (Mensagem técnica: %1)").arg(raw);
}

} // namespace shared
