#include "erpdb/SupplyFile.h"

#include "DemoData.h"
#include "erpdb/ErpDb.h"

#include <QFile>
#include <QHash>
#include <cmath>
#include <map>
#include <random>

namespace erpdb {

namespace {

QString leftAligned(const QString& text, int width) {
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}

QString fitted(const QString& text, int width, QChar fill, const char* field) {
    if (text.size() > width)
        throw Error(QStringLiteral("O valor %1 não cabe nas %2 posições do campo %3 do arquivo EPTA.")
                        .arg(text)
                        .arg(width)
                        .arg(QString::fromLatin1(field)));
    return text.rightJustified(width, fill);
}

QString zeroFilled(std::int64_t value, int width, const char* field) {
    return fitted(QString::number(value), width, QLatin1Char('0'), field);
}

// Decimal numbers as EPTA writes them: comma separator, right-aligned in blanks.
QString decimal(double value, int decimals, int width, const char* field) {
    return fitted(QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(',')), width,
                  QLatin1Char(' '), field);
}

QString digits(const QString& text, int width, const char* field) {
    return fitted(text, width, QLatin1Char('0'), field);
}

double roundTo(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

} // namespace

QByteArray toWindows1252(const QString& text) {
    // Windows-1252 is Latin-1 except for 0x80-0x9F, which hold typographic signs instead of control codes.
    static const QHash<char16_t, char> extras = {
        {u'€', '\x80'}, {u'‚', '\x82'}, {u'ƒ', '\x83'}, {u'„', '\x84'}, {u'…', '\x85'}, {u'†', '\x86'},
        {u'‡', '\x87'}, {u'ˆ', '\x88'}, {u'‰', '\x89'}, {u'Š', '\x8a'}, {u'‹', '\x8b'}, {u'Œ', '\x8c'},
        {u'Ž', '\x8e'}, {u'‘', '\x91'}, {u'’', '\x92'}, {u'“', '\x93'}, {u'”', '\x94'}, {u'•', '\x95'},
        {u'–', '\x96'}, {u'—', '\x97'}, {u'˜', '\x98'}, {u'™', '\x99'}, {u'š', '\x9a'}, {u'›', '\x9b'},
        {u'œ', '\x9c'}, {u'ž', '\x9e'}, {u'Ÿ', '\x9f'},
    };
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code < 0x80 || (code >= 0xa0 && code <= 0xff))
            bytes.append(static_cast<char>(code));
        else
            bytes.append(extras.value(code, '?'));
    }
    return bytes;
}

QByteArray formatSupplyLine(const SupplyRecord& r) {
    QString line;
    line.reserve(202);
    line += zeroFilled(r.sequence % 10000, 4, "sequência");
    line += leftAligned(r.plate, 7);
    line += zeroFilled(std::llround(r.odometer), 10, "hodômetro");
    line += zeroFilled(std::llround(r.hourMeter), 10, "horímetro");
    line += leftAligned(r.customId, 20);
    line += zeroFilled(r.company, 3, "empresa");
    line += zeroFilled(r.branch, 3, "filial");
    line += zeroFilled(r.station, 5, "posto");
    line += zeroFilled(r.tank, 5, "tanque");
    line += zeroFilled(r.pump, 5, "bomba");
    line += zeroFilled(r.nozzle, 5, "bico");
    line += leftAligned(r.product, 3);
    line += r.moment.date().toString(QStringLiteral("dd/MM/yyyy"));
    line += r.moment.time().toString(QStringLiteral("HH:mm:ss"));
    line += zeroFilled(r.attendant, 19, "frentista");
    line += decimal(r.quantity, 2, 11, "quantidade");
    line += digits(r.attendantCpf, 14, "CPF do frentista");
    line += digits(r.driverCpf, 14, "CPF do motorista");
    line += decimal(r.unitPrice, 3, 6, "valor unitário");
    line += decimal(r.total, 2, 10, "valor total");
    line += zeroFilled(r.receipt, 10, "cupom");
    line += decimal(r.totalizer, 3, 20, "encerrante");
    return toWindows1252(line);
}

QByteArray generateSupplyFile(int lines, int company, std::uint32_t seed, const QString& losingPlate) {
    if (lines < 0)
        throw Error(QStringLiteral("O número de linhas não pode ser negativo."));
    const auto& kinds = detail::demoSupplyKinds();
    const auto& attendants = detail::demoAttendants();
    const auto& drivers = detail::demoDriverCpfs();
    std::mt19937 random(seed);
    // A supply's litres against the kind's usual: never a quarter more than another's.
    std::uniform_real_distribution<double> share(0.90, 1.10);
    // Hours from one supply to the next: a vehicle comes back after it has run what it took, so no
    // odometer runs ahead of the clock.
    std::uniform_int_distribution<int> hours(3, 25);
    constexpr int kLeastHours = 8;

    std::map<QString, double> odometer;
    std::map<int, double> totalizer;
    QDateTime moment(QDate(2024, 3, 1), QTime(6, 0));
    QByteArray file;
    file.reserve(static_cast<qsizetype>(lines) * 204);
    // A vehicle that takes more than one product gets each of them now and then: one taken this many times
    // in a row gives way to the vehicle's next product.
    constexpr int kLongestRun = 4;
    std::map<QString, std::pair<std::size_t, int>> run; // plate -> last kind and how many times in a row
    std::map<QString, int> lossRun;                     // the losing plate's supplies in the second half
    for (int i = 0; i < lines; ++i) {
        std::size_t chosen = random() % kinds.size();
        auto& [lastKind, times] = run[QString::fromLatin1(kinds[chosen].plate)];
        if (times >= kLongestRun && lastKind == chosen)
            for (std::size_t k = 1; k < kinds.size(); ++k) {
                const std::size_t other = (chosen + k) % kinds.size();
                if (qstrcmp(kinds[other].plate, kinds[chosen].plate) == 0) {
                    chosen = other;
                    break;
                }
            }
        times = lastKind == chosen ? times + 1 : 1;
        lastKind = chosen;
        const auto& kind = kinds[chosen];
        SupplyRecord r;
        r.sequence = i + 1;
        r.plate = QString::fromLatin1(kind.plate);
        double& km = odometer[r.plate];
        if (km == 0)
            km = 100000 + static_cast<double>(random() % 300000);
        // How the kilometres run compare with the vehicle's usual, between 97 % and 103 %.
        const double pace = 0.97 + 0.06 * static_cast<double>(random() % 600) / 600.0;
        r.hourMeter = 0;
        r.customId = QString::fromUtf8(kind.customId);
        r.company = company;
        r.branch = company;
        r.station = 1;
        r.product = QString::fromLatin1(kind.product);
        r.tank = r.product.toInt();
        r.pump = 1 + r.tank % 4;
        r.nozzle = 1 + static_cast<int>(random() % 2);
        moment = moment.addSecs(3600LL * (kLeastHours + hours(random)));
        r.moment = moment;
        r.attendant = attendants[random() % attendants.size()];
        r.attendantCpf = QString::fromLatin1(detail::demoAttendantCpf(r.attendant));
        r.driverCpf = QString::fromLatin1(drivers[random() % drivers.size()]);
        r.quantity = roundTo(kind.typicalQuantity * share(random), 2);
        // The tank is filled up again: the litres are what it ran since the last supply. An additive
        // dosed with the fuel is topped up without reading the odometer.
        // Every third supply of the losing plate in the second half, a part of the litres never reaches the
        // engine: those supplies stand out against the vehicle's usual, which the others keep.
        const bool losing = i >= lines / 2 && r.plate == losingPlate && ++lossRun[r.plate] % 3 == 0;
        const double runs = losing ? 0.6 : 1.0;
        km += std::round(r.quantity * kind.kmPerLitre * pace * runs);
        if (km >= 1e10)
            km = 100000;
        r.odometer = kind.kmPerLitre > 0 ? km : 0;
        r.unitPrice = kind.unitPrice;
        r.total = roundTo(r.quantity * r.unitPrice, 2);
        r.receipt = 100000 + i;
        double& counter = totalizer[r.pump * 10 + r.nozzle];
        if (counter == 0)
            counter = 250000 + static_cast<double>(random() % 100000);
        counter = roundTo(counter + r.quantity, 3);
        if (counter >= 1e15)
            counter = 0;
        r.totalizer = counter;
        file += formatSupplyLine(r);
        file += "\r\n";
    }
    return file;
}

QStringList demoPlates() {
    QStringList plates;
    for (const auto& kind : detail::demoSupplyKinds())
        if (!plates.contains(QString::fromLatin1(kind.plate)))
            plates << QString::fromLatin1(kind.plate);
    return plates;
}

QStringList sampleFileNames() {
    return {QStringLiteral("abast_demo.txt"), QStringLiteral("abast_erros.txt"),
            QStringLiteral("abast_limites.txt")};
}

QByteArray sampleFile(const QString& name) {
    QFile file(QStringLiteral(":/erpdb/samples/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Arquivo de exemplo %1 não encontrado.").arg(name));
    return file.readAll();
}

} // namespace erpdb
