#include "epta/core/FuelWarnings.h"

#include "support/QtPrinters.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using epta::Consumption;
using epta::ConsumptionUnit;
using epta::FuelHistory;
using epta::FuelSupply;
using epta::FuelWarnings;

constexpr qint64 kDiesel = 1001;
constexpr qint64 kArla = 1002;
const QString kDieselName = QStringLiteral("ÓLEO DIESEL S10");

const QDateTime kStart(QDate(2024, 3, 1), QTime(8, 0));

FuelSupply supply(int day, double odometer, double litres, qint64 material = kDiesel) {
    FuelSupply s;
    s.moment = kStart.addDays(day);
    s.plate = QStringLiteral("ABC1234");
    s.material = material;
    s.odometer = odometer;
    s.litres = litres;
    s.unitPrice = 6.0;
    s.company = 1;
    s.station = 7;
    s.product = QStringLiteral("01");
    return s;
}

// `count` daily supplies of diesel from day 0, 500 km and 50 litres apart: 10 km/l each.
void tenKmPerLitre(FuelHistory& history, int count) {
    for (int day = 0; day < count; ++day)
        history.add(supply(day, 10000 + 500.0 * day, 50));
}

struct Case {
    const char* name;
    std::function<FuelSupply(FuelHistory&)> given; // fills the history, answers the supply to weigh
    QStringList expected;
};

const Case cases[] = {
    {"ConsumptionAt69PercentOfTheMedian",
     [](FuelHistory& h) {
         tenKmPerLitre(h, 11);
         return supply(11, 10000 + 500.0 * 10 + 345, 50);
     },
     {QStringLiteral("- Aviso: consumo de 6,90 km/l abaixo de 70% da mediana do veículo (10,00 km/l).")}},
    {"ConsumptionAt71PercentOfTheMedian",
     [](FuelHistory& h) {
         tenKmPerLitre(h, 11);
         return supply(11, 10000 + 500.0 * 10 + 355, 50);
     },
     {}},
    {"FourEarlierConsumptionsAreTooFew",
     [](FuelHistory& h) {
         tenKmPerLitre(h, 5); // the first has no consumption
         return supply(5, 10000 + 500.0 * 4 + 100, 50);
     },
     {}},
    {"FiveEarlierConsumptionsAreEnough",
     [](FuelHistory& h) {
         tenKmPerLitre(h, 6);
         return supply(6, 10000 + 500.0 * 5 + 100, 50);
     },
     {QStringLiteral("- Aviso: consumo de 2,00 km/l abaixo de 70% da mediana do veículo (10,00 km/l).")}},
    {"HoursAt131PercentOfTheMedian",
     [](FuelHistory& h) {
         for (int day = 0; day < 8; ++day) {
             FuelSupply s = supply(day, 0, 100);
             s.hourMeter = 2000 + 10.0 * day;
             h.add(s);
         }
         FuelSupply s = supply(8, 0, 100);
         s.hourMeter = 2000 + 70 + 7.6;
         return s;
     },
     {QStringLiteral("- Aviso: consumo de 13,16 l/h acima de 130% da mediana do veículo (10,00 l/h).")}},
    {"HoursAt129PercentOfTheMedian",
     [](FuelHistory& h) {
         for (int day = 0; day < 8; ++day) {
             FuelSupply s = supply(day, 0, 100);
             s.hourMeter = 2000 + 10.0 * day;
             h.add(s);
         }
         FuelSupply s = supply(8, 0, 124);
         s.hourMeter = 2000 + 70 + 9.6;
         return s;
     },
     {}},
    {"AReadingOfZeroGivesNoConsumption",
     [](FuelHistory& h) {
         tenKmPerLitre(h, 11);
         return supply(11, 0, 50);
     },
     {}},
    {"AnEarlierReadingOfZeroGivesNoConsumption",
     [](FuelHistory& h) {
         tenKmPerLitre(h, 10);
         h.add(supply(10, 0, 50));
         return supply(11, 10000 + 500.0 * 10 + 100, 50);
     },
     {}},
    {"QuantityAt126TimesTheLargest",
     [](FuelHistory& h) {
         tenKmPerLitre(h, 6);
         return supply(6, 10000 + 500.0 * 6, 63);
     },
     {QStringLiteral("- Aviso: quantidade de 63,000 litros acima da maior já abastecida pelo veículo "
                     "(50,000 litros).")}},
    {"QuantityAt124TimesTheLargest",
     [](FuelHistory& h) {
         tenKmPerLitre(h, 6);
         return supply(6, 10000 + 500.0 * 6, 62);
     },
     {}},
    {"QuantityWithFourEarlierSupplies",
     [](FuelHistory& h) {
         tenKmPerLitre(h, 4);
         return supply(4, 10000 + 500.0 * 4, 100);
     },
     {}},
    {"OdometerJustOverTheLimit",
     [](FuelHistory& h) {
         h.add(supply(0, 10000, 50));
         return supply(1, 10000 + 120.0 * 24 + 100 + 1, 50);
     },
     {QStringLiteral(
         "- Aviso: hodômetro avançou 2.981 km em 24 h desde o abastecimento anterior da placa.")}},
    {"OdometerJustUnderTheLimit",
     [](FuelHistory& h) {
         h.add(supply(0, 10000, 50));
         return supply(1, 10000 + 120.0 * 24 + 100 - 1, 50);
     },
     {}},
    {"OdometerHoursRoundDown",
     [](FuelHistory& h) {
         h.add(supply(0, 10000, 50));
         FuelSupply s = supply(0, 10000 + 120.0 * 2.9 + 101, 50);
         s.moment = kStart.addSecs(int(2.9 * 3600));
         return s;
     },
     {QStringLiteral("- Aviso: hodômetro avançou 449 km em 2 h desde o abastecimento anterior da placa.")}},
    {"PriceElevenPercentOff",
     [](FuelHistory& h) {
         tenKmPerLitre(h, 5);
         FuelSupply s = supply(5, 10000 + 500.0 * 5, 50);
         s.unitPrice = 6.66;
         return s;
     },
     {QStringLiteral("- Aviso: valor unitário de R$ 6,660 difere mais de 10% da mediana do produto no posto "
                     "(R$ 6,000).")}},
    {"PriceNinePercentOff",
     [](FuelHistory& h) {
         tenKmPerLitre(h, 5);
         FuelSupply s = supply(5, 10000 + 500.0 * 5, 50);
         s.unitPrice = 5.46;
         return s;
     },
     {}},
    {"PricesOlderThanThirtyDaysAreNotWeighed",
     [](FuelHistory& h) {
         tenKmPerLitre(h, 5);
         FuelSupply s = supply(35, 10000 + 500.0 * 5, 50);
         s.unitPrice = 7.5;
         return s;
     },
     {}},
    {"PricesOfAnotherStationAreNotWeighed",
     [](FuelHistory& h) {
         tenKmPerLitre(h, 5);
         FuelSupply s = supply(5, 10000 + 500.0 * 5, 50);
         s.station = 8;
         s.unitPrice = 7.5;
         return s;
     },
     {}},
    {"AMaterialNeverSeenInTwentySupplies",
     [](FuelHistory& h) {
         for (int day = 0; day < 25; ++day)
             h.add(supply(day, 10000 + 500.0 * day, 50, kArla));
         return supply(25, 10000 + 500.0 * 25, 50);
     },
     {QStringLiteral("- Aviso: o veículo não recebeu o material 1001 - ÓLEO DIESEL S10 nos seus 20 "
                     "abastecimentos anteriores.")}},
    {"AMaterialSeenOnceInTwentySupplies",
     [](FuelHistory& h) {
         for (int day = 0; day < 25; ++day)
             h.add(supply(day, 10000 + 500.0 * day, 50, day == 10 ? kDiesel : kArla));
         return supply(25, 10000 + 500.0 * 25, 50);
     },
     {}},
    {"AMaterialNeverSeenInFourSupplies",
     [](FuelHistory& h) {
         for (int day = 0; day < 4; ++day)
             h.add(supply(day, 10000 + 500.0 * day, 50, kArla));
         return supply(4, 10000 + 500.0 * 4, 50);
     },
     {}},
    {"AnotherMaterialOfThePlateIsKeptApart",
     [](FuelHistory& h) {
         // Diesel every morning, 1,000 km and 50 litres apart (20 km/l); a little of another at noon between.
         for (int day = 0; day < 11; ++day) {
             h.add(supply(day, 10000 + 1000.0 * day, 50));
             FuelSupply other = supply(day, 10000 + 1000.0 * day + 500, 5, kArla);
             other.moment = other.moment.addSecs(4 * 3600);
             h.add(other);
         }
         return supply(11, 10000 + 1000.0 * 11, 50);
     },
     {}},
    {"ASupplyLoadedOutOfOrderIsWeighedAgainstTheOnesBeforeItInTime",
     [](FuelHistory& h) {
         // Day 12 arrives before days 0 to 10, the supply weighed is day 11.
         h.add(supply(12, 10000 + 500.0 * 12, 50));
         for (int day = 10; day >= 0; --day)
             h.add(supply(day, 10000 + 500.0 * day, 50));
         return supply(11, 10000 + 500.0 * 10 + 300, 50);
     },
     {QStringLiteral("- Aviso: consumo de 6,00 km/l abaixo de 70% da mediana do veículo (10,00 km/l).")}},
};

class FuelWarningsCase : public ::testing::TestWithParam<Case> {};

TEST_P(FuelWarningsCase, WarnsAsTheRulesSay) {
    FuelHistory history;
    const FuelSupply weighed = GetParam().given(history);
    EXPECT_EQ(FuelWarnings::check(weighed, history, kDieselName), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FuelWarningsCase, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& c) { return std::string(c.param.name); });

TEST(FuelWarnings, AllFiveSpeakTogetherInTheirOrder) {
    FuelHistory history;
    for (int day = 0; day < 11; ++day)
        history.add(supply(day, 10000 + 500.0 * day, 50, kArla));
    for (int day = 11; day < 22; ++day)
        history.add(supply(day, 10000 + 500.0 * day, 40));
    // Diesel stops at 20.500 km; the other material goes on for twenty more days, the vehicle hardly moving.
    for (int day = 22; day < 42; ++day)
        history.add(supply(day, 20500 + 10.0 * (day - 21), 50, kArla));
    FuelSupply weighed = supply(42, 20500 + 5000, 1000);
    weighed.unitPrice = 9;
    const QStringList warnings = FuelWarnings::check(weighed, history, kDieselName);
    ASSERT_EQ(warnings.size(), 5) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("- Aviso: consumo de 5,00 km/l")));
    EXPECT_TRUE(warnings[1].startsWith(QStringLiteral("- Aviso: quantidade de 1.000,000 litros")));
    EXPECT_TRUE(warnings[2].startsWith(QStringLiteral("- Aviso: hodômetro avançou 4.800 km em 24 h")));
    EXPECT_TRUE(warnings[3].startsWith(QStringLiteral("- Aviso: valor unitário de R$ 9,000")));
    EXPECT_TRUE(warnings[4].startsWith(QStringLiteral("- Aviso: o veículo não recebeu o material 1001")));
}

TEST(Consumption, BetweenTwoSupplies) {
    FuelSupply previous = supply(0, 1000, 40);
    FuelSupply next = supply(1, 1450, 45);
    auto c = Consumption::between(previous, next);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->unit, ConsumptionUnit::KmPerLitre);
    EXPECT_DOUBLE_EQ(c->distance, 450);
    EXPECT_DOUBLE_EQ(c->value, 10);

    next.odometer = 1000; // no distance
    EXPECT_FALSE(Consumption::between(previous, next));
    next.odometer = 900; // went back
    EXPECT_FALSE(Consumption::between(previous, next));
    next.odometer = 1450;
    next.litres = 0;
    EXPECT_FALSE(Consumption::between(previous, next));

    previous.odometer = 0;
    previous.hourMeter = 100;
    next = supply(1, 0, 60);
    next.hourMeter = 106;
    c = Consumption::between(previous, next);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->unit, ConsumptionUnit::LitresPerHour);
    EXPECT_DOUBLE_EQ(c->value, 10);
}

TEST(FuelWarnings, MedianOfOddAndEvenCounts) {
    EXPECT_DOUBLE_EQ(FuelWarnings::median({3, 1, 2}), 2);
    EXPECT_DOUBLE_EQ(FuelWarnings::median({4, 1, 3, 2}), 2.5);
    EXPECT_DOUBLE_EQ(FuelWarnings::median({7}), 7);
}

} // namespace
