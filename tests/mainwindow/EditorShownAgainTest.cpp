// The rules editor left hidden by Exit and shown again by "&Configure Rules" for the same library:
// when the rules in memory were read again meanwhile (another library connected and back), the
// editor's record numbers name other rules, so it must not save over them.
#include <QComboBox>
#include <QPointer>
#include <QTabBar>

#include "StoredRuleRows.h"
#include "WindowSessionFixture.h"
#include "common/library/LibraryConnection.h"
#include "common/library/SettingsTable.h"
#include "common/rules/RuleLoader.h"
#include "editor/window/AmbrellisConfiguration.h"
#include "mainwindow/ConfigureEntry.h"
#include "mainwindow/RulesTree.h"

namespace amb::test {
namespace {

const QString kLibA = QStringLiteral("LIBA");
const QString kLibB = QStringLiteral("LIBB");
const QString kNoRights = QStringLiteral("LIBN");  // the user may not create folders there

class EditorShownAgain : public WindowSessionFixture {
 public:
  void SetUp() override {
    StartSession({{kLibA, Engine::SqlServer}, {kLibB, Engine::Oracle}, {kNoRights, Engine::SqlServer}},
                 [](dmsim::SessionConfig& c) {
                   c.Libraries[2].PrimaryGroup = QStringLiteral("USERS");
                   for (auto& [name, value] : c.Libraries[2].UserProperties)
                     if (name == QLatin1String("User.CreateFolder")) value = QStringLiteral("False");
                 });
    for (const QString& library : {kNoRights, kLibB, kLibA}) {
      Exec(library, QStringLiteral("CREATE TABLE DOCSADM.NEEDS_FOLDERING (DOCNUMBER INT NULL)"));
      ASSERT_TRUE(ConnectLibrary(state, library));
      ASSERT_TRUE(SetupSettingsTable(state));
    }
    StoreRule(kLibA, QStringLiteral("DEFAULT"), 1);
    StoreRule(kLibA, QStringLiteral("TAX"), 2);
    StoreRule(kLibA, QStringLiteral("WILL"), 3);
    StoreRule(kLibB, QStringLiteral("OTHER"), 1);
    RetrieveRules(state);  // LIBA's rules, as its connect at start-up would have loaded them
    sim->Session()->LibraryChooser = [this](const QStringList&) { return chosen; };
    ConnectConfigureEntry(window, state);
    ConnectRulesTree(window, state);
    FillLibraries(window, state);
  }

  void StoreRule(const QString& library, const QString& name, int position) {
    for (const QString& row : StoredRuleRows(name, position)) Exec(library, row);
  }

  AmbrellisConfiguration* Configure(const QString& library, std::initializer_list<BoxAnswer> answers = {}) {
    chosen = library;
    for (BoxAnswer answer : answers) dialogs.Expect(answer);
    window.MenuEntry(QStringLiteral("MNAmbrellisConfigure"))->trigger();
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* editor = qobject_cast<AmbrellisConfiguration*>(widget)) return editor;
    return nullptr;
  }

  // Save pressed on the Libraries page: no question, the summary.
  QString Save(AmbrellisConfiguration* editor) {
    dialogs.Expect(BoxAnswer::Ok);
    editor->TabStripMain->setCurrentIndex(2);
    editor->ButtonOK_Click();
    return dialogs.boxes.back().text;
  }

  // Each rule name stored in LIBA, with the number of its criteria rows.
  std::string StoredRules() {
    QStringList rules;
    for (const auto& row : Query(kLibA, QStringLiteral("SELECT SUB_KEY, COUNT(*) "
                                                       "FROM DOCSADM.TREL_SETTINGS "
                                                       "WHERE MASTER_KEY = 'AMBRELLIS' "
                                                       "AND SECTION_KEY = 'RULE_VALUES' GROUP BY SUB_KEY "
                                                       "ORDER BY SUB_KEY"))
                               .Values)
      rules << row[0] + u'x' + row[1];
    return rules.join(QStringLiteral(", ")).toStdString();
  }

  void Answer(BoxAnswer answer) { dialogs.Expect(answer); }
  // The user opens a library's node in the main window's tree, which lists its rules.
  void ExpandInTree(const QString& library) { LibraryNode(library)->setExpanded(true); }

  QString chosen = kLibA;
};

struct AgainCase {
  const char* name;
  // What the user does between leaving the editor and configuring LIBA again.
  std::function<void(EditorShownAgain&, AmbrellisConfiguration*)> meanwhile;
  int noticeBoxes;  // shown as the editor is loaded afresh: the notice, and the restart advice after a save
  std::string stored;
  const char* summaryStart;
};

class EditorShownAgainCases : public EditorShownAgain, public ::testing::WithParamInterface<AgainCase> {};

TEST_P(EditorShownAgainCases, SavesNoRuleOverAnother) {
  const AgainCase& c = GetParam();
  AmbrellisConfiguration* editor = Configure(kLibA);
  ASSERT_TRUE(editor);
  c.meanwhile(*this, editor);

  const size_t before = dialogs.boxes.size();
  for (int i = 0; i < c.noticeBoxes; ++i) dialogs.Expect(BoxAnswer::Ok);
  const QPointer<AmbrellisConfiguration> again = Configure(kLibA);
  ASSERT_TRUE(again);
  EXPECT_TRUE(dialogs.boxes.size() > before &&
              dialogs.boxes[before].text.contains(QLatin1String("changes that were not saved are lost")));
  const QString summary = Save(again);
  EXPECT_TRUE(summary.startsWith(QLatin1String(c.summaryStart))) << summary.toStdString();
  EXPECT_EQ(StoredRules(), c.stored);
}

void Pick(AmbrellisConfiguration* editor, int index) {
  editor->ComboFolderRule->setCurrentIndex(index);
  editor->ComboFolderRule_Click(index);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, EditorShownAgainCases,
    ::testing::Values(
        // Remove TAX, save, leave; LIBB's rules are listed in the main window's tree.
        AgainCase{"SavedThenOtherLibraryExpanded",
                  [](EditorShownAgain& t, AmbrellisConfiguration* editor) {
                    Pick(editor, 1);
                    t.Answer(BoxAnswer::Yes);
                    editor->ButtonRuleRemove_Click();
                    t.Save(editor);
                    t.Answer(BoxAnswer::Ok);  // the restart advice
                    ASSERT_TRUE(editor->ButtonCancel_Click());
                    t.ExpandInTree(kLibB);
                  },
                  2, "DEFAULTx1, WILLx1", "2 Rule(s)"},
        // Move WILL up, leave without saving, then try a library the user may not configure.
        AgainCase{"MovedThenRefusedLibrary",
                  [](EditorShownAgain& t, AmbrellisConfiguration* editor) {
                    Pick(editor, 2);
                    t.Answer(BoxAnswer::Ok);
                    editor->ButtonMoveUp_Click();
                    t.Answer(BoxAnswer::Yes);
                    ASSERT_TRUE(editor->ButtonCancel_Click());
                    t.Configure(kNoRights, {BoxAnswer::Ok});
                  },
                  1, "DEFAULTx1, TAXx1, WILLx1", "3 Rule(s)"},
        // The same, but LIBB is refused by the user keeping the editor at its exit question.
        AgainCase{"MovedThenKeptAtQuestion",
                  [](EditorShownAgain& t, AmbrellisConfiguration* editor) {
                    Pick(editor, 2);
                    t.Answer(BoxAnswer::Ok);
                    editor->ButtonMoveUp_Click();
                    t.Answer(BoxAnswer::Yes);
                    ASSERT_TRUE(editor->ButtonCancel_Click());
                    t.Configure(kLibB, {BoxAnswer::No});
                  },
                  1, "DEFAULTx1, TAXx1, WILLx1", "3 Rule(s)"}),
    [](const ::testing::TestParamInfo<AgainCase>& info) { return std::string(info.param.name); });

// Without another library connected in between, the editor comes back with its unsaved changes.
TEST_F(EditorShownAgain, KeepsUnsavedChangesWhileItsRulesStayInMemory) {
  AmbrellisConfiguration* editor = Configure(kLibA);
  ASSERT_TRUE(editor);
  Pick(editor, 2);
  dialogs.Expect(BoxAnswer::Ok);
  editor->ButtonMoveUp_Click();
  dialogs.Expect(BoxAnswer::Yes);
  ASSERT_TRUE(editor->ButtonCancel_Click());
  EXPECT_EQ(Configure(kLibA), editor);
  EXPECT_EQ(editor->Editor().RuleList, (QStringList{"DEFAULT", "WILL", "TAX"}));
  EXPECT_EQ(Save(editor).left(9), QStringLiteral("3 Rule(s)"));
  EXPECT_EQ(StoredRules(), "DEFAULTx1, TAXx1, WILLx1");
}

}  // namespace
}  // namespace amb::test
