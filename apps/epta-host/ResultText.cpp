#include "ResultText.h"

#include <cmath>

namespace ResultText {

QString of(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    const int type = value.metaType().id();
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double number = value.toDouble();
        // Every whole number a double holds exactly prints with all its digits.
        constexpr double kExact = 9007199254740992.0; // 2^53
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) <= kExact)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    return value.toString();
}

} // namespace ResultText
