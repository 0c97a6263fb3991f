// A clear on another workstation that removes a folder while this workstation is making it: after the
// creation has read the folder and before it writes the folder's trustee rows, or before it switches
// the folder's security on. Whichever comes first, no trustee row of the removed folder is left, and a
// later attempt makes the folder whole.
#include <functional>

#include "FolderFixture.h"
#include "GoingOnUser.h"
#include "SecondStation.h"
#include "filing/CreateFolder.h"
#include "platform/dmsim/LibraryCheck.h"
#include "platform/dmsim/SimHooks.h"
#include "tools/folders/LibraryClearing.h"
#include "tools/workspaces/FolderCommandServices.h"

namespace amb::test {
namespace {

class ClearBesideFolderCreation : public FolderFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    StartLibraries(GetParam(), [](dmsim::SessionConfig& config) { config.ChooseLibrary = kMainLib; });
    state.Program.MachineName = QStringLiteral("WS1");
    MakeFolderLockTable(state);
    Exec(kMainLib, QStringLiteral("CREATE TABLE DOCSADM.TREL_SETTINGS (MASTER_KEY VARCHAR(20))"));
    // A sub-folder takes its parent's trustees.
    state.Rules.RulesArray[1][RuleProfileInheritSecurity] = QStringLiteral("1");
    ASSERT_TRUE(StartSecondStation(other, otherUi, otherSettings, *sim, dir.path(), kMainLib));
    other.Dialog = &otherUser;
  }

  int Create(const QString& name, int parent) {
    return CreateFolder(state, name, parent, QString(), 1, kMainLib, 0, kMainLib, QString(), kMainLib);
  }

  // The other workstation's "Clear Folders from Library", built as the menu builds it.
  void ClearOnOtherStation() { EXPECT_TRUE(ClearLibraryFolders(other, LibraryClearServices())); }

  // The folder of that name goes as the platform's delete of a folder may take it apart on an engine
  // that lets another statement in between: its trustee rows first, the rest after the creation wrote
  // its own rows.
  void RemoveProfileOf(const QString& name) {
    const QString named =
        QStringLiteral("(SELECT DOCNUMBER FROM DOCSADM.PROFILE WHERE DOCNAME = '%1' AND ITEM_TYPE = 'F')")
            .arg(name);
    for (const char* table : {"FOLDER_ITEM", "ACTIVITYLOG", "ROOT_OBJECT", "FOLDER", "PROFILE"})
      Exec(kMainLib,
           QStringLiteral("DELETE FROM DOCSADM.%1 WHERE DOCNUMBER IN %2").arg(QLatin1String(table), named));
  }

  QString Count(const QString& sql) { return Scalar(kMainLib, sql); }

  SharedState other;
  FakeUi otherUi;
  SettingsStore otherSettings{dir.path() + QStringLiteral("/other-settings")};
  GoingOnUser otherUser;
};

TEST_P(ClearBesideFolderCreation, LeavesNoTrusteeRowOfTheRemovedFolder) {
  const QString anyTrusteeRow = QStringLiteral("^INSERT INTO .*SECURITY ");
  const QString groupRows = QStringLiteral("^INSERT INTO .*SECURITY .*GROUPS WHERE \\(SYSTEM_ID = 1");
  const QString everyoneRow = QStringLiteral("^INSERT INTO .*SECURITY .*\\b0, 127, ");
  const QString switchOn = QStringLiteral("^UPDATE .*PROFILE SET DEFAULT_RIGHTS = 1");
  const struct {
    const char* Title;
    QString Name;
    bool Under;  // a sub-folder of a system folder made first
    QString Template;
    QString Pattern;
    bool Clear;  // the other station clears the library; otherwise the folder's profile goes alone
  } cases[] = {
      {"before the default trustees' group rows", QStringLiteral("Globex"), false, QString(), groupRows,
       true},
      {"before the default trustees' row for everyone", QStringLiteral("Initech"), false, QString(),
       everyoneRow, true},
      {"before a row of the rule's template", QStringLiteral("Umbrella"), false,
       QStringLiteral("GROUP:DOCS_SUPERVISORS = 255"), anyTrusteeRow, true},
      {"before a row a sub-folder takes from its parent", QStringLiteral("Reports"), true, QString(),
       anyTrusteeRow, true},
      // Nothing switches the sub-folder's security on after this row: its parent's rows did.
      {"before a template row of a sub-folder that took its parent's rows", QStringLiteral("Minutes"), true,
       QStringLiteral("GROUP:CORPORATE = 127"),
       QStringLiteral("^INSERT INTO .*SECURITY .*GROUP_ID = 'CORPORATE'"), true},
      {"after the trustee rows, its profile going last", QStringLiteral("Hooli"), false, QString(), switchOn,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    const int parent = c.Under ? Create(QStringLiteral("Acme"), 0) : 0;
    ASSERT_EQ(c.Under, parent != 0);
    state.Pipeline.RuleSecurityTemplate = c.Template;
    bool removed = false;
    Hooks().BeforeStatement(c.Pattern, [&] {
      removed = true;
      if (c.Clear)
        ClearOnOtherStation();
      else
        RemoveProfileOf(c.Name);
    });
    Create(c.Name, parent);
    ASSERT_TRUE(removed);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROFILE WHERE DOCNAME = '%1'").arg(c.Name)),
              QStringLiteral("0"));
    EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib), QStringList());
    if (c.Clear) {
      EXPECT_TRUE(otherUser.boxes.last().startsWith(
          QStringLiteral("Library MAINLIB folder information has been cleared.")))
          << otherUser.boxes.last().toStdString();
    }

    // The next attempt, the clear over, makes the folder with its security.
    const int again = Create(c.Name, c.Under ? Create(QStringLiteral("Acme"), 0) : 0);
    ASSERT_NE(again, 0);
    EXPECT_NE(
        Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.SECURITY "
                             "WHERE THING = (SELECT SYSTEM_ID FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1)")
                  .arg(again)),
        QStringLiteral("0"));
    EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib), QStringList());
    ClearOnOtherStation();
  }
}

// The clear removes a system folder while a filing at work writes one of the folder's trustee rows,
// committed just after the folder's profile went (as an engine that reads the profile at the start of
// the row's statement may let it): the clear takes the rows of the removed folder after its profile.
TEST_P(ClearBesideFolderCreation, ARowWrittenAsTheFolderGoesIsRemovedAfterIt) {
  AddFolder(kMainLib, 100, QStringLiteral("F100"), QStringLiteral("AMBRELLIS F100"));
  // The late row comes with the first statement sent once the folder's profile is gone.
  bool written = false;
  std::function<void()> late = [&] {
    if (Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROFILE WHERE DOCNUMBER = 100")) != "0") {
      Hooks().BeforeStatement(QStringLiteral("."), late);
      return;
    }
    written = true;
    Exec(kMainLib, QStringLiteral("INSERT INTO DOCSADM.SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) "
                                  "VALUES (0, 127, 100)"));
  };
  Hooks().BeforeStatement(QStringLiteral("."), late);
  ClearOnOtherStation();
  ASSERT_TRUE(written);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROFILE WHERE DOCNUMBER = 100")),
            QStringLiteral("0"));
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Engines, ClearBesideFolderCreation,
                         ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return dmsim::EngineName(info.param).toStdString();
                         });

}  // namespace
}  // namespace amb::test
