#pragma once
// What the duplicate-folder merge keeps while it runs: the groups a pass found, the members of the
// group in hand, the removed folders and the libraries whose workspace items were repointed, its counters,
// and the folder tools it runs that live elsewhere.
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace amb {

struct SharedState;

// A group of folders that share one trimmed name at one place; every field as text.
struct DuplicateGroupEntry {
  QString ParentNumber;  // "0" for public root and top-level groups
  QString ItemLibrary;
  QString GroupName;
  QString ParentLibrary;
  QString MemberCount;
};

// One folder of the group in hand; the first member survives.
struct DuplicateMember {
  QString Number;
  QString ParentNumber;
  QString ItemLibrary;    // the library that holds the member folder
  QString ParentLibrary;  // the library of its parent folder
  QString Name;
  QString Kind;  // "R" root or top-level, "I" found by its link's name, "P" by its profile's name
};

// A removed folder and the folder that took its contents.
struct WorkspaceReplacement {
  QString Removed;
  QString RemovedLibrary;
  QString Survivor;
  QString SurvivorName;
};

// Folder tools of the same subsystem that the merge runs; an empty one is passed over.
struct MergeServices {
  // Collapses runs of blanks in the library's folder names and removes documents filed twice.
  std::function<bool(SharedState&, const QString&)> StripSpacesAndDups;
  // Repairs the library's orphaned and incomplete folder rows.
  std::function<bool(SharedState&, const QString&)> CleanupFolders;
  // Removes the workspace items of a registry library that repeat another item.
  std::function<bool(SharedState&, const QString&)> RemoveDupWorkspaces;
};

struct DuplicateMergeRun {
  QString ChosenLibrary;
  int SortAnswer = 7;  // 6: sort the folders after merging
  int MovedCount = 0;
  int RemovedCount = 0;
  int ErrorCount = 0;
  int RootMemberTotal = 0;
  int RootGroupCount = 0;
  int ItemMemberTotal = 0;
  int ItemGroupCount = 0;
  int PassChangeCount = 0;
  int PassRemovedCount = 0;  // members this pass removed
  bool RootGroups = false;
  bool SearchFailed = false;  // a search of this pass could not be read: its groups are not all known
  std::vector<DuplicateGroupEntry> Groups;
  std::vector<DuplicateMember> Members;
  std::vector<WorkspaceReplacement> Replacements;
  // Registry libraries in which workspace items were repointed; their repeated items go at the end.
  QStringList RepointedLibraries;
  // Folders kept because their contents could not all be moved ("<number>|<library>"): later passes
  // leave them alone, so that a folder that cannot be emptied does not make the passes go on forever.
  QSet<QString> KeptFolders;
  // Links left in a member because moving them into the survivor would close a loop of links, each
  // as "#<item> in #<member> (into #<survivor>)": the member stays with them.
  QStringList LoopLinksLeft;
};

inline QString FolderKey(const QString& number, const QString& library) {
  return number + u'|' + library.trimmed().toUpper();
}

}  // namespace amb
