/*
 * Builds the column table in two passes over the dictionary. The table's own rows are read first
 * and numbered 1, 2, 3 in read order, while each foreign-key column takes the next alias and an
 * order number from 1100 upward in steps of 100, and is queued in the chase list. Each queued
 * entry then has the key rows of its foreign table read and numbered just after it; a chained key
 * is queued again, so the chase list grows while it is walked. A refused read stops the chase and
 * makes the whole result nothing, and a final stable sort on the order numbers puts every key row
 * behind the entry it belongs to.
 */
#include "pickers/DictionaryReader.h"

#include <algorithm>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/TableProbes.h"

namespace amb {

namespace {

const QString kOwnerPrefix = QStringLiteral("[OWNER].");
const QString kDictionaryColumns = QStringLiteral(
    "SELECT COLNAME, TBNAME, CMSKEY, CMSTYPE, FCOLNAME, FTBNAME FROM [OWNER].DOCSCOLUMN WHERE ");

// The first order number of the foreign-key entries, which follow the table's own columns.
constexpr int kForeignBase = 1000;
// Each foreign-key column of the table raises the order number by this step: the first gets 1100,
// the second 1200, which leaves room for its key rows in between.
constexpr int kForeignStep = 100;
// Key rows of a foreign table follow their entry from its number plus this step plus one: under an
// entry at 1100 they take 1111, 1112 and so on.
constexpr int kKeyStep = 10;

// chase holds positions in columns rather than references, because columns grows while keys are
// read and a reference into it would not survive a reallocation.
struct BuildContext {
  SharedState& state;
  ColumnTable columns;
  std::vector<size_t> chase;  // entries whose foreign table is still to be read
  AliasCounter aliases;
  bool ReadFailed = false;  // a dictionary read was refused: the table is not known whole
};

void NoteUnreadDictionary(BuildContext& ctx, const QString& table) {
  ctx.ReadFailed = true;
  LogWithDash(ctx.state, QStringLiteral("Error: Unable to read the dictionary rows of table %1").arg(table));
}

// Columns the data-changing kinds must never write.
QString ExclusionText(SharedState& state, const QString& table, const QString& kind) {
  // Only the three data-changing kinds get exclusions; every other kind reads all columns. The
  // text starts with AND because it follows the TBNAME condition of the query.
  if (kind != QLatin1String("INSERT") && kind != QLatin1String("UPDATE") &&
      kind != QLatin1String("UPDATEFROMKEY"))
    return {};
  QString text;
  // The exclusion table is consulted only when it exists, so a library without it still gets the
  // fixed exclusions below.
  if (CheckForTable(state, QStringLiteral("TRELSYNC_EXCLUSION")))
    text +=
        QStringLiteral(
            "AND COLNAME NOT IN (SELECT DISTINCT COLNAME FROM [OWNER].TRELSYNC_EXCLUSION WHERE TBNAME = '%1') ")
            .arg(FixSQLText(table));
  if (table == QLatin1String("PEOPLE"))
    text += QStringLiteral("AND COLNAME NOT IN ('LAST_LOGIN_DATE', 'LAST_LOGIN_TIME') ");
  text += QStringLiteral("AND COLNAME <> 'LAST_UPDATE' ");
  return text;
}

QString WithOwner(const QString& name) {
  // An empty name stays empty, so an entry with no foreign table keeps an empty FTBNAME, which
  // ReadForeignKeys takes as nothing to follow.
  return name.isEmpty() ? name : kOwnerPrefix + name;
}

// Fields 1 to 6 from the current dictionary row.
ColumnEntry EntryFromRow(SharedState& state) {
  ColumnEntry entry;
  entry.COLNAME = Trim(SqlValue(state, 1));
  entry.TBNAME = WithOwner(Trim(SqlValue(state, 2)));
  entry.CMSKEY = Trim(SqlValue(state, 3));
  entry.CMSTYPE = Trim(SqlValue(state, 4));
  entry.FCOLNAME = Trim(SqlValue(state, 5));
  entry.FTBNAME = WithOwner(Trim(SqlValue(state, 6)));
  // Every entry starts with the library's first SQL operator as its join operator; ReadForeignKeys
  // replaces it with " = " on an entry whose foreign key is chained.
  entry.JOINCHAR = state.Library.SqlOperators[0];
  return entry;
}

// Columns of two DM tables that their dictionary does not mark as keys, though they are.
void ApplySpecialHandling(SharedState& state, const QString& table, ColumnEntry& entry) {
  // Both sides are compared in upper case, so the match ignores the case the dictionary uses.
  const QString upperTable = table.toUpper();
  const QString column = entry.COLNAME.toUpper();
  struct Special {
    const char* Table;
    const char* Column;
    const char* Key;
    const char* Line;
  };
  static const Special specials[] = {
      {"LAUNCH_METHODS", "DESCRIPTION", "C", "Special Handling for Launch Method Description"},
      {"LAUNCH_METHODS", "APP_ID", "X", "Special Handling for Launch Method App_ID"},
      {"FORM_USER", "FORM", "X", "Special Handling for Form User Form"},
      {"FORM_USER", "APP", "X", "Special Handling for Launch Method Application"},
  };
  for (const Special& s : specials) {
    if (upperTable != QLatin1String(s.Table) || column != QLatin1String(s.Column)) continue;
    WriteLog(state, QLatin1String(s.Line));
    entry.CMSKEY = QLatin1String(s.Key);
    entry.ISKEY = QStringLiteral("Y");
  }
}

bool IsForeignKeyRow(const QString& table, const QString& column, const QString& keyAsRead) {
  return keyAsRead == QLatin1String("F") || keyAsRead == QLatin1String("X") ||
         (table.toUpper() == QLatin1String("LAUNCH_METHODS") && column.toUpper() == QLatin1String("APP_ID"));
}

// The table's own rows; false when the dictionary gave nothing to read.
bool ReadOwnColumns(BuildContext& ctx, const QString& table, const QString& kind) {
  SharedState& state = ctx.state;
  // No count means the read was refused; a count of zero means the dictionary holds no rows for
  // the table, or all of them were excluded.
  const std::optional<int> read =
      RunForRowCount(state, kDictionaryColumns + QStringLiteral("TBNAME = '%1' ").arg(FixSQLText(table)) +
                                ExclusionText(state, table, kind) + QStringLiteral("ORDER BY SYSTEM_ID"));
  const int rows = read.value_or(0);
  const int columns = read ? state.Session.SQLObject->ColumnCount() : 0;
  // Either way nothing is built, but only a refused read is logged as an error and marks the build
  // as failed.
  if (rows <= 0 || columns <= 0) {
    ReleaseSqlResults(state);
    if (!read) NoteUnreadDictionary(ctx, table);
    return false;
  }
  LogWithDash(state, QStringLiteral("Retrieving %1 column(s) from %2 row(s) from %3")
                         .arg(QString::number(columns), QString::number(rows), table));
  int sequence = 0;
  int base = kForeignBase;
  do {
    // Inside a do-while loop, continue jumps to the SqlNextRow test, so a row without a column
    // name is skipped without taking a sequence number.
    if (Trim(SqlValue(state, 1)).isEmpty()) continue;
    ColumnEntry entry = EntryFromRow(state);
    entry.ORDERNO = ++sequence;
    // The key as the dictionary gave it is kept before the special handling overwrites CMSKEY. The
    // key flag and the foreign-key test below go by this value, which is why IsForeignKeyRow names
    // LAUNCH_METHODS APP_ID itself.
    const QString keyAsRead = entry.CMSKEY;
    ApplySpecialHandling(state, table, entry);
    if (keyAsRead == QLatin1String("C") || keyAsRead == QLatin1String("X")) entry.ISKEY = QStringLiteral("Y");
    if (IsForeignKeyRow(table, entry.COLNAME, keyAsRead)) {
      entry.SQLCHAR = ctx.aliases.Take();
      WriteLog(
          state,
          QStringLiteral("Foreign column: %1 (%2) Alias:%3").arg(entry.COLNAME, keyAsRead, entry.SQLCHAR));
      // The queued position is the current size, which is the place the entry takes at the
      // push_back below.
      ctx.chase.push_back(ctx.columns.size());
      base += kForeignStep;
      entry.ORDERNO = base;
    }
    ctx.columns.push_back(entry);
  } while (SqlNextRow(state));
  ReleaseSqlResults(state);
  return true;
}

// The table a foreign key names, without its owner.
QString ForeignTableName(const QString& ftbname) {
  const qsizetype dot = ftbname.indexOf(u'.');
  // Everything after the first dot: "[OWNER].GROUPS" gives "GROUPS"; a name without a dot is kept
  // whole.
  return Trim(dot < 0 ? ftbname : ftbname.mid(dot + 1));
}

// A foreign-key entry that found no key in its table is an ordinary column after all.
void DropForeignKey(ColumnEntry& entry) {
  // The order number and column name stay, so the entry keeps its place in the sort, while its
  // cleared key makes it an ordinary column to every CMSKEY test.
  entry.CMSKEY.clear();
  entry.FCOLNAME.clear();
  entry.FTBNAME.clear();
  entry.CandidateKey.clear();
  entry.SQLCHAR.clear();
  entry.JOINCHAR.clear();
  entry.ISKEY.clear();
}

// Adds the key rows of the table that entry `referring` points into.
void ReadForeignKeys(BuildContext& ctx, size_t referring) {
  SharedState& state = ctx.state;
  const QString foreign = ForeignTableName(ctx.columns[referring].FTBNAME);
  if (foreign.isEmpty()) return;
  int running = ctx.columns[referring].ORDERNO + kKeyStep;
  LogWithDash(state, QStringLiteral("Fetching Key Information for table %1").arg(foreign));
  const std::optional<int> read = RunForRowCount(
      state, kDictionaryColumns + QStringLiteral("CMSKEY IN ('C', 'X') AND TBNAME = '%1' ORDER BY SYSTEM_ID")
                                      .arg(FixSQLText(foreign)));
  if (!read) {
    // A key list that could not be read is no table without keys: the column keeps its foreign key.
    ReleaseSqlResults(state);
    NoteUnreadDictionary(ctx, foreign);
    return;
  }
  bool found = false;
  // A zero count skips the loop and leaves found false, so the referring entry is turned back into
  // an ordinary column.
  const bool hasRows = *read > 0;
  while (hasRows) {
    if (!Trim(SqlValue(state, 1)).isEmpty()) {
      found = true;
      ColumnEntry key = EntryFromRow(state);
      LogWithDash(state, QStringLiteral("Table: %1 Key: %2 (%3)").arg(foreign, key.COLNAME, key.CMSKEY));
      // The reference is taken afresh for each row, since the push_back at the end of the previous
      // row may have moved the vector's storage.
      ColumnEntry& from = ctx.columns[referring];
      key.ORDERNO = ++running;
      // The key row and the referring entry name each other's columns through CandidateKey, and
      // the key row shares the referring entry's alias.
      key.CandidateKey = from.COLNAME;
      key.SQLCHAR = from.SQLCHAR;
      from.CandidateKey = key.COLNAME;
      if (key.CMSKEY == QLatin1String("X")) {
        // The foreign table's key points further: the join to it must find a row.
        from.JOINCHAR = QStringLiteral(" = ");
        // A chained key row counts as a key only when the entry it was reached from is one.
        if (from.ISKEY == QLatin1String("Y")) key.ISKEY = QStringLiteral("Y");
        // Its table becomes the alias it was reached from, and a new alias is taken for the
        // further foreign table, which is queued to be read in turn.
        key.TBNAME = from.SQLCHAR;
        key.SQLCHAR = ctx.aliases.Take();
        ctx.chase.push_back(ctx.columns.size());
      }
      ctx.columns.push_back(key);
    }
    if (!SqlNextRow(state)) break;
  }
  ReleaseSqlResults(state);
  if (!found) DropForeignKey(ctx.columns[referring]);
}

void FollowForeignKeys(BuildContext& ctx, const QString& table) {
  if (ctx.chase.empty()) {
    LogWithDash(ctx.state, QStringLiteral("No foreign table(s) found for %1").arg(table));
    return;
  }
  WriteLog(ctx.state, DashLine());
  // The size is read afresh on each turn because ReadForeignKeys appends chained keys to the list;
  // the first refused read ends the walk.
  for (size_t i = 0; i < ctx.chase.size() && !ctx.ReadFailed; ++i) ReadForeignKeys(ctx, ctx.chase[i]);
}

}  // namespace

std::optional<ColumnTable> ReadColumnTable(SharedState& state, const QString& table, const QString& kind) {
  // ReadFailed starts false from its member initialiser.
  BuildContext ctx{state, {}, {}, {}};
  if (!ReadOwnColumns(ctx, table, kind)) return std::nullopt;
  FollowForeignKeys(ctx, table);
  // A refused read anywhere makes the whole table nothing, even after some rows have been
  // gathered.
  if (ctx.ReadFailed) return std::nullopt;
  // The sort is stable, so entries with equal order numbers keep their read order.
  std::stable_sort(ctx.columns.begin(), ctx.columns.end(),
                   [](const ColumnEntry& a, const ColumnEntry& b) { return a.ORDERNO < b.ORDERNO; });
  return std::move(ctx.columns);
}

}  // namespace amb
