#include "tools/folders/SystemFolderRemoval.h"

#include <algorithm>

#include "common/CancelFlag.h"
#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/StatusLine.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryFacts.h"
#include "filing/ItemRights.h"
#include "platform/dm/DmDocuments.h"
#include "security/ClientViews.h"
#include "security/ItemTrustees.h"
#include "tools/folders/CountedStep.h"
#include "tools/folders/FolderSqlRows.h"
#include "tools/folders/HardDeletion.h"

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
  QString sql = QStringLiteral("SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE UPPER(PATH) LIKE 'AMBRELLIS%'");
  if (!run.ClearMigration) sql += QStringLiteral(" AND UPPER(PATH) NOT LIKE 'AMBRELLIS MIGRATION%'");
  return sql + QStringLiteral(" ORDER BY DOCNUMBER DESC");
}

// Appends the system folders of the connected library that the list does not hold yet; false when
// the folders could not be read: an error was counted.
bool ListFolders(SharedState& state, LibraryClearRun& run) {
  const QString library = ConnectedLibraryName(state);
  const QueryRows read = ReadRows(state, FolderListSql(run), 1);
  for (const QStringList& row : read.Rows) {
    if (row[0].isEmpty()) continue;
    const int number = static_cast<int>(Val(row[0]));
    if (std::none_of(run.Folders.begin(), run.Folders.end(),
                     [number](const ClearedFolder& entry) { return entry.Number == number; }))
      run.Folders.push_back({number, library, {}, false});
  }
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
    Skippable([&] { removed = folder->RemoveDocument(documents->Item(i)); });
    if (!removed) ++refused;
    ItemDone(state, ++done);
  }
  documents->EndRemoval();
  WriteLog(state, DashLine());
  return refused;
}

int ClearSubFolders(SharedState& state, const dm::DmFolderPtr& folder) {
  const dm::DmFolderListPtr folders = folder->SubFolders();
  if (!folders || folders->Count() < 1) return 0;
  SetLabel(state, "LabelAddedDocs", QString::number(folders->Count()));
  ShowStatus(state, ClearingText("subfolder", folders->Count(), folder));
  int done = 0;
  int refused = 0;
  for (int i = folders->Count(); i >= 1; --i) {
    bool removed = false;
    Skippable([&] { removed = folder->RemoveSubFolder(folders->Item(i)); });
    if (!removed) ++refused;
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
  return false;
}

// Returns the removals and saves the platform refused.
int RemoveFromParents(SharedState& state, const dm::DmProfilePtr& profile) {
  int refused = 0;
  ResetItemCounters(state);
  const dm::DmFolderListPtr parents = profile->ParentFolders();
  if (parents && parents->Count() > 0) {
    const dm::DmLibraryPtr library = profile->Library();
    SetLabel(state, "LabelAddedDocs", QString::number(parents->Count()));
    ShowStatus(state, QStringLiteral("Removing folder #%1 from %2 parent folder(s) in library %3")
                          .arg(QString::number(profile->Number()), QString::number(parents->Count()),
                               library ? library->Name() : QString()));
    int done = 0;
    for (int i = parents->Count(); i >= 1; --i) {
      bool removed = false;
      Skippable([&] {
        if (const dm::DmFolderPtr parent = parents->Item(i)) removed = parent->RemoveDocument(profile);
      });
      if (!removed) ++refused;
      ItemDone(state, ++done);
    }
    parents->EndRemoval();
    bool saved = false;
    Skippable([&] { saved = profile->Save(state.Run.SaveFlags); });
    if (!saved) ++refused;
    profile->Close();
    WriteLog(state, DashLine());
  }
  ResetItemCounters(state);
  RefreshClientViews(state);
  return refused;
}

void DeleteProfile(SharedState& state, LibraryClearRun& run, ClearedFolder& entry, dm::DmFolderPtr& folder,
                   dm::DmProfilePtr& profile) {
  const dm::DmLibraryPtr library = profile->Library();
  ShowStatus(state, QStringLiteral("Removing folder \"%1\" (#%2) from library %3")
                        .arg(profile->Name(), QString::number(profile->Number()),
                             library ? library->Name() : QString()));
  const bool deleted = profile->Delete(3);
  WriteLog(state, DashLine());
  if (deleted) {
    entry.Removed = true;
    ++run.RemovedCount;
    return;
  }
  const dm::DmErrorInfo error = profile->ErrorInfo();
  WriteLog(state, QStringLiteral("Error #%1 - %2: cannot delete profiled item  #%3")
                      .arg(QString::number(error.Number), error.Text, QString::number(profile->Number())));
  profile->Close();
  WriteLog(state, DashLine());
  folder.reset();
  profile.reset();
  RefreshClientViews(state);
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

void RemoveFolder(SharedState& state, LibraryClearRun& run, const ClearServices& services,
                  ClearedFolder& entry, dm::DmFolderPtr& folder, dm::DmProfilePtr& profile) {
  folder = OpenListedFolder(state, entry);
  if (!folder) {
    if (RemovedElsewhere(state, entry)) return;
    WriteLog(state, QStringLiteral("Error: Unable to open folder #%1 in library %2")
                        .arg(QString::number(entry.Number), entry.Library));
    ++run.ErrorCount;
    return;
  }
  if (!CheckRights(state, run, folder)) return;
  entry.Name = folder->Name();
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
  refused += RemoveFromParents(state, profile);
  int key = 0;
  if (!ReadFolderKey(state, run, entry, &key)) return;
  const int errorsBefore = run.ErrorCount;
  DeleteProfile(state, run, entry, folder, profile);
  if (entry.Removed && key != 0) RemoveTrusteesOfRemovedItem(state, key);
  if (refused == 0 || run.ErrorCount != errorsBefore) return;
  // The removals refused on the way leave links the library check objects to, or a folder kept.
  ++run.ErrorCount;
  WriteLog(state, QStringLiteral("Error: %1 removal(s) from folder #%2 or its parents were refused")
                      .arg(QString::number(refused), QString::number(entry.Number)));
  WriteLog(state, DashLine());
}

// Handles the listed folders from `from` on, until the user stops the run.
void RemoveListedFolders(SharedState& state, LibraryClearRun& run, const ClearServices& services,
                         size_t from) {
  for (size_t i = from; i < run.Folders.size(); ++i) {
    if (state.Run.CancelFlag) break;
    dm::DmFolderPtr folder;
    dm::DmProfilePtr profile;
    RunCountedStep(state, run.ErrorCount,
                   QStringLiteral("folder #%1 in library %2 was removed")
                       .arg(QString::number(run.Folders[i].Number), run.Folders[i].Library),
                   [&] { RemoveFolder(state, run, services, run.Folders[i], folder, profile); });
    WriteLog(state, DashLine());
    folder.reset();
    if (profile) Skippable([&] { profile->Close(); });
    SetLabel(state, "LabelRead", QString::number(i + 1));
  }
}

// A filing at work beside the clear makes folders while the clear takes their parents apart: each
// pass reads the list again and removes those made meanwhile, so that none is left behind with no
// link to it. Filing that outlasts the passes leaves its newest folders, which are named.
constexpr int kFolderPasses = 10;

void ReportFoldersLeft(SharedState& state, LibraryClearRun& run, size_t from) {
  QStringList numbers;
  for (size_t i = from; i < run.Folders.size(); ++i) numbers << QString::number(run.Folders[i].Number);
  ++run.ErrorCount;
  LogWithDash(state, QStringLiteral("Error: %1 folder(s) made in library %2 while the folders were removed "
                                    "were left: #%3")
                         .arg(QString::number(numbers.size()), run.ClearedLibrary,
                              numbers.join(QStringLiteral(", #"))));
}

}  // namespace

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
