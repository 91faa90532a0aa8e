#include "platform/db/LocalDateTimes.h"

#include "platform/db/JulianDay.h"
#include "support/ScopedEnv.h"

#include <ctime>
#include <gtest/gtest.h>
#include <vector>

using platform::db::LocalDateTimes;

namespace {

constexpr qint64 kMsecsPerDay = 86400000;

// The Julian day number the engine stores for `msecs` after the civil midnight of `day`.
double julian(const QDate& day, qint64 msecs) {
    return double(day.toJulianDay()) - 0.5 + double(msecs) / kMsecsPerDay;
}

// Everything a caller can see of a date-time.
void expectSame(const QDateTime& got, const QDateTime& want, double jd) {
    SCOPED_TRACE(testing::Message() << "stored " << qint64(jd) << " + " << (jd - double(qint64(jd))) << ", "
                                    << want.date().toString(Qt::ISODate).toStdString() << " "
                                    << want.time().toString(QStringLiteral("HH:mm:ss.zzz")).toStdString());
    ASSERT_EQ(got.isValid(), want.isValid());
    EXPECT_EQ(got.date(), want.date());
    EXPECT_EQ(got.time(), want.time());
    EXPECT_EQ(got.timeSpec(), want.timeSpec());
    if (!want.isValid())
        return;
    EXPECT_EQ(got, want);
    EXPECT_EQ(got.toMSecsSinceEpoch(), want.toMSecsSinceEpoch());
    EXPECT_EQ(got.offsetFromUtc(), want.offsetFromUtc());
    EXPECT_EQ(got.isDaylightTime(), want.isDaylightTime());
}

// The zone named in TZ for the life of the object.
class Zone {
public:
    explicit Zone(const char* name) : m_env("TZ", QByteArray(name)) { tzset(); }
    ~Zone() { tzset(); } // after the old TZ is back

private:
    testsupport::ScopedEnv m_env;
};

} // namespace

// Days the clocks change on and the days around them, every 13 minutes and the milliseconds around both
// midnights (a fraction a hair short of midnight rounds to the next day's), read by one reader as a
// statement reads them, in a day order that returns to days already seen: the same date-time as each value
// made on its own, its offset and daylight time included.
TEST(LocalDateTimesTest, SameDateTimesAsTheZoneGivesAcrossClockChanges) {
    struct Case {
        const char* zone;
        std::vector<QDate> days;
    };
    const Case cases[] = {
        {"America/Sao_Paulo",
         {QDate(2018, 11, 3), QDate(2018, 11, 4), QDate(2018, 11, 5), QDate(2019, 2, 15), QDate(2019, 2, 16),
          QDate(2019, 2, 17), QDate(2018, 11, 4), QDate(2024, 6, 1)}},
        {"America/New_York",
         {QDate(2024, 3, 9), QDate(2024, 3, 10), QDate(2024, 3, 11), QDate(2024, 11, 2), QDate(2024, 11, 3),
          QDate(2024, 11, 4), QDate(2024, 3, 10)}},
        {"UTC", {QDate(2024, 2, 29), QDate(2024, 3, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const Zone zone(c.zone);
        LocalDateTimes dates;
        for (const QDate& day : c.days) {
            std::vector<double> stored;
            for (qint64 minute = 0; minute < 24 * 60; minute += 13)
                stored.push_back(julian(day, minute * 60000));
            for (const qint64 msecs :
                 {qint64(0), qint64(1), qint64(999), kMsecsPerDay - 1000, kMsecsPerDay - 1})
                stored.push_back(julian(day, msecs));
            stored.push_back(julian(day, kMsecsPerDay) - 1e-10); // the next midnight
            for (const double jd : stored)
                expectSame(dates.fromJulianDay(jd), platform::db::fromJulianDay(jd), jd);
        }
    }
}

// Days that share a place in the reader's table of days (512 days apart), one in summer time and one out of
// it, and days outside the years converted by their offset: each still its own date-time.
TEST(LocalDateTimesTest, DaysSharingAPlaceAndDaysOutsideTheClockKeepTheirOwnOffsets) {
    const Zone zone("America/Sao_Paulo");
    LocalDateTimes dates;
    const QDate summer(2018, 12, 4);
    const std::vector<QDate> days = {summer,
                                     summer.addDays(512 - 180),
                                     summer.addDays(-180),
                                     summer,
                                     summer.addDays(512),
                                     summer,
                                     QDate(1969, 12, 31),
                                     QDate(1970, 1, 1),
                                     QDate(1965, 1, 10),
                                     QDate(2040, 1, 10),
                                     QDate(1965, 1, 10)};
    for (const QDate& day : days)
        for (const qint64 msecs : {qint64(0), qint64(12 * 3600000 + 1), kMsecsPerDay - 1}) {
            const double jd = julian(day, msecs);
            expectSame(dates.fromJulianDay(jd), platform::db::fromJulianDay(jd), jd);
        }
}
