#include "epta/core/FuelWarnings.h"

#include "epta/core/LocalMoments.h"
#include "epta/core/RangeMedian.h"
#include "epta/core/WarningsReach.h"
#include "support/QtPrinters.h"

#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <random>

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

// The index's median of every stretch of a list against a plain median of the same values: repeated values,
// a single value repeated, an odd and an even count in every stretch.
TEST(RangeMedian, EveryStretchAsAPlainMedian) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> cents(580, 620);
    std::vector<double> prices(67);
    for (double& p : prices)
        p = cents(random) / 100.0 + 0.0005; // repeated values among distinct ones
    for (const std::vector<double>& values :
         {prices, std::vector<double>(9, 5.899), std::vector<double>{6.1}}) {
        const epta::RangeMedian index(values);
        for (std::size_t first = 0; first < values.size(); ++first)
            for (std::size_t last = first + 1; last <= values.size(); ++last) {
                const std::vector<double> stretch(values.begin() + std::ptrdiff_t(first),
                                                  values.begin() + std::ptrdiff_t(last));
                ASSERT_EQ(index.median(first, last), FuelWarnings::median(stretch)) << first << ".." << last;
                std::vector<double> sorted = stretch;
                std::sort(sorted.begin(), sorted.end());
                const std::size_t k = (last - first) / 3;
                ASSERT_EQ(index.kth(first, last, k), sorted[k]) << first << ".." << last;
            }
    }
}

// The station's median over a window, asked for a table of windows, against the plain median of the prices
// the window holds: asked twice, first before the index is built and then from it.
TEST(FuelHistory, TheStationsMedianOverAWindowIsThePlainMedianOfItsPrices) {
    struct Price {
        int hour;     // after kStart
        double price; // the unit price
        const char* key;
        double source = 1;
    };
    // Given out of order; "b" is given again by an older import with another price, which replaces it, and
    // "c" by a newer one, which does not.
    const std::vector<Price> given = {
        {5, 6.05, "e"}, {1, 6.01, "a"},    {3, 6.20, "c"},    {2, 6.10, "b"}, {4, 5.90, "d"}, {7, 6.30, "g"},
        {6, 6.00, "f"}, {2, 6.15, "b", 0}, {3, 9.99, "c", 2}, {8, 6.00, "h"}, {9, 6.40, "i"},
    };
    FuelHistory history;
    std::map<QString, Price> kept; // what the history should keep: the oldest import's copy of each key
    for (const Price& p : given) {
        FuelSupply s = supply(0, 0, 10);
        s.moment = kStart.addSecs(3600 * p.hour);
        s.unitPrice = p.price;
        s.key = QString::fromLatin1(p.key);
        s.source = p.source;
        history.add(s);
        if (!kept.contains(s.key) || kept.at(s.key).source > p.source)
            kept[s.key] = p;
    }
    // Another product and another station at the same moments stay apart.
    for (int hour = 1; hour <= 9; ++hour) {
        FuelSupply other = supply(0, 0, 10);
        other.moment = kStart.addSecs(3600 * hour);
        other.unitPrice = 50;
        other.product = QStringLiteral("02");
        history.add(other);
        other.product = QStringLiteral("01");
        other.station = 8;
        history.add(other);
    }

    struct Window {
        const char* name;
        int from, to; // hours after kStart: from inclusive, to exclusive
        std::size_t count;
    };
    const Window windows[] = {
        {"all nine (odd)", 0, 24, 9},
        {"eight (even), the last hour's excluded", 0, 9, 8},
        {"from an hour on the dot, included", 2, 5, 3},
        {"two", 3, 5, 2},
        {"one", 4, 5, 1},
        {"empty, between hours", 10, 12, 0},
        {"empty, an hour excluded at both ends", 4, 4, 0},
        {"the replaced price's hour alone", 2, 3, 1},
    };
    for (int round = 0; round < 2; ++round)
        for (const Window& w : windows) {
            SCOPED_TRACE(std::string(w.name) + (round == 0 ? " (plain)" : " (indexed)"));
            std::vector<double> inside;
            for (const auto& [key, p] : kept)
                if (p.hour >= w.from && p.hour < w.to)
                    inside.push_back(p.price);
            ASSERT_EQ(inside.size(), w.count);
            const auto got = history.stationPriceMedian(supply(0, 0, 10),
                                                        kStart.addSecs(3600 * w.from).toMSecsSinceEpoch(),
                                                        kStart.addSecs(3600 * w.to).toMSecsSinceEpoch());
            EXPECT_EQ(got.count, w.count);
            if (w.count > 0) {
                EXPECT_EQ(got.median, FuelWarnings::median(inside));
            }
        }
    // The replacing copy's price stands, the newer import's does not.
    EXPECT_EQ(history
                  .stationPriceMedian(supply(0, 0, 10), kStart.addSecs(3600 * 2).toMSecsSinceEpoch(),
                                      kStart.addSecs(3600 * 4).toMSecsSinceEpoch())
                  .median,
              (6.15 + 6.20) / 2);
    // A price given after the index was built is weighed too.
    FuelSupply late = supply(0, 0, 10);
    late.moment = kStart.addSecs(3600 * 4 + 60);
    late.unitPrice = 7;
    late.key = QStringLiteral("late");
    history.add(late);
    for (int round = 0; round < 2; ++round) {
        const auto got =
            history.stationPriceMedian(supply(0, 0, 10), kStart.addSecs(3600 * 4).toMSecsSinceEpoch(),
                                       kStart.addSecs(3600 * 6).toMSecsSinceEpoch());
        EXPECT_EQ(got.count, 3u);
        EXPECT_EQ(got.median, 6.05);
    }
}

TEST(FuelHistory, EachSupplyGivenByManyImportsIsKeptAsTheOldestOneGaveIt) {
    // Supplies given by four imports in any order, many given by more than one (a copy may name another
    // plate or product), the history asked now and then in between: each plate keeps, in time order, the
    // oldest import's copy of each supply (the first given of that import), and the station its price.
    std::mt19937 random(1218);
    const QStringList plates{QStringLiteral("AAA0001"), QStringLiteral("BBB0002"), QStringLiteral("CCC0003")};
    const QStringList products{QStringLiteral("01"), QStringLiteral("02")};
    FuelHistory history;
    std::map<QString, FuelSupply> kept;
    for (int i = 0; i < 600; ++i) {
        const int key = int(random() % 150);
        FuelSupply s = supply(0, 1000 + i, 10 + random() % 40);
        s.moment = kStart.addSecs(60 * key); // one moment a key: the order in time is the keys'
        s.key = QStringLiteral("k%1").arg(key);
        s.source = 1 + random() % 4;
        s.plate = plates[int(random() % plates.size())];
        s.product = products[int(random() % products.size())];
        s.unitPrice = 5 + 0.01 * (random() % 100);
        history.add(s);
        if (!kept.contains(s.key) || kept.at(s.key).source > s.source)
            kept[s.key] = s;
        if (random() % 25 == 0)
            history.plateBefore(s.plate, kStart.addDays(1));
        if (random() % 25 == 0)
            history.stationPriceMedian(s, kStart.toMSecsSinceEpoch(), kStart.addDays(1).toMSecsSinceEpoch());
    }
    std::map<QString, QStringList> expected;
    std::map<QString, std::vector<double>> prices;
    std::vector<FuelSupply> inTime;
    for (const auto& [key, s] : kept)
        inTime.push_back(s);
    std::sort(inTime.begin(), inTime.end(),
              [](const FuelSupply& a, const FuelSupply& b) { return a.moment < b.moment; });
    const auto text = [](const FuelSupply& s) {
        return QStringLiteral("%1/%2/%3").arg(s.key).arg(s.source).arg(s.odometer);
    };
    for (const FuelSupply& s : inTime) {
        expected[s.plate] << text(s);
        prices[s.product].push_back(s.unitPrice);
    }
    for (int round = 0; round < 2; ++round) {
        for (const QString& plate : plates) {
            QStringList got;
            for (const FuelSupply& s : history.plateBefore(plate, kStart.addDays(1)))
                got << text(s);
            EXPECT_EQ(got, expected[plate]) << plate.toStdString();
        }
        for (const QString& product : products) {
            FuelSupply asked = supply(0, 0, 10);
            asked.product = product;
            const auto median = history.stationPriceMedian(asked, kStart.toMSecsSinceEpoch(),
                                                           kStart.addDays(1).toMSecsSinceEpoch());
            EXPECT_EQ(median.count, prices[product].size()) << product.toStdString();
            EXPECT_EQ(median.median, FuelWarnings::median(prices[product])) << product.toStdString();
        }
    }
    std::size_t all = 0;
    for (const std::vector<FuelSupply>& supplies : history.byPlate())
        all += supplies.size();
    EXPECT_EQ(all, kept.size());
}

// Supplies given out of time order come out in time order, equal moments in the order given, whether asked
// between the additions or after them.
TEST(FuelHistory, OutOfOrderSuppliesInTimeOrderEqualMomentsAsGiven) {
    const int days[] = {5, 1, 3, 3, 0, 5, 2, 3, 4, 1};
    for (bool askBetween : {false, true}) {
        FuelHistory history;
        for (std::size_t i = 0; i < std::size(days); ++i) {
            FuelSupply s = supply(days[i], 1000 + double(i), 10);
            history.add(s);
            if (askBetween)
                history.plateBefore(s.plate, s.moment);
        }
        QStringList order;
        for (const FuelSupply& s : history.byPlate().value(QStringLiteral("ABC1234")))
            order << QStringLiteral("%1:%2").arg(kStart.daysTo(s.moment)).arg(s.odometer - 1000);
        EXPECT_EQ(order.join(QLatin1Char(' ')), QStringLiteral("0:4 1:1 1:9 2:6 3:2 3:3 3:7 4:8 5:0 5:5"))
            << askBetween;
        EXPECT_EQ(history.plateBefore(QStringLiteral("ABC1234"), kStart.addDays(3)).size(), 4u);
    }
}

// Local moments converted with the zone consulted once a day agree with QDateTime's own conversion, also on
// the days the clocks changed: at midnight in São Paulo (4 November 2018 began at 01:00; on 16 February 2019
// 23:00 to 23:59 came twice), in the small hours in New York (10 March and 3 November 2024).
// How far back a plate's warnings look, given its earlier supplies the latest first.
std::optional<std::size_t> reachOf(const std::vector<FuelSupply>& weighed,
                                   const std::vector<FuelSupply>& earlier) {
    epta::WarningsReach reach;
    for (const FuelSupply& s : weighed)
        reach.weigh(s);
    std::vector<const FuelSupply*> latestFirst;
    for (auto it = earlier.rbegin(); it != earlier.rend(); ++it)
        latestFirst.push_back(&*it);
    return reach.of(latestFirst).supplies;
}

TEST(WarningsReach, AsFarAsTheQuantityAndTheConsumptionLook) {
    // Daily diesel from day 0, each supply's reading set by `reading(day)` (0 for none).
    const auto daily = [](int days, const std::function<double(int)>& reading, qint64 material = kDiesel) {
        std::vector<FuelSupply> earlier;
        for (int day = 0; day < days; ++day)
            earlier.push_back(supply(day, reading(day), 50, material));
        return earlier;
    };
    const auto odometer = [](int day) { return 10000 + 500.0 * day; };
    const FuelSupply next = supply(200, 10000 + 500.0 * 200, 50);
    FuelSupply byHours = next;
    byHours.odometer = 0;
    byHours.hourMeter = 900;
    FuelSupply unread = next;
    unread.odometer = 0;
    FuelSupply arla = unread;
    arla.material = kArla;

    EXPECT_EQ(reachOf({}, daily(60, odometer)), 0u) << "nothing weighed";
    EXPECT_EQ(reachOf({next}, daily(60, odometer)), 50u) << "the quantity's 50";
    EXPECT_EQ(reachOf({next}, daily(40, odometer)), std::nullopt) << "fewer than that";
    EXPECT_EQ(reachOf({unread}, daily(60, [](int) { return 0.0; })), 50u) << "no consumption to weigh";
    // Readings on every fifth day only: no two supplies in a row make a consumption.
    EXPECT_EQ(reachOf({next}, daily(199, [&](int day) { return day % 5 ? 0.0 : odometer(day); })),
              std::nullopt);
    // Readings on four days of five: a consumption for three of them.
    EXPECT_EQ(reachOf({next}, daily(100, [&](int day) { return day % 5 == 4 ? 0.0 : odometer(day); })), 50u);
    // In km only: the hours' consumptions are not there.
    EXPECT_EQ(reachOf({byHours}, daily(100, odometer)), std::nullopt);
    EXPECT_EQ(reachOf({byHours, next}, daily(100, odometer)), std::nullopt);
    // Two materials in turn, ARLA without readings: the 50th of each, and no ARLA consumption to weigh.
    std::vector<FuelSupply> both;
    for (int day = 0; day < 120; ++day)
        both.push_back(supply(day, day % 2 ? 0 : odometer(day), 50, day % 2 ? kArla : kDiesel));
    EXPECT_EQ(reachOf({next}, both), 100u); // diesel on the even days, the latest on day 118
    EXPECT_EQ(reachOf({arla}, both), 99u);
    EXPECT_EQ(reachOf({next, arla}, both), 100u);
    FuelSupply arlaRead = arla;
    arlaRead.odometer = next.odometer;
    EXPECT_EQ(reachOf({next, arlaRead}, both), std::nullopt);
    EXPECT_EQ(reachOf({arla}, daily(150, odometer)), std::nullopt) << "a material never taken";
}

TEST(WarningsReach, TheWarningsOfAHistoryCutThereAreThoseOfTheWholeOne) {
    std::mt19937 random(11);
    int cut = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        // A plate's history of one or two materials, by odometer or hour meter, readings missing now and
        // then, the odd supply much larger or further.
        const int count = std::uniform_int_distribution<int>(0, 260)(random);
        const bool hours = random() % 4 == 0;
        const int arlaEvery = random() % 3 == 0 ? 0 : int(2 + random() % 5);
        const int missingEvery = int(1 + random() % 12);
        std::vector<FuelSupply> earlier;
        double reading = 1000;
        for (int i = 0; i < count; ++i) {
            const double litres = 40 + double(random() % 20) + (random() % 30 == 0 ? 80 : 0);
            reading += litres * (hours ? 0.1 : 9 + double(random() % 3)) * (random() % 40 == 0 ? 5 : 1);
            const qint64 material = arlaEvery && i % arlaEvery == 0 ? kArla : kDiesel;
            FuelSupply s = supply(i, 0, litres, material);
            s.moment = kStart.addSecs(3600 * 20 * i);
            s.unitPrice = 0; // the price's history is the stations', read apart
            const double value = random() % missingEvery == 0 ? 0 : reading;
            (hours ? s.hourMeter : s.odometer) = value;
            earlier.push_back(s);
        }
        // The supplies weighed, after all of those.
        std::vector<FuelSupply> weighed;
        const int more = int(1 + random() % 3);
        for (int i = 0; i < more; ++i) {
            reading += 400;
            FuelSupply s = supply(0, 0, 30 + double(random() % 90), random() % 3 ? kDiesel : kArla);
            s.moment = kStart.addSecs(3600 * 20 * (count + i));
            s.unitPrice = 0;
            // Mostly in the history's unit.
            const bool inHours = random() % 5 ? hours : !hours;
            (inHours ? s.hourMeter : s.odometer) = random() % 5 ? reading : 0;
            weighed.push_back(s);
        }
        const auto reach = reachOf(weighed, earlier);
        if (!reach)
            continue;
        ++cut;
        ASSERT_LE(*reach, earlier.size());
        FuelHistory whole, cutThere;
        for (std::size_t i = 0; i < earlier.size(); ++i) {
            whole.add(earlier[i]);
            if (i >= earlier.size() - *reach)
                cutThere.add(earlier[i]);
        }
        for (const FuelSupply& s : weighed) {
            EXPECT_EQ(FuelWarnings::check(s, cutThere, kDieselName),
                      FuelWarnings::check(s, whole, kDieselName));
            whole.add(s);
            cutThere.add(s);
        }
    }
    EXPECT_GT(cut, 80); // the cases that cut something
}

TEST(LocalMoments, AsQDateTimeAcrossClockChanges) {
    const QByteArray saved = qgetenv("TZ");
    const bool had = qEnvironmentVariableIsSet("TZ");
    struct Zone {
        const char* name;
        std::vector<QDate> days;
        QDate summer, winter;
        int summerUtcNoon, winterUtcNoon; // the UTC hour of the local noon
    };
    const Zone zones[] = {
        {"America/Sao_Paulo",
         {QDate(2018, 11, 3), QDate(2018, 11, 4), QDate(2018, 11, 5), QDate(2019, 2, 15), QDate(2019, 2, 16),
          QDate(2019, 2, 17)},
         QDate(2018, 12, 4),
         QDate(2019, 3, 19),
         14,
         15},
        {"America/New_York",
         {QDate(2024, 3, 9), QDate(2024, 3, 10), QDate(2024, 3, 11), QDate(2024, 11, 2), QDate(2024, 11, 3),
          QDate(2024, 11, 4)},
         QDate(2024, 7, 1),
         QDate(2024, 12, 1),
         16,
         17},
    };
    for (const Zone& zone : zones) {
        SCOPED_TRACE(zone.name);
        qputenv("TZ", zone.name);
        tzset();
        epta::LocalMoments clock;
        int checked = 0;
        for (const QDate& day : zone.days)
            for (int minute = 0; minute < 24 * 60; minute += 13) {
                const QDateTime moment(day, QTime(0, 0).addSecs(60 * minute));
                if (!moment.isValid())
                    continue; // a clock time the change skipped
                EXPECT_EQ(clock.msecs(moment), moment.toMSecsSinceEpoch()) << moment.toString().toStdString();
                EXPECT_EQ(clock.daysBefore(moment, 30), moment.addDays(-30).toMSecsSinceEpoch())
                    << moment.toString().toStdString();
                ++checked;
            }
        EXPECT_GT(checked, 600);
        // The zone in force: a summer day is an hour nearer UTC than a winter one.
        constexpr qint64 kDay = 24 * 3600 * 1000;
        EXPECT_EQ(clock.msecs(QDateTime(zone.summer, QTime(12, 0))) % kDay, zone.summerUtcNoon * 3600 * 1000);
        EXPECT_EQ(clock.msecs(QDateTime(zone.winter, QTime(12, 0))) % kDay, zone.winterUtcNoon * 3600 * 1000);
    }
    EXPECT_EQ(epta::LocalMoments().msecs(QDateTime()), std::numeric_limits<qint64>::min());
    if (had)
        qputenv("TZ", saved);
    else
        qunsetenv("TZ");
    tzset();
}

} // namespace
