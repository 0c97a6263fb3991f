/*
 * Prepares what a queue run needs before it hands rows on, all kept in state.Caches or returned to
 * the caller. The exclude list is read from a text file once per run, and a library's foreign
 * profile columns are read by SQL once per program run. The per-batch caches are emptied before
 * each batch. The libraries' search-library flags are copied out before the pipeline changes them
 * and written back after each row and at the run's end.
 */
#include "engine/runloop/RunCaches.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "files/UserFile.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmSession.h"

namespace amb {

QString LoadExcludeList(SharedState& state, const QString& folder) {
  state.Caches.ExcludeListCount = 0;
  // Entry 0 is a placeholder, so the columns read sit at 1..ExcludeListCount; a missing or
  // unreadable file leaves only it.
  state.Caches.ExcludeList = QStringList{QString()};
  const QString path =
      QDir(folder.isEmpty() ? QDir::currentPath() : folder).filePath(QStringLiteral("EXCLUDELIST.TXT"));
  QByteArray text;
  if (FileRefusal refusal; !ReadWholeFile(path, &text, &refusal)) {
    // No list is the usual case; one that is there and cannot be read is the caller's to say.
    if (refusal.missing) return {};
    return QStringLiteral("%1 cannot be read (%2)").arg(path, refusal.Said());
  }
  QTextStream lines(text);
  while (!lines.atEnd()) {
    const QString column = Trim(lines.readLine()).toUpper();
    if (column.isEmpty()) continue;
    state.Caches.ExcludeList << column;
    ++state.Caches.ExcludeListCount;
    WriteLog(state, QStringLiteral("Excluding column ") + column);
  }
  WriteLog(state, DashLine());
  return {};
}

void CacheForeignColumns(SharedState& state, const QString& library) {
  if (state.Caches.ForeignColumns.HoldsLibrary(library)) return;
  ShowStatus(state, QStringLiteral("Retrieving foreign columns from Profile table"));
  WriteLog(state, DashLine());
  RunSQL(state, QStringLiteral("SELECT COLNAME, FTBNAME, MULTI_VALUE FROM [OWNER].DOCSCOLUMN "
                               "WHERE TBNAME = 'PROFILE' "
                               "AND (CMSKEY = 'F' OR (CMSKEY = 'N' AND MULTI_VALUE = 'Y'))"));
  // A do-while reads the first row before asking for another, and `continue` here jumps to
  // SqlNextRow, so a blank column still moves on to the next row.
  do {
    const QString column = Trim(SqlValue(state, 1));
    if (column.isEmpty()) continue;
    const QString table = Trim(SqlValue(state, 2));
    const QString multiValue = Trim(SqlValue(state, 3)).toUpper();
    state.Caches.ForeignColumns.Add(
        library, column,
        {table.isEmpty() ? QStringLiteral("PROFILE") : table, QStringLiteral("PROFILE"), multiValue});
    if (multiValue == QLatin1String("Y")) WriteLog(state, column + QStringLiteral(" is a multi-value field"));
  } while (SqlNextRow(state) != 0);
  ReleaseSqlResults(state);
  WriteLog(state, DashLine());
}

void EmptyBatchCaches(SharedState& state) {
  state.Caches.WorkspaceCacheCount = 0;
  // One empty entry, kept at index 0 like the exclude list's.
  state.Caches.WorkspaceCache.assign(1, {});
  state.Caches.QualifierCache.Clear();
  state.Caches.NumberColumns.clear();
  state.Caches.RuleCheckMarks.clear();
}

SearchFlags RememberSearchFlags(SharedState& state) {
  SearchFlags flags;
  if (!IsSet(state.Session.LibsObject)) return flags;
  const int count = state.Session.LibsObject->Count();
  // Sized count+1 so library number i maps to index i; a library the session cannot give keeps
  // empty strings.
  flags.Names.assign(static_cast<size_t>(count) + 1, QString());
  flags.Flags.assign(static_cast<size_t>(count) + 1, QString());
  for (int i = 1; i <= count; ++i) {
    const dm::DmLibraryPtr library = state.Session.LibsObject->Item(i);
    if (!library) continue;
    flags.Names[static_cast<size_t>(i)] = Trim(library->Name()).toUpper();
    flags.Flags[static_cast<size_t>(i)] = FlagText(library->IsSearchLibrary());
  }
  flags.Remembered = true;
  return flags;
}

void RestoreSearchFlags(SharedState& state, const SearchFlags& flags) {
  if (!flags.Remembered || !IsSet(state.Session.LibsObject)) return;
  const int count = state.Session.LibsObject->Count();
  // Stops at the smaller of today's count and what was remembered: with 3 remembered and 5 now,
  // only libraries 1 to 3 are set.
  for (int i = 1; i <= count && i < static_cast<int>(flags.Flags.size()); ++i)
    if (const dm::DmLibraryPtr library = state.Session.LibsObject->Item(i))
      library->SetIsSearchLibrary(FlagValue(flags.Flags[static_cast<size_t>(i)]));
}

}  // namespace amb
