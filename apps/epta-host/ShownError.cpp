/*
 * Turns an exception into text for the log: the error's own message is extracted first, then
 * worded, and the two are joined when they differ.
 */
#include "ShownError.h"

#include "platform/db/DbError.h"
#include "shared/ErrorWording.h"
#include "shared/GeneralError.h"

namespace ShownError {

QString technicalText(const std::exception& error) {
    if (const auto* e = dynamic_cast<const platform::db::DatabaseError*>(&error))
        return e->message();
    if (const auto* e = dynamic_cast<const platform::db::DataSetError*>(&error))
        return e->message();
    if (const auto* e = dynamic_cast<const shared::GeneralError*>(&error))
        return e->message();
    return QString::fromUtf8(error.what());
}

QString text(const std::exception& error) {
    const QString technical = technicalText(error);
    QString shown;
    try {
        shown = shared::ErrorWording::of(technical);
    } catch (const std::exception& notWorded) {
        return QStringLiteral("[Erro] ") + technical +
               QStringLiteral("\n\nA mensagem não pôde ser traduzida: ") + technicalText(notWorded);
    }
    // CRLF goes first; otherwise the next replacement would turn one line break into two.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString text = QStringLiteral("[Erro] ") + shown;
    // The comparison uses the wording with its line breaks already changed; a message "x" worded
    // as "x" gives "[Erro] x" alone.
    if (!technical.isEmpty() && technical != shown)
        text += QStringLiteral("\n[Erro técnico] ") + technical;
    return text;
}

} // namespace ShownError
