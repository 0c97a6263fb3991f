// The commands that change the connected library refuse, all in the same way, while a run is in
// progress, and reach their commands once it has ended.
#include <gtest/gtest.h>

#include <QAction>

#include "StateFixture.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/RulesAndMonitorEntries.h"
#include "mainwindow/RulesTree.h"
#include "mainwindow/SetupMenuEntries.h"

using namespace amb;

namespace {

class LibraryChangeGuardTest : public test::StateFixture {
 protected:
  LibraryChangeGuardTest() : window(state) {
    state.Ui = &window;
    ConnectSetupEntries(window, state);
    ConnectRulesAndMonitorEntries(window, state);
    ConnectRulesTree(window, state);
  }
  void Choose(const QString& entry) {
    if (entry.isEmpty()) {
      emit window.LibraryEntryClicked(0);
      return;
    }
    auto* action = window.findChild<QAction*>(entry);
    ASSERT_TRUE(action) << entry.toStdString();
    action->trigger();
  }
  DMMain window;
};

TEST_F(LibraryChangeGuardTest, LibraryChangesAreRefusedWhileARunIsInProgress) {
  struct Case {
    const char* entry;  // empty: an entry of the Libraries menu
    const char* command;
  } cases[] = {
      {"MNAmbrellisSetup", "Setup a Library"},
      {"MNAmbrellisReInstallTriggers", "Re-install Triggers"},
      {"MNAmbrellisToggleTrigger", "Toggle Trigger"},
      {"MNAmbrellisCreateIndexes", "Create Folder_Item Indexes"},
      {"MNAmbrellisRemoveRules", "Remove Rules and Settings"},
      {"MNAmbrellisRemove", "Remove a Library"},
      {"MNAmbrellisSetPrimaryLib", "Set Primary Libraries"},
      {"MNAmbrellisAddQueryDocuments", "Add Query documents to queue"},
      {"MNAmbrellisAddAllDocs", "Add All documents to queue"},
      {"MNAmbrellisAddDocumentsByAuthor", "Add documents by Author"},
      {"MNAmbrellisAddDocumentsByTypist", "Add documents by Typist"},
      {"MNAmbrellisRemoveAllDocs", "Remove all documents from queue"},
      {"MNAmbrellisImportFromFile", "Import Rules"},
      {"", "Switching the library"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    for (const bool running : {true, false}) {
      state.Run.RunInProgress = running;
      dialogs.boxes.clear();
      dialogs.Expect(BoxAnswer::Ok);
      Choose(QLatin1String(c.entry));
      ASSERT_FALSE(dialogs.boxes.empty());
      const QString refusal = QStringLiteral(
                                  "Warning: %1 is not available while documents are being processed - try "
                                  "again when the run has ended")
                                  .arg(QLatin1String(c.command));
      if (running) {
        EXPECT_EQ(dialogs.boxes.front().text, refusal);
        EXPECT_EQ(dialogs.boxes.size(), 1u) << "the command ran all the same";
      } else {
        // Without a session every command stops at its first step; it was reached.
        EXPECT_NE(dialogs.boxes.front().text, refusal);
      }
    }
  }
}

}  // namespace
