/*
 * Turns doubles into text through a single shared Portuguese (Brazil) locale; the short form trims
 * what the full form returns, so both round alike.
 */
#include "BrazilianNumber.h"

#include <QLocale>

namespace epta::BrazilianNumber {

namespace {

const QLocale& brazil() {
    static const QLocale locale = [] {
        QLocale l(QLocale::Portuguese, QLocale::Brazil);
        l.setNumberOptions(QLocale::DefaultNumberOptions);
        return l;
    }();
    return locale;
}

} // namespace

QString format(double value, int decimals) {
    // A value that rounds to zero is written without a sign.
    const QString text = brazil().toString(value, 'f', decimals);
    // With 2 decimals, -0.004 becomes "-0,00"; its tail equals a formatted zero, so "0,00" is
    // returned.
    return brazil().toString(0.0, 'f', decimals) == text.mid(1) && text.startsWith(QLatin1Char('-'))
               ? text.mid(1)
               : text;
}

QString formatShort(double value, int decimals) {
    QString text = format(value, decimals);
    // Without this guard "100" would shrink to "1".
    if (decimals > 0) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char(',')))
            text.chop(1);
    }
    return text;
}

} // namespace epta::BrazilianNumber
