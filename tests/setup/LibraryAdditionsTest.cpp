// What the program adds to a library beside the queue and its triggers: one that cannot be made costs
// a warning and nothing else, and the program drops only what it made itself.
#include "CommandFixture.h"
#include "common/rules/RuleIndexes.h"
#include "common/sql/IndexProbe.h"
#include "platform/dmsim/LibraryCheck.h"
#include "setup/BuildTriggers.h"
#include "setup/LibraryAdditions.h"
#include "setup/LibraryRemoval.h"
#include "setup/RulesRemoval.h"
#include "setup/TriggerProbe.h"
#include "setup/TriggerTexts.h"

using namespace amb;
using namespace amb::test;

namespace {

class LibraryAdditionsTest : public CommandFixture, public ::testing::WithParamInterface<EngineCase> {
 protected:
  void SetUp() override { StartLibraries({{kMain, GetParam().Db}}, GetParam().VendorCode); }

  // The one index the rules need: the default rule's, while the library stores no rule.
  QString DefaultRuleIndex() {
    const std::optional<QMap<QString, QStringList>> needed = NeededRuleIndexes(state);
    EXPECT_TRUE(needed && needed->size() == 1);
    return needed && !needed->isEmpty() ? needed->firstKey() : QString();
  }
  bool Warned(const QString& start, const QString& end) {
    for (const QString& line : LogLines())
      if (line.startsWith(start) && line.endsWith(end)) return true;
    return false;
  }
  void ExpectTriggersInPlace() {
    EXPECT_EQ(ProbeTrigger(state, kProfileTrigger), TriggerState::Enabled);
    EXPECT_EQ(ProbeTrigger(state, kFolderItemTrigger), TriggerState::Enabled);
  }
  void StoreRule(const QString& folderTemplate) {
    Exec(kMain, QStringLiteral("DELETE FROM DOCSADM.TREL_SETTINGS WHERE MASTER_KEY = 'AMBRELLIS'"));
    const QString insert = QStringLiteral(
        "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL) VALUES ('AMBRELLIS', ");
    Exec(kMain, insert + QStringLiteral("'RULE_VALUES', 'MINE', 'x')"));
    Exec(kMain,
         insert + QStringLiteral("'RULE_TEMPLATE', 'MINE', '") + folderTemplate + QStringLiteral("')"));
  }
};

// Tables of the owner's that hold the names of a platform index, a rule's index and a queue index:
// set-up and the trigger build make the queue, both triggers and everything else, and say each one
// they could not make with the database's reason and what the library does without it.
TEST_P(LibraryAdditionsTest, AnAdditionThatCannotBeMadeIsAWarningAndTheTriggersAreMadeAllTheSame) {
  const struct {
    QString name;
    QString warning;
    QString withoutIt;
  } cases[] = {
      {QStringLiteral("PROFILE_TREL04"),
       QStringLiteral("Warning: Index PROFILE_TREL04 on PROFILE could not be made in library MAINLIB: "),
       QStringLiteral(
           " - without it each new folder of a rule by matter or client reads every profile of the "
           "library; the queue and its triggers are made all the same")},
      {DefaultRuleIndex(),
       QStringLiteral("Warning: Index %1 could not be created in library MAINLIB: ").arg(DefaultRuleIndex()),
       QStringLiteral(" - new folders of the rule read every document of its first column's value to find "
                      "those alike in all its columns")},
      {QStringLiteral("NEEDS_FOLDERING_LOCK_ORDER"),
       QStringLiteral("Warning: Index NEEDS_FOLDERING_LOCK_ORDER on NEEDS_FOLDERING could not be made in "
                      "library MAINLIB: "),
       QStringLiteral(" - without it each lock of a batch of documents reads the whole queue; the queue and "
                      "its triggers are made all the same")},
  };
  for (const auto& c : cases) Exec(kMain, QStringLiteral("CREATE TABLE DOCSADM.%1 (X INT)").arg(c.name));
  Install(kMain);
  ConnectLibrary(state, kMain);
  ExpectTriggersInPlace();
  for (const auto& c : cases) EXPECT_TRUE(Warned(c.warning, c.withoutIt)) << c.name.toStdString();

  // "Re-install Triggers" builds them again, the same warnings said.
  ClearLog();
  dialogs.Expect(BoxAnswer::No);
  EXPECT_TRUE(BuildTriggers(state)) << LogText().toStdString();
  ExpectTriggersInPlace();
  for (const auto& c : cases) EXPECT_TRUE(Warned(c.warning, c.withoutIt)) << c.name.toStdString();
  EXPECT_EQ(MissingLibraryAdditions(state),
            (QStringList{QStringLiteral("NEEDS_FOLDERING_LOCK_ORDER"), QStringLiteral("PROFILE_TREL04"),
                         DefaultRuleIndex()}));
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMain), QStringList{});
}

// Indexes the owner made on PROFILE under names like the program's stay through set-up, a change of the
// rules, their removal and the library's removal; the program's own go where no rule needs them.
TEST_P(LibraryAdditionsTest, SetUpRulesAndRemovalDropOnlyTheIndexesTheProgramMade) {
  const QStringList owners = {QStringLiteral("PROFILE_TREL_MINE"), QStringLiteral("PROFILE_TREL_0A1B2C3D")};
  Exec(kMain, QStringLiteral("CREATE INDEX DOCSADM.PROFILE_TREL_MINE ON PROFILE (CUSTOM2)"));
  Exec(kMain, QStringLiteral("CREATE INDEX DOCSADM.PROFILE_TREL_0A1B2C3D ON PROFILE (CUSTOM1, CUSTOM2)"));
  const auto expectOwnersKept = [&](const char* step) {
    for (const QString& name : owners)
      EXPECT_EQ(IndexPresent(state, name), true) << step << name.toStdString();
  };
  Install(kMain);
  ConnectLibrary(state, kMain);
  expectOwnersKept("set-up");
  const QString defaultIndex = DefaultRuleIndex();
  EXPECT_EQ(IndexPresent(state, defaultIndex), true);

  // A stored rule takes the default rule's place, as a save or an import stores it.
  const QStringList former = RuleIndexNames(state);
  StoreRule(QStringLiteral("CUSTOM %\\% %CUSTOM1%"));
  EXPECT_TRUE(MatchRuleIndexes(state, former));
  const QString custom = RuleIndexName({QStringLiteral("CUSTOM1")});
  EXPECT_EQ(IndexPresent(state, custom), true);
  EXPECT_EQ(IndexPresent(state, defaultIndex), false);
  expectOwnersKept("rules stored");

  // Set-up run again keeps the stored rule's.
  Install(kMain);
  ConnectLibrary(state, kMain);
  EXPECT_EQ(IndexPresent(state, custom), true);
  expectOwnersKept("set-up again");

  RulesRemovalWindow window;
  window.Unload = [] { return false; };
  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisRemoveRules_Click(state, window);
  EXPECT_EQ(IndexPresent(state, custom), false);
  EXPECT_EQ(IndexPresent(state, defaultIndex), true);
  expectOwnersKept("rules removed");

  dialogs.Expect(BoxAnswer::Yes);
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisRemove_Click(state);
  EXPECT_EQ(IndexPresent(state, defaultIndex), false);
  expectOwnersKept("library removed");
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMain), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Engines, LibraryAdditionsTest,
                         ::testing::Values(EngineCase{"SqlServer", Engine::SqlServer, 1},
                                           EngineCase{"Oracle", Engine::Oracle, 2}),
                         EngineCaseName);

}  // namespace
