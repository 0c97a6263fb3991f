/*
 * Handles one FOLDER_ITEM row, named by its SYSTEM_ID. ProcessFolderItem picks the row's library,
 * adds a results row and calls HandleLink. HandleLink reads the row as a Link, drops rows
 * NotHandled rejects, and climbs through the folders holding the parent until one whose
 * upper-cased PATH starts with the prefix FindSystemFolder checks. A document under such a folder
 * is moved with MoveDoc, given the folder's metadata with SyncData, marked HAS_PROPS 'X' and
 * queued in NEEDS_FOLDERING. The connected library changes often along the way, so
 * ProcessFolderItem reconnects the entry library and restores the caption at its end.
 */
#include "filing/FolderItemHandler.h"

#include <exception>
#include <utility>
#include <vector>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlRunner.h"
#include "filing/MoveDoc.h"
#include "filing/SyncData.h"
#include "platform/dm/DmDocuments.h"

namespace amb {

namespace {

struct Link {
  int Parent = 0;
  int Docnumber = 0;
  QString ParentLibrary;
  QString ItemLibrary;
  QString HasProps;
  QString NodeType;
};

Link ReadLink(SharedState& state, int SID) {
  Link link;
  RunSQL(state,
         QStringLiteral(
             "SELECT FI.PARENT, FI.DOCNUMBER, PL.LIBRARY_NAME, RL.LIBRARY_NAME, FI.HAS_PROPS, FI.NODE_TYPE "
             "FROM [OWNER].FOLDER_ITEM FI, [OWNER].REMOTE_LIBRARIES PL, [OWNER].REMOTE_LIBRARIES RL "
             "WHERE FI.PARENT_LIBRARY = PL.SYSTEM_ID AND FI.LIBRARY = RL.SYSTEM_ID AND FI.SYSTEM_ID = ") +
             QString::number(SID));
  // Numbers go through Val and are clamped to int. Text columns are kept untrimmed, so the
  // comparisons in NotHandled are exact.
  link.Parent = ClampToInt(Val(SqlValue(state, 1)));
  link.Docnumber = ClampToInt(Val(SqlValue(state, 2)));
  link.ParentLibrary = SqlValue(state, 3);
  link.ItemLibrary = SqlValue(state, 4);
  link.HasProps = SqlValue(state, 5);
  link.NodeType = SqlValue(state, 6);
  ReleaseSqlResults(state);
  return link;
}

// The reason the link is not one to handle; empty when it is.
QString NotHandled(SharedState& state, const Link& link) {
  const QString item = QStringLiteral("Item #") + QString::number(link.Docnumber);
  const QString withParent = item + QStringLiteral(" with parent #") + QString::number(link.Parent);
  // The first match wins. HAS_PROPS must be exactly "G", a folder node is refused, and a zero
  // DOCNUMBER or PARENT is refused. Only after those checks is the item library connected to ask
  // the profile's application.
  if (link.HasProps != QLatin1String("G"))
    return item + QStringLiteral(" will not be processed because it's HAS_PROPS value is '") + link.HasProps +
           u'\'';
  if (link.NodeType == QLatin1String("F"))
    return item + QStringLiteral(" will not be processed because it's NODE_TYPE value is 'F' (Folder)");
  if (link.Docnumber == 0 || link.Parent == 0)
    return withParent +
           QStringLiteral(" will not be processed because it's DOCNUMBER or PARENT value is zero (0)");
  // This connection is left in place. If the item library cannot be connected, the application
  // check is skipped and the link is handled.
  if (ConnectLibrary(state, link.ItemLibrary) &&
      RunForValue(
          state,
          QStringLiteral("SELECT APPLICATION FROM [OWNER].APPS "
                         "WHERE SYSTEM_ID = (SELECT APPLICATION FROM [OWNER].PROFILE WHERE DOCNUMBER = %1)")
              .arg(link.Docnumber))
              .toUpper() == QLatin1String("FOLDER"))
    return withParent + QStringLiteral(" will not be processed because it is a FOLDER");
  return {};
}

struct SystemFolder {
  bool Found = false;
  bool IsParent = false;  // the link's own parent
  QString Path;
};

// Up from the link's parent through every folder that holds it, each once, until a folder of the
// system's own.
SystemFolder FindSystemFolder(SharedState& state, const Link& link) {
  // A breadth-first walk over (number, library) pairs. It indexes rather than iterating because
  // push_back may reallocate while the loop reads. Each pair joins once, so a folder held twice,
  // or a cycle, still ends the walk. For parent 34 in library A, ("34", A) is checked first and
  // its holders are appended after it.
  std::vector<std::pair<QString, QString>> folders{{QString::number(link.Parent), link.ParentLibrary}};
  for (size_t i = 0; i < folders.size(); ++i) {
    const auto [number, library] = folders[i];
    // A folder whose library cannot be connected is skipped, and its own holders are never read.
    if (!ConnectLibrary(state, library)) continue;
    const QString path =
        RunForValue(state, QStringLiteral("SELECT PATH FROM [OWNER].FOLDER WHERE DOCNUMBER = ") + number)
            .toUpper();
    if (path.left(9) == QLatin1String("AMBRELLIS")) {
      LogWithDash(state, QStringLiteral("Folder #") + number + QStringLiteral(" has path \"") + path + u'"');
      // IsParent holds only for the first pair, the link's own parent.
      return {true, i == 0, path};
    }
    RunSQL(state,
           QStringLiteral(
               "SELECT FI.PARENT, PL.LIBRARY_NAME FROM [OWNER].FOLDER_ITEM FI, [OWNER].REMOTE_LIBRARIES PL "
               "WHERE FI.PARENT_LIBRARY = PL.SYSTEM_ID AND FI.DOCNUMBER = ") +
               number + QStringLiteral(" AND FI.NODE_TYPE = 'F' AND FI.LIBRARY = ") +
               RemoteLibraryIdSql(library) + QStringLiteral(" ORDER BY PL.LIBRARY_NAME, FI.PARENT"));
    if (!SqlFailed(state) && state.Session.SQLObject && state.Session.SQLObject->RowCount() > 0) {
      // After RunSQL the first row is current, so it is read before stepping. A parent of 0 is
      // never queued.
      do {
        const int parent = ClampToInt(Val(SqlValue(state, 1)));
        const std::pair<QString, QString> entry{QString::number(parent), SqlValue(state, 2)};
        if (parent != 0 && std::find(folders.begin(), folders.end(), entry) == folders.end())
          folders.push_back(entry);
      } while (SqlNextRow(state) != 0);
    }
    ReleaseSqlResults(state);
  }
  return {};
}

// The document leaves its other folders, takes the folder's metadata, and is queued to be filed again.
bool MoveIntoSystemFolder(SharedState& state, int SID, const QString& SID_Library,
                          const QString& entryLibrary, const Link& link) {
  // SyncData runs only after MoveDoc succeeded. Either failure returns false, with nothing marked
  // or queued.
  state.Pipeline.CurrentDocNumber = 0;
  ConnectLibrary(state, entryLibrary);
  bool result = MoveDoc(state, link.Parent, link.Docnumber, link.ParentLibrary, link.ItemLibrary, 0);
  if (result) {
    result = SyncData(state, link.Parent, link.Docnumber, link.ParentLibrary, link.ItemLibrary,
                      QStringLiteral("FI"), 0);
    if (!result)
      LogWithDash(state, QStringLiteral("Error: Unable to synchronize folder #%1 metadata with document #%2")
                             .arg(QString::number(link.Parent), QString::number(link.Docnumber)));
  }
  if (!result) return false;
  // A failed connection skips the mark, but the move still counts as done.
  if (ConnectLibrary(state, SID_Library))
    RunAndRelease(
        state,
        QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET HAS_PROPS = 'X' WHERE LIBRARY = 0 AND SYSTEM_ID = ") +
            QString::number(SID));
  // The document is queued only when NEEDS_FOLDERING has no row with its number, so handling it
  // again adds no duplicate.
  if (ConnectLibrary(state, link.ItemLibrary) &&
      RunForNumber(state, QStringLiteral("SELECT COUNT(*) FROM [OWNER].NEEDS_FOLDERING WHERE SID = ") +
                              QString::number(link.Docnumber)) == 0)
    RunAndRelease(
        state,
        QStringLiteral(
            "INSERT INTO [OWNER].NEEDS_FOLDERING (SID, STATUS, LOCKED_BY, RETRY_COUNT, DOCSTATUS, TABLE_NAME) "
            "SELECT DOCNUMBER, 0, '', 0, STATUS, 'PROFILE' FROM [OWNER].PROFILE "
            "WHERE DOCNUMBER = ") +
            QString::number(link.Docnumber));
  return true;
}

// The handling once the row's library is connected; `status` gets the text for the results list.
bool HandleLink(SharedState& state, int SID, const QString& SID_Library, const QString& entryLibrary,
                QString& status) {
  ShowStatus(state, QStringLiteral("Identifying information for folder item with system_id #%1 in library %2")
                        .arg(QString::number(SID), ConnectedLibraryName(state)));
  WriteLog(state, DashLine());
  const Link link = ReadLink(state, SID);
  if (const QString reason = NotHandled(state, link); !reason.isEmpty()) {
    LogWithDash(state, reason);
    status = QStringLiteral("Not processed");
    return true;
  }
  // NotHandled may have left the item library connected.
  ConnectLibrary(state, SID_Library);
  ShowStatus(state,
             QStringLiteral("Determining whether folder item with system_id #%1 is in a Ambrellis").arg(SID));
  WriteLog(state, DashLine());
  const SystemFolder folder = FindSystemFolder(state, link);
  if (!folder.Found) {
    status = QStringLiteral("Item #%1 is not in any Ambrellis in library %2")
                 .arg(QString::number(link.Docnumber), ConnectedLibraryName(state));
    return true;
  }
  // After a first-pair match the connected library is the link's parent library. An item from
  // another library has its non-folder rows in this parent marked 'X' there.
  if (folder.IsParent && !SameLibrary(link.ItemLibrary, ConnectedLibraryName(state))) {
    LogWithDash(state, QStringLiteral("Setting HAS_PROPS for document #%1 in folder #%2 that has path \"%3\"")
                           .arg(QString::number(link.Docnumber), QString::number(link.Parent), folder.Path));
    RunAndRelease(state, QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET HAS_PROPS = 'X' "
                                        "WHERE DOCNUMBER = %1 "
                                        "AND NODE_TYPE <> 'F' AND LIBRARY = %2 AND PARENT = %3 "
                                        "AND PARENT_LIBRARY = %4 ")
                             .arg(QString::number(link.Docnumber), RemoteLibraryIdSql(link.ItemLibrary),
                                  QString::number(link.Parent), RemoteLibraryIdSql(link.ParentLibrary)));
  }
  return MoveIntoSystemFolder(state, SID, SID_Library, entryLibrary, link);
}

// Returns the new row's index, or -1 without a UI. *column is the status cell: 2 for SID, stamp,
// status; 3 when the library follows the SID.
int AddResultsRow(SharedState& state, int SID, const QString& library, int* column) {
  if (!state.Ui) return -1;
  const QString stamp = state.Now().toString(QStringLiteral("yy/MM/dd-HH:mm:ss"));
  const bool oneLibrary = state.Session.LibsObject && state.Session.LibsObject->Count() == 1;
  *column = oneLibrary ? 2 : 3;
  return state.Ui->AddResultRow(
      oneLibrary ? QStringList{QString::number(SID), stamp, QStringLiteral("Working...")}
                 : QStringList{QString::number(SID), library, stamp, QStringLiteral("Working...")});
}

}  // namespace

bool ProcessFolderItem(SharedState& state, int SID, const QString& SID_Library) {
  const QString savedStatus = state.Ui ? state.Ui->StatusText() : QString();
  const QString entryLibrary = ConnectedLibraryName(state);
  // A refused start or a SID of 0 returns false, and a disabled option returns true. All three
  // happen before any row is added or library changed.
  if (!LibraryCommandMayStart(state, QStringLiteral("ProcessFolderItem"))) return false;
  if (SID == 0) return false;
  if (state.Rules.ReprofileOnMove == 0) {
    LogWithDash(state, QStringLiteral(
                           "Re-Profile on folder item move option is disabled - not processing folder item"));
    return true;
  }
  const QString library = Trim(SID_Library).isEmpty() ? entryLibrary : SID_Library;
  bool result = false;
  QString status;
  int row = -1;
  int column = 0;
  // A std::exception is logged and counts as a failure, and the clean-up below still runs.
  try {
    ConnectLibrary(state, library);
    row = AddResultsRow(state, SID, library, &column);
    result = HandleLink(state, SID, library, entryLibrary, status);
  } catch (const std::exception& e) {
    LogError(state, 0, QStringLiteral("ProcessFolderItem"), QString::fromLocal8Bit(e.what()));
    result = false;
  }
  WriteLog(state, DashLine());
  // The entry library is reconnected, and the session's folder and profile objects are released,
  // with the profile closed first.
  ConnectLibrary(state, entryLibrary);
  state.Session.FolderObject.reset();
  if (state.Session.ProfileObject) state.Session.ProfileObject->Close();
  state.Session.ProfileObject.reset();
  if (state.Ui && row >= 0) {
    state.Ui->SetResultCell(row, column,
                            !result            ? QStringLiteral("Error")
                            : status.isEmpty() ? QStringLiteral("Finished")
                                               : status);
    // With CheckLogMethod at 0, every successful row is removed, including "Not processed" ones,
    // since those return true.
    if (state.Ui->CheckValue(QStringLiteral("CheckLogMethod")) == 0 && result) state.Ui->RemoveResultRow(row);
  }
  if (state.Ui) state.Ui->SetStatusText(savedStatus);
  WriteLog(state, QStringLiteral("Finished processing folder item #") + QString::number(SID));
  WriteLog(state, EqualsLine());
  return result;
}

}  // namespace amb
