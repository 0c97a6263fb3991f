// "Clear Folders from Library" closes the rules editor left loaded by "&Configure Rules", without
// the editor's exit question, so that the editor's next use loads it afresh; a refused clearing
// leaves it loaded.
#include <QPointer>

#include "WindowSessionFixture.h"
#include "common/library/LibraryConnection.h"
#include "common/library/SettingsTable.h"
#include "editor/window/AmbrellisConfiguration.h"
#include "mainwindow/ConfigureEntry.h"
#include "mainwindow/FolderToolEntries.h"

namespace amb::test {
namespace {

const QString kLibrary = QStringLiteral("MAINLIB");
const QString kExitQuestion = QStringLiteral(
    "Are you sure you want to exit? Any changes or additions that were not saved will be lost.");

struct ClearCase {
  const char* name;
  bool systemFolder;  // the library holds a system folder to clear
  std::vector<BoxAnswer> answers;
  bool unloads;
};

class ClearLibraryEditor : public WindowSessionFixture, public ::testing::WithParamInterface<ClearCase> {
 protected:
  void SetUp() override {
    StartSession({{kLibrary, Engine::SqlServer}},
                 [](dmsim::SessionConfig& config) { config.ChooseLibrary = kLibrary; });
    Exec(kLibrary, QStringLiteral("CREATE TABLE DOCSADM.NEEDS_FOLDERING (DOCNUMBER INT NULL)"));
    ASSERT_TRUE(ConnectLibrary(state, kLibrary));
    ASSERT_TRUE(SetupSettingsTable(state));
    const EditorUnloader unload = ConnectConfigureEntry(window, state);
    ConnectFolderToolEntries(window, state, unload);
  }

  static AmbrellisConfiguration* LoadedEditor() {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* editor = qobject_cast<AmbrellisConfiguration*>(widget)) return editor;
    return nullptr;
  }

  int ExitQuestions() const {
    int asked = 0;
    for (const auto& box : dialogs.boxes) asked += box.text == kExitQuestion ? 1 : 0;
    return asked;
  }
};

TEST_P(ClearLibraryEditor, ClosesTheEditorWithoutItsQuestion) {
  const ClearCase& c = GetParam();
  if (c.systemFolder) {
    Exec(kLibrary, QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, "
                                  "ITEM_TYPE, STATUS) VALUES (100, 100, 'Clients', 2, 'F', 0)"));
    Exec(kLibrary, QStringLiteral("INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER, PATH) VALUES (100, 100, "
                                  "'AMBRELLIS CLIENTS')"));
  }
  window.MenuEntry(QStringLiteral("MNAmbrellisConfigure"))->trigger();
  const QPointer<AmbrellisConfiguration> editor = LoadedEditor();
  ASSERT_TRUE(editor);
  EXPECT_FALSE(editor->Editor().RulesSaved);
  // The user leaves the editor with its changes unsaved; it stays loaded, hidden.
  dialogs.Expect(BoxAnswer::Yes);
  EXPECT_TRUE(editor->ButtonCancel_Click());
  ASSERT_EQ(ExitQuestions(), 1);

  for (BoxAnswer answer : c.answers) dialogs.Expect(answer);
  window.MenuEntry(QStringLiteral("MNAmbrellisClearLibrary"))->trigger();

  EXPECT_EQ(ExitQuestions(), 1);
  EXPECT_EQ(editor.isNull(), c.unloads);
  EXPECT_FALSE(window.isHidden());
  EXPECT_TRUE(window.isEnabled());
  // The next use shows the editor kept, or loads a new one.
  window.MenuEntry(QStringLiteral("MNAmbrellisConfigure"))->trigger();
  AmbrellisConfiguration* next = LoadedEditor();
  ASSERT_TRUE(next);
  EXPECT_EQ(next == editor.data(), !c.unloads);
  EXPECT_TRUE(next->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ClearLibraryEditor,
    ::testing::Values(
        ClearCase{"NothingToClear", false, {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok}, true},
        ClearCase{"FolderCleared", true, {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok}, true},
        ClearCase{"LastChanceDeclined", true, {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok}, false}),
    [](const ::testing::TestParamInfo<ClearCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace amb::test
