/*
 * Reads the connected library's NEEDS_FOLDERING queue into the model and carries out the row
 * commands on it. RefreshMe fills the model from two reads: document rows joined to their profile
 * details, then folder-item rows when the queue has a TABLE_NAME column. After that, every cell is
 * looked up through the model by header name. Remove and ResetLock build each row's WHERE clause
 * from its kind, SID and the status and holder shown in its cells. Both skip rows held by live
 * workstations unless the user agrees, and both count rows left because they had changed. Remove,
 * ResetLock and DisplayProfile end by connecting the remembered library again.
 */
#include "admin/PendingRows.h"

#include <QSet>
#include <algorithm>

#include "admin/AdminLibrary.h"
#include "admin/LiveLocks.h"
#include "admin/QueryRows.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/QueueItem.h"
#include "common/library/QueueTableNames.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

namespace {

// The header under which RowSid finds each row's SID cell.
const QString kSid = QStringLiteral("SID");

QString Whole(int n) {
  return FormatWhole(n);
}

// What the commands add to their box when selected rows were left because they changed.
QString LeftRowsText(int left) {
  // Empty when no row was left, so the message ends with its count.
  if (left == 0) return {};
  return QStringLiteral(
             "\r\n\r\n%1 selected row(s) were left as they are: another workstation took, changed or "
             "filed them after the list was read. Refresh the list (F5) to see them as they are now.")
      .arg(Whole(left));
}

}  // namespace

PendingRows::PendingRows(SharedState& state) : state_(state) {}

QString PendingRows::QueueColumns(bool withTableName) const {
  // NF.SID is always the first column; ReadRows relies on this to drop rows that have no SID.
  QStringList columns{QStringLiteral("NF.SID"), QStringLiteral("NF.RETRY_COUNT"),
                      QStringLiteral("NF.LOCKED_BY"), QStringLiteral("NF.STATUS")};
  if (withTableName) columns << QStringLiteral("NF.TABLE_NAME");
  // Optional columns are added only when the library has them, so the model's headers follow the
  // library.
  if (!state_.Library.QueueMachineNameColumn.isEmpty()) columns << QStringLiteral("NF.MACHINE_NAME");
  if (!state_.Library.QueueLockTimeColumn.isEmpty()) columns << QStringLiteral("NF.LOCK_TIME");
  return columns.join(QStringLiteral(", "));
}

PendingRows::Read PendingRows::ReadRows(const QString& statement) {
  Read read;
  RunSQL(state_, statement);
  const dm::DmSqlObjectPtr& sql = state_.Session.SQLObject;
  // A missing SQL object, a failed statement or an empty result all give a Read with no headers
  // and no rows.
  if (!sql || SqlFailed(state_) || sql->RowCount() <= 0) {
    ReleaseSqlResults(state_);
    return read;
  }
  const int columns = sql->ColumnCount();
  // Result columns are numbered from 1.
  for (int c = 1; c <= columns; ++c) read.Headers << sql->ColumnName(c);
  read.Rows.reserve(static_cast<size_t>(sql->RowCount()));
  // The first row is current right after RunSQL, so it is read before advancing; SqlNextRow
  // returning 0 ends the loop.
  do {
    QStringList cells;
    cells.reserve(columns);
    for (int c = 1; c <= columns; ++c) cells << SqlValue(state_, c);
    // The first cell is NF.SID; a row without one is dropped.
    if (!cells.first().isEmpty()) read.Rows.push_back(std::move(cells));
  } while (SqlNextRow(state_) != 0);
  ReleaseSqlResults(state_);
  return read;
}

void PendingRows::RefreshMe() {
  const BusyPointer busy(state_);
  // Emptied before the reads, so a failed read leaves no rows from an earlier list.
  model_.Reset({}, {});
  const bool typed = !state_.Library.QueueTableNameColumn.isEmpty();
  // Rows with a blank TABLE_NAME are stamped PROFILE first, so the document read's filter below
  // includes them.
  if (typed)
    RunAndRelease(state_, QStringLiteral("UPDATE [OWNER].NEEDS_FOLDERING SET TABLE_NAME = 'PROFILE' "
                                         "WHERE (TABLE_NAME = '' OR TABLE_NAME IS NULL)"));
  QString documents =
      QStringLiteral(
          "SELECT %1, A.USER_ID AS \"AUTHOR\", T.USER_ID AS \"TYPIST\", D.TYPE_ID, S.APPLICATION, P.DOCNAME "
          "FROM [OWNER].NEEDS_FOLDERING NF "
          "LEFT OUTER JOIN [OWNER].PROFILE P ON P.DOCNUMBER = NF.SID "
          "LEFT OUTER JOIN [OWNER].DOCUMENTTYPES D ON D.SYSTEM_ID = P.DOCUMENTTYPE "
          "LEFT OUTER JOIN [OWNER].APPS S ON S.SYSTEM_ID = P.APPLICATION "
          "LEFT OUTER JOIN [OWNER].PEOPLE A ON A.SYSTEM_ID = P.AUTHOR "
          "LEFT OUTER JOIN [OWNER].PEOPLE T ON T.SYSTEM_ID = P.TYPIST ")
          .arg(QueueColumns(typed));
  if (typed) documents += QStringLiteral("WHERE (NF.TABLE_NAME IS NULL OR NF.TABLE_NAME = 'PROFILE') ");
  documents += QStringLiteral("ORDER BY NF.SID");
  Read all = ReadRows(documents);
  if (typed) {
    Read items = ReadRows(QStringLiteral("SELECT %1 "
                                         "FROM [OWNER].NEEDS_FOLDERING NF "
                                         "WHERE NF.TABLE_NAME = 'FOLDER_ITEM' "
                                         "ORDER BY NF.SID")
                              .arg(QueueColumns(true)));
    // If the document read is empty, the folder-item read's headers name the columns. Folder-item
    // rows carry only the queue columns, which also come first in document rows.
    if (all.Headers.isEmpty()) all.Headers = items.Headers;
    std::move(items.Rows.begin(), items.Rows.end(), std::back_inserter(all.Rows));
  }
  // An empty queue shows no headers.
  if (all.Rows.empty()) all.Headers.clear();
  model_.Reset(std::move(all.Headers), std::move(all.Rows));
  if (model_.rowCount() == 0)
    ShowMessage(state_,
                QStringLiteral("NEEDS_FOLDERING table is empty in library ") + ConnectedLibraryName(state_),
                BoxIcon::Information);
  // The caption counts the rows in the model, after rows without a SID were dropped.
  caption_ = QStringLiteral("Ambrellis Pending Rows (Total: %1)").arg(Whole(model_.rowCount()));
}

void PendingRows::SortByColumn(int column) {
  // A column outside the model's range is ignored.
  if (column < 0 || column >= model_.columnCount()) return;
  const BusyPointer busy(state_);
  // The header text is remembered, not the index, so clicking the same header again toggles the
  // order.
  model_.SortByColumn(column, sort_.Click(model_.Headers()[column]));
}

int PendingRows::RowSid(int row) const {
  // A missing or non-numeric SID reads as 0, and every command skips such rows.
  return ClampToInt(Val(model_.Cell(row, model_.ColumnOf(kSid))));
}

QString PendingRows::RowCondition(int row) const {
  // Any TABLE_NAME other than FOLDER_ITEM, blank included, makes a document row.
  const QString table = model_.Cell(row, model_.ColumnOf(QStringLiteral("TABLE_NAME"))).trimmed().toUpper();
  const QueueItemKind kind =
      table == QLatin1String("FOLDER_ITEM") ? QueueItemKind::FolderItem : QueueItemKind::Document;
  return QueueItemCondition(state_, RowSid(row), kind);
}

QString PendingRows::AsListedCondition(int row) const {
  const QString status = Trim(model_.Cell(row, model_.ColumnOf(QStringLiteral("STATUS"))));
  const QString holder = Trim(model_.Cell(row, model_.ColumnOf(QStringLiteral("LOCKED_BY"))));
  // The status is compared as the whole number its cell shows: a cell "2.0" matches STATUS = 2. An
  // empty cell matches only NULL.
  QString condition = status.isEmpty() ? QStringLiteral(" AND STATUS IS NULL")
                                       : QStringLiteral(" AND STATUS = ") + Whole(ClampToInt(Val(status)));
  // An empty holder cell matches NULL or an empty string; any other holder goes into the statement
  // as a quoted literal.
  condition += holder.isEmpty() ? QStringLiteral(" AND (LOCKED_BY IS NULL OR LOCKED_BY = '')")
                                : QStringLiteral(" AND LOCKED_BY = ") + QuotedSqlText(holder);
  return condition;
}

bool PendingRows::LibraryConnected() {
  return !LibraryObjectMissing(state_);
}

bool PendingRows::AskYesNo(const QString& text) {
  return ShowMessage(state_, text, BoxIcon::Question, BoxButtons::YesNo) == BoxAnswer::Yes;
}

void PendingRows::Remove(const std::vector<int>& selected) {
  if (!LibraryConnected()) return;
  if (model_.rowCount() == 0 || selected.empty()) {
    ShowMessage(state_, QStringLiteral("Nothing selected for removal"), BoxIcon::Information);
    return;
  }
  // The question counts the whole selection, before rows held by live workstations are set aside.
  if (!AskYesNo(QStringLiteral("Are you sure you want to remove %1 selected row(s) from NEEDS_FOLDERING?")
                    .arg(Whole(static_cast<int>(selected.size())))))
    return;
  // Rows of live holders drop out here unless the user agrees to remove them too.
  const std::vector<int> rows = LeaveLiveRowsUnlessAgreed(selected, QStringLiteral("remove"));
  const QString remembered = ConnectedLibraryName(state_);
  int removed = 0;
  int left = 0;
  {
    const BusyPointer busy(state_);
    QSet<QString> deleted;
    std::vector<int> gone;
    for (const int row : rows) {
      // Rows whose SID reads 0 are neither deleted nor counted as left.
      if (RowSid(row) == 0) continue;
      const QString condition = RowCondition(row) + AsListedCondition(row);
      // A second selected row of the same item, listed alike, went with the first one's statement.
      if (deleted.contains(condition)) {
        gone.push_back(row);
        continue;
      }
      // `affected` counts every queue row the condition matches, so one statement can delete
      // several rows of the same item, and `removed` can exceed the selection.
      const int affected =
          RowsChanged(state_, QStringLiteral("DELETE FROM [OWNER].NEEDS_FOLDERING WHERE ") + condition);
      // 0 means the row no longer matches as listed; a negative result is counted neither as left
      // nor as removed, and the row stays in the list.
      if (affected == 0) ++left;
      if (affected <= 0) continue;
      removed += affected;
      deleted.insert(condition);
      gone.push_back(row);
    }
    // Only the selected rows leave the list; others of a deleted item stay until the next refresh.
    model_.RemoveRows(gone);
  }
  ShowMessage(
      state_,
      QStringLiteral("%1 row(s) removed from NEEDS_FOLDERING").arg(Whole(removed)) + LeftRowsText(left),
      BoxIcon::Information);
  // The library that was connected before the command is connected again once the summary has been
  // shown.
  ConnectLibrary(state_, remembered);
}

void PendingRows::ResetLock(const std::vector<int>& selected) {
  if (!LibraryConnected()) return;
  if (selected.empty()) {
    ShowMessage(state_, QStringLiteral("Nothing selected to reset"), BoxIcon::Information);
    return;
  }
  if (!AskYesNo(QStringLiteral("Are you sure you want to reset %1 selected row(s) in NEEDS_FOLDERING?")
                    .arg(Whole(static_cast<int>(selected.size())))))
    return;
  // As in Remove, the confirmation counted the whole selection, and live holders' rows drop out
  // here unless the user agrees.
  std::vector<int> rows = LeaveLiveRowsUnlessAgreed(selected, QStringLiteral("reset"));
  const QString remembered = ConnectedLibraryName(state_);
  const bool machine = !state_.Library.QueueMachineNameColumn.isEmpty();
  const bool lockTime = !state_.Library.QueueLockTimeColumn.isEmpty();
  // A reset row waits again: a lock without a holder would keep it from every workstation.
  QString set =
      QStringLiteral("UPDATE [OWNER].NEEDS_FOLDERING SET STATUS = %1, LOCKED_BY = '', RETRY_COUNT = 0")
          .arg(kQueueWaiting);
  if (machine) set += QStringLiteral(", MACHINE_NAME = ''");
  if (lockTime) set += QStringLiteral(", LOCK_TIME = NULL");
  int reset = 0;
  int left = 0;
  {
    const BusyPointer busy(state_);
    // Rows are handled in ascending model order, whatever order the selection came in.
    std::sort(rows.begin(), rows.end());
    QSet<QString> done;
    for (const int row : rows) {
      if (RowSid(row) == 0) continue;
      const QString condition = RowCondition(row) + AsListedCondition(row);
      // A second selected row of the same item, listed alike, was reset with the first one.
      if (!done.contains(condition)) {
        const int affected = RowsChanged(state_, set + QStringLiteral(" WHERE ") + condition);
        if (affected == 0) ++left;
        // A row that was left, or whose statement gave a negative count, keeps its cells as they
        // were listed.
        if (affected <= 0) continue;
        reset += affected;
        done.insert(condition);
      }
      model_.SetCell(row, model_.ColumnOf(QStringLiteral("STATUS")), QStringLiteral("0"));
      model_.SetCell(row, model_.ColumnOf(QStringLiteral("LOCKED_BY")), QString());
      model_.SetCell(row, model_.ColumnOf(QStringLiteral("RETRY_COUNT")), QStringLiteral("0"));
      // The MACHINE_NAME and LOCK_TIME cells are blanked only when the library has both columns.
      if (machine && lockTime) {
        model_.SetCell(row, model_.ColumnOf(QStringLiteral("MACHINE_NAME")), QString());
        model_.SetCell(row, model_.ColumnOf(QStringLiteral("LOCK_TIME")), QString());
      }
    }
  }
  ShowMessage(state_,
              QStringLiteral("%1 row(s) reset in NEEDS_FOLDERING").arg(Whole(reset)) + LeftRowsText(left),
              BoxIcon::Information);
  ConnectLibrary(state_, remembered);
}

std::vector<int> PendingRows::LeaveLiveRowsUnlessAgreed(const std::vector<int>& selected,
                                                        const QString& verb) {
  // An empty map, whether from a library without a LOCK_TIME column or a failed read, keeps every
  // selected row.
  const std::map<QString, int> live = LiveHolders(state_);
  std::vector<int> kept;
  std::vector<int> held;
  QStringList holders;
  for (const int row : selected) {
    const QString holder = Trim(model_.Cell(row, model_.ColumnOf(QStringLiteral("LOCKED_BY"))));
    const QString status = Trim(model_.Cell(row, model_.ColumnOf(QStringLiteral("STATUS"))));
    const auto found = live.find(holder);
    // A row is kept when its holder is not live or its status reads 0; an empty or non-numeric
    // status also reads 0.
    if (found == live.end() || Val(status) == 0) {
      kept.push_back(row);
      continue;
    }
    held.push_back(row);
    const QString text = LiveHolderText(found->first, found->second);
    // Each holder is named once in the question, however many of its rows were selected.
    if (!holders.contains(text)) holders << text;
  }
  if (held.empty()) return kept;
  const QString question =
      QStringLiteral(
          "%1 selected row(s) are locked by a workstation that may be filing them now: %2.\r\n\r\nDo you "
          "want to %3 these rows as well?")
          .arg(Whole(static_cast<int>(held.size())), holders.join(QStringLiteral(", ")), verb);
  // Yes returns the whole selection as given; No returns only the kept rows.
  if (AskYesNo(question)) return selected;
  return kept;
}

int PendingRows::ProfileNumber(int row) {
  const int sid = RowSid(row);
  const QString table = model_.Cell(row, model_.ColumnOf(QStringLiteral("TABLE_NAME"))).trimmed().toUpper();
  // A SID of 0, or a row of any other kind than a folder item, gives the SID itself.
  if (sid == 0 || table != QLatin1String("FOLDER_ITEM")) return sid;
  // A folder-item row's SID names the folder item; its document is the one to show.
  return ClampToInt(RunForNumber(
      state_, QStringLiteral("SELECT DOCNUMBER FROM [OWNER].FOLDER_ITEM WHERE SYSTEM_ID = ") + Whole(sid)));
}

void PendingRows::DisplayProfile(const std::vector<int>& selected) {
  if (!LibraryConnected()) return;
  const QString remembered = ConnectedLibraryName(state_);
  {
    const BusyPointer busy(state_);
    // Only the profile of the lowest selected row is shown; an empty selection gives 0, and
    // nothing is opened.
    const int number =
        selected.empty() ? 0 : ProfileNumber(*std::min_element(selected.begin(), selected.end()));
    // The profile is opened only if the remembered library connects.
    if (number != 0 && ConnectLibrary(state_, remembered)) {
      state_.Session.ProfileObject = state_.Session.LibraryObject->OpenProfile(number);
      if (state_.Session.ProfileObject) {
        state_.Session.ProfileObject->Show(0);
        state_.Session.ProfileObject->Close();
      }
      // The session's profile object is released whether or not it opened, so none stays in the
      // shared state.
      state_.Session.ProfileObject.reset();
    }
  }
  // The remembered library is connected again after the busy pointer is gone, even when no profile
  // was shown.
  ConnectLibrary(state_, remembered);
}

}  // namespace amb
