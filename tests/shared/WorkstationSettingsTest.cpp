/*
 * Checks what applying the regional settings and installing the workstation settings do to the
 * database layer. The first test walks a table of environment values against a RegionalSettings of
 * its own; the second calls install, which changes process-wide state, so it saves that state and
 * puts it back.
 */
#include "shared/WorkstationSettings.h"

#include "platform/db/RegionalSettings.h"
#include "platform/db/Session.h"
#include "support/ErpFixture.h"
#include "support/ScopedEnv.h"

using platform::db::RegionalSettings;
using shared::WorkstationSettings;
using testsupport::ScopedEnv;

namespace {

TEST(WorkstationSettings, EnvironmentOverridesTheLibrarysDefaults) {
    struct Case {
        std::optional<QByteArray> separator;
        std::optional<QByteArray> codePage;
        QChar expectedSeparator;
        QByteArray expectedCodePage;
    } cases[] = {
        {std::nullopt, std::nullopt, QLatin1Char(','), "Windows-1252"},
        {QByteArray("."), QByteArray("ISO-8859-15"), QLatin1Char('.'), "ISO-8859-15"},
        {QByteArray(".."), QByteArray(), QLatin1Char(','), "Windows-1252"}, // not one character; empty
    };
    for (const Case& c : cases) {
        ScopedEnv separator("EPTA_DECIMAL_SEPARATOR", c.separator);
        ScopedEnv codePage("EPTA_CODE_PAGE", c.codePage);
        RegionalSettings settings;
        // These start values match none of the expected ones, so a field that applyRegional left
        // alone would fail its check.
        settings.decimalSeparator = QLatin1Char('#'); // whatever the platform held before
        settings.codePage = "UTF-8";
        settings.shortDateFormat = QStringLiteral("yyyy-mm-dd");
        WorkstationSettings::applyRegional(settings);
        EXPECT_EQ(settings.decimalSeparator, c.expectedSeparator);
        EXPECT_EQ(settings.codePage, c.expectedCodePage);
        EXPECT_EQ(settings.shortDateFormat, QStringLiteral("dd/mm/yyyy"));
    }
}

TEST(WorkstationSettings, InstallNamesTheLibrarysConnectionAsTheDefault) {
    platform::db::Session& session = platform::db::Session::defaultSession();
    const QString before = session.defaultDatabaseName();
    // A copy, not a reference, so it still holds the old values once install has run.
    const RegionalSettings regional = RegionalSettings::current();
    WorkstationSettings::install();
    // EXPECT, not ASSERT, so a mismatch still goes on to the two restoring lines below.
    EXPECT_EQ(session.defaultDatabaseName(), QStringLiteral("Data_Base"));
    session.setDefaultDatabaseName(before);
    RegionalSettings::current() = regional;
}

} // namespace
