// The "&Configure Rules" command: the user's rights, the library's tables, and the hand-over.
#include "EditorFixture.h"
#include "common/library/LibraryFacts.h"
#include "editor/ConfigureCommand.h"

using namespace amb;
using namespace amb::test;

namespace {

// The third library in MissingTablesAskOrRefuse, set up without the settings and queue tables.
const QString kNoTables = QStringLiteral("LIBC");

// Counts the calls of the two callbacks; EditorLibrary is handed to ConfigureRules, which sets it
// to the library the editor was opened on (kLibB after a successful run).
struct Attempt {
  int Opened = 0;
  int Unloaded = 0;
  bool KeepEditor = false;
  QString EditorLibrary;
};

class ConfigureCommandTest : public EditorFixture {
 protected:
  // "missing" leaves a property out, while an empty string adds it with no value; the second
  // configured library is the one changed.
  void Start(const QString& group, const QString& manage, const QString& create) {
    StartLibraries([&](dmsim::SessionConfig& c) {
      c.ChooseLibrary = kLibB;
      auto& b = c.Libraries[1];
      b.PrimaryGroup = group;
      b.UserProperties.clear();
      if (manage != QLatin1String("missing")) b.UserProperties.emplace_back("User.ManageRootFolders", manage);
      if (create != QLatin1String("missing")) b.UserProperties.emplace_back("User.CreateFolder", create);
    });
  }

  // UnloadEditor reports false when KeepEditor is set, refusing to close the editor.
  bool Run(Attempt& attempt) {
    ConfigureSteps steps;
    steps.OpenEditor = [&attempt] { ++attempt.Opened; };
    steps.UnloadEditor = [&attempt] {
      ++attempt.Unloaded;
      return !attempt.KeepEditor;
    };
    return ConfigureRules(state, attempt.EditorLibrary, steps);
  }
};

struct RightsCase {
  const char* Group;
  const char* Manage;
  const char* Create;
  bool Opens;
};

class ConfigureRightsTest : public ConfigureCommandTest, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(ConfigureRightsTest, RightsDecideWhoMayConfigure) {
  {
    const RightsCase& c = GetParam();
    Start(QLatin1String(c.Group), QLatin1String(c.Manage), QLatin1String(c.Create));
    // A refusal shows an error box, answered Ok.
    if (!c.Opens) dialogs.Expect(BoxAnswer::Ok);
    Attempt attempt;
    EXPECT_EQ(Run(attempt), c.Opens) << c.Group << " " << c.Manage << " " << c.Create;
    EXPECT_EQ(attempt.Opened, c.Opens ? 1 : 0);
    // After a refusal the library connected before, kLibA, is connected again.
    EXPECT_EQ(ConnectedLibraryName(state), c.Opens ? kLibB : kLibA) << c.Group;
    if (!c.Opens) {
      EXPECT_EQ(dialogs.boxes.back().text,
                QStringLiteral("Error: DMADMIN does not have rights to manage folders in library LIBB"));
    }
  }
}

// DOCS_SUPERVISORS opens whatever the properties say, but in lower case it is refused; for other
// groups, a "False" or a missing User.CreateFolder refuses.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigureRightsTest,
                         ::testing::Values(RightsCase{"DOCS_SUPERVISORS", "False", "False", true},
                                           RightsCase{"docs_supervisors", "False", "True", false},
                                           RightsCase{"USERS", "True", "True", true},
                                           // Properties without a value do not refuse.
                                           RightsCase{"USERS", "", "", true},
                                           RightsCase{"USERS", "True", "False", false},
                                           RightsCase{"USERS", "True", "missing", false}));

TEST_F(ConfigureCommandTest, MissingTablesAskOrRefuse) {
  StartLibraries([](dmsim::SessionConfig& c) { c.ChooseLibrary = kNoTables; },
                 {{kLibA, Engine::SqlServer}, {kLibB, Engine::Oracle}, {kNoTables, Engine::SqlServer}});
  // No settings table, answer No: the library chosen before is connected again.
  dialogs.Expect(BoxAnswer::No);
  Attempt attempt;
  // Same attempt for both runs, so Opened counts across them.
  EXPECT_FALSE(Run(attempt));
  EXPECT_EQ(ConnectedLibraryName(state), kLibA);
  // Yes creates it; the queue table is still missing.
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  EXPECT_FALSE(Run(attempt));
  EXPECT_EQ(
      dialogs.boxes.back().text,
      QStringLiteral("Needs Foldering table does not exist in LIBC you must setup this library first."));
  EXPECT_EQ(attempt.Opened, 0);
  EXPECT_EQ(ConnectedLibraryName(state), kLibA);
}

TEST_F(ConfigureCommandTest, AnotherLibraryClosesTheEditorFirstUnlessTheUserKeepsIt) {
  Start(QStringLiteral("DOCS_SUPERVISORS"), {}, {});
  Attempt attempt;
  attempt.EditorLibrary = kLibA;
  attempt.KeepEditor = true;
  // The editor is on kLibA and is kept, so nothing opens and kLibA is connected again.
  EXPECT_FALSE(Run(attempt));
  EXPECT_EQ(attempt.Unloaded, 1);
  EXPECT_EQ(attempt.Opened, 0);
  EXPECT_EQ(attempt.EditorLibrary, kLibA);
  EXPECT_EQ(ConnectedLibraryName(state), kLibA);

  attempt.KeepEditor = false;
  // Unloading is allowed now, so the editor opens on kLibB.
  EXPECT_TRUE(Run(attempt));
  EXPECT_EQ(attempt.Unloaded, 2);
  EXPECT_EQ(attempt.Opened, 1);
  EXPECT_EQ(attempt.EditorLibrary, kLibB);
  // The same library again shows the editor as it was left.
  EXPECT_TRUE(Run(attempt));
  // No second unload: Unloaded stays at 2.
  EXPECT_EQ(attempt.Unloaded, 2);
}

}  // namespace
