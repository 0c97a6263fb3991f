// The commands that change the connected library refuse, all in the same way, while a run is in
// progress, and reach their commands once it has ended. The refusal's box does not hold the run,
// whose event pumping the click came from.
#include <gtest/gtest.h>

#include <QAction>

#include "StateFixture.h"
#include "mainwindow/ConfigureEntry.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/FolderToolEntries.h"
#include "mainwindow/RulesAndMonitorEntries.h"
#include "mainwindow/RulesTree.h"
#include "mainwindow/SetupMenuEntries.h"
#include "mainwindow/WorkspaceToolEntries.h"

using namespace amb;

namespace {

class LibraryChangeGuardTest : public test::StateFixture {
 protected:
  LibraryChangeGuardTest() : window(state) {
    state.Ui = &window;
    ConnectSetupEntries(window, state);
    ConnectRulesAndMonitorEntries(window, state);
    ConnectRulesTree(window, state);
    ConnectFolderToolEntries(window, state, ConnectConfigureEntry(window, state));
    ConnectWorkspaceToolEntries(window, state);
  }
  void Choose(const QString& entry) {
    if (entry.isEmpty()) {
      emit window.LibraryEntryClicked(0);
      return;
    }
    auto* action = window.findChild<QAction*>(entry);
    ASSERT_TRUE(action) << entry.toStdString();
    action->setEnabled(true);  // as start-up enables the client-specific entries for their clients
    action->trigger();
  }
  DMMain window;
};

TEST_F(LibraryChangeGuardTest, LibraryChangesAreRefusedWhileARunIsInProgress) {
  struct Case {
    const char* entry;  // empty: an entry of the Libraries menu
    const char* command;
    bool boxWithoutSession = true;  // once allowed, the command's first step shows a box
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
      {"MNAmbrellisConfigure", "Configure Rules", false},
      {"MNAmbrellisExportToFile", "Export Rules", false},
      {"MNAmbrellisSortAndFix", "Sort & Fix Folders", false},
      {"MNAmbrellisCheckForDups", "Remove Duplicate Folders", false},
      {"MNRemoveDupSpaces", "Remove Duplicate Spaces", false},
      {"MNSetFolderDocTypes", "Set folder doctypes", false},
      {"MNAmbrellisClearLibrary", "Clear Folders from Library", false},
      {"MNCleanupWorkspaces", "Cleanup Workspaces", false},
      {"MNRemoveDupWorkspaces", "Remove Duplicate Workspaces", false},
      {"MNCustom", "Custom", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const QString refusal = QStringLiteral(
                                "Warning: %1 is not available while documents are being processed - try "
                                "again when the run has ended")
                                .arg(QLatin1String(c.command));
    for (const bool running : {true, false}) {
      if (!running && !c.boxWithoutSession) continue;
      state.Run.RunInProgress = running;
      dialogs.boxes.clear();
      dialogs.notices.clear();
      if (!running) dialogs.Expect(BoxAnswer::Ok);
      Choose(QLatin1String(c.entry));
      if (running) {
        ASSERT_EQ(dialogs.notices.size(), 1u);
        EXPECT_EQ(dialogs.notices.front().text, refusal);
        EXPECT_TRUE(dialogs.boxes.empty()) << "a box the run waits for, or the command ran all the same";
      } else {
        ASSERT_FALSE(dialogs.boxes.empty());
        EXPECT_TRUE(dialogs.notices.empty());
        // Without a session every command stops at its first step; it was reached.
        EXPECT_NE(dialogs.boxes.front().text, refusal);
      }
    }
  }
}

}  // namespace
