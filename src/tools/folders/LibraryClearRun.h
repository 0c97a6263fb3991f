#pragma once
// The working state of one run of "Clear Folders from Library", shared by its stages.
#include <QHash>
#include <QString>
#include <functional>
#include <vector>

namespace amb {

struct SharedState;

// One system folder of the cleared library.
struct ClearedFolder {
  int Number = 0;
  QString Library;  // the cleared library when the list was built
  QString Name;     // empty until the folder was opened
  bool Removed = false;
  bool Handled = false;  // taken in hand in this run, removed or kept
};

struct LibraryClearRun {
  QString ClearedLibrary;
  bool ClearMigration = true;  // folders whose path begins 'AMBRELLIS MIGRATION' go as well
  int ErrorCount = 0;
  int RemovedCount = 0;
  bool Stopped = false;                // the user stopped the folder loop
  std::vector<ClearedFolder> Folders;  // highest number first
  QHash<int, size_t> FolderIndex;      // each folder's place in Folders, by its number
};

// What the command needs from modules that build on this one.
struct ClearServices {
  // Before folder `number` of the cleared library goes: removes, in every library of the session,
  // the folder items and workspace items that point at it, but its filings in the cleared library,
  // which go with its profile. False when one of them stays.
  std::function<bool(SharedState&, const LibraryClearRun&, int number)> RemoveFolderLinks;
  // After the folder loop: removes, in every library of the session, the folder items and
  // workspace items that still point at removed folders (filed meanwhile by another station).
  std::function<void(SharedState&, const LibraryClearRun&)> RemoveLinks;
  // Closes the rules editor without its exit question, when it is loaded.
  std::function<void()> UnloadEditor;
};

}  // namespace amb
