#include "tools/folders/FolderRemoval.h"

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/LibraryFaults.h"
#include "common/sql/FolderChainLock.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/TableProbes.h"
#include "filing/FolderSort.h"
#include "platform/dm/DmDocuments.h"
#include "security/ClientViews.h"
#include "tools/folders/ChainUnlink.h"
#include "tools/folders/FolderSqlRows.h"
#include "tools/folders/HardDeletion.h"

namespace amb {

namespace {

struct SubFolderLink {
  QString Parent;
  QString Docnumber;
  QString ParentLibrary;
  QString ItemLibrary;
};

struct ParentLink {
  QString Parent;
  QString Library;
};

std::vector<SubFolderLink> ReadSubFolderLinks(SharedState& state, int parent) {
  const QString library = ConnectedLibraryName(state);
  ShowStatus(state, QStringLiteral("Retrieving contents of folder #%1 in library %2 (2)")
                        .arg(QString::number(parent), library));
  WriteLog(state, DashLine());
  const QueryRows read = ReadRows(
      state,
      FolderLinkRowsSql(QStringLiteral("FI.NODE_TYPE = 'F' AND FI.PARENT = %1 AND PL.LIBRARY_NAME = '%2'")
                            .arg(QString::number(parent), FixSQLText(library))),
      4);
  std::vector<SubFolderLink> links;
  for (const QStringList& row : NumberedRows(read)) links.push_back({row[0], row[1], row[2], row[3]});
  return links;
}

QString SubFolderLinkDelete(const SubFolderLink& link) {
  return QStringLiteral(
             "DELETE FROM [OWNER].FOLDER_ITEM "
             "WHERE PARENT = %1 AND DOCNUMBER = %2 AND PARENT_LIBRARY = %3 AND LIBRARY = %4")
      .arg(FormatWhole(Val(link.Parent)), FormatWhole(Val(link.Docnumber)),
           RemoteLibraryIdSql(link.ParentLibrary), RemoteLibraryIdSql(link.ItemLibrary));
}

void DeleteSubFolderLinks(SharedState& state, const std::vector<SubFolderLink>& links) {
  if (links.empty()) return;
  ShowStatus(state, QStringLiteral("A total of %1 folder item(s) will be removed").arg(links.size()));
  WriteLog(state, DashLine());
  for (auto link = links.rbegin(); link != links.rend(); ++link) {
    Skippable([&] {
      ShowStatus(state, QStringLiteral("Clearing item(s) from folder #%1 in library %2")
                            .arg(FormatWhole(Val(link->Parent)), link->ParentLibrary));
      WriteLog(state, DashLine());
      if (!ConnectLibrary(state, link->ParentLibrary)) return;
      RunAndRelease(state, SubFolderLinkDelete(*link));
      // The sub-folder's own library keeps a copy of the link.
      if (link->ItemLibrary != link->ParentLibrary && ConnectLibrary(state, link->ItemLibrary))
        RunAndRelease(state, SubFolderLinkDelete(*link));
    });
  }
}

std::vector<ParentLink> ReadParentLinks(SharedState& state, int parent, const QString& folderLibrary) {
  const QueryRows read = ReadRows(
      state,
      QStringLiteral("SELECT FI.PARENT, PL.LIBRARY_NAME "
                     "FROM [OWNER].FOLDER_ITEM FI, [OWNER].REMOTE_LIBRARIES PL "
                     "WHERE FI.PARENT_LIBRARY = PL.SYSTEM_ID AND FI.DOCNUMBER = %1 AND FI.LIBRARY = %2")
          .arg(QString::number(parent), RemoteLibraryIdSql(folderLibrary)),
      2);
  std::vector<ParentLink> links;
  for (const QStringList& row : NumberedRows(read)) links.push_back({row[0], row[1]});
  return links;
}

QString ParentLinkCondition(int parent, const QString& folderLibrary, const ParentLink& link) {
  return QStringLiteral("PARENT = %1 AND DOCNUMBER = %2 AND LIBRARY = %3 AND PARENT_LIBRARY = %4")
      .arg(FormatWhole(Val(link.Parent)), QString::number(parent), RemoteLibraryIdSql(folderLibrary),
           RemoteLibraryIdSql(link.Library));
}

// The platform takes the folder out of the holder: it hands the link's place in the holder's chain
// on and deletes the link, with the copy the folder's own library keeps, in one transaction, so that
// a stop never leaves the holder's chain without a row it links. False when it could not.
bool RemoveThroughPlatform(SharedState& state, int folder, const QString& folderLibrary, int holder,
                           const QString& holderLibrary) {
  const dm::DmLibraryPtr holdersLibrary = FindSessionLibrary(state, holderLibrary);
  const dm::DmLibraryPtr library = FindSessionLibrary(state, folderLibrary);
  if (!holdersLibrary || !library) return false;
  const dm::DmFolderPtr holding = holdersLibrary->OpenFolder(holder);
  const dm::DmFolderPtr taken = holding ? library->OpenFolder(folder) : nullptr;
  if (taken && holding->RemoveSubFolder(taken)) return true;
  if (holding) NoteObjectFault(state, holderLibrary, holding->LastError());
  return false;
}

}  // namespace

bool TakeOutOfHolder(SharedState& state, int folder, const QString& folderLibrary, int holder,
                     const QString& holderLibrary) {
  // The holder's chain is held, so that no filing appends to it meanwhile.
  FolderChainLock lock(state, holder, holderLibrary);
  if (!MayWorkUnderLock(lock.Take(), [&] {
        WriteLog(state,
                 lock.StillHeldWarning(QStringLiteral("folder #%1 stays in it for a later run").arg(folder)));
      }))
    return false;
  if (RemoveThroughPlatform(state, folder, folderLibrary, holder, holderLibrary)) return true;
  // By SQL where the platform could not: a link whose place could not be handed on stays.
  const QString condition =
      QStringLiteral("PARENT = %1 AND DOCNUMBER = %2 AND LIBRARY = %3 AND PARENT_LIBRARY = %4")
          .arg(QString::number(holder), QString::number(folder), RemoteLibraryIdSql(folderLibrary),
               RemoteLibraryIdSql(holderLibrary));
  if (!UnlinkFromChains(state, condition)) return false;
  bool failed = false;
  RunChange(state, QStringLiteral("DELETE FROM [OWNER].FOLDER_ITEM WHERE ") + condition, &failed);
  return !failed;
}

namespace {

// The folder leaves every folder that holds it. Each holder is sorted in its own library only: its
// sort writes the mirror rows, and the same number names another folder in any other library.
// False when a link stayed.
bool DeleteParentLinks(SharedState& state, int parent, const QString& folderLibrary, int sortValue) {
  const std::vector<ParentLink> links = ReadParentLinks(state, parent, folderLibrary);
  if (links.empty()) {
    WriteLog(state, QStringLiteral("No parents found for folder #%1 in library %2")
                        .arg(QString::number(parent), folderLibrary));
    WriteLog(state, DashLine());
    return true;
  }
  bool allGone = true;
  for (const ParentLink& link : links) {
    bool gone = false;
    Skippable([&] {
      if (!ConnectLibrary(state, link.Library)) return;
      if (!TakeOutOfHolder(state, parent, folderLibrary, ValAsInt(link.Parent), link.Library)) return;
      gone = true;
      if (sortValue == kSortAfterRemoval) SortFolders(state, ValAsInt(link.Parent), link.Library, 0);
      if (link.Library != folderLibrary && ConnectLibrary(state, folderLibrary))
        RunAndRelease(state, QStringLiteral("DELETE FROM [OWNER].FOLDER_ITEM WHERE ") +
                                 ParentLinkCondition(parent, folderLibrary, link));
    });
    if (!gone) allGone = false;
  }
  return allGone;
}

// The path a system folder takes while it is being removed, followed by its profile's SYSTEM_ID. A
// stop anywhere in its removal leaves it findable by this path; the duplicate search, which finds
// folders by name and place, may not find it any more once its links are gone. The SYSTEM_ID finds
// the profile's trustee rows after a stop past the profile's delete.
const QString kRemovalUnderWay = QStringLiteral("AMBRELLIS ~REMOVAL UNDER WAY~");

// What is left of a marked folder whose profile is gone: its trustee rows, project links and its
// FOLDER row, which goes last.
void FinishRemains(SharedState& state, const QString& docnumber, const QString& path) {
  bool failed = !DeleteProfileRemains(state, docnumber, path.mid(kRemovalUnderWay.size()));
  if (!failed)
    RunChange(state,
              QStringLiteral("DELETE FROM [OWNER].FOLDER "
                             "WHERE DOCNUMBER = %1 AND %2 "
                             "AND NOT EXISTS (SELECT 1 FROM [OWNER].PROFILE WHERE DOCNUMBER = %1)")
                  .arg(docnumber, MarkedFolders()),
              &failed);
  if (failed)
    WriteLog(state, QStringLiteral("Error: The removal of folder #%1 in library %2 could not be finished")
                        .arg(docnumber, ConnectedLibraryName(state)));
}

}  // namespace

bool MarkFolderRemoval(SharedState& state, int folder) {
  const QueryRows id = ReadRows(
      state, QStringLiteral("SELECT SYSTEM_ID FROM [OWNER].PROFILE WHERE DOCNUMBER = %1").arg(folder), 1);
  bool failed = id.Failed;
  if (!failed)
    RunChange(
        state,
        QStringLiteral("UPDATE [OWNER].FOLDER SET PATH = '%1 %2' "
                       "WHERE DOCNUMBER = %3 AND UPPER(PATH) LIKE 'AMBRELLIS%'")
            .arg(kRemovalUnderWay, id.Rows.empty() ? QString() : FormatWhole(Val(id.Rows.front().front())),
                 QString::number(folder)),
        &failed);
  if (failed)
    WriteLog(state,
             QStringLiteral("Error: Folder #%1 in library %2 could not be marked for removal - it was kept")
                 .arg(QString::number(folder), ConnectedLibraryName(state)));
  return !failed;
}

QString MarkedFolders() {
  return QStringLiteral("PATH LIKE '%1%'").arg(kRemovalUnderWay);
}

bool ClearAndRemoveFolder(SharedState& state, int Parent, const QString& Folder_Library, int SortValue,
                          bool* removedHere) {
  if (removedHere) *removedHere = false;
  if (Folder_Library.isEmpty() || Parent == 0) return true;
  const QString entryLibrary = ConnectedLibraryName(state);
  const QString entryStatus = state.Ui ? state.Ui->StatusText() : QString();
  if (!ConnectLibrary(state, Folder_Library)) return false;
  state.Run.SaveFlags = 3;
  bool marked = false;
  Skippable([&] { marked = MarkFolderRemoval(state, Parent); });
  if (!marked) {
    Skippable([&] {
      if (!entryLibrary.isEmpty()) ConnectLibrary(state, entryLibrary);
    });
    return false;
  }
  Skippable([&] { DeleteSubFolderLinks(state, ReadSubFolderLinks(state, Parent)); });
  RefreshClientViews(state);
  bool unlinked = false;
  Skippable([&] {
    ShowStatus(state, QStringLiteral("Removing folder #%1 from parent folders in library %2")
                          .arg(QString::number(Parent), Folder_Library));
    WriteLog(state, DashLine());
    unlinked =
        ConnectLibrary(state, Folder_Library) && DeleteParentLinks(state, Parent, Folder_Library, SortValue);
  });
  RefreshClientViews(state);
  // A folder still filed somewhere stays, marked, for a later run: its deletion would take the
  // link out of a chain that is not held.
  bool removed = false;
  if (unlinked) Skippable([&] { removed = RemoveDocUsingSQL(state, Parent, Folder_Library, removedHere); });
  if (state.Ui) state.Ui->SetStatusText(entryStatus);
  Skippable([&] {
    if (!entryLibrary.isEmpty()) ConnectLibrary(state, entryLibrary);
  });
  return removed;
}

int FinishStoppedRemovals(SharedState& state) {
  const QString library = ConnectedLibraryName(state);
  int removed = 0;
  Skippable([&] {
    const QueryRows marked =
        ReadRows(state,
                 QStringLiteral("SELECT DOCNUMBER FROM [OWNER].FOLDER "
                                "WHERE %1 "
                                "AND DOCNUMBER IN (SELECT DOCNUMBER FROM [OWNER].PROFILE) ORDER BY DOCNUMBER")
                     .arg(MarkedFolders()),
                 1);
    for (const QStringList& row : NumberedRows(marked)) {
      WriteLog(state,
               QStringLiteral("Finishing the removal of folder #%1 in library %2").arg(row[0], library));
      bool removedHere = false;
      Skippable([&] { ClearAndRemoveFolder(state, ValAsInt(row[0]), library, 0, &removedHere); });
      if (removedHere) ++removed;
    }
    const QueryRows left =
        ReadRows(state,
                 QStringLiteral("SELECT DOCNUMBER, PATH FROM [OWNER].FOLDER "
                                "WHERE %1 AND DOCNUMBER NOT IN (SELECT DOCNUMBER FROM [OWNER].PROFILE)")
                     .arg(MarkedFolders()),
                 2);
    for (const QStringList& row : NumberedRows(left))
      Skippable([&] { FinishRemains(state, FormatWhole(Val(row[0])), row[1]); });
  });
  return removed;
}

}  // namespace amb
