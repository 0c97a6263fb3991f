// Two workstations edit the rules of one library at once, each in its own editor on its own
// session: the save that comes second finds the rows changed since it loaded them, writes nothing,
// and may load them as they are now.
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTreeWidget>
#include <algorithm>

#include "EditorFixture.h"
#include "RefusedStatements.h"
#include "editor/window/AmbrellisConfiguration.h"

using namespace amb;
using namespace amb::test;

namespace {

const QString kTaxCriteria = QStringLiteral("%DOCUMENTTYPE.TYPE_ID% = 'TAXES'");
const QString kDefaultCriteria = QStringLiteral("%APPLICATION.APPLICATION% <> 'FOLDERS'");

// One workstation: its state, its session, its dialogs and its editor.
struct Station {
  FakeUi ui;
  ScriptedDialogs dialogs;
  RecordingOwner owner;
  SharedState state;
  std::unique_ptr<AmbrellisConfiguration> window;

  void Open() {
    window = std::make_unique<AmbrellisConfiguration>(state, owner, nullptr);
    window->Form_Load();
  }
  void Pick(int index) {
    window->ComboFolderRule->setCurrentIndex(index);
    window->ComboFolderRule_Click(index);
  }
  // Save pressed on the Libraries page, the summary seen and the offer to load again, if made,
  // answered; the summary.
  QString Save(std::optional<BoxAnswer> reload = std::nullopt) {
    window->TabStripMain->setCurrentIndex(2);
    dialogs.Expect(BoxAnswer::Ok);
    if (reload) dialogs.Expect(*reload);
    window->ButtonOK_Click();
    for (auto box = dialogs.boxes.rbegin(); box != dialogs.boxes.rend(); ++box)
      if (box->text.contains(QLatin1String("Rule(s) and"))) return box->text;
    return {};
  }
};

class TwoEditors : public EditorFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    StartLibraries({}, {{kLibA, GetParam()}, {kLibB, Engine::Oracle}});
    StoreText(QStringLiteral("RULE_EMAIL_NAME"), QStringLiteral("TAX"), QStringLiteral("Tax mail"));
    StoreText(QStringLiteral("RULE_EMAIL_LIBRARY"), QStringLiteral("TAX"), QStringLiteral("LIBA"));
    for (Station* station : {&mine, &theirs}) {
      SharedState& s = station->state;
      s.Ui = &station->ui;
      s.Dialog = &station->dialogs;
      s.Settings = &settings;
      s.Program.LogFilePath =
          dir.path() + QStringLiteral("/%1.log").arg(station == &mine ? "mine" : "theirs");
      s.Program.MailAvailable = true;
      LogOn(s);
      ASSERT_TRUE(ConnectLibrary(s, kLibA));
      station->Open();
    }
  }
  void TearDown() override {
    EXPECT_TRUE(mine.dialogs.Exhausted());
    EXPECT_TRUE(theirs.dialogs.Exhausted());
    EditorFixture::TearDown();
  }

  void StoreText(const QString& section, const QString& key, const QString& text) {
    Exec(kLibA,
         QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL, "
                        "INT_VAL, KEY_TYPE) VALUES ('AMBRELLIS', '%1', '%2', '%3', NULL, 1)")
             .arg(section, key, text));
  }
  // CHAR_VAL of the rows of one section and rule, whatever the rule name's case.
  QStringList Stored(const QString& section, const QString& rule) {
    QStringList values;
    for (const auto& row :
         Query(kLibA, QStringLiteral("SELECT CHAR_VAL FROM DOCSADM.TREL_SETTINGS "
                                     "WHERE MASTER_KEY = 'AMBRELLIS' AND SECTION_KEY = '%1' "
                                     "AND UPPER(SUB_KEY) = '%2'")
                          .arg(section, rule.toUpper()))
             .Values)
      values << row[0];
    return values;
  }

  // Theirs, loaded from LIBB, changes the first rule's criteria there and saves.
  void TheirsSavesTaxCriteriaToLibB() {
    ASSERT_TRUE(ConnectLibrary(theirs.state, kLibB));
    theirs.Open();
    theirs.window->TextFolderRule->setPlainText(kTaxCriteria);
    EXPECT_TRUE(theirs.Save().startsWith(QLatin1String("1 Rule(s)")));
  }
  // Mine changes the default rule's criteria, ticks LIBB beside LIBA and saves: the save's summary.
  QString MineSavesDefaultCriteriaToBothLibraries() {
    mine.Pick(0);
    mine.window->TextFolderRule->setPlainText(kDefaultCriteria);
    mine.window->TVRules->topLevelItem(1)->setCheckState(0, Qt::Checked);
    return mine.Save();
  }

  Station mine;
  Station theirs;
};

TEST_P(TwoEditors, TheSecondSaveLeavesTheFirstOnesRowsAndMayReload) {
  // Theirs changes TAX's criteria and renames it, and saves.
  theirs.Pick(1);
  theirs.window->TextFolderRule->setPlainText(kTaxCriteria);
  theirs.dialogs.ExpectText(QStringLiteral("Tax Files"));
  theirs.window->ButtonRuleRename_Click();
  EXPECT_TRUE(theirs.Save().startsWith(QLatin1String("2 Rule(s)")));

  // Mine, loaded before, changes DEFAULT and saves: nothing is written, and it is told.
  mine.Pick(0);
  mine.window->TextFolderRule->setPlainText(kDefaultCriteria);
  const QString refused = mine.Save(BoxAnswer::No);
  EXPECT_TRUE(refused.startsWith(QLatin1String("0 Rule(s) and 0 Setting(s) were saved to 0 Libraries.")))
      << refused.toStdString();
  EXPECT_TRUE(refused.endsWith(QLatin1String(
      "Error: nothing was saved to library LIBA: another workstation saved rules or settings to it after "
      "they were loaded here")))
      << refused.toStdString();
  EXPECT_EQ(
      mine.dialogs.boxes.back().text,
      "Another workstation saved rules or settings to library LIBA after they were loaded here, so "
      "nothing was saved to it. Do you want to load its rules and settings as they are now? The changes "
      "made here will be lost.");
  EXPECT_EQ(Stored("RULE_VALUES", "Tax Files"), QStringList{kTaxCriteria});
  EXPECT_EQ(Stored("RULE_VALUES", "TAX"), QStringList{});
  EXPECT_EQ(Stored("RULE_EMAIL_NAME", "Tax Files"), QStringList{"Tax mail"});
  EXPECT_EQ(Stored("RULE_EMAIL_LIBRARY", "Tax Files"), QStringList{"LIBA"});

  // Saved again, it is refused again; loaded again, its save goes through and keeps theirs.
  EXPECT_TRUE(mine.Save(BoxAnswer::Yes).contains(QLatin1String("Error: nothing was saved to library LIBA")));
  ASSERT_EQ(mine.window->ComboFolderRule->count(), 2);
  EXPECT_EQ(mine.window->ComboFolderRule->itemText(1), "TAX FILES");
  mine.Pick(0);
  mine.window->TextFolderRule->setPlainText(kDefaultCriteria);
  EXPECT_TRUE(mine.Save().startsWith(QLatin1String("2 Rule(s)")));
  EXPECT_EQ(Stored("RULE_VALUES", "DEFAULT"), QStringList{kDefaultCriteria});
  EXPECT_EQ(Stored("RULE_VALUES", "Tax Files"), QStringList{kTaxCriteria});
  EXPECT_EQ(Stored("RULE_EMAIL_NAME", "Tax Files"), QStringList{"Tax mail"});
  // What it wrote is what it holds now: it saves again.
  EXPECT_TRUE(mine.Save().startsWith(QLatin1String("2 Rule(s)")));

  // Theirs now holds rows another save replaced: its next save is refused in turn.
  EXPECT_TRUE(theirs.Save(BoxAnswer::No).contains(QLatin1String("Error: nothing was saved to library LIBA")));
  EXPECT_EQ(Stored("RULE_VALUES", "DEFAULT"), QStringList{kDefaultCriteria});
}

// Theirs saves while mine writes its rows aside: mine sees it before its rows take the old ones'
// place, and leaves nothing behind.
TEST_P(TwoEditors, ASaveWhileTheRowsAreWrittenAsideIsSeenBeforeTheSwap) {
  theirs.Pick(1);
  theirs.window->TextFolderRule->setPlainText(kTaxCriteria);
  QString theirsSummary;
  Hooks().BeforeStatement(QStringLiteral("AMBRELLIS_IMPORT_"), [&] { theirsSummary = theirs.Save(); });
  mine.Pick(0);
  mine.window->TextFolderRule->setPlainText(kDefaultCriteria);
  EXPECT_TRUE(mine.Save(BoxAnswer::No).contains(QLatin1String("Error: nothing was saved to library LIBA")));
  EXPECT_TRUE(theirsSummary.startsWith(QLatin1String("2 Rule(s)"))) << theirsSummary.toStdString();
  EXPECT_EQ(Stored("RULE_VALUES", "TAX"), QStringList{kTaxCriteria});
  EXPECT_EQ(Stored("RULE_VALUES", "DEFAULT"), QStringList{"%APPLICATION.APPLICATION% <> 'FOLDER'"});
  EXPECT_EQ(
      Scalar(kLibA,
             "SELECT COUNT(*) FROM DOCSADM.TREL_SETTINGS WHERE SUBSTR(MASTER_KEY, 1, 10) = 'AMBRELLIS_'"),
      "0");
}

// Mine, loaded from LIBA, saves to LIBB as well; theirs, loaded from LIBB, saved there after mine
// was opened: LIBB keeps theirs, and LIBA takes mine.
TEST_P(TwoEditors, EveryLibraryOfASaveIsComparedBeforeItsRowsAreReplaced) {
  TheirsSavesTaxCriteriaToLibB();
  const auto theirsRows = SystemRowValues(kLibB);
  const QString summary = MineSavesDefaultCriteriaToBothLibraries();
  EXPECT_TRUE(summary.startsWith(QLatin1String("2 Rule(s) and"))) << summary.toStdString();
  EXPECT_TRUE(summary.endsWith(QLatin1String(
      "Error: nothing was saved to library LIBB: another workstation saved rules or settings to it after "
      "they were loaded here")))
      << summary.toStdString();
  EXPECT_EQ(SystemRowValues(kLibB), theirsRows);
  EXPECT_EQ(Stored("RULE_VALUES", "DEFAULT"), QStringList{kDefaultCriteria});
}

// Mine could not read LIBB's rows when it opened, and theirs saved to LIBB since: mine has nothing
// to compare LIBB's rows with, so its save leaves LIBB as theirs left it and says why; LIBA takes
// mine.
TEST_P(TwoEditors, ALibraryNotReadWhenTheEditorOpenedIsNotWrittenOver) {
  const QString readRows = QStringLiteral("^SELECT SECTION_KEY, SUB_KEY, SUBSTR(ING)?\\(CHAR_VAL");
  Hooks().FailStatement(readRows, 3113, QStringLiteral("end-of-file on communication channel"));
  const size_t opened = Hooks().Statements.size();
  mine.Open();
  const auto failed = std::find_if(Hooks().Statements.begin() + opened, Hooks().Statements.end(),
                                   [](const dmsim::StatementRecord& r) { return r.ErrorNumber == 3113; });
  ASSERT_NE(failed, Hooks().Statements.end());
  ASSERT_EQ(failed->Library, kLibB);

  TheirsSavesTaxCriteriaToLibB();
  const auto theirsRows = SystemRowValues(kLibB);
  const QString summary = MineSavesDefaultCriteriaToBothLibraries();
  EXPECT_TRUE(summary.startsWith(QLatin1String("2 Rule(s) and"))) << summary.toStdString();
  EXPECT_TRUE(
      summary.contains(QLatin1String("Error: nothing was saved to library LIBB: its rules could not "
                                     "be read when the editor was opened")))
      << summary.toStdString();
  EXPECT_EQ(SystemRowValues(kLibB), theirsRows);
  EXPECT_EQ(Stored("RULE_VALUES", "DEFAULT"), QStringList{kDefaultCriteria});
}

// The editor's save writes aside, compares, swaps and cleans up in every library of the session (here
// one of each engine) with statements the engine takes.
TEST_P(TwoEditors, ASaveSendsOnlyStatementsTheEngineTakes) {
  mine.window->TVRules->topLevelItem(1)->setCheckState(0, Qt::Checked);
  const size_t first = Hooks().Statements.size();
  const QString summary = mine.Save();
  EXPECT_TRUE(summary.contains(QLatin1String("Rule(s) and")) && !summary.contains(QLatin1String("Error")))
      << summary.toStdString();
  EXPECT_EQ(RefusedStatements(Hooks(), first), QStringList());
  for (const QString& library : {kLibA, kLibB})
    EXPECT_TRUE(std::any_of(Hooks().Statements.begin() + first, Hooks().Statements.end(),
                            [&](const dmsim::StatementRecord& r) {
                              return r.Library == library && r.Text.startsWith(QLatin1String("INSERT"));
                            }))
        << library.toStdString() << " was not written";
}

INSTANTIATE_TEST_SUITE_P(Engines, TwoEditors, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return info.param == Engine::Oracle ? std::string("Oracle")
                                                               : std::string("SqlServer");
                         });

}  // namespace
