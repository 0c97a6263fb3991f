// "Set Primary Libraries" across three libraries.
#include "CommandFixture.h"
#include "DaylightSavingZone.h"
#include "setup/PrimaryLibraries.h"

using namespace amb;
using namespace amb::test;

namespace {

// With MAINLIB these give three SQL Server libraries.
const QString kSecond = QStringLiteral("LIB2");
const QString kThird = QStringLiteral("LIB3");

class PrimaryLibraries : public CommandFixture {
 protected:
  void SetUp() override {
    StartLibraries({{kMain, Engine::SqlServer}, {kSecond, Engine::SqlServer}, {kThird, Engine::SqlServer}});
    // JSMITH last logged in to LIB2; MJONES to MAINLIB and LIB3 at the same moment; TBROWN to MAINLIB
    // later than to LIB2, but is disabled there; ALEE never.
    Login(kMain, "JSMITH", "2026-01-01 09:00:00");
    Login(kSecond, "JSMITH", "2026-03-01 09:00:00");
    Login(kThird, "JSMITH", "2026-02-01 09:00:00");
    Login(kMain, "MJONES", "2026-05-01 09:00:00");
    Login(kThird, "MJONES", "2026-05-01 09:00:00");
    Login(kMain, "TBROWN", "2026-09-01 09:00:00");
    // TBROWN's later MAINLIB login sits on a disabled row; the expected tables show it is ignored,
    // so LIB2 wins for him.
    Exec(kMain, QStringLiteral("UPDATE DOCSADM.PEOPLE SET DISABLED = 'Y' WHERE USER_ID = 'TBROWN'"));
    Login(kSecond, "TBROWN", "2026-04-01 09:00:00");
    // LIB3 does not know LIB2 by name.
    Exec(kThird, QStringLiteral("DELETE FROM DOCSADM.REMOTE_LIBRARIES WHERE LIBRARY_NAME = 'LIB2'"));
  }
  // Writes the moment as text into LAST_LOGIN_DATE for that user in that library.
  void Login(const QString& lib, const char* user, const char* moment) {
    Exec(lib, QStringLiteral("UPDATE DOCSADM.PEOPLE SET LAST_LOGIN_DATE = '%1' WHERE USER_ID = '%2'")
                  .arg(QLatin1String(moment), QLatin1String(user)));
  }
  // Each user's primary library by name, as the library resolves it.
  Table Primaries(const QString& lib) {
    // Joins PRIMARY_LIB to REMOTE_LIBRARIES.SYSTEM_ID in the given library, so a primary library
    // reads as the name that library knows it by, or empty where it knows none.
    return Rows(
        QStringLiteral("SELECT P.USER_ID, R.LIBRARY_NAME FROM DOCSADM.PEOPLE P LEFT OUTER "
                       "JOIN DOCSADM.REMOTE_LIBRARIES R ON R.SYSTEM_ID = P.PRIMARY_LIB ORDER BY P.USER_ID"),
        lib);
  }
};

TEST_F(PrimaryLibraries, EachUserGetsTheLibraryOfTheLatestLoginAndNeverNone) {
  dialogs.Expect(BoxAnswer::Yes);
  // No to the second question means no group lookup, so all users with logins are considered.
  dialogs.Expect(BoxAnswer::No);
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisSetPrimaryLib_Click(state, pickers);
  ASSERT_EQ(dialogs.boxes.size(), 3u);
  EXPECT_EQ(dialogs.boxes[0].text,
            QStringLiteral(
                "This procedure will set each user's PRIMARY_LIBRARY to the library that user most recently "
                "logged in to. The change will be applied to all 3 libraries.\r\n\r\nAre you sure you want "
                "to do this?"));
  // Three users have logins and are counted; ALEE and DMADMIN have none and keep MAINLIB.
  EXPECT_EQ(dialogs.boxes[2].text, QStringLiteral("Finished setting PRIMARY_LIBRARY for 3 user(s)"));
  // MJONES's equal logins in MAINLIB and LIB3 go to MAINLIB; JSMITH's latest login, in March, is
  // in LIB2.
  const Table expected = {{"ALEE", "MAINLIB"},
                          {"DMADMIN", "MAINLIB"},
                          {"JSMITH", "LIB2"},
                          {"MJONES", "MAINLIB"},
                          {"TBROWN", "LIB2"}};
  EXPECT_EQ(Primaries(kMain), expected);
  EXPECT_EQ(Primaries(kSecond), expected);
  // Where LIB2 is unknown, those users keep the primary library they had.
  EXPECT_EQ(Primaries(kThird), (Table{{"ALEE", "MAINLIB"},
                                      {"DMADMIN", "MAINLIB"},
                                      {"JSMITH", "MAINLIB"},
                                      {"MJONES", "MAINLIB"},
                                      {"TBROWN", "MAINLIB"}}));
  EXPECT_EQ(state.Session.LibraryObject->Name(), kMain);
  EXPECT_EQ(ui.status, QStringLiteral("Ready"));
  EXPECT_EQ(ui.texts.value(QStringLiteral("LabelTotal")), QString());
}

TEST_F(PrimaryLibraries, PickedGroupsLimitTheUsers) {
  // LITIGATION: JSMITH and ALEE.
  pickers.lookups.push_back({QStringLiteral("LITIGATION")});
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisSetPrimaryLib_Click(state, pickers);
  // Yes to the second question opens a lookup on GROUPS; of the LITIGATION members only JSMITH has
  // logins, so one user changes and TBROWN keeps MAINLIB.
  EXPECT_EQ(pickers.lookupTables, QStringList{QStringLiteral("GROUPS")});
  EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("Finished setting PRIMARY_LIBRARY for 1 user(s)"));
  EXPECT_EQ(Primaries(kMain), (Table{{"ALEE", "MAINLIB"},
                                     {"DMADMIN", "MAINLIB"},
                                     {"JSMITH", "LIB2"},
                                     {"MJONES", "MAINLIB"},
                                     {"TBROWN", "MAINLIB"}}));
}

// Strictly later: equal moments give false, and a "T" between date and time reads the same as a
// space.
TEST(PrimaryLibrary, LoginsCompareByTime) {
  EXPECT_TRUE(LoginIsLater(QStringLiteral("2026-03-01 09:00:00"), QStringLiteral("2026-02-28 23:59:59")));
  EXPECT_FALSE(LoginIsLater(QStringLiteral("2026-03-01 09:00:00"), QStringLiteral("2026-03-01 09:00:00")));
  EXPECT_TRUE(LoginIsLater(QStringLiteral("2026-03-01T09:00:01"), QStringLiteral("2026-03-01 09:00:00")));
  // A login in the hour a daylight-saving zone skips still compares by time, not as text.
  const DaylightSavingZone zone;
  ASSERT_TRUE(zone.InEffect());
  EXPECT_TRUE(LoginIsLater(QStringLiteral("2026-03-29 03:30:00"), QStringLiteral("2026-03-29T02:30:00")));
}

// Each OneLibrary test starts its own libraries.
class OneLibrary : public CommandFixture {};

// With a single library the command shows one box and does nothing more.
TEST_F(OneLibrary, NothingToDo) {
  StartLibraries({{kMain, Engine::SqlServer}});
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisSetPrimaryLib_Click(state, pickers);
  EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("You only have one library - no need to run this"));
}

}  // namespace
