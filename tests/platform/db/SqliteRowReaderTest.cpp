#include "platform/db/ExactDecimal.h"
#include "platform/db/Query.h"
#include "support/DbFixture.h"
#include "support/ScopedEnv.h"

#include <ctime>
#include <vector>

using namespace platform::db;

namespace {

// What a caller sees of a value: its type, nullness and contents (a date-time's offset and daylight time
// too).
void expectSameValue(const QVariant& got, const QVariant& want) {
    ASSERT_EQ(got.typeId(), want.typeId()) << got.typeName() << " instead of " << want.typeName();
    EXPECT_EQ(got.isNull(), want.isNull());
    if (want.isNull())
        return;
    switch (want.typeId()) {
    case QMetaType::Double:
        EXPECT_EQ(got.toDouble(), want.toDouble());
        break;
    case QMetaType::LongLong:
        EXPECT_EQ(got.toLongLong(), want.toLongLong());
        break;
    case QMetaType::QString:
        EXPECT_EQ(got.toString(), want.toString());
        EXPECT_EQ(got.toString().isNull(), want.toString().isNull());
        break;
    case QMetaType::QByteArray:
        EXPECT_EQ(got.toByteArray(), want.toByteArray());
        EXPECT_EQ(got.toByteArray().isNull(), want.toByteArray().isNull());
        break;
    case QMetaType::QDateTime: {
        const QDateTime g = got.toDateTime(), w = want.toDateTime();
        ASSERT_EQ(g.isValid(), w.isValid());
        EXPECT_EQ(g.date(), w.date());
        EXPECT_EQ(g.time(), w.time());
        EXPECT_EQ(g.timeSpec(), w.timeSpec());
        if (w.isValid()) {
            EXPECT_EQ(g.toMSecsSinceEpoch(), w.toMSecsSinceEpoch());
            EXPECT_EQ(g.offsetFromUtc(), w.offsetFromUtc());
            EXPECT_EQ(g.isDaylightTime(), w.isDaylightTime());
        }
        break;
    }
    default:
        ASSERT_TRUE(ExactDecimal::holds(want)) << want.typeName();
        EXPECT_EQ(got.value<ExactDecimal>().text(), want.value<ExactDecimal>().text());
    }
}

QVariant exact(const char* digits) {
    return *ExactDecimal::parse(QString::fromLatin1(digits), QLatin1Char('.'));
}

class SqliteRowReaderTest : public testsupport::DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        // The engine converts a value to the column's affinity as it stores it: a number column keeps a text
        // that reads as a number as that number, a text column keeps numbers as texts. MEMO is a large text
        // to the layer and of no affinity the engine knows (numbers are kept as numbers); a column of any
        // type in a strict table keeps every value as it is given.
        raw("CREATE TABLE \"APP.VALOR\"(K INTEGER PRIMARY KEY, N NUMBER, T VARCHAR2(40), M MEMO, D DATE,"
            " B BLOB)");
        raw("CREATE TABLE \"APP.LIVRE\"(K INTEGER PRIMARY KEY, N ANY) STRICT");
    }

    struct Case {
        const char* column;
        const char* stored; // as the engine keeps it: an SQL literal
        QVariant expected;
    };

    // Stores each case in a row of its own of `table`, reads them all through a Query and compares each
    // value.
    void expectRead(const char* table, const std::vector<Case>& cases) {
        for (std::size_t i = 0; i < cases.size(); ++i)
            raw(QStringLiteral("INSERT INTO \"APP.%1\"(K, %2) VALUES (%3, %4)")
                    .arg(QLatin1String(table), QLatin1String(cases[i].column))
                    .arg(i)
                    .arg(QString::fromUtf8(cases[i].stored))
                    .toUtf8()
                    .constData());
        Query q;
        q.sql().add(QStringLiteral("SELECT * FROM APP.%1 ORDER BY K").arg(QLatin1String(table)));
        q.open();
        ASSERT_EQ(q.recordCount(), int(cases.size()));
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(testing::Message() << cases[i].column << " stored as " << cases[i].stored);
            const int field = q.fieldByName(QLatin1String(cases[i].column)).index();
            expectSameValue(q.valueAt(int(i), field), cases[i].expected);
        }
    }
};

const QDate kDay(2024, 5, 6);

} // namespace

// What each kind of column answers for each way the engine stores a value.
TEST_F(SqliteRowReaderTest, StoredValuesReadInTheirColumnsKinds) {
    const std::vector<Case> cases = {
        // Numbers: a double when it holds the number, the integer itself when a double would change it.
        {"N", "NULL", QVariant()},
        {"N", "5", 5.0},
        {"N", "-9007199254740992", -9007199254740992.0},
        {"N", "9007199254740993", qlonglong(9007199254740993LL)},
        {"N", "-9223372036854775808", qlonglong(std::numeric_limits<qint64>::min())},
        {"N", "2.75", 2.75},
        {"N", "0.1", 0.1},
        {"N", "CAST('12,5' AS TEXT)", QStringLiteral("12,5")},
        {"N", "CAST('' AS TEXT)", QString(QLatin1String(""))},
        {"N", "x'0102'", QByteArray("\x01\x02", 2)},
        // Texts: numbers as their digits, bytes as their UTF-8 text.
        {"T", "NULL", QVariant()},
        {"T", "'Óleo Diesel S10'", QStringLiteral("Óleo Diesel S10")},
        {"T", "''", QString(QLatin1String(""))},
        {"T", "x'c393'", QStringLiteral("Ó")},
        {"T", "x''", QString()},
        {"M", "42", QStringLiteral("42")},
        {"M", "-9007199254740993", QStringLiteral("-9007199254740993")},
        {"M", "0.1", QStringLiteral("0.1")},
        {"M", "1e20", QStringLiteral("1e+20")},
        {"M", "2.5", QStringLiteral("2.5")},
        {"M", "1.0/3", QStringLiteral("0.333333333333333")},
        {"M", "'texto longo'", QStringLiteral("texto longo")},
        {"M", "x'c393'", QStringLiteral("Ó")},
        // Date-times: a Julian day number as the local date-time; a text in ISO form or as the regional
        // settings write it.
        {"D", "NULL", QVariant()},
        {"D", "2460436.5", QDateTime(kDay, QTime(0, 0))},
        {"D", "2460436", QDateTime(kDay.addDays(-1), QTime(12, 0))},
        {"D", "2460437.4999999999", QDateTime(kDay.addDays(1), QTime(0, 0))},
        {"D", "2460437.49999", QDateTime(kDay, QTime(23, 59, 59, 136))},
        {"D", "'2024-05-06T10:30:00'", QDateTime(kDay, QTime(10, 30))},
        {"D", "'06/05/2024 10:30'", QDateTime(kDay, QTime(10, 30))},
        {"D", "'não é data'", QStringLiteral("não é data")},
        {"D", "x'00'", QByteArray("\x00", 1)},
        // Bytes: a text as its UTF-8 bytes (a sequence that is not UTF-8 as the replacement character's).
        {"B", "NULL", QVariant()},
        {"B", "x'00ff'", QByteArray("\x00\xff", 2)},
        {"B", "'Óleo'", QByteArray("\xc3\x93leo")},
        {"B", "CAST(x'ff41' AS TEXT)",
         QByteArray("\xef\xbf\xbd"
                    "A")},
        {"B", "7", qlonglong(7)},
        {"B", "1.5", 1.5},
    };
    expectRead("VALOR", cases);
}

// A text in a number column: the number it reads as, in the layer's form, or the text itself.
TEST_F(SqliteRowReaderTest, TextsInANumberColumnReadAsTheirNumbers) {
    expectRead("LIVRE", {
                            {"N", "'12.50'", 12.5},
                            {"N", "' -3 '", -3.0},
                            {"N", "'1e3'", 1000.0},
                            {"N", "'9007199254740993'", qlonglong(9007199254740993LL)},
                            {"N", "'12345678901234567.5'", exact("12345678901234567.5")},
                            {"N", "'12,5'", QStringLiteral("12,5")},
                            {"N", "'abc'", QStringLiteral("abc")},
                            {"N", "9007199254740993", qlonglong(9007199254740993LL)},
                            {"N", "x'31'", QByteArray("1")},
                        });
}

// A column without a declared type takes the kind of its first value that is not null; later values are
// brought into that kind.
TEST_F(SqliteRowReaderTest, ExpressionColumnsTakeTheKindOfTheirFirstValue) {
    for (int k = 1; k <= 4; ++k)
        raw(QStringLiteral("INSERT INTO \"APP.VALOR\"(K) VALUES (%1)").arg(k).toUtf8().constData());
    Query q;
    q.sql().add(
        QStringLiteral("SELECT K,"
                       " CASE K WHEN 1 THEN NULL WHEN 2 THEN 9007199254740993 ELSE K * 1.5 END AS NUM,"
                       " CASE K WHEN 1 THEN NULL WHEN 2 THEN 'a' ELSE K END AS TXT,"
                       " CASE K WHEN 1 THEN x'41' ELSE 'B' END AS BYT"
                       " FROM APP.VALOR ORDER BY K"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("NUM")).kind(), FieldKind::Number);
    EXPECT_EQ(q.fieldByName(QStringLiteral("TXT")).kind(), FieldKind::Text);
    EXPECT_EQ(q.fieldByName(QStringLiteral("BYT")).kind(), FieldKind::Bytes);
    const struct {
        int row;
        const char* field;
        QVariant expected;
    } cases[] = {
        {0, "NUM", QVariant()},
        {1, "NUM", qlonglong(9007199254740993LL)},
        {2, "NUM", 4.5},
        {0, "TXT", QVariant()},
        {1, "TXT", QStringLiteral("a")},
        {2, "TXT", QStringLiteral("3")},
        {0, "BYT", QByteArray("A")},
        {1, "BYT", QByteArray("B")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " of row " << c.row);
        expectSameValue(q.valueAt(c.row, q.fieldByName(QLatin1String(c.field)).index()), c.expected);
    }
}

// Date-times stored on the days the clocks change and around them, read in one statement in the zone of
// the machine: each the local date-time of its date and clock time, as made on its own.
TEST_F(SqliteRowReaderTest, DateTimesAcrossClockChangesAreTheLocalDateTimesOfTheirClockTimes) {
    struct Zone {
        const char* name;
        std::vector<QDate> days;
    };
    const Zone zones[] = {
        {"America/Sao_Paulo",
         {QDate(2018, 11, 3), QDate(2018, 11, 4), QDate(2018, 11, 5), QDate(2019, 2, 16),
          QDate(2019, 2, 17)}},
        {"America/New_York", {QDate(2024, 3, 9), QDate(2024, 3, 10), QDate(2024, 11, 3), QDate(2024, 11, 4)}},
    };
    for (const Zone& zone : zones) {
        SCOPED_TRACE(zone.name);
        const testsupport::ScopedEnv tz("TZ", QByteArray(zone.name));
        tzset();
        raw("BEGIN");
        raw("DELETE FROM \"APP.VALOR\"");
        std::vector<QDateTime> expected;
        for (const QDate& day : zone.days)
            for (int minute = 0; minute < 24 * 60; minute += 7) {
                const QTime time = QTime(0, 0).addSecs(60 * minute).addMSecs(minute % 3);
                raw(QStringLiteral("INSERT INTO \"APP.VALOR\"(K, D) VALUES (%1, %2)")
                        .arg(expected.size())
                        .arg(double(day.toJulianDay()) - 0.5 + time.msecsSinceStartOfDay() / 86400000.0, 0,
                             'g', 17)
                        .toUtf8()
                        .constData());
                expected.push_back(QDateTime(day, time));
            }
        raw("COMMIT");
        Query q;
        q.sql().add(QStringLiteral("SELECT K, D FROM APP.VALOR ORDER BY K"));
        q.open();
        ASSERT_EQ(q.recordCount(), int(expected.size()));
        for (int row = 0; row < q.recordCount(); ++row) {
            SCOPED_TRACE(expected[size_t(row)].toString(Qt::ISODateWithMs).toStdString());
            expectSameValue(q.valueAt(row, 1), QVariant(expected[size_t(row)]));
        }
    }
    tzset();
}
