#include "filing/FolderChain.h"

#include <QStringBuilder>

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlRunner.h"

namespace amb {

QString NextColumn(const SharedState& state) {
  if (!state.Library.NextColumnName.isEmpty()) return state.Library.NextColumnName;
  return IsOracle(state) ? QStringLiteral("\"NEXT\"") : QStringLiteral("[NEXT]");
}

QString ChainItemColumns(const SharedState& state) {
  return u"FI.SYSTEM_ID, FI.DISPLAYNAME, FI." % NextColumn(state) %
         u", FI.ISFIRST, FI.NODE_TYPE, PL.LIBRARY_NAME, RL.LIBRARY_NAME, FI.DOCNUMBER";
}

ChainItem ReadChainItem(SharedState& state) {
  ChainItem item;
  QString* const fields[] = {&item.SystemId, &item.DisplayName,   &item.Next,        &item.IsFirst,
                             &item.NodeType, &item.ParentLibrary, &item.ItemLibrary, &item.Docnumber};
  int column = 1;
  for (QString* field : fields) *field = Trim(SqlValue(state, column++));
  return item;
}

bool WriteChainLink(SharedState& state, const QString& systemId, double next, const QString& isFirst) {
  RunSQL(state, QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET %1 = %2, ISFIRST = '%3' WHERE SYSTEM_ID = %4")
                    .arg(NextColumn(state), FormatWhole(next), isFirst, FormatWhole(Val(systemId))));
  const bool written = !SqlFailed(state) && SqlRowsAffected(state) == 1;
  ReleaseSqlResults(state);
  return written;
}

bool WriteChainPlaces(SharedState& state, int parent, const QString& folderLibrary,
                      const QMap<QString, ItemPlace>& places) {
  // Written in one text, the rows' cases each in turn.
  const QString library = RemoteLibraryIdSql(folderLibrary);
  QString statement;
  const auto when = [&](auto it) -> QString& {
    if (it != places.begin()) statement.append(u' ');
    return statement.append(u"WHEN SYSTEM_ID = ").append(it.key());
  };
  statement.append(u"UPDATE [OWNER].FOLDER_ITEM SET ").append(NextColumn(state)).append(u" = CASE ");
  for (auto it = places.begin(); it != places.end(); ++it) when(it).append(u" THEN ").append(it->Next);
  statement.append(u" END, ISFIRST = CASE ");
  for (auto it = places.begin(); it != places.end(); ++it)
    when(it).append(u" THEN '").append(it->First).append(u'\'');
  // The rows are sought by their SYSTEM_ID; their folder is only checked. Written as a bare column,
  // the check would let an engine without statistics on the folder's size seek the rows through the
  // folder's index and walk all of its items, so the cost would grow with the folder.
  statement.append(u" END WHERE SYSTEM_ID IN (");
  for (auto it = places.begin(); it != places.end(); ++it) {
    if (it != places.begin()) statement.append(u", ");
    statement.append(it.key());
  }
  statement.append(u") AND PARENT + 0 = ")
      .append(QString::number(parent))
      .append(u" AND PARENT_LIBRARY = ")
      .append(library);
  RunSQL(state, std::move(statement));
  const bool written = !SqlFailed(state) && SqlRowsAffected(state) == places.size();
  ReleaseSqlResults(state);
  return written;
}

}  // namespace amb
