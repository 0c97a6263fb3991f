/*
 * Hooks five "&Tools" menu entries to their folder commands. Each handler is wrapped by WhenNoRun,
 * so a click while a run or long operation is in progress is refused with a logged warning and a
 * box, and the command does not start. The duplicate-merge and library-clearing commands are given
 * their service bundles at the moment of the click, and the clearing bundle carries the editor
 * unloader.
 */
#include "mainwindow/FolderToolEntries.h"

#include "mainwindow/LibraryChangeGuard.h"
#include "mainwindow/MenuHandlers.h"
#include "tools/folders/DoubleSpacesCommand.h"
#include "tools/folders/DuplicateMerge.h"
#include "tools/folders/LibraryClearing.h"
#include "tools/folders/SortAndFix.h"
#include "tools/workspaces/FolderCommandServices.h"
#include "tools/workspaces/FolderDocTypes.h"

namespace amb {

void ConnectFolderToolEntries(DMMain& window, SharedState& state, EditorUnloader unloadEditor) {
  // The name passed here is the text the refusal's warning shows. The menu entry itself is matched
  // by its object name below. `state` is captured by reference, so it must outlive the window's
  // connections.
  const auto guarded = [&state](const char* command, std::function<void()> click) {
    return WhenNoRun(state, QString::fromLatin1(command), std::move(click));
  };
  // The services are built again on every click rather than once at connection.
  const auto removeDuplicateFolders = [&state] {
    MNAmbrellisCheckForDups_Click(state, FolderMergeServices());
  };
  // The lambda holds its own copy of `unloadEditor`. When the caller gives none, the empty default
  // from the header is what gets copied.
  const auto clearLibrary = [&state, unloadEditor] {
    MNAmbrellisClearLibrary_Click(state, LibraryClearServices(unloadEditor));
  };
  ConnectMenuHandlers(
      window,
      {
          {QLatin1String("MNAmbrellisSortAndFix"),
           guarded("Sort & Fix Folders", [&state] { MNAmbrellisSortAndFix_Click(state); })},
          {QLatin1String("MNAmbrellisCheckForDups"),
           guarded("Remove Duplicate Folders", removeDuplicateFolders)},
          {QLatin1String("MNRemoveDupSpaces"),
           guarded("Remove Duplicate Spaces", [&state] { MNRemoveDupSpaces_Click(state); })},
          {QLatin1String("MNSetFolderDocTypes"),
           guarded("Set folder doctypes", [&state] { MNSetFolderDocTypes_Click(state); })},
          {QLatin1String("MNAmbrellisClearLibrary"), guarded("Clear Folders from Library", clearLibrary)},
      });
}

}  // namespace amb
