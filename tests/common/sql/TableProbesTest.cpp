/*
 * Checks the probes that ask a library whether a table exists and whether a named trigger is
 * enabled, on both engines. For CheckForTable it checks the answer, the statement each engine code
 * sends, and what is logged. For CheckTriggerStatus it checks the return code and the toggle menu
 * entry it shows or hides. Each parameterised test starts a session on MAINLIB with a
 * NEEDS_FOLDERING table made in DOCSADM. Both probes must leave the verbose logging setting as
 * they found it.
 */
#include <gtest/gtest.h>

#include "LibraryFixture.h"
#include "common/TextSemantics.h"
#include "common/sql/TableProbes.h"

using namespace amb;
using amb::test::Engine;

namespace {

class TableProbesTest : public test::LibraryFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  // The NEEDS_FOLDERING table created here is what makes the first presence check in the next test
  // true.
  void SetUp() override {
    StartSession({{QStringLiteral("MAINLIB"), GetParam()}});
    Bind(QStringLiteral("MAINLIB"));
    Exec(QStringLiteral("MAINLIB"), QStringLiteral("CREATE TABLE \"DOCSADM\".NEEDS_FOLDERING (SID INT)"));
  }
  // Adds one row to the fixture's trigger table, with enabled written as 1 or 0.
  void AddTrigger(const char* name, const char* table, bool enabled) {
    Exec(QStringLiteral("MAINLIB"),
         QStringLiteral("INSERT INTO \"DOCSADM\".DMSIM_TRIGGERS (NAME, TABLE_NAME, ENABLED) "
                        "VALUES ('%1', '%2', %3)")
             .arg(QLatin1String(name), QLatin1String(table), QString::number(enabled ? 1 : 0)));
  }
};

TEST_P(TableProbesTest, TablePresenceWithVerboseLoggingLeftAsItWas) {
  // Each pass sets the verbose flag and afterwards checks that CheckForTable left it at that
  // value.
  for (int verbose : {1, 0}) {
    ui.checks[QStringLiteral("CheckLogMethod")] = verbose;
    ClearLog();
    EXPECT_TRUE(CheckForTable(state, QStringLiteral("NEEDS_FOLDERING")));
    EXPECT_TRUE(CheckForTable(state, QStringLiteral("PROFILE")));
    EXPECT_FALSE(CheckForTable(state, QStringLiteral("TREL_SETTINGS")));
    EXPECT_EQ(ui.checks[QStringLiteral("CheckLogMethod")], verbose);
    // Only an absent table leaves lines behind, and only while verbose logging is on.
    const QStringList expected =
        verbose ? QStringList{QStringLiteral("TREL_SETTINGS does not appear to exist in library MAINLIB"),
                              DashLine()}
                : QStringList{};
    EXPECT_EQ(LogLines(), expected);
  }
}

// The status is 0 for an enabled trigger and 1 for a disabled one. It is -1 when no trigger of the
// name exists, or when one exists only on a table other than the one the name ends in. With -1 the
// menu entry is hidden and has no caption.
TEST_P(TableProbesTest, TriggerStatusSetsTheToggleEntry) {
  // DBA_AUDIT gives the last case a table of its own to hold a same-named trigger.
  Exec(QStringLiteral("MAINLIB"), QStringLiteral("CREATE TABLE \"DOCSADM\".DBA_AUDIT (A INT)"));
  const struct {
    const char* trigger;
    const char* table;  // none: no trigger of the name
    bool enabled;
    int status;
    bool visible;
    const char* caption;
  } cases[] = {
      {"PROFILE_NEEDS_FOLDERING", "PROFILE", true, 0, true, "Disable Triggers"},
      {"FOLDER_ITEM_NEEDS_FOLDERING", "FOLDER_ITEM", false, 1, true, "Enable Triggers"},
      {"NO_SUCH_TRIGGER", nullptr, true, -1, false, ""},
      // A DBA's trigger under the program's name, on their own table, is none of the program's to switch.
      {"PROFILE_NEEDS_FOLDERING", "DBA_AUDIT", true, -1, false, ""},
  };
  for (const auto& c : cases) {
    // The trigger table is emptied so that each case sees only its own trigger.
    Exec(QStringLiteral("MAINLIB"), QStringLiteral("DELETE FROM \"DOCSADM\".DMSIM_TRIGGERS"));
    if (c.table) AddTrigger(c.trigger, c.table, c.enabled);
    // The caption is removed first, so a caption left by an earlier case cannot pass the check.
    ui.texts.remove(QStringLiteral("MNAmbrellisToggleTrigger"));
    EXPECT_EQ(CheckTriggerStatus(state, QString::fromLatin1(c.trigger)), c.status) << c.trigger << c.table;
    EXPECT_EQ(ui.menuVisible.value(QStringLiteral("MNAmbrellisToggleTrigger")), c.visible) << c.trigger;
    EXPECT_EQ(ui.texts.value(QStringLiteral("MNAmbrellisToggleTrigger")), QString::fromLatin1(c.caption))
        << c.trigger;
    // After each probe the verbose flag still reads 1.
    EXPECT_EQ(ui.checks[QStringLiteral("CheckLogMethod")], 1);
  }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, TableProbesTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           return info.param == Engine::Oracle ? "Oracle" : "SqlServer";
                         });

class TableProbeStatements : public test::LibraryFixture {};

// Engine codes 1 and 6 ask sysobjects, and only code 1 adds the sysstat filter. Code 0 asks
// DOCSTABLE with the name upper-cased, so "people" is found. Code 2 asks ALL_TABLES for the
// DOCSADM owner with the name as given, so "people" is not found.
TEST_F(TableProbeStatements, EachEngineAsksItsOwnCatalogue) {
  StartSession({{QStringLiteral("MAINLIB"), Engine::SqlServer}, {QStringLiteral("ORALIB"), Engine::Oracle}});
  const struct {
    const char* library;
    int engine;
    const char* table;
    const char* sent;
    bool exists;
  } cases[] = {
      {"MAINLIB", 1, "PEOPLE",
       "select count(*) from sysobjects \r\nwhere id = object_id('DOCSADM.PEOPLE') \r\nand sysstat & 0xf = 3 "
       " OPTION "
       "(MAXDOP 1)",
       true},
      {"MAINLIB", 6, "PEOPLE",
       "select count(*) from sysobjects \r\nwhere id = object_id('DOCSADM.PEOPLE')  OPTION (MAXDOP 1)", true},
      // Without a known engine the data dictionary answers, the name in upper case.
      {"MAINLIB", 0, "people", "SELECT COUNT(*) FROM DOCSADM.DOCSTABLE WHERE UPPER(TABLE_NAME) = 'PEOPLE'",
       true},
      // Oracle lists every schema's tables: only the library's own schema counts.
      {"ORALIB", 2, "PEOPLE",
       "SELECT COUNT(*) FROM ALL_TABLES WHERE TABLE_NAME = 'PEOPLE' AND OWNER = 'DOCSADM'", true},
      {"ORALIB", 2, "people",
       "SELECT COUNT(*) FROM ALL_TABLES WHERE TABLE_NAME = 'people' AND OWNER = 'DOCSADM'", false},
  };
  for (const auto& c : cases) {
    Bind(QString::fromLatin1(c.library));
    // The engine code is set after Bind, so one library can be asked in each code's form.
    state.Library.DatabaseEngine = c.engine;
    const size_t mark = StatementMark();
    EXPECT_EQ(CheckForTable(state, QString::fromLatin1(c.table)), c.exists) << c.sent;
    EXPECT_EQ(StatementsSince(mark), QStringList{QString::fromLatin1(c.sent)});
  }
}

}  // namespace
