// Warnings about supply lines (already imported, odometer going back, total that does not add up) on a
// real database, loaded through the importer as the detail screen loads them.
#include "epta/core/SupplyWarnings.h"

#include "epta/core/BrazilianNumber.h"
#include "epta/core/EarlierSupplies.h"
#include "epta/core/EptaStatements.h"
#include "epta/core/FuelWarnings.h"
#include "epta/core/ImportOperations.h"
#include "epta/core/LoadSummary.h"
#include "epta/core/SupplyImporter.h"
#include "erpdb/DataSetBuilder.h"
#include "erpdb/SupplyFile.h"
#include "platform/db/UpdateSql.h"
#include "support/ErpEngineFixture.h"
#include "support/QtPrinters.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

using epta::SupplyImporter;
using epta::SupplyLineValidator;
using epta::SupplyWarnings;
using platform::db::Query;

namespace {

QString alreadyImported(std::int64_t other, const char* label) {
    return QStringLiteral("- Aviso: abastecimento já importado na importação %1 (situação %2).")
        .arg(other)
        .arg(QString::fromUtf8(label));
}
QString repeated(int line) {
    return QStringLiteral("- Aviso: abastecimento repetido neste arquivo (linha %1).").arg(line);
}

// One company's data set where the default line passes every check: plate ABC 1234 with its vehicle,
// product 001 mapped to the diesel, attendant 101 active.
class SupplyWarningsTest : public testsupport::ErpEngineFixture {
protected:
    void SetUp() override {
        ErpEngineFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        data->company(1, QStringLiteral("Transportes São João Ltda"))
            .company(2, QStringLiteral("Expresso Serra Azul"))
            .material(1001, QStringLiteral("ÓLEO DIESEL S10"))
            .movementType(10, QStringLiteral("REQ"))
            .settings(10, dir.path(QStringLiteral("epta")))
            .employee(101, QStringLiteral("João"))
            .vehicle(7, QStringLiteral("ABC 1234"))
            .vehicle(8, QStringLiteral("XYZ 9876"))
            .account(500, 1, QStringLiteral("3.1"), QStringLiteral("Combustível"))
            .productMapping(QStringLiteral("001"), QStringLiteral("DIESEL"), 1001)
            .productMapping(QStringLiteral("002"), QStringLiteral("GASOLINA"), std::nullopt)
            .plateParameter(
                {.plate = QStringLiteral("ABC 1234"), .material = 1001, .account = 500, .vehicle = 7})
            .plateParameter(
                {.plate = QStringLiteral("XYZ 9876"), .material = 1001, .account = 500, .vehicle = 8});
        mapping.sql().setLines(epta::EptaStatements::deParaProdutos());
        mapping.open();
    }
    void TearDown() override {
        mapping.close();
        ErpEngineFixture::TearDown();
    }

    static erpdb::SupplyRecord supply(std::int64_t receipt, QTime at = QTime(8, 0)) {
        erpdb::SupplyRecord r;
        r.plate = QStringLiteral("ABC1234");
        r.product = QStringLiteral("001");
        r.attendant = 101;
        r.customId = QStringLiteral("FROTA");
        r.moment = QDateTime(QDate(2024, 3, 1), at);
        r.quantity = 10;
        r.unitPrice = 5.5;
        r.total = 55;
        r.receipt = receipt;
        return r;
    }
    static QString line(const erpdb::SupplyRecord& r) {
        return QString::fromLatin1(erpdb::formatSupplyLine(r));
    }

    struct Loaded {
        std::int64_t importId = 0;
        bool passed = false;
        QList<QStringList> warnings; // one per line, in order
        epta::LoadSummary summary;
    };

    // A new import of company 1 in `situacao` with `lines` loaded by the importer.
    Loaded load(const QList<erpdb::SupplyRecord>& records, const QString& situacao = QStringLiteral("P"),
                const SupplyWarnings::Options& options = {}) {
        Loaded result;
        result.importId = data->importHeader({.company = 1, .situacao = situacao});
        Query items;
        platform::db::UpdateSql update;
        const double id = double(result.importId);
        SupplyImporter::setUpItems(items, update, [id] { return id; });
        items.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(id);
        items.open();
        SupplyImporter importer(items, {.company = 1, .productMapping = &mapping, .movementTypeSet = true});
        importer.setWarningOptions(options);
        QStringList lines;
        for (const auto& r : records) {
            lines << line(r);
            result.warnings << QStringList();
        }
        QObject::connect(&importer, &SupplyImporter::lineWithWarnings,
                         [&](int number, const QStringList& found) { result.warnings[number - 1] = found; });
        result.passed = importer.load(lines);
        result.summary = importer.summary();
        return result;
    }

    // Every line's warnings as a pass over the stored lines finds them.
    QList<QStringList> checkStored(std::int64_t importId, const SupplyWarnings::Options& options = {}) {
        Query items;
        items.sql().setLines(epta::EptaStatements::itens());
        items.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(double(importId));
        items.open();
        SupplyWarnings warnings{double(importId), options};
        warnings.checkAll(items);
        QList<QStringList> found;
        for (int row = 0; row < items.recordCount(); ++row)
            found << warnings.byItem().value(epta::SupplyFacts::at(items, row).item);
        return found;
    }

    QStringList messages(std::int64_t importId) {
        QStringList out;
        Query q;
        q.sql().setLines(
            {QStringLiteral("SELECT NVL(MENSAGEM_ERRO, '-') M FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM"),
             QStringLiteral(" WHERE ID_IMPORTACAO_DADOS_EPTA = :ID ORDER BY ID_IMPORTACAO_DADOS_EPTA_ITEM")});
        q.paramByName(QStringLiteral("ID")).setAsFloat(double(importId));
        q.open();
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(QStringLiteral("M")).asString();
        return out;
    }

    Query mapping;
};

TEST(SupplyFacts, TheIdentityNamesEveryPartInItsPlace) {
    epta::SupplyFacts facts;
    facts.company = 1;
    facts.station = 7;
    facts.tank = 2;
    facts.pump = 3;
    facts.nozzle = 4;
    facts.moment = QDateTime(QDate(2024, 3, 1), QTime(8, 0, 0, 600)); // to the nearest second
    facts.receipt = 1234;
    // Days since the Julian epoch times 86,400, and the second of the day.
    constexpr qint64 kSecond = 2460371LL * 86400 + 8 * 3600 + 1;
    EXPECT_EQ(facts.identity(), QStringLiteral("1|7|2|3|4|%1|1234").arg(kSecond));
    facts.tank.reset();
    facts.nozzle = 2.5;
    facts.receipt = -98765432109;
    EXPECT_EQ(facts.identity(), QStringLiteral("1|7|-|3|2.5|%1|-98765432109").arg(kSecond));
    facts.company = 1e20; // too large for a whole number's digits
    EXPECT_EQ(facts.identity(), QStringLiteral("1e+20|7|-|3|2.5|%1|-98765432109").arg(kSecond));
    facts.receipt.reset();
    EXPECT_EQ(facts.identity(), QString()) << "without a receipt it cannot be told apart";
    facts.receipt = 1;
    facts.moment = QDateTime();
    EXPECT_EQ(facts.identity(), QString()) << "nor without its moment";
}

TEST_P(SupplyWarningsTest, ASupplyInAnotherImportIsNamedUnlessThatImportIsCancelled) {
    struct Case {
        const char* situacao;
        const char* label; // null: no warning
    };
    const Case cases[] = {{"P", "Pendente"},
                          {"I", "Importado"},
                          {"R", "Processado"},
                          {"C", nullptr},
                          {"X", nullptr}}; // an unknown state is listed, and counted, as cancelled
    std::int64_t receipt = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situacao);
        ++receipt;
        const Loaded first = load({supply(receipt)}, QString::fromLatin1(c.situacao));
        const Loaded second = load({supply(receipt)});
        EXPECT_TRUE(second.passed);
        EXPECT_EQ(second.warnings.value(0),
                  c.label ? QStringList{alreadyImported(first.importId, c.label)} : QStringList());
        EXPECT_EQ(first.warnings.value(0), QStringList()) << "the import loaded first is not warned";
    }
}

TEST_P(SupplyWarningsTest, TheSameFileInTwoImportsWarnsEveryLineOfTheSecondAndChangesNoMessage) {
    QList<erpdb::SupplyRecord> file;
    for (int i = 0; i < 4; ++i)
        file << supply(200 + i, QTime(8, 10 * i));
    file[2].plate = QStringLiteral("ZZZ9999"); // a line with a message of its own
    const Loaded first = load(file);
    const Loaded second = load(file);
    EXPECT_EQ(first.passed, second.passed);
    for (int i = 0; i < file.size(); ++i) {
        EXPECT_EQ(first.warnings[i], QStringList()) << i;
        EXPECT_EQ(second.warnings[i], QStringList{alreadyImported(first.importId, "Pendente")}) << i;
    }
    EXPECT_EQ(messages(second.importId), messages(first.importId));
    EXPECT_NE(messages(first.importId)[2], QStringLiteral("-"));
    EXPECT_EQ(checkStored(second.importId), second.warnings)
        << "opening the import finds what the load found";
    EXPECT_EQ(second.summary.linesWithWarnings(), 4);
    EXPECT_EQ(second.summary.linesWithMessages(), 1);
}

TEST_P(SupplyWarningsTest, ALineOutsideThePreparedPeriodIsLookedUpOnItsOwnWithTheSameResult) {
    QList<erpdb::SupplyRecord> file;
    for (int i = 0; i < 3; ++i) {
        erpdb::SupplyRecord r = supply(250 + i, QTime(8, 10 * i));
        r.odometer = 10000 + 100 * i;
        file << r;
    }
    load(file, QStringLiteral("R"));
    file[1].odometer = 9000; // behind the first line of the other import
    const Loaded second = load(file);
    EXPECT_EQ(second.warnings[1].size(), 2) << second.warnings[1].join(QLatin1Char('|')).toStdString();

    Query items;
    items.sql().setLines(epta::EptaStatements::itens());
    items.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(double(second.importId));
    items.open();
    SupplyWarnings unprepared{double(second.importId)};
    QList<QStringList> found;
    for (int row = 0; row < items.recordCount(); ++row)
        found << unprepared.check(epta::SupplyFacts::at(items, row), row + 1);
    EXPECT_EQ(found, second.warnings);
}

TEST_P(SupplyWarningsTest, AFileLongerThanOneReadingBlockFindsRepeatsAndOtherImportsAcrossBlocks) {
    // The load reads the other imports block by block of the file; a repeat of an early line and a supply
    // of another import late in the file are still found, and named by their line.
    QList<erpdb::SupplyRecord> file;
    for (int i = 0; i < 2100; ++i) {
        erpdb::SupplyRecord r = supply(10000 + i, QTime(7, 0));
        r.odometer = 0; // not read: no odometer warnings in the way
        file << r;
    }
    const Loaded earlier = load({file[2080]});
    file[2049] = file[4];
    const Loaded loaded = load(file);
    EXPECT_EQ(loaded.warnings[2049], QStringList{repeated(5)});
    EXPECT_EQ(loaded.warnings[2080], QStringList{alreadyImported(earlier.importId, "Pendente")});
    EXPECT_EQ(loaded.summary.linesWithWarnings(), 2);
}

TEST_P(SupplyWarningsTest, AnyPartOfTheSupplyThatDiffersMakesItAnotherSupply) {
    struct Case {
        const char* name;
        std::function<void(erpdb::SupplyRecord&)> change;
        bool same;
    };
    const Case cases[] = {
        {"identical", [](erpdb::SupplyRecord&) {}, true},
        {"station", [](erpdb::SupplyRecord& r) { r.station = 2; }, false},
        {"tank", [](erpdb::SupplyRecord& r) { r.tank = 2; }, false},
        {"pump", [](erpdb::SupplyRecord& r) { r.pump = 2; }, false},
        {"nozzle", [](erpdb::SupplyRecord& r) { r.nozzle = 2; }, false},
        {"one second later", [](erpdb::SupplyRecord& r) { r.moment = r.moment.addSecs(1); }, false},
        {"receipt", [](erpdb::SupplyRecord& r) { r.receipt += 1; }, false},
        {"company", [](erpdb::SupplyRecord& r) { r.company = 2; }, false},
        {"plate and quantity only",
         [](erpdb::SupplyRecord& r) {
             r.plate = QStringLiteral("XYZ9876");
             r.quantity = 20;
             r.total = 110;
         },
         true},
    };
    std::int64_t receipt = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        receipt += 10;
        erpdb::SupplyRecord other = supply(receipt, QTime(9, 0));
        c.change(other);
        const Loaded earlier = load({supply(receipt, QTime(9, 0))});
        // In the same file: the second line names the first.
        const Loaded file = load({supply(receipt + 5, QTime(9, 0)), [&] {
                                      erpdb::SupplyRecord r = other;
                                      r.receipt = other.receipt == receipt ? receipt + 5 : other.receipt + 5;
                                      return r;
                                  }()});
        EXPECT_EQ(file.warnings[1].contains(repeated(1)), c.same)
            << file.warnings[1].join(QLatin1Char('|')).toStdString();
        // In another import.
        const Loaded later = load({other});
        EXPECT_EQ(later.warnings[0].contains(alreadyImported(earlier.importId, "Pendente")), c.same)
            << later.warnings[0].join(QLatin1Char('|')).toStdString();
    }
}

TEST_P(SupplyWarningsTest, AnOdometerBelowAnEarlierReadingOfThePlateIsNamedWithThatReading) {
    struct Case {
        const char* name;
        double earlier;    // reading at 08:00, in a pending import
        const char* state; // of the import holding it
        double reading;    // the line's, at 09:00
        const char* expected;
    };
    const Case cases[] = {
        {"lower", 125000, "P", 124999,
         "- Aviso: hodômetro 124.999 menor que o do abastecimento anterior da placa (125.000 em "
         "01/03/2024)."},
        {"equal", 125000, "P", 125000, nullptr},
        {"higher", 125000, "P", 125001, nullptr},
        {"earlier import cancelled", 125000, "C", 1000, nullptr},
        {"not read", 125000, "P", 0, nullptr},
    };
    int plate = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a plate of its own: only its own earlier supply counts.
        const QString own = QStringLiteral("ODO%1").arg(++plate, 4, 10, QLatin1Char('0'));
        erpdb::SupplyRecord before = supply(400 + plate, QTime(8, 0));
        before.plate = own;
        before.odometer = c.earlier;
        load({before}, QString::fromLatin1(c.state));
        erpdb::SupplyRecord now = supply(500 + plate, QTime(9, 0));
        now.plate = own;
        now.odometer = c.reading;
        const QStringList warnings = load({now}).warnings[0].filter(QStringLiteral("menor que"));
        EXPECT_EQ(warnings, c.expected ? QStringList{QString::fromUtf8(c.expected)} : QStringList());
    }
}

TEST_P(SupplyWarningsTest, ASupplyHalfASecondAwayIsTheSameMomentAndOneASecondAwayIsNot) {
    // The moment's bounds are computed in code and bound; a line looked up on its own (outside any prepared
    // period) goes through them: the same supply in another import, and the plate's earlier readings.
    erpdb::SupplyRecord stored = supply(700, QTime(9, 0));
    stored.odometer = 10000;
    const Loaded earlier = load({stored});
    Query items;
    items.sql().setLines(epta::EptaStatements::itens());
    items.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(double(earlier.importId));
    items.open();
    const epta::SupplyFacts held = epta::SupplyFacts::at(items, 0);
    ASSERT_EQ(held.moment, stored.moment);

    struct Case {
        qint64 msecs; // from the stored moment
        bool sameSupply;
        bool behindOnTheOdometer; // a lower reading after the stored one
    } cases[] = {
        {0, true, false},     {500, true, false},  {-500, true, false},   {501, false, true},
        {-501, false, false}, {1000, false, true}, {-1000, false, false},
    };
    const std::int64_t other = data->importHeader({.company = 1, .situacao = QStringLiteral("P")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msecs);
        epta::SupplyFacts line = held;
        line.item = 999999;
        line.moment = held.moment.addMSecs(c.msecs);
        line.odometer = 9000;
        SupplyWarnings warnings{double(other)};
        const QStringList found = warnings.check(line, 1);
        EXPECT_EQ(found.contains(alreadyImported(earlier.importId, "Pendente")), c.sameSupply)
            << found.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(!found.filter(QStringLiteral("menor que")).isEmpty(), c.behindOnTheOdometer)
            << found.join(QLatin1Char('|')).toStdString();
    }
}

TEST_P(SupplyWarningsTest, TheOdometerComparesWithTheHighestEarlierReadingOnlyInTheImportsThatCount) {
    // In one file: a later reading that went back, and a supply earlier in time but lower.
    QList<erpdb::SupplyRecord> file;
    const auto at = [&](QTime time, double km, std::int64_t receipt) {
        erpdb::SupplyRecord r = supply(receipt, time);
        r.odometer = km;
        return r;
    };
    file << at(QTime(7, 0), 50000, 601) << at(QTime(8, 0), 50200, 602) << at(QTime(9, 0), 50100, 603)
         << at(QTime(10, 0), 50300, 604);
    const Loaded loaded = load(file);
    EXPECT_EQ(loaded.warnings[2],
              QStringList{QStringLiteral("- Aviso: hodômetro 50.100 menor que o do abastecimento anterior da "
                                         "placa (50.200 em 01/03/2024).")});
    EXPECT_EQ(loaded.warnings[0], QStringList());
    EXPECT_EQ(loaded.warnings[1], QStringList());
    EXPECT_EQ(loaded.warnings[3], QStringList());
    // A later supply with a higher reading, in another import, is no earlier supply.
    const Loaded before = load({at(QTime(6, 0), 49000, 600)});
    EXPECT_EQ(before.warnings[0], QStringList());
}

TEST_P(SupplyWarningsTest, ALongRunOfReadingsOutOfOrderIsComparedWithTheHighestEarlierOne) {
    // Hundreds of readings of one plate, in no order of time, against the rule worked out by hand: the
    // highest reading of the supplies before the line's moment (a load knows the lines before it, a pass
    // every line of the import); on a tie the latest of them.
    constexpr int kLines = 300;
    QList<erpdb::SupplyRecord> file;
    for (int i = 0; i < kLines; ++i) {
        erpdb::SupplyRecord r = supply(7000 + i, QTime(6, 0).addSecs(60 * ((i * 137) % kLines)));
        r.odometer = 100000 + (i * 7919) % 2000 * 10;
        file << r;
    }
    const auto expected = [&](int line, bool everyLine) {
        std::optional<erpdb::SupplyRecord> highest;
        for (int j = 0; j < (everyLine ? kLines : line); ++j) {
            const erpdb::SupplyRecord& r = file[j];
            if (r.moment >= file[line].moment)
                continue;
            if (!highest || r.odometer > highest->odometer ||
                (r.odometer == highest->odometer && r.moment > highest->moment))
                highest = r;
        }
        if (!highest || highest->odometer <= file[line].odometer)
            return QStringList();
        return QStringList{
            SupplyWarnings::odometerText(file[line].odometer, highest->odometer, highest->moment.date())};
    };
    const Loaded loaded = load(file);
    const QList<QStringList> stored = checkStored(loaded.importId);
    int warned = 0;
    for (int line = 0; line < kLines; ++line) {
        EXPECT_EQ(loaded.warnings[line].filter(QStringLiteral("menor que")), expected(line, false)) << line;
        EXPECT_EQ(stored[line].filter(QStringLiteral("menor que")), expected(line, true)) << line;
        warned += expected(line, false).isEmpty() ? 0 : 1;
    }
    EXPECT_GT(warned, kLines / 4) << "the run must hold many readings that went back";
}

TEST_P(SupplyWarningsTest, ATotalOffByMoreThanFiveCentsIsNamedWithTheComputedTotal) {
    struct Case {
        double quantity, unitPrice, total;
        const char* expected;
    };
    const Case cases[] = {
        {10, 5.5, 55.05, nullptr},
        {10, 5.5, 54.95, nullptr},
        {10, 5.5, 55.06, "- Aviso: valor total difere de quantidade × valor unitário (55,00)."},
        {10, 5.5, 54.94, "- Aviso: valor total difere de quantidade × valor unitário (55,00)."},
        {1000.5, 5.789, 5791.94, nullptr}, // 5.791,8945: 0,0455 off
        {1000.5, 5.789, 5791.84, "- Aviso: valor total difere de quantidade × valor unitário (5.791,89)."},
        {0.1, 0.3, 0.03, nullptr}, // binary fractions must not tip it over
    };
    std::int64_t receipt = 700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        erpdb::SupplyRecord r = supply(++receipt);
        r.quantity = c.quantity;
        r.unitPrice = c.unitPrice;
        r.total = c.total;
        EXPECT_EQ(load({r}).warnings[0],
                  c.expected ? QStringList{QString::fromUtf8(c.expected)} : QStringList());
    }
}

TEST_P(SupplyWarningsTest, WarningsComeInTheirOrderAfterTheLinesOwnMessages) {
    erpdb::SupplyRecord first = supply(800, QTime(8, 0));
    first.odometer = 90000;
    const Loaded earlier = load({first});
    erpdb::SupplyRecord r = supply(800, QTime(8, 0));
    r.odometer = 80000;
    r.total = 60;
    r.attendant = 999; // a message of its own
    erpdb::SupplyRecord laterInFile = r;
    laterInFile.odometer = 90000;
    const Loaded loaded = load({r, laterInFile});
    EXPECT_FALSE(loaded.passed);
    // The first line is the same supply as the earlier import's (the odometer does not make a supply).
    EXPECT_EQ(
        loaded.warnings[0],
        (QStringList{alreadyImported(earlier.importId, "Pendente"),
                     QStringLiteral("- Aviso: valor total difere de quantidade × valor unitário (55,00).")}));
    EXPECT_EQ(
        loaded.warnings[1],
        (QStringList{alreadyImported(earlier.importId, "Pendente"), repeated(1),
                     QStringLiteral("- Aviso: valor total difere de quantidade × valor unitário (55,00).")}));
    EXPECT_EQ(
        messages(loaded.importId)[0],
        QStringLiteral("- Atenção! Frentista informado no arquivo (999) não cadastrado como Funcionário."));
}

// The consumption rules on a real database, through the load and through a pass over the stored lines. Each
// case is a plate and a station of its own with a history of supplies a day apart (500 km or 10 h and 50
// litres each, R$ 5,500), and a last supply weighed against it; the history stands in an older import or in
// the same file before the last line.
class FuelWarningsOnDatabaseTest : public SupplyWarningsTest {
protected:
    void SetUp() override {
        SupplyWarningsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        data->material(1002, QStringLiteral("ARLA 32"))
            .productMapping(QStringLiteral("003"), QStringLiteral("ARLA"), 1002);
        mapping.close();
        mapping.open();
    }
};

TEST_P(FuelWarningsOnDatabaseTest, EachRuleSpeaksOnlyPastItsThresholdAgainstTheSuppliesBeforeItInTime) {
    enum class Twist {
        None,
        ZeroReadingLast,   // the history's last supply read neither odometer nor hour meter
        OtherMaterialOnce, // one supply of the history, after the first, was ARLA
        ArlaBetween,       // an ARLA supply half a day after each supply of the history, halfway on
        Cancelled,         // the history stands in a cancelled import (never in the same file)
        ReversedWithLater, // the lines in reverse order of time, with one more a day after the last line
    };
    struct Case {
        const char* name;
        int history;
        double distance; // km (or hours) from the history's last reading to the last line
        double litres;
        const char* expected; // the last line's warnings, joined by '|'; empty for none
        double hoursSince = 30.5;
        double unitPrice = 5.5;
        const char* product = "001";
        bool hours = false;
        Twist twist = Twist::None;
    };
    const Case cases[] = {
        {"consumption 69% of the median", 6, 345, 50,
         "- Aviso: consumo de 6,90 km/l abaixo de 70% da mediana do veículo (10,00 km/l)."},
        {"consumption 71% of the median", 6, 355, 50, ""},
        {"quantity 1,24 times the largest", 6, 500, 62, ""},
        {"quantity 1,26 times the largest", 6, 500, 63,
         "- Aviso: quantidade de 63,000 litros acima da maior já abastecida pelo veículo (50,000 litros)."},
        // 30,5 h allow 120 × 30,5 + 100 = 3.760 km.
        {"odometer just under the limit", 6, 3759, 50, ""},
        {"odometer just over the limit", 6, 3761, 50,
         "- Aviso: hodômetro avançou 3.761 km em 30 h desde o abastecimento anterior da placa."},
        {"price 9% above", 6, 500, 50, "", 30.5, 5.995},
        {"price 9% below", 6, 500, 50, "", 30.5, 5.005},
        {"price 11% above", 6, 500, 50,
         "- Aviso: valor unitário de R$ 6,105 difere mais de 10% da mediana do produto no posto (R$ 5,500).",
         30.5, 6.105},
        {"price 11% below", 6, 500, 50,
         "- Aviso: valor unitário de R$ 4,895 difere mais de 10% da mediana do produto no posto (R$ 5,500).",
         30.5, 4.895},
        {"a material never taken", 6, 500, 50,
         "- Aviso: o veículo não recebeu o material 1002 - ARLA 32 nos seus 6 abastecimentos anteriores.",
         30.5, 5.5, "003"},
        {"a material taken once in the last 20", 6, 500, 50, "", 30.5, 5.5, "003", false,
         Twist::OtherMaterialOnce},
        // Four supplies weigh nothing, however far off the line is; five weigh the litres and the price (the
        // consumption needs five consumptions, six supplies).
        {"too little history", 4, 250, 100, "", 30.5, 6.6},
        {"five supplies", 5, 250, 100,
         "- Aviso: quantidade de 100,000 litros acima da maior já abastecida pelo veículo (50,000 litros).|"
         "- Aviso: valor unitário de R$ 6,600 difere mais de 10% da mediana do produto no posto (R$ 5,500).",
         30.5, 6.6},
        {"after a reading of 0", 6, 345, 50, "", 30.5, 5.5, "001", false, Twist::ZeroReadingLast},
        {"a reading of 0", 6, -12500, 50, ""}, // the last line reads 0
        {"hours, 131% of the median", 6, 8, 52.4,
         "- Aviso: consumo de 6,55 l/h acima de 130% da mediana do veículo (5,00 l/h).", 30.5, 5.5, "001",
         true},
        {"hours, 129% of the median", 6, 8, 51.6, "", 30.5, 5.5, "001", true},
        {"another material in between, 90%", 6, 450, 50, "", 30.5, 5.5, "001", false, Twist::ArlaBetween},
        {"another material in between, 69%", 6, 345, 50,
         "- Aviso: consumo de 6,90 km/l abaixo de 70% da mediana do veículo (10,00 km/l).", 30.5, 5.5, "001",
         false, Twist::ArlaBetween},
        {"history in a cancelled import", 6, 345, 50, "", 30.5, 5.5, "001", false, Twist::Cancelled},
        {"loaded out of time order", 6, 345, 50,
         "- Aviso: consumo de 6,90 km/l abaixo de 70% da mediana do veículo (10,00 km/l).", 30.5, 5.5, "001",
         false, Twist::ReversedWithLater},
    };
    const QDateTime start(QDate(2024, 5, 1), QTime(8, 0));
    std::int64_t receipt = 30000;
    int own = 0;
    for (const Case& c : cases) {
        for (const bool sameFile : {false, true}) {
            if (sameFile && c.twist == Twist::Cancelled)
                continue;
            SCOPED_TRACE(QStringLiteral("%1, history %2")
                             .arg(QString::fromUtf8(c.name), sameFile ? QStringLiteral("in the same file")
                                                                      : QStringLiteral("imported before"))
                             .toStdString());
            ++own;
            const QString plate = QStringLiteral("FUE%1").arg(own, 4, 10, QLatin1Char('0'));
            const auto record = [&](const QDateTime& at, double reading, double litres, double unitPrice,
                                    const char* product) {
                erpdb::SupplyRecord r = supply(++receipt);
                r.plate = plate;
                r.station = own;
                r.moment = at;
                (c.hours ? r.hourMeter : r.odometer) = reading;
                r.quantity = litres;
                r.unitPrice = unitPrice;
                r.total = std::round(litres * unitPrice * 100) / 100;
                r.product = QString::fromLatin1(product);
                return r;
            };
            const double step = c.hours ? 10 : 500;
            const double first = c.hours ? 1000 : 10000;
            QList<erpdb::SupplyRecord> history;
            for (int i = 0; i < c.history; ++i) {
                const QDateTime at = start.addDays(i);
                history << record(at, first + step * i, 50, 5.5, "001");
                if (c.twist == Twist::ArlaBetween)
                    history << record(at.addSecs(12 * 3600), first + step * i + step / 2, 5, 5.5, "003");
            }
            if (c.twist == Twist::OtherMaterialOnce)
                history[2].product = QStringLiteral("003");
            const double lastReading = first + step * (c.history - 1);
            if (c.twist == Twist::ZeroReadingLast)
                history << record(history.last().moment.addSecs(3600), 0, 50, 5.5, "001");
            const QDateTime at = start.addDays(c.history - 1).addSecs(qint64(c.hoursSince * 3600));
            const erpdb::SupplyRecord last =
                record(at, lastReading + c.distance, c.litres, c.unitPrice, c.product);
            QList<erpdb::SupplyRecord> file{last};
            int lastIndex = 0;
            if (c.twist == Twist::ReversedWithLater) {
                // A supply after the last line in time, before it in the file: no earlier supply of it.
                file.prepend(record(at.addDays(1), lastReading + c.distance + 500, 50, 5.5, "001"));
                lastIndex = 1;
                std::reverse(history.begin(), history.end());
                if (sameFile)
                    file << history; // the history after the line in the file
            } else if (sameFile) {
                file = history + file;
                lastIndex = int(history.size());
            }
            if (!sameFile)
                load(history, QString::fromLatin1(c.twist == Twist::Cancelled ? "C" : "P"));
            const Loaded loaded = load(file);
            const QStringList expected =
                *c.expected ? QString::fromUtf8(c.expected).split(QLatin1Char('|')) : QStringList();
            EXPECT_EQ(loaded.warnings[lastIndex], expected);
            EXPECT_EQ(checkStored(loaded.importId)[lastIndex], expected)
                << "\"Validar Erros\" finds the same";
        }
    }
}

TEST_P(FuelWarningsOnDatabaseTest, APlatesHistoryIsReadBackAcrossAGapWhateverOrderItWasImportedIn) {
    // A plate with more supplies before the period than the rules read: 120 a day apart at 10 km/l three
    // years ago, then, after the gap, three more at 10 km/l just before the file's line, which runs at
    // 6,90 km/l. The three recent ones give too few consumptions: the line is weighed against the old ones
    // only if the history is read back past the gap. The history stands in imports loaded newest first, each
    // one in reverse order of time, with a cancelled import's supply in the gap.
    const QString plate = QStringLiteral("GAP0001");
    std::int64_t receipt = 52000;
    const auto record = [&](const QDateTime& at, double odometer) {
        erpdb::SupplyRecord r = supply(++receipt);
        r.plate = plate;
        r.station = 90;
        r.moment = at;
        r.odometer = odometer;
        r.quantity = 50;
        r.total = 275;
        return r;
    };
    QList<erpdb::SupplyRecord> old, recent;
    const QDateTime oldStart(QDate(2021, 2, 1), QTime(8, 0));
    for (int i = 0; i < 120; ++i)
        old.prepend(record(oldStart.addDays(i), 10000 + 500.0 * i));
    const QDateTime recentStart(QDate(2024, 6, 1), QTime(8, 0));
    for (int i = 0; i < 3; ++i)
        recent.prepend(record(recentStart.addDays(i), 10000 + 500.0 * (120 + i)));
    load(recent);
    load(old);
    load({record(QDateTime(QDate(2023, 1, 10), QTime(8, 0)), 99000)}, QStringLiteral("C"));
    const erpdb::SupplyRecord last = record(recentStart.addDays(3), 10000 + 500.0 * 122 + 345);
    const QStringList expected{
        QStringLiteral("- Aviso: consumo de 6,90 km/l abaixo de 70% da mediana do veículo (10,00 km/l).")};
    const Loaded loaded = load({last});
    EXPECT_EQ(loaded.warnings[0], expected);
    EXPECT_EQ(checkStored(loaded.importId)[0], expected) << "\"Validar Erros\" finds the same";
}

TEST_P(FuelWarningsOnDatabaseTest, ManyPlatesReadTogetherWarnAsTheirWholeHistorySays) {
    // More plates than are read one by one, each with its own pace, some taking ARLA too, their history
    // ending well before the month ahead of the file; the file's lines are weighed against the whole of it.
    constexpr int kPlates = epta::EarlierSupplies::kFewPlates + 4;
    const QDateTime fileDay(QDate(2024, 9, 1), QTime(7, 0));
    std::int64_t receipt = 60000;
    QList<erpdb::SupplyRecord> history, file;
    std::vector<double> odometer(kPlates, 50000);
    const auto record = [&](int plate, const QDateTime& at, double litres, double kmPerLitre,
                            const char* product = "001") {
        erpdb::SupplyRecord r = supply(++receipt);
        r.plate = QStringLiteral("MNY%1").arg(plate, 4, 10, QLatin1Char('0'));
        r.product = QString::fromLatin1(product);
        r.station = 1 + plate % 3;
        r.moment = at;
        r.quantity = litres;
        if (r.product == QLatin1String("001")) {
            odometer[std::size_t(plate)] += std::round(litres * kmPerLitre);
            r.odometer = odometer[std::size_t(plate)];
        }
        r.unitPrice = 5.5 + 0.01 * (plate % 4);
        r.total = std::round(r.quantity * r.unitPrice * 100) / 100;
        return r;
    };
    for (int plate = 0; plate < kPlates; ++plate) {
        const int every = 1 + plate % 4; // days between supplies
        QList<erpdb::SupplyRecord> own;
        int n = 0;
        for (QDateTime at = fileDay.addDays(-300); at < fileDay.addDays(-45); at = at.addDays(every), ++n) {
            own << record(plate, at.addSecs(60 * plate), 40 + (n * 7 + plate) % 20, 9.5 + (n % 5) * 0.25);
            if (plate % 3 == 1 && n % 4 == 3)
                own << record(plate, at.addSecs(60 * plate + 1800), 15, 0, "003");
        }
        // For the plates whose file takes too many litres, one large supply among the 50 the rule weighs
        // (no warning then), or just beyond them (the warning stands): a history cut short says otherwise.
        if (plate % 3 == 2)
            own[own.size() - (plate % 2 ? 55 : 40)].quantity = 80;
        history << own;
    }
    // Two imports, the newer loaded first.
    load(history.mid(history.size() / 2));
    load(history.mid(0, history.size() / 2));
    for (int plate = 0; plate < kPlates; ++plate) {
        file << record(plate, fileDay.addSecs(60 * plate), 50, 10);
        // Then far fewer km, far more litres, or ARLA on a plate that never took it.
        if (plate % 3 == 1)
            file << record(plate, fileDay.addSecs(60 * plate + 7200), 50, 6);
        else if (plate % 3 == 2)
            file << record(plate, fileDay.addSecs(60 * plate + 7200), 90, 10);
        else
            file << record(plate, fileDay.addSecs(60 * plate + 7200), 15, 0, "003");
    }

    // What the rules say against every supply stored and every line of the file.
    epta::FuelHistory whole;
    const auto supplyOf = [](const erpdb::SupplyRecord& r) {
        epta::FuelSupply s;
        s.key = QString::number(r.receipt);
        s.moment = r.moment;
        s.plate = r.plate;
        s.product = r.product;
        s.material = r.product == QLatin1String("001") ? 1001 : 1002;
        s.odometer = r.odometer;
        s.litres = r.quantity;
        s.unitPrice = r.unitPrice;
        s.company = 1;
        s.station = r.station;
        return s;
    };
    for (const erpdb::SupplyRecord& r : history + file)
        whole.add(supplyOf(r));
    QList<QStringList> expected;
    int warned = 0;
    for (const erpdb::SupplyRecord& r : file) {
        const epta::FuelSupply s = supplyOf(r);
        expected << epta::FuelWarnings::check(
            s, whole, s.material == 1001 ? QStringLiteral("ÓLEO DIESEL S10") : QStringLiteral("ARLA 32"));
        warned += expected.last().isEmpty() ? 0 : 1;
    }
    EXPECT_GE(warned, kPlates / 2); // the second line of most plates

    const Loaded loaded = load(file);
    for (int i = 0; i < file.size(); ++i) {
        SCOPED_TRACE(file[i].plate.toStdString() + " " + file[i].moment.toString().toStdString());
        EXPECT_EQ(loaded.warnings[i], expected[i]);
    }
    EXPECT_EQ(checkStored(loaded.importId), expected) << "\"Validar Erros\" finds the same";
}

TEST_P(FuelWarningsOnDatabaseTest, AFewBusyPlatesAreReadTogetherAndARareOneOnItsOwn) {
    // Three plates supplied every day for two years, each plate's index entries far more than the supplies
    // of the weeks that hold everyone's missing ones; and one supplied once a month, which would make going
    // back for everyone read years.
    const QDateTime fileDay(QDate(2024, 9, 1), QTime(7, 0));
    std::int64_t receipt = 70000;
    const auto record = [&](const QString& plate, const QDateTime& at, double litres) {
        erpdb::SupplyRecord r = supply(++receipt);
        r.plate = plate;
        r.moment = at;
        r.quantity = litres;
        r.total = std::round(litres * r.unitPrice * 100) / 100;
        return r;
    };
    const QStringList busy{QStringLiteral("BSY0001"), QStringLiteral("BSY0002"), QStringLiteral("BSY0003")};
    const QString rare = QStringLiteral("RAR0001");
    QList<erpdb::SupplyRecord> history;
    for (int p = 0; p < busy.size(); ++p) {
        QList<erpdb::SupplyRecord> own;
        for (int day = 730; day >= 1; --day)
            own << record(busy[p], fileDay.addDays(-day).addSecs(600 * p), 40);
        // A large supply among the 50 the quantity weighs (none of the file's 70 litres is too many then),
        // or just beyond them (the warning stands); a history read short says otherwise.
        own[own.size() - (p == 1 ? 55 : 45)].quantity = 60;
        history << own;
    }
    for (int month = 36; month >= 1; --month)
        history << record(rare, fileDay.addDays(-30 * month), month == 36 ? 60 : 40);
    load(history);
    QList<erpdb::SupplyRecord> file;
    for (const QString& plate : busy + QStringList{rare})
        file << record(plate, fileDay, 70);

    log.clear();
    const Loaded loaded = load(file);
    const QStringList tooMuch{QStringLiteral(
        "- Aviso: quantidade de 70,000 litros acima da maior já abastecida pelo veículo (40,000 litros).")};
    EXPECT_EQ(loaded.warnings, (QList<QStringList>{{}, tooMuch, {}, {}}));
    // Only the rare plate read on its own; the busy ones in stretches of everyone's supplies.
    QSet<QString> alone;
    int stretches = 0;
    for (const testsupport::TracedStatement& s : log.statements) {
        const auto param = [&s](const char* name) {
            const QString prefix = QLatin1String(name) + QLatin1Char('=');
            for (const QString& p : s.params)
                if (p.startsWith(prefix))
                    return std::optional<QString>(p.mid(prefix.size()));
            return std::optional<QString>();
        };
        if (param("DATA_DESDE"))
            alone << param("PLACA").value_or(QString());
        else if (param("DATA_DE") && param("DATA_ATE") && !param("ID_IMPORTACAO_DADOS_EPTA"))
            ++stretches;
    }
    EXPECT_EQ(alone, QSet<QString>{rare});
    EXPECT_GE(stretches, 1);
    EXPECT_EQ(checkStored(loaded.importId), loaded.warnings) << "\"Validar Erros\" finds the same";
}

TEST_P(FuelWarningsOnDatabaseTest, TheConsumptionRulesCanBeLeftOutAndTheOtherWarningsStay) {
    // Six supplies at 10 km/l, then one at 6,90 km/l whose total is off.
    QList<erpdb::SupplyRecord> history;
    for (int i = 0; i < 6; ++i) {
        erpdb::SupplyRecord r = supply(41000 + i);
        r.moment = QDateTime(QDate(2024, 6, 1 + i), QTime(8, 0));
        r.odometer = 20000 + 500 * i;
        r.quantity = 50;
        r.total = 275;
        history << r;
    }
    load(history);
    erpdb::SupplyRecord last = history.last();
    last.receipt = 41100;
    last.moment = last.moment.addDays(1);
    last.odometer += 345;
    last.total = 300;
    const QString total =
        QStringLiteral("- Aviso: valor total difere de quantidade × valor unitário (275,00).");
    const QString consumption =
        QStringLiteral("- Aviso: consumo de 6,90 km/l abaixo de 70% da mediana do veículo (10,00 km/l).");
    const Loaded every = load({last});
    EXPECT_EQ(every.warnings[0], (QStringList{total, consumption}));
    EXPECT_EQ(checkStored(every.importId)[0], (QStringList{total, consumption}));
    last.receipt = 41101;
    const Loaded without = load({last}, QStringLiteral("P"), {.consumption = false});
    EXPECT_EQ(without.warnings[0], QStringList{total});
    EXPECT_EQ(checkStored(without.importId, {.consumption = false})[0], QStringList{total});
}

TEST(SupplyWarningTexts, NumbersAreWrittenAsABrazilianClerkWritesThem) {
    using epta::BrazilianNumber::format;
    using epta::BrazilianNumber::formatShort;
    EXPECT_EQ(format(1234567.891, 2), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(format(0.5, 2), QStringLiteral("0,50"));
    EXPECT_EQ(format(-1234.5, 2), QStringLiteral("-1.234,50"));
    EXPECT_EQ(format(-0.001, 2), QStringLiteral("0,00"));
    EXPECT_EQ(format(999, 0), QStringLiteral("999"));
    EXPECT_EQ(formatShort(123456, 2), QStringLiteral("123.456"));
    EXPECT_EQ(formatShort(1234.5, 2), QStringLiteral("1.234,5"));
    EXPECT_EQ(SupplyWarnings::odometerText(98765.4, 100000.25, QDate(2024, 12, 31)),
              QStringLiteral("- Aviso: hodômetro 98.765,4 menor que o do abastecimento anterior da placa "
                             "(100.000,25 em 31/12/2024)."));
    EXPECT_TRUE(SupplyWarnings::isWarning(SupplyWarnings::totalText(1)));
    EXPECT_FALSE(SupplyWarnings::isWarning(QStringLiteral("- Atenção! Frentista")));
}

TEST_P(SupplyWarningsTest, ALineReadFromTheFileIsTheSupplyTheLoadStores) {
    // The consumption rules take note of a file's lines before the load stores them, from their text: what
    // they read must be what the stored line holds, or a line would be weighed twice or against another.
    erpdb::SupplyRecord full = supply(987654, QTime(21, 7, 33));
    full.plate = QStringLiteral("XYZ9876");
    full.odometer = 123456.7;
    full.hourMeter = 0;
    full.company = 1;
    full.station = 12;
    full.tank = 3;
    full.pump = 4;
    full.nozzle = 5;
    full.quantity = 61.234;
    full.unitPrice = 5.789;
    full.total = 354.48;
    erpdb::SupplyRecord hours = supply(987655, QTime(5, 0, 1));
    hours.plate = QStringLiteral("AB 1234"); // blanks are not part of a plate
    hours.hourMeter = 4321.5;
    hours.product = QStringLiteral("002");
    hours.total = 0;
    const QList<erpdb::SupplyRecord> records{full, hours};
    const Loaded loaded = load(records);
    Query stored;
    stored.sql().setLines(epta::EptaStatements::itens());
    stored.paramByName(QStringLiteral("ID_IMPORTACAO_DADOS_EPTA")).setAsFloat(double(loaded.importId));
    stored.open();
    ASSERT_EQ(stored.recordCount(), 2);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const epta::SupplyFacts kept = epta::SupplyFacts::at(stored, row);
        const epta::SupplyFacts read = epta::SupplyFacts::fromLine(line(records[row]));
        EXPECT_EQ(read.identity(), kept.identity());
        EXPECT_EQ(read.plate, kept.plate);
        EXPECT_EQ(read.product, kept.product);
        EXPECT_EQ(read.moment, kept.moment);
        for (const auto member :
             {&epta::SupplyFacts::company, &epta::SupplyFacts::station, &epta::SupplyFacts::tank,
              &epta::SupplyFacts::pump, &epta::SupplyFacts::nozzle, &epta::SupplyFacts::receipt,
              &epta::SupplyFacts::odometer, &epta::SupplyFacts::hourMeter, &epta::SupplyFacts::quantity,
              &epta::SupplyFacts::unitPrice, &epta::SupplyFacts::total})
            EXPECT_EQ(read.*member, kept.*member);
    }
}

TEST_P(SupplyWarningsTest, TheSummaryTotalsEachErpMaterialAndLeavesUnmappedProductsApart) {
    QList<erpdb::SupplyRecord> file;
    erpdb::SupplyRecord a = supply(901);
    a.quantity = 1000.5;
    a.unitPrice = 5.5;
    a.total = 5502.75;
    erpdb::SupplyRecord b = supply(902, QTime(9, 0));
    b.quantity = 234.25;
    b.unitPrice = 5.5;
    b.total = 1288.38;
    erpdb::SupplyRecord c = supply(903, QTime(10, 0));
    c.product = QStringLiteral("002");
    c.quantity = 12;
    c.unitPrice = 6;
    c.total = 72;
    const Loaded loaded = load({a, b, c});
    EXPECT_EQ(loaded.summary.lines(&mapping),
              (QStringList{QStringLiteral("Resumo da importação: 3 linhas, 1 com mensagens, 0 com avisos."),
                           QStringLiteral("Material 1001 - ÓLEO DIESEL S10: 1.234,750 litros, R$ 6.791,13."),
                           QStringLiteral("Produto 002 sem material: 12,000 litros, R$ 72,00.")}));
}

TEST_P(SupplyWarningsTest, TheConfirmationCountsEachLineThatAnImportNotCancelledHoldsOnce) {
    const erpdb::SupplyRecord first = supply(501, QTime(7, 0));
    const erpdb::SupplyRecord second = supply(502, QTime(12, 30));
    const erpdb::SupplyRecord third = supply(503, QTime(18, 0));
    erpdb::SupplyRecord otherPump = supply(502, QTime(12, 30));
    otherPump.pump = second.pump + 1;
    erpdb::SupplyRecord otherReceipt = supply(504, QTime(12, 30));
    load({first, second}, QStringLiteral("I"));
    load({third}, QStringLiteral("C"));            // cancelled: does not count
    load({first, otherPump}, QStringLiteral("R")); // the first line twice over, in two imports
    const Loaded current = load({first, second, third, otherPump, otherReceipt, supply(505, QTime(23, 59))});
    // first, second, and the other pump's line, which the processed import holds.
    EXPECT_EQ(epta::ImportOperations::alreadyImportedLines(double(current.importId)), 3);
    // An import whose supplies no other import holds, or an empty one, has none.
    EXPECT_EQ(epta::ImportOperations::alreadyImportedLines(double(load({supply(600)}).importId)), 0);
    EXPECT_EQ(epta::ImportOperations::alreadyImportedLines(double(load({}).importId)), 0);
}

// The statements a load, an opening or the consumption report runs once per line or per plate: a growing
// table of lines must not make any of them read all of it. Each names the step the embedded engine's plan
// searches the lines by, and the index the server reads them through (its indexes belong to their table, so
// they are named without the schema).
struct IndexedLookup {
    const char* name;
    QStringList sql;
    const char* embeddedStep;
    const char* serverIndex;
    // Why the server cannot read the lines through that index yet, when it cannot.
    const char* serverCannot = nullptr;
};

// MariaDB 10.11 keeps an index on an expression as an index on an invisible virtual column, and its optimizer
// never puts that column in place of the expression written in a statement: the plate's lookups reach its
// lines only through the imports, or by reading the table.
const char* const kPlateExpressionUnused =
    "MariaDB 10.11 does not read REPLACE(IDENTIFICACAO_VEICULO, ' ', '') through the virtual column indexed "
    "for it";

std::vector<IndexedLookup> lookupsOfEveryLine() {
    // The other imports' supplies are searched import by import: the imports are few beside their lines.
    const char* byImport = "USING INDEX VELDA_FRO.IX_IMPORTACAO_DADOS_EPTA_ITEM_IMPORTACAO "
                           "(ID_IMPORTACAO_DADOS_EPTA=? AND DATA_ABASTECIMENTO>? AND DATA_ABASTECIMENTO<?)";
    const char* byPlate = "USING INDEX VELDA_FRO.IX_IMPORTACAO_DADOS_EPTA_ITEM_HODOMETRO";
    const char* importIndex = "IX_IMPORTACAO_DADOS_EPTA_ITEM_IMPORTACAO";
    const char* plateIndex = "IX_IMPORTACAO_DADOS_EPTA_ITEM_HODOMETRO";
    return {
        {"already imported", epta::EptaStatements::abastecimentoEmOutraImportacao(), byImport, importIndex},
        {"a period's supplies", epta::EptaStatements::abastecimentosNoPeriodo(), byImport, importIndex},
        {"repeated in the import", epta::EptaStatements::abastecimentoRepetidoNaImportacao(), byImport,
         importIndex},
        {"odometer", epta::EptaStatements::hodometroAnterior(), byPlate, plateIndex, kPlateExpressionUnused},
        {"odometer's date", epta::EptaStatements::dataHodometroAnterior(), byPlate, plateIndex,
         kPlateExpressionUnused},
        {"a plate's latest supplies, for the consumption",
         epta::EptaStatements::abastecimentosAnterioresDaPlaca(), byPlate, plateIndex,
         kPlateExpressionUnused},
        {"a period's supplies, for the consumption", epta::EptaStatements::abastecimentosParaConsumo(),
         byImport, importIndex},
        {"already imported, counted for the confirmation", epta::EptaStatements::abastecimentosJaImportados(),
         byImport, importIndex},
        {"the import's lines", epta::EptaStatements::itens(),
         "USING INDEX VELDA_FRO.IX_IMPORTACAO_DADOS_EPTA_ITEM_IMPORTACAO "
         "(ID_IMPORTACAO_DADOS_EPTA=?)",
         importIndex},
        {"the consumption report's supplies of a stretch", epta::EptaStatements::abastecimentosDoConsumo(),
         byImport, importIndex},
        {"each import's first supply, for the consumption report",
         epta::EptaStatements::primeiroAbastecimentoDasImportacoes(),
         "USING COVERING INDEX VELDA_FRO.IX_IMPORTACAO_DADOS_EPTA_ITEM_IMPORTACAO "
         "(ID_IMPORTACAO_DADOS_EPTA=?)",
         importIndex},
    };
}

// The names a statement gives the table of lines (T, O, L, P...): the steps of its plan that read them.
QSet<QString> linesAliases(const QStringList& sql) {
    static const QRegularExpression lines(
        QStringLiteral("\\bVELDA_FRO\\.IMPORTACAO_DADOS_EPTA_ITEM\\s+(\\w+)"));
    QSet<QString> aliases;
    for (auto it = lines.globalMatch(sql.join(QLatin1Char('\n'))); it.hasNext();)
        aliases.insert(it.next().captured(1).toUpper());
    return aliases;
}

TEST_P(SupplyWarningsTest, TheLookupsOfEveryLineGoStraightToAnIndex) {
    if (onServer())
        GTEST_SKIP()
            << "the plans read here are the embedded engine's (EXPLAIN QUERY PLAN); the server's are "
               "read, on a year of supplies, by TheServerReadsTheLookupsOfEveryLineThroughAnIndex";
    for (const IndexedLookup& c : lookupsOfEveryLine()) {
        SCOPED_TRACE(c.name);
        Query plan;
        plan.sql().setLines(QStringList{QStringLiteral("EXPLAIN QUERY PLAN")} + c.sql);
        for (int i = 0; i < plan.params().count(); ++i)
            plan.params().at(i).setAsFloat(1);
        plan.open();
        QStringList steps;
        for (plan.first(); !plan.eof(); plan.next())
            steps << plan.fieldByName(QStringLiteral("detail")).asString();
        // No table of lines is read whole: every step on one searches an index.
        const QStringList lineScans = steps.filter(QRegularExpression(QStringLiteral("^SCAN [TOLP]\\b")));
        EXPECT_TRUE(lineScans.isEmpty()) << steps.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(std::any_of(steps.cbegin(), steps.cend(), [&](const QString& step) {
            return step.startsWith(QLatin1String("SEARCH ")) && step.contains(QLatin1String(c.embeddedStep));
        })) << steps.join(QLatin1Char('|')).toStdString();
    }
}

// The server's optimizer chooses by the tables' statistics: its plans are read on a year of supplies of many
// plates over monthly imports, with the statistics taken, and each statement's parameters bound to values a
// load or the report would bind.
class ServerPlansTest : public SupplyWarningsTest {
protected:
    static constexpr int kLines = 4800;
    static constexpr int kImports = 12;
    static constexpr int kPlates = 40;
    static constexpr int kSecondsApart = 6588; // 4 800 supplies over a year
    static QDateTime moment(int line) {
        return QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(qint64(line) * kSecondsApart);
    }

    // Monthly imports of 400 lines each (the sixth cancelled, the last pending), the lines written on the
    // server in one statement. Returns the imports' keys.
    QList<std::int64_t> fillAYearOfSupplies() {
        QList<std::int64_t> imports;
        for (int i = 0; i < kImports; ++i) {
            const QString situacao = i == 5              ? QStringLiteral("C")
                                     : i + 1 == kImports ? QStringLiteral("P")
                                                         : QStringLiteral("R");
            imports << data->importHeader({.company = 1, .situacao = situacao, .created = moment(i * 400)});
        }
        for (int i = 1; i < kImports; ++i)
            EXPECT_EQ(imports[i], imports[0] + i) << "the lines' imports are computed from the first";
        platform::db::ParamList params;
        params.add(QStringLiteral("PRIMEIRA"), double(imports[0]), platform::db::ParamKind::Number);
        params.add(QStringLiteral("INICIO"), moment(0), platform::db::ParamKind::DateTime);
        execute(QStringLiteral(
                    "INSERT INTO VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM (ID_IMPORTACAO_DADOS_EPTA_ITEM, "
                    "ID_IMPORTACAO_DADOS_EPTA, IDENTIFICACAO_VEICULO, HODOMETRO, HORIMETRO, CODIGO_EMPRESA, "
                    "NUMERO_POSTO, NUMERO_TANQUE, NUMERO_BOMBA, NUMERO_BICO, IDENTIFICADOR_PRODUTO, "
                    "DATA_ABASTECIMENTO, CODIGO_FRENTISTA, QUANTIDADE, VALOR_UNITARIO, "
                    "VALOR_TOTAL_ABASTECIMENTO, NUMERO_CUPOM) "
                    "SELECT S.SEQ + 1, :PRIMEIRA + FLOOR(S.SEQ / 400), "
                    "'QX' || LPAD(MOD(S.SEQ, %1), 5, '0'), 10000 + FLOOR(S.SEQ / %1) * 350, 0, 1, "
                    "1 + MOD(S.SEQ, 3), 1, 1 + MOD(S.SEQ, 4), 1, '001', "
                    "DATE_ADD(:INICIO, INTERVAL S.SEQ * %2 SECOND), 101, 40 + MOD(S.SEQ, 7) * 5, 5.89, "
                    "(40 + MOD(S.SEQ, 7) * 5) * 5.89, 100000 + S.SEQ "
                    "FROM VELDA_FRO.SEQ_0_TO_%3 S")
                    .arg(kPlates)
                    .arg(kSecondsApart)
                    .arg(kLines - 1),
                params);
        // The persistent statistics of the storage engine, as a DBA's scheduled job keeps them.
        rows(QStringLiteral(
            "ANALYZE TABLE VELDA_FRO.IMPORTACAO_DADOS_EPTA, VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM"));
        return imports;
    }
};

TEST_P(ServerPlansTest, TheServerReadsTheLookupsOfEveryLineThroughAnIndex) {
    if (!onServer())
        GTEST_SKIP() << "the plans read here are the server's (EXPLAIN); the embedded engine's are read by "
                        "TheLookupsOfEveryLineGoStraightToAnIndex";
    const QList<std::int64_t> imports = fillAYearOfSupplies();
    ASSERT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM VELDA_FRO.IMPORTACAO_DADOS_EPTA_ITEM")),
              QString::number(kLines));
    // A line of the pending import being loaded or opened, of a plate supplied all year.
    const int line = kLines - 100;
    const QDateTime at = moment(line);
    const QHash<QString, QVariant> bound = {
        {QStringLiteral("ID_IMPORTACAO_DADOS_EPTA"), double(imports.back())},
        {QStringLiteral("ID_IMPORTACAO_DADOS_EPTA_ITEM"), double(line + 1)},
        {QStringLiteral("DATA_ABASTECIMENTO_DE"), at.addMSecs(-500)},
        {QStringLiteral("DATA_ABASTECIMENTO_ATE"), at.addMSecs(500)},
        {QStringLiteral("DATA_DESDE"), at.addDays(-30)},
        // The pending import's period.
        {QStringLiteral("DATA_DE"), moment(kLines - 400).addMSecs(-500)},
        {QStringLiteral("DATA_ATE"), moment(kLines - 1).addMSecs(500)},
        {QStringLiteral("PLACA"), QStringLiteral("QX%1").arg(line % kPlates, 5, 10, QLatin1Char('0'))},
        {QStringLiteral("HODOMETRO"), 10000.0 + (line / kPlates - 1) * 350},
        {QStringLiteral("NUMERO_CUPOM"), 100000.0 + line},
        {QStringLiteral("CODIGO_EMPRESA"), 1.0},
        {QStringLiteral("NUMERO_POSTO"), 1.0 + line % 3},
        {QStringLiteral("NUMERO_TANQUE"), 1.0},
        {QStringLiteral("NUMERO_BOMBA"), 1.0 + line % 4},
        {QStringLiteral("NUMERO_BICO"), 1.0},
    };
    for (const IndexedLookup& c : lookupsOfEveryLine()) {
        SCOPED_TRACE(c.name);
        Query plan;
        plan.sql().setLines(QStringList{QStringLiteral("EXPLAIN")} + c.sql);
        for (int i = 0; i < plan.params().count(); ++i) {
            platform::db::Param& param = plan.params().at(i);
            ASSERT_TRUE(bound.contains(param.name())) << "no value to bind to " << param.name().toStdString();
            param.setValue(bound.value(param.name()));
        }
        plan.open();
        const QSet<QString> lines = linesAliases(c.sql);
        ASSERT_FALSE(lines.isEmpty());
        QStringList steps;
        bool throughTheIndex = false;
        for (plan.first(); !plan.eof(); plan.next()) {
            const QString table = plan.fieldByName(QStringLiteral("table")).asString();
            const QString type = plan.fieldByName(QStringLiteral("type")).asString();
            const QString key = plan.fieldByName(QStringLiteral("key")).asString();
            const QString step = QStringList{table,
                                             type,
                                             key,
                                             plan.fieldByName(QStringLiteral("key_len")).asString(),
                                             plan.fieldByName(QStringLiteral("rows")).asString(),
                                             plan.fieldByName(QStringLiteral("Extra")).asString()}
                                     .join(QLatin1Char(' '));
            steps << step;
            if (!lines.contains(table.toUpper()))
                continue;
            throughTheIndex =
                throughTheIndex || key.compare(QLatin1String(c.serverIndex), Qt::CaseInsensitive) == 0;
            if (c.serverCannot)
                continue;
            // ALL reads the table whole, and "index" the whole of one of its indexes.
            EXPECT_NE(type, QLatin1String("ALL")) << step.toStdString();
            EXPECT_NE(type, QLatin1String("index")) << step.toStdString();
        }
        const std::string read = steps.join(QLatin1String(" | ")).toStdString();
        if (c.serverCannot)
            // Known, and said where the cases are listed: once the server reads them through their index,
            // this fails so that the case is checked in full.
            EXPECT_FALSE(throughTheIndex)
                << "the server now reads the lines through " << c.serverIndex
                << ", which the list says it cannot (" << c.serverCannot << "): " << read;
        else
            EXPECT_TRUE(throughTheIndex) << c.serverIndex << " not read: " << read;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SupplyWarningsTest, testsupport::allErpEngines(),
                         testsupport::erpEngineTestName);
INSTANTIATE_TEST_SUITE_P(Engines, FuelWarningsOnDatabaseTest, testsupport::allErpEngines(),
                         testsupport::erpEngineTestName);
INSTANTIATE_TEST_SUITE_P(Engines, ServerPlansTest, testsupport::allErpEngines(),
                         testsupport::erpEngineTestName);

} // namespace
