#include "ErrorWording.h"

#include "ServerErrorWording.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

namespace shared {

QString ErrorWording::of(const QString& raw) {
    // A lost connection cannot be asked how to word its own loss.
    if (ServerErrorWording::isConnectionLost(raw))
        return *ServerErrorWording::word(raw);
    platform::db::Query query;
    query.setName(QStringLiteral("qryMensagemErro"));
    query.sql().add(QStringLiteral("select velda.pkg_erro.mensagem_erro(:1) mensagem from dual"));
    query.paramByName(QStringLiteral("1")).setAsString(raw);
    query.open();
    const QString worded = query.fieldByName(QStringLiteral("mensagem")).asString();
    // The database words the errors it knows; a MariaDB server's own errors, which its wording (written for
    // Oracle's) passes on unchanged, get the words the embedded database gives the same faults.
    if (worded == raw) {
        if (const std::optional<QString> server = ServerErrorWording::word(raw))
            return *server;
    }
    return worded;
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
