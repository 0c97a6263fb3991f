// The mirror rows: an item of a folder that lives in another library has one FOLDER_ITEM row there
// for its place in the folder, written or refreshed here after the folder's own chain.
#include <QStringList>
#include <vector>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "filing/FolderChain.h"

namespace amb {

namespace {

// The document numbers of the folder's mirror rows in one item library, read once while the
// following items belong to the same library.
// What a mirror row holds that the sort keeps up to date.
struct MirrorRow {
  int Docnumber = 0;
  QString State;  // ISFIRST, NEXT, PARENT_VERSION, REMOTE_SYSTEM_ID
};

struct KnownMirrors {
  QString Library;
  std::vector<MirrorRow> Rows;
  const MirrorRow* Find(int docnumber) const {
    for (const MirrorRow& row : Rows)
      if (row.Docnumber == docnumber) return &row;
    return nullptr;
  }
};

QString MirrorState(const QString& isFirst, double next, double version, double remoteId) {
  return QStringLiteral("%1|%2|%3|%4")
      .arg(Trim(isFirst).toUpper(), FormatWhole(next), FormatWhole(version), FormatWhole(remoteId));
}

int FolderVersion(SharedState& state, int parent) {
  return ClampToInt(RunForNumber(
      state,
      QStringLiteral("SELECT VERSION_ID FROM [OWNER].VERSIONS WHERE DOCNUMBER = %1 ORDER BY VERSION_ID")
          .arg(parent)));
}

// False when the rows could not be read: none of them is known, which is not the same as none there.
bool ReadKnownMirrors(SharedState& state, int parent, const QString& folderLibrary, KnownMirrors& known) {
  const std::optional<int> read = RunForRowCount(
      state, QStringLiteral(
                 "SELECT DOCNUMBER, ISFIRST, %4, PARENT_VERSION, REMOTE_SYSTEM_ID FROM [OWNER].FOLDER_ITEM "
                 "WHERE LIBRARY = %1 AND PARENT = %2 AND PARENT_LIBRARY = %3")
                 .arg(RemoteLibraryIdSql(ConnectedLibraryName(state)), QString::number(parent),
                      RemoteLibraryIdSql(folderLibrary), NextColumn(state)));
  const int rows = read.value_or(0);
  for (int i = 0; i < rows; ++i) {
    const int docnumber = ValAsInt(SqlValue(state, 1));
    if (docnumber != 0)
      known.Rows.push_back({docnumber, MirrorState(SqlValue(state, 2), SqlNumber(state, 3),
                                                   SqlNumber(state, 4), SqlNumber(state, 5))});
    if (!SqlNextRow(state)) break;
  }
  ReleaseSqlResults(state);
  return read.has_value();
}

// True when a row was added.
bool InsertMirror(SharedState& state, int parent, const QString& folderLibrary, const ChainItem& item,
                  int folderVersion, bool first) {
  const int key = NextSystemKey(state);
  if (key == 0) {
    WriteLog(state,
             QStringLiteral("Error: Unable to retrieve System_ID for inserting new row - cannot continue."));
    WriteLog(state, DashLine());
    return false;
  }
  RunSQL(
      state,
      QStringLiteral(
          "INSERT INTO [OWNER].FOLDER_ITEM (SYSTEM_ID, PARENT, DOCNUMBER, PARENT_LIBRARY, LIBRARY, ISFIRST, %1, REMOTE_SYSTEM_ID, NODE_TYPE, DISPLAYNAME, PARENT_VERSION, VERSION_TYPE, STATUS, FOLDERREMLIB_RO, FOLDERDOCNO_RO) "
          "SELECT %2, %3, %4, PL.SYSTEM_ID, RL.SYSTEM_ID, '%5', 0, %6, '%7', '%8', %9, 'R', 0, 0, 0 "
          "FROM [OWNER].REMOTE_LIBRARIES PL, [OWNER].REMOTE_LIBRARIES RL "
          "WHERE PL.LIBRARY_NAME = '%10' AND RL.LIBRARY_NAME = '%11'")
          .arg(NextColumn(state), QString::number(key), QString::number(parent),
               FormatWhole(Val(item.Docnumber)), first ? QStringLiteral("Y") : QStringLiteral("N"),
               FormatWhole(Val(item.SystemId)), FixSQLText(item.NodeType), FixSQLText(item.DisplayName),
               QString::number(folderVersion), FixSQLText(folderLibrary), FixSQLText(item.ItemLibrary)));
  const bool added =
      !SqlFailed(state) && state.Session.SQLObject && state.Session.SQLObject->RowsAffected() > 0;
  ReleaseSqlResults(state);
  return added;
}

// A mirror row that already holds its place, version and link is not written again.
void RefreshMirror(SharedState& state, int parent, const ChainItem& item, int folderVersion,
                   const MirrorRow& row) {
  if (row.State == MirrorState(QStringLiteral("N"), 0, folderVersion, Val(item.SystemId))) return;
  RunAndRelease(state, QStringLiteral("UPDATE [OWNER].FOLDER_ITEM "
                                      "SET ISFIRST = 'N', PARENT_VERSION = %1, REMOTE_SYSTEM_ID = %2, %3 = 0 "
                                      "WHERE DOCNUMBER = %4 AND PARENT = %5 AND PARENT_LIBRARY = %6")
                           .arg(QString::number(folderVersion), FormatWhole(Val(item.SystemId)),
                                NextColumn(state), FormatWhole(Val(item.Docnumber)), QString::number(parent),
                                RemoteLibraryIdSql(item.ParentLibrary)));
}

}  // namespace

bool WriteMirrorRows(SharedState& state, int parent, const QString& folderLibrary,
                     const std::vector<ChainItem>& items) {
  ShowStatus(state,
             QStringLiteral("Sorting %1 item(s) in folder #%2 in library %3 - pass #2")
                 .arg(QString::number(items.size()), QString::number(parent), ConnectedLibraryName(state)));
  WriteLog(state, DashLine());
  const int folderVersion = FolderVersion(state, parent);
  bool inserted = false;
  KnownMirrors known;
  const int count = static_cast<int>(items.size());
  for (int i = 1; i <= count; ++i) {
    const ChainItem& item = items[static_cast<size_t>(i - 1)];
    if (item.ItemLibrary.isEmpty() || SameLibrary(item.ItemLibrary, folderLibrary)) continue;
    // A library that cannot be connected is never stood in for by another: the item is passed over.
    if (!ConnectLibrary(state, item.ItemLibrary)) {
      WriteLog(state, QStringLiteral("Warning: Unable to connect to library %1 - no mirror row for item #%2")
                          .arg(item.ItemLibrary, item.Docnumber));
      continue;
    }
    const QString library = ConnectedLibraryName(state);
    if (library != known.Library) known = {};
    if (i % 10 == 0 && state.Ui)
      state.Ui->SetStatusText(
          QStringLiteral("Sorting folder #%1 - pass #2 (item #%2 of %3) in library %4")
              .arg(QString::number(parent), QString::number(i), QString::number(count), library));
    if (known.Rows.empty() && !ReadKnownMirrors(state, parent, folderLibrary, known)) {
      // Rows that could not be read may be there: a row added now could be a second one.
      WriteLog(state, QStringLiteral("Warning: Unable to read the mirror rows of library %1 - no mirror row "
                                     "for item #%2")
                          .arg(library, item.Docnumber));
      continue;
    }
    const int docnumber = ValAsInt(item.Docnumber);
    if (const MirrorRow* row = known.Find(docnumber)) {
      RefreshMirror(state, parent, item, folderVersion, *row);
    } else {
      if (InsertMirror(state, parent, folderLibrary, item, folderVersion, known.Rows.empty()))
        known.Rows.push_back(
            {docnumber, MirrorState(QStringLiteral("N"), 0, folderVersion, Val(item.SystemId))});
      inserted = true;
    }
    known.Library = library;
  }
  return inserted;
}

}  // namespace amb
