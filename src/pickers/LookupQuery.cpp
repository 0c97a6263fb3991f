/*
 * Loads a table's keys and names for the lookup window and searches them. PlaceForm runs the
 * SELALLKEYSANDNAMES statement for the request's table, with the request's filter added, and keeps
 * it as the base statement. Search narrows that base with a LIKE condition and reruns it only when
 * the statement text changes. Accept copies the chosen rows into the request. Every read releases
 * the shared SQL result before returning.
 */
#include "pickers/LookupQuery.h"

#include <algorithm>
#include <exception>

#include "common/CancelFlag.h"
#include "common/Dialogs.h"
#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "pickers/TableSqlBuilder.h"

namespace amb {

namespace {

constexpr int kPumpEvery = 50;
const QString kSource = QStringLiteral("TrelLookup");

// The typed text made safe inside the LIKE literal: it cannot end the literal, and on SQL Server a
// "[" matches itself. "%" and "_" keep their meaning for whoever types them.
QString SearchLiteral(const SharedState& state, const QString& text) {
  return FixSQLText(IsOracle(state) ? text : EscapeLikeText(text));
}

int SqlColumnCount(const SharedState& state) {
  // This is zero when no SQL object is open, so the column loops below simply do not run.
  return state.Session.SQLObject ? state.Session.SQLObject->ColumnCount() : 0;
}

QString SqlColumnName(const SharedState& state, int column) {
  return state.Session.SQLObject ? state.Session.SQLObject->ColumnName(column) : QString();
}

}  // namespace

QString WithCondition(const QString& statement, const QString& condition) {
  return statement +
         (statement.contains(QLatin1String(" WHERE ")) ? QStringLiteral(" AND ")
                                                       : QStringLiteral(" WHERE ")) +
         condition;
}

QString SearchColumnExpression(const QString& statement, const QString& column) {
  // Uses the first place the column name occurs; a name that is not found, or is found at the very
  // start, is returned bare.
  const qsizetype at = statement.indexOf(column);
  if (at <= 0) return column;
  qsizetype start = at;
  while (start > 0 && statement[start - 1] != u' ' && statement[start - 1] != u'(') --start;
  return statement.mid(start, at - start) + column;
}

LookupQuery::LookupQuery(SharedState& state, LookupRequest& request) : state_(state), request_(request) {}

QString LookupQuery::LibraryName() const {
  return ConnectedLibraryName(state_);
}

void LookupQuery::Busy(bool busy) {
  if (!state_.Ui) return;
  state_.Ui->SetBusyPointer(busy);
  // Events are pumped so that the pointer change shows before the work that follows.
  state_.Ui->PumpEvents();
}

// The caller's condition goes in brackets, so that its OR cannot swallow the conditions added
// behind it.
QString LookupQuery::LoadStatement() const {
  const QString statement =
      BuildSQLStatement(state_, request_.LookupTable, QStringLiteral("SELALLKEYSANDNAMES"));
  if (statement.isEmpty() || request_.LookupFilter.isEmpty()) return statement;
  return WithCondition(statement, u'(' + request_.LookupFilter + u')');
}

void LookupQuery::ReadColumns() {
  QStringList headers;
  // SQL column 1 holds the key and is not shown, so model column 0 is SQL column 2.
  for (int c = 2; c <= SqlColumnCount(state_); ++c) headers << Trim(SqlColumnName(state_, c));
  model_.SetColumns(headers);
  filterColumns_ = headers;
  // The search offers the same names as the headers, but in sorted order.
  std::sort(filterColumns_.begin(), filterColumns_.end());
}

std::vector<LookupRow> LookupQuery::ReadLoadRows(int maxRows) {
  std::vector<LookupRow> rows;
  const QString keyName = Trim(SqlColumnName(state_, 1));
  const int columns = SqlColumnCount(state_);
  do {
    const QString key = Trim(SqlValue(state_, 1));
    const QString text = Trim(SqlValue(state_, 2));
    // Rows lacking a key or a text are skipped; continue in a do-while loop still moves on to the
    // next row.
    if (key.isEmpty() || text.isEmpty()) continue;
    LookupRow row{keyName + u':' + key, text, {}};
    for (int c = 3; c <= columns; ++c) row.SubItems << Trim(SqlValue(state_, c));
    rows.push_back(std::move(row));
    const int count = static_cast<int>(rows.size());
    // Cancel and the row limit are checked after the row is added, so a limit of 3 stops with
    // exactly 3 rows.
    if (state_.Run.CancelFlag) break;
    if (maxRows != 0 && count >= maxRows) break;
    // Events are pumped every 50 rows so the window keeps responding and a cancel can be seen.
    if (count % kPumpEvery == 0 && state_.Ui) state_.Ui->PumpEvents();
  } while (SqlNextRow(state_));
  ReleaseSqlResults(state_);
  return rows;
}

bool LookupQuery::PlaceForm(const QString& maxRowsText) {
  bool result = false;
  try {
    Busy(true);
    request_.ClearResults();
    const QString table = request_.LookupTable;
    caption_ = QStringLiteral("Lookup %1 in library %2").arg(table, LibraryName());
    ShowStatus(state_, QStringLiteral("Fetching information from %1").arg(table));
    WriteLog(state_, DashLine());
    const QString statement = LoadStatement();
    if (!statement.isEmpty()) RunSQL(state_, statement);
    // A statement that could not be built and one that found no rows both end in the same message.
    if (statement.isEmpty() || SqlRowCount(state_) == 0) {
      ReleaseSqlResults(state_);
      MessageBoxRequest box{QStringLiteral("Error: Unable to load lookup form for %1 table in library %2")
                                .arg(table, LibraryName()),
                            state_.Program.AppTitle, BoxButtons::Ok, BoxIcon::Exclamation};
      if (state_.Dialog) state_.Dialog->MessageBox(box);
    } else {
      if (state_.Ui) state_.Ui->ShowWorkingColour();
      state_.Run.RunFlag = true;
      ClearCancelFlag(state_);
      ReadColumns();
      model_.SetRows(ReadLoadRows(ValAsInt(maxRowsText)));
      totalText_ = FormatWhole(model_.Count());
      // The filter is used only once: it is already part of the kept statement, and emptying it
      // keeps it out of the next load.
      request_.LookupFilter.clear();
      baseStatement_ = lastStatement_ = statement;
      result = true;
    }
  } catch (const std::exception& e) {
    LogError(state_, 0, kSource, QString::fromUtf8(e.what()));
  }
  WriteLog(state_, DashLine());
  if (state_.Ui) state_.Ui->ShowRestingColour();
  state_.Run.RunFlag = false;
  ClearCancelFlag(state_);
  statusText_.clear();
  Busy(false);
  return result;
}

QString LookupQuery::SearchStatement(const QString& column, const QString& text) const {
  // Without a column or a text, the search is the base statement itself, which brings back the
  // full list.
  if (column.isEmpty() || text.isEmpty()) return baseStatement_;
  return WithCondition(baseStatement_, SearchColumnExpression(baseStatement_, column) +
                                           QStringLiteral(" LIKE '%") + SearchLiteral(state_, text) +
                                           QStringLiteral("%'"));
}

std::vector<LookupRow> LookupQuery::ReadSearchRows() {
  std::vector<LookupRow> rows;
  // With no rows the result is still released and the model is emptied.
  if (SqlRowCount(state_) > 0) {
    const QString keyName = SqlColumnName(state_, 1);
    const int columns = SqlColumnCount(state_);
    do {
      const QString key = SqlValue(state_, 1);
      // Search rows keep their values as read, untrimmed; only a missing key skips a row.
      if (key.isEmpty()) continue;
      LookupRow row{keyName + u':' + key, SqlValue(state_, 2), {}};
      for (int c = 3; c <= columns; ++c) row.SubItems << SqlValue(state_, c);
      rows.push_back(std::move(row));
    } while (SqlNextRow(state_));
  }
  ReleaseSqlResults(state_);
  return rows;
}

void LookupQuery::Search(const QString& column, const QString& text) {
  const QString statement = SearchStatement(column, text);
  // A statement identical to the one last run is not run again, so searching the same text twice
  // costs no query.
  if (statement == lastStatement_) return;
  Busy(true);
  RunSQL(state_, statement);
  model_.SetRows(ReadSearchRows());
  totalText_ = FormatWhole(model_.Count());
  if (state_.Ui) state_.Ui->PumpEvents();
  lastStatement_ = statement;
  statusText_.clear();
  Busy(false);
}

void LookupQuery::Accept(const std::vector<int>& selectedRows) {
  statusText_ = QStringLiteral("Fetching item(s)...");
  Busy(true);
  request_.ClearResults();
  std::vector<int> rows = selectedRows;
  // Sorting the model row numbers makes the results follow the list's current order, whatever
  // order the selection came in.
  std::sort(rows.begin(), rows.end());
  for (const int r : rows) {
    if (r < 0 || r >= model_.Count()) continue;
    const LookupRow& row = model_.Row(r);
    // Each result is either the shown text or the "column:key" string, depending on what the
    // request asked for.
    request_.AddResult(Trim(request_.LookupReturnText ? row.Text : row.Key));
  }
  statusText_.clear();
  Busy(false);
}

}  // namespace amb
