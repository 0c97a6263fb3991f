#include "tools/folders/SystemFolderRemoval.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "common/CancelFlag.h"
#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/StatusLine.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryFacts.h"
#include "common/library/LibraryFaults.h"
#include "common/sql/FolderChainLock.h"
#include "filing/ItemRights.h"
#include "platform/dm/DmDocuments.h"
#include "security/ClientViews.h"
#include "security/ItemTrustees.h"
#include "tools/folders/CountedStep.h"
#include "tools/folders/FolderRemoval.h"
#include "tools/folders/FolderSqlRows.h"
#include "tools/folders/HardDeletion.h"
#include "tools/folders/LinkLoops.h"

namespace amb {

namespace {

void ResetItemCounters(SharedState& state) {
  SetLabel(state, "LabelAddedDocs", QStringLiteral("0"));
  SetLabel(state, "LabelAddedFolders", QStringLiteral("0"));
}

void ItemDone(SharedState& state, int done) {
  SetLabel(state, "LabelAddedFolders", QString::number(done));
  if (done % 5 == 0) MonitorHeartbeat(state);
}

QString FolderListSql(const LibraryClearRun& run) {
  return QStringLiteral("SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE ") + ClearedFolderCondition(run) +
         QStringLiteral(" ORDER BY DOCNUMBER DESC");
}

// The entry of folder `number` of `library`, added when the list does not hold it yet.
size_t EntryFor(LibraryClearRun& run, int number, const QString& library) {
  if (const auto known = run.FolderIndex.constFind(number); known != run.FolderIndex.constEnd())
    return known.value();
  run.Folders.push_back({number, library, {}, false});
  run.FolderIndex.insert(number, run.Folders.size() - 1);
  return run.Folders.size() - 1;
}

// Appends the system folders of the connected library that the list does not hold yet; false when
// the folders could not be read: an error was counted.
bool ListFolders(SharedState& state, LibraryClearRun& run) {
  const QString library = ConnectedLibraryName(state);
  const QueryRows read = ReadRows(state, FolderListSql(run), 1);
  for (const QStringList& row : read.Rows)
    if (!row[0].isEmpty()) EntryFor(run, static_cast<int>(Val(row[0])), library);
  if (!read.Failed) return true;
  ++run.ErrorCount;
  WriteLog(state, QStringLiteral("Error: Unable to read the folders to remove from library ") + library);
  WriteLog(state, DashLine());
  return false;
}

bool FillFolderList(SharedState& state, LibraryClearRun& run) {
  ShowStatus(state,
             QStringLiteral("Identifying folders to remove from library ") + ConnectedLibraryName(state));
  WriteLog(state, DashLine());
  run.Folders.clear();
  run.FolderIndex.clear();
  return ListFolders(state, run);
}

dm::DmFolderPtr OpenListedFolder(SharedState& state, const ClearedFolder& entry) {
  const auto& libs = state.Session.LibsObject;
  if (!libs) return nullptr;
  for (int i = 1; i <= libs->Count(); ++i) {
    const dm::DmLibraryPtr library = libs->Item(i);
    if (!library || !SameLibrary(library->Name(), entry.Library)) continue;
    ShowStatus(state, QStringLiteral("Opening folder object #%1 in library %2")
                          .arg(QString::number(entry.Number), library->Name()));
    dm::DmFolderPtr folder = library->OpenFolder(entry.Number);
    WriteLog(state, DashLine());
    return folder;
  }
  return nullptr;
}

// False when the user may not modify the folder, or the platform failed while reading the rights
// (an error was counted). Rights the platform does not give let the folder go.
bool CheckRights(SharedState& state, LibraryClearRun& run, const dm::DmFolderPtr& folder) {
  const dm::DmTrusteesPtr trustees = folder->Trustees();
  if (!trustees || trustees->Count() < 1) return true;
  const dm::DmLibraryPtr library = folder->Library();
  const QString user = library ? library->UserId() : QString();
  const int number = folder->Number();
  WriteLog(state, QStringLiteral("Checking rights for %1 to folder #%2").arg(user, QString::number(number)));
  WriteLog(state, DashLine());
  const ProfileRights rights = JudgeRights(state, trustees, user, QStringLiteral("Folder #%1").arg(number));
  const bool allowed = rights != ProfileRights::Insufficient && rights != ProfileRights::Unreadable;
  if (rights == ProfileRights::Unreadable)
    WriteLog(state, QStringLiteral("Error: The rights to folder #%1 in library %2 could not be read - the "
                                   "folder was kept")
                        .arg(QString::number(number), library ? library->Name() : QString()));
  if (!allowed) ++run.ErrorCount;
  WriteLog(state, DashLine());
  return allowed;
}

QString LibraryNameOf(const dm::DmFolderPtr& folder) {
  const dm::DmLibraryPtr library = folder->Library();
  return library ? library->Name() : QString();
}

QString ClearingText(const char* what, int count, const dm::DmFolderPtr& folder) {
  return QStringLiteral("Clearing %1 %2(s) from folder #%3 \"%4\" in library %5")
      .arg(QString::number(count), QLatin1String(what), QString::number(folder->Number()), folder->Name(),
           LibraryNameOf(folder));
}

// A removal the platform refused because the item had left the folder meanwhile (a run beside the
// clear moved it) leaves nothing behind, and is no refusal. One that cannot be told is.
bool StillInFolder(SharedState& state, const dm::DmFolderPtr& folder, int item) {
  bool failed = false;
  const double left = RunCount(state,
                               QStringLiteral("SELECT COUNT(*) FROM [OWNER].FOLDER_ITEM "
                                              "WHERE PARENT = %1 AND PARENT_LIBRARY = %2 AND DOCNUMBER = %3")
                                   .arg(QString::number(folder->Number()),
                                        RemoteLibraryIdSql(LibraryNameOf(folder)), QString::number(item)),
                               &failed);
  return failed || left != 0;
}

// Each returns the removals the platform refused.
int ClearDocuments(SharedState& state, const dm::DmFolderPtr& folder) {
  const dm::DmProfileListPtr documents = folder->Documents();
  if (!documents || documents->Count() < 1) return 0;
  SetLabel(state, "LabelAddedDocs", QString::number(documents->Count()));
  ShowStatus(state, ClearingText("document", documents->Count(), folder));
  int done = 0;
  int refused = 0;
  for (int i = documents->Count(); i >= 1; --i) {
    bool removed = false;
    dm::DmProfilePtr document;
    Skippable([&] {
      document = documents->Item(i);
      removed = folder->RemoveDocument(document);
    });
    if (!removed && (!document || StillInFolder(state, folder, document->Number()))) ++refused;
    ItemDone(state, ++done);
  }
  documents->EndRemoval();
  WriteLog(state, DashLine());
  return refused;
}

// The folders of the run it held went before it: those left here stay in the library.
int ClearSubFolders(SharedState& state, const dm::DmFolderPtr& folder) {
  const dm::DmFolderListPtr folders = folder->SubFolders();
  if (!folders || folders->Count() < 1) return 0;
  SetLabel(state, "LabelAddedDocs", QString::number(folders->Count()));
  ShowStatus(state, ClearingText("subfolder", folders->Count(), folder));
  int done = 0;
  int refused = 0;
  for (int i = folders->Count(); i >= 1; --i) {
    bool removed = false;
    dm::DmFolderPtr subFolder;
    Skippable([&] {
      subFolder = folders->Item(i);
      removed = folder->RemoveSubFolder(subFolder);
    });
    if (!removed && (!subFolder || StillInFolder(state, folder, subFolder->Number()))) ++refused;
    ItemDone(state, ++done);
  }
  folders->EndRemoval();
  WriteLog(state, DashLine());
  return refused;
}

// False when the save failed: the folder stays, emptied.
bool SaveFolder(SharedState& state, const dm::DmFolderPtr& folder) {
  ShowStatus(state, QStringLiteral("Saving folder object for folder \"%1\" in library %2")
                        .arg(folder->Name(), LibraryNameOf(folder)));
  const bool saved = folder->Save(state.Run.SaveFlags);
  WriteLog(state, DashLine());
  if (saved) return true;
  const dm::DmErrorInfo error = folder->ErrorInfo();
  WriteLog(state,
           error.IsError()
               ? QStringLiteral("Error: (%1) - %2").arg(QString::number(error.Number), error.Text)
               : QStringLiteral("Warning: Attempt to save folder object did not return valid response"));
  WriteLog(state, DashLine());
  NoteObjectFault(state, LibraryNameOf(folder), error);
  return false;
}

// The chains of the folder's parents in its library, taken while the delete takes the folder's
// links out of them, so that no filing appends after a link as it goes. False when one is held
// elsewhere for too long: an error was counted and the folder is kept, for the next run.
bool HoldParentChains(SharedState& state, LibraryClearRun& run, const ClearedFolder& entry,
                      std::vector<std::unique_ptr<FolderChainLock>>& held) {
  const QueryRows parents =
      ReadRows(state,
               QStringLiteral("SELECT DISTINCT PARENT FROM [OWNER].FOLDER_ITEM "
                              "WHERE DOCNUMBER = %1 AND LIBRARY = 0 AND PARENT_LIBRARY = 0")
                   .arg(entry.Number),
               1);
  bool taken = !parents.Failed;
  for (const QStringList& row : NumberedRows(parents)) {
    if (!taken) break;
    held.push_back(std::make_unique<FolderChainLock>(state, static_cast<int>(Val(row[0])), entry.Library));
    taken = MayWorkUnderLock(held.back()->Take(), [&] {
      WriteLog(state, held.back()->StillHeldWarning(
                          QStringLiteral("folder #%1 stays in it for the next run").arg(entry.Number)));
    });
  }
  // A library at fault was said once: what it kept from being done is no error of its own.
  if (taken || CommandMetFault(state)) return taken;
  ++run.ErrorCount;
  LogWithDash(state, QStringLiteral("Error: The folders that hold folder #%1 in library %2 could not be "
                                    "held - the folder was kept")
                         .arg(QString::number(entry.Number), entry.Library));
  return false;
}

void DeleteProfile(SharedState& state, LibraryClearRun& run, ClearedFolder& entry, dm::DmFolderPtr& folder,
                   dm::DmProfilePtr& profile) {
  const dm::DmLibraryPtr library = profile->Library();
  bool deleted = false;
  {
    std::vector<std::unique_ptr<FolderChainLock>> held;
    if (!HoldParentChains(state, run, entry, held)) return;
    ShowStatus(state, QStringLiteral("Removing folder \"%1\" (#%2) from library %3")
                          .arg(profile->Name(), QString::number(profile->Number()),
                               library ? library->Name() : QString()));
    deleted = profile->Delete(3);
  }
  WriteLog(state, DashLine());
  if (deleted) {
    entry.Removed = true;
    ++run.RemovedCount;
    return;
  }
  const dm::DmErrorInfo error = profile->ErrorInfo();
  WriteLog(state, QStringLiteral("Error #%1 - %2: cannot delete profiled item  #%3")
                      .arg(QString::number(error.Number), error.Text, QString::number(profile->Number())));
  if (library) NoteObjectFault(state, library->Name(), error);
  profile->Close();
  WriteLog(state, DashLine());
  folder.reset();
  profile.reset();
  RefreshClientViews(state);
  // By SQL its links go statements before its profile: marked first, a folder a stop leaves between
  // them is a removal under way, which the next clear lists and finishes.
  if (!MarkFolderRemoval(state, entry.Number)) {
    ++run.ErrorCount;
    return;
  }
  bool deletedHere = false;
  if (RemoveDocUsingSQL(state, entry.Number, ConnectedLibraryName(state), &deletedHere)) {
    entry.Removed = true;
    // A folder another workstation removed first is its removal, not this run's.
    if (deletedHere) ++run.RemovedCount;
  } else {
    ++run.ErrorCount;
  }
}

// Every link to the folder, in any library, goes before the folder itself: a run stopped anywhere
// leaves no folder item or workspace item pointing at a folder that is gone. A folder whose links
// could not all be removed is kept, for the next run.
bool RemoveLinksFirst(SharedState& state, LibraryClearRun& run, const ClearServices& services,
                      const ClearedFolder& entry) {
  if (!services.RemoveFolderLinks) return true;
  bool removed = false;
  Skippable([&] { removed = services.RemoveFolderLinks(state, run, entry.Number); });
  if (removed) return true;
  ++run.ErrorCount;
  WriteLog(state, QStringLiteral("Error: Not every link to folder #%1 in library %2 could be removed - the "
                                 "folder was kept")
                      .arg(QString::number(entry.Number), entry.Library));
  WriteLog(state, DashLine());
  return false;
}

// A folder that could not be opened or saved may have been removed by another station since the
// list was read: then it is cleared, not an error. Its late links go with the removed folders'.
bool RemovedElsewhere(SharedState& state, ClearedFolder& entry) {
  bool failed = false;
  const double left = RunCount(
      state, QStringLiteral("SELECT COUNT(*) FROM [OWNER].PROFILE WHERE DOCNUMBER = %1").arg(entry.Number),
      &failed);
  if (failed || left != 0) return false;
  entry.Removed = true;
  LogWithDash(state, QStringLiteral("Folder #%1 in library %2 was removed by another station meanwhile")
                         .arg(QString::number(entry.Number), entry.Library));
  return true;
}

// The folder's profile key (0 when its profile is gone), read before the folder goes: a filing at
// work on the folder may write its trustee rows until the profile is gone, and those rows go after
// it. False when it could not be read: an error was counted and the folder is kept, for the next run.
bool ReadFolderKey(SharedState& state, LibraryClearRun& run, const ClearedFolder& entry, int* key) {
  const QueryRows read = ReadRows(
      state, QStringLiteral("SELECT SYSTEM_ID FROM [OWNER].PROFILE WHERE DOCNUMBER = %1").arg(entry.Number),
      1);
  if (!read.Failed) {
    *key = read.Rows.empty() ? 0 : static_cast<int>(Val(read.Rows.front()[0]));
    return true;
  }
  ++run.ErrorCount;
  LogWithDash(state, QStringLiteral("Error: Unable to read the profile of folder #%1 in library %2 - the "
                                    "folder was kept")
                         .arg(QString::number(entry.Number), entry.Library));
  return false;
}

// A filing at work beside the clear makes folders while the clear takes their parents apart: each
// pass reads the list again and removes those made meanwhile, so that none is left behind with no
// link to it. Filing that outlasts the passes leaves its newest folders, which are named.
constexpr int kFolderPasses = 10;

// The folders the run clears that are filed in folder `number`, highest number first; nothing when
// they could not be read (an error was counted).
std::optional<std::vector<int>> ClearedSubFolders(SharedState& state, LibraryClearRun& run, int number,
                                                  const QString& library) {
  const QueryRows read =
      ReadRows(state,
               QStringLiteral("SELECT DOCNUMBER FROM [OWNER].FOLDER_ITEM "
                              "WHERE PARENT = %1 AND PARENT_LIBRARY = 0 AND LIBRARY = 0 "
                              "AND DOCNUMBER IN (SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE %2) "
                              "ORDER BY DOCNUMBER DESC")
                   .arg(QString::number(number), ClearedFolderCondition(run)),
               1);
  if (read.Failed) {
    ++run.ErrorCount;
    LogWithDash(state, QStringLiteral("Error: Unable to read the folders in folder #%1 in library %2 - the "
                                      "folder was kept")
                           .arg(QString::number(number), library));
    return std::nullopt;
  }
  std::vector<int> numbers;
  for (const QStringList& row : NumberedRows(read)) numbers.push_back(static_cast<int>(Val(row[0])));
  return numbers;
}

void HandleFolder(SharedState& state, LibraryClearRun& run, const ClearServices& services, size_t index,
                  std::vector<int>& inHand);

// The folders of the run filed in the folder go before it, the deepest first, each taking its links
// with it: unlinked first, they would be reached by nothing if the run stopped before their turn.
// A folder made there meanwhile goes as well. False when one of them stays: the folder then stays
// too, still leading to it, for the next run.
bool RemoveSubFoldersFirst(SharedState& state, LibraryClearRun& run, const ClearServices& services,
                           size_t index, std::vector<int>& inHand) {
  const int number = run.Folders[index].Number;
  const QString library = run.Folders[index].Library;
  for (int round = 1;; ++round) {
    // A fault of the library ends the clear at once (Esc lets the folder in hand finish): the folder
    // stays for the next run.
    if (CommandMetFault(state)) return false;
    const std::optional<std::vector<int>> subFolders = ClearedSubFolders(state, run, number, library);
    if (!subFolders) return false;
    QStringList left;
    std::vector<size_t> next;
    // Kept after its own error, a sub-folder keeps this folder without another.
    bool keptForErrorsCounted = true;
    for (int sub : *subFolders) {
      const size_t i = EntryFor(run, sub, library);
      if (run.Folders[i].Removed) continue;
      left << QString::number(sub);
      const bool waiting = std::find(inHand.begin(), inHand.end(), sub) != inHand.end();
      if (!run.Folders[i].Handled && !waiting) next.push_back(i);
      if (!run.Folders[i].Handled || waiting) keptForErrorsCounted = false;
    }
    if (left.isEmpty()) return true;
    if (next.empty() || round > kFolderPasses) {
      if (!keptForErrorsCounted) ++run.ErrorCount;
      LogWithDash(state, QStringLiteral("Error: Folder #%1 in library %2 still holds folder(s) #%3 - the "
                                        "folder was kept")
                             .arg(QString::number(number), library, left.join(QStringLiteral(", #"))));
      return false;
    }
    for (size_t i : next) HandleFolder(state, run, services, i, inHand);
  }
}

// The folder's own chain, held from when no folder of the run is left in it until it is gone, so
// that no filing files a folder into it that its removal would leave reached by nothing. A folder
// filed there before the hold goes first. False when it stays: the error was counted.
bool HoldEmptiedOfFolders(SharedState& state, LibraryClearRun& run, const ClearServices& services,
                          size_t index, std::vector<int>& inHand, std::optional<FolderChainLock>& own) {
  const int number = run.Folders[index].Number;
  const QString library = run.Folders[index].Library;
  for (int round = 1; round <= kFolderPasses; ++round) {
    if (!RemoveSubFoldersFirst(state, run, services, index, inHand) || CommandMetFault(state)) return false;
    own.emplace(state, number, library);
    if (!MayWorkUnderLock(own->Take(), [&] {
          WriteLog(state, own->StillHeldWarning(QStringLiteral("the folder stays for the next run")));
        })) {
      own.reset();
      break;
    }
    const std::optional<std::vector<int>> subFolders = ClearedSubFolders(state, run, number, library);
    if (!subFolders) return false;
    if (subFolders->empty()) return true;
    own.reset();
  }
  if (CommandMetFault(state)) return false;
  ++run.ErrorCount;
  LogWithDash(state, QStringLiteral("Error: Folder #%1 in library %2 could not be held for its removal - the "
                                    "folder was kept")
                         .arg(QString::number(number), library));
  return false;
}

void RemoveFolder(SharedState& state, LibraryClearRun& run, const ClearServices& services, size_t index,
                  std::vector<int>& inHand, dm::DmFolderPtr& folder, dm::DmProfilePtr& profile) {
  if (CommandMetFault(state)) return;
  folder = OpenListedFolder(state, run.Folders[index]);
  if (!folder) {
    if (RemovedElsewhere(state, run.Folders[index])) return;
    WriteLog(state, QStringLiteral("Error: Unable to open folder #%1 in library %2")
                        .arg(QString::number(run.Folders[index].Number), run.Folders[index].Library));
    ++run.ErrorCount;
    return;
  }
  if (!CheckRights(state, run, folder)) return;
  run.Folders[index].Name = folder->Name();
  std::optional<FolderChainLock> own;
  if (!HoldEmptiedOfFolders(state, run, services, index, inHand, own)) return;
  // No entry is added to the list past this point.
  ClearedFolder& entry = run.Folders[index];
  ResetItemCounters(state);
  int refused = ClearDocuments(state, folder);
  ResetItemCounters(state);
  refused += ClearSubFolders(state, folder);
  ResetItemCounters(state);
  if (!SaveFolder(state, folder)) {
    if (!RemovedElsewhere(state, entry)) ++run.ErrorCount;
    return;
  }
  if (!RemoveLinksFirst(state, run, services, entry)) return;
  RefreshClientViews(state);
  const QString library = LibraryNameOf(folder);
  ShowStatus(state, QStringLiteral("Opening profile for folder \"%1\" (#%2) in library %3")
                        .arg(entry.Name, QString::number(folder->Number()), library));
  profile = folder->Profile();
  WriteLog(state, DashLine());
  if (!profile) {
    if (RemovedElsewhere(state, entry)) return;
    WriteLog(state, QStringLiteral("Error: Unable to open profile #%1 in library %2")
                        .arg(QString::number(folder->Number()), library));
    ++run.ErrorCount;
    return;
  }
  // The folder's links in its own parents go with its profile, in the delete: taken out of its
  // parents first, it would be reached by nothing until the delete.
  ResetItemCounters(state);
  RefreshClientViews(state);
  int key = 0;
  if (!ReadFolderKey(state, run, entry, &key)) return;
  const int errorsBefore = run.ErrorCount;
  DeleteProfile(state, run, entry, folder, profile);
  if (entry.Removed && key != 0) RemoveTrusteesOfRemovedItem(state, key);
  if (refused == 0 || run.ErrorCount != errorsBefore) return;
  // The removals refused on the way leave links the library check objects to, or a folder kept.
  ++run.ErrorCount;
  WriteLog(state, QStringLiteral("Error: %1 removal(s) from folder #%2 were refused")
                      .arg(QString::number(refused), QString::number(entry.Number)));
  WriteLog(state, DashLine());
}

// Takes listed folder `index` in hand, and the folders it holds before it; `inHand` are the folders
// whose removal waits for this one.
void HandleFolder(SharedState& state, LibraryClearRun& run, const ClearServices& services, size_t index,
                  std::vector<int>& inHand) {
  run.Folders[index].Handled = true;
  const int number = run.Folders[index].Number;
  inHand.push_back(number);
  dm::DmFolderPtr folder;
  dm::DmProfilePtr profile;
  RunCountedStep(state, run.ErrorCount,
                 QStringLiteral("folder #%1 in library %2 was removed")
                     .arg(QString::number(number), run.Folders[index].Library),
                 [&] { RemoveFolder(state, run, services, index, inHand, folder, profile); });
  WriteLog(state, DashLine());
  folder.reset();
  if (profile) Skippable([&] { profile->Close(); });
  inHand.pop_back();
}

// Handles the listed folders from `from` on, until the user stops the run.
void RemoveListedFolders(SharedState& state, LibraryClearRun& run, const ClearServices& services,
                         size_t from) {
  std::vector<int> inHand;
  for (size_t i = from; i < run.Folders.size(); ++i) {
    if (state.Run.CancelFlag) break;
    if (!run.Folders[i].Handled) HandleFolder(state, run, services, i, inHand);
    SetLabel(state, "LabelRead", QString::number(i + 1));
  }
}

void ReportFoldersLeft(SharedState& state, LibraryClearRun& run, size_t from) {
  QStringList numbers;
  for (size_t i = from; i < run.Folders.size(); ++i)
    if (!run.Folders[i].Handled) numbers << QString::number(run.Folders[i].Number);
  ++run.ErrorCount;
  LogWithDash(state, QStringLiteral("Error: %1 folder(s) made in library %2 while the folders were removed "
                                    "were left: #%3")
                         .arg(QString::number(numbers.size()), run.ClearedLibrary,
                              numbers.join(QStringLiteral(", #"))));
}

}  // namespace

QString ClearedFolderCondition(const LibraryClearRun& run) {
  return run.ClearMigration
             ? QStringLiteral("UPPER(PATH) LIKE 'AMBRELLIS%'")
             : QStringLiteral(
                   "UPPER(PATH) LIKE 'AMBRELLIS%' AND UPPER(PATH) NOT LIKE 'AMBRELLIS MIGRATION%'");
}

bool RemoveSystemFolders(SharedState& state, LibraryClearRun& run, const ClearServices& services) {
  // Folders that could not be listed are not reported as none: the run ends with its error.
  if (!FillFolderList(state, run)) return true;
  if (run.Folders.empty()) {
    ShowMessage(state,
                QStringLiteral("No Ambrellis items to remove from library ") + ConnectedLibraryName(state),
                BoxIcon::Exclamation);
    return false;
  }
  SetLabel(state, "LabelRead", QStringLiteral("0"));
  state.Run.FilingSeconds = 0;
  state.Run.FolderSeconds = 0;
  SetLabel(state, "LabelTotal", QString::number(run.Folders.size()));
  if (state.Ui) state.Ui->ShowWorkingColour();
  state.Run.RunFlag = true;
  ClearCancelFlag(state);
  // A folder that holds itself through its sub-folders would wait for itself: the loop is cut first.
  RunCountedStep(state, run.ErrorCount, QStringLiteral("loops of links among the folders were cut"),
                 [&] { CutLinkLoops(state, run); });
  size_t handled = 0;
  for (int pass = 1;; ++pass) {
    RemoveListedFolders(state, run, services, handled);
    if (state.Run.CancelFlag) {
      run.Stopped = true;
      break;
    }
    handled = run.Folders.size();
    if (!ListFolders(state, run) || run.Folders.size() == handled) break;
    if (pass == kFolderPasses) {
      ReportFoldersLeft(state, run, handled);
      break;
    }
    SetLabel(state, "LabelTotal", QString::number(run.Folders.size()));
  }
  RefreshClientViews(state);
  return true;
}

}  // namespace amb
