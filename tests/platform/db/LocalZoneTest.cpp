/*
 * Checks that pin() fills in TZ when it is unset without shifting local times, and that it
 * declines when TZ already has a value. TZ belongs to the whole process, so a guard object puts it
 * back on leaving.
 */
#include "platform/db/LocalZone.h"

#include <QDateTime>
#include <QFileInfo>
#include <gtest/gtest.h>

using platform::db::LocalZone;

namespace {

// TZ as it was, put back when the test ends.
class SavedZone {
public:
    SavedZone() : m_set(qEnvironmentVariableIsSet("TZ")), m_value(qgetenv("TZ")) {}
    ~SavedZone() {
        // Unset and empty are different states of TZ, so a variable that was not set is removed,
        // not written back as empty text.
        if (m_set)
            qputenv("TZ", m_value);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_set;
    QByteArray m_value;
};

} // namespace

TEST(LocalZoneTest, NamesTheMachinesZoneOnlyWhenNoneIsGivenAndConvertsAsBefore) {
    if (!QFileInfo::exists(QStringLiteral("/etc/localtime")))
        GTEST_SKIP() << "the machine has no /etc/localtime";
    SavedZone saved;
    qunsetenv("TZ");
    tzset();
    // January and July lie on either side of a daylight saving change, where the zone has one.
    const QDateTime summer(QDate(2024, 1, 15), QTime(10, 30));
    const QDateTime winter(QDate(2024, 7, 15), QTime(10, 30));
    const qint64 summerMs = summer.toMSecsSinceEpoch();
    const qint64 winterMs = winter.toMSecsSinceEpoch();

    EXPECT_TRUE(LocalZone::pin());
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    EXPECT_EQ(QDateTime(QDate(2024, 1, 15), QTime(10, 30)).toMSecsSinceEpoch(), summerMs);
    EXPECT_EQ(QDateTime(QDate(2024, 7, 15), QTime(10, 30)).toMSecsSinceEpoch(), winterMs);

    // A zone given is the user's: left alone.
    qputenv("TZ", "America/Sao_Paulo");
    EXPECT_FALSE(LocalZone::pin());
    EXPECT_EQ(qgetenv("TZ"), QByteArray("America/Sao_Paulo"));
}
