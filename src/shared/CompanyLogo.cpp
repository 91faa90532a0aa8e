#include "CompanyLogo.h"

#include "WorkstationSettings.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QBuffer>
#include <QImageReader>

namespace shared {

using platform::db::Field;
using platform::db::Query;

QImage GetLogotipoEmpresa() {
    // The logo only decorates a report header: a missing company, a broken connection or a logo that is
    // not a bitmap must not stop the listing, so every failure here means "no logo" and nothing is shown.
    try {
        Query query(WorkstationSettings::databaseName());
        query.sql().add(QStringLiteral("SELECT LOGOTIPO FROM VELDA_FIS.EMPRESA"));
        query.sql().add(QStringLiteral(" WHERE CODIGO_EMPRESA = VELDA.PKG_VELDA.GET_EMPRESA"));
        query.open();
        if (query.isEmpty())
            return {};
        const Field& logo = query.fieldByName(QStringLiteral("LOGOTIPO"));
        if (logo.isNull())
            return {};
        QByteArray bytes = logo.asBytes();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // The column holds a bitmap; anything else (a PNG, say) is not what the header was made for,
        // so no other format is tried.
        QImageReader reader(&buffer, "BMP");
        reader.setAutoDetectImageFormat(false);
        QImage image;
        if (!reader.read(&image))
            return {};
        return image;
    } catch (...) {
        // See above: no logo rather than no report.
        return {};
    }
}

} // namespace shared
