#include "tools/folders/ChainUnlink.h"

#include <QHash>
#include <QSet>

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlRunner.h"
#include "filing/FolderChain.h"
#include "tools/folders/FolderSqlRows.h"

namespace amb {

namespace {

// One row's place, read afresh: an earlier row of the same chain may just have handed its place on.
struct ChainPlace {
  QString Next;
  bool First = false;
  QString Parent;
  QString ParentLibrary;
};

bool ReadPlace(SharedState& state, const QString& systemId, ChainPlace& place) {
  const QueryRows read =
      ReadRows(state,
               QStringLiteral(
                   "SELECT %1, ISFIRST, PARENT, PARENT_LIBRARY FROM [OWNER].FOLDER_ITEM WHERE SYSTEM_ID = %2")
                   .arg(NextColumn(state), systemId),
               4);
  if (read.Rows.empty()) return false;
  const QStringList& row = read.Rows.front();
  place = {FormatWhole(Val(row[0])), Trim(row[1]).toUpper() == QLatin1String("Y"), row[2], row[3]};
  return true;
}

void HandPlaceOn(SharedState& state, const QString& systemId) {
  ChainPlace place;
  if (!ReadPlace(state, systemId, place)) return;
  RunChange(state, QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET %1 = %2 WHERE PARENT = %3 "
                                  "AND PARENT_LIBRARY = %4 AND %1 = %5 AND SYSTEM_ID <> %5")
                       .arg(NextColumn(state), place.Next, FormatWhole(Val(place.Parent)),
                            FormatWhole(Val(place.ParentLibrary)), systemId));
  if (place.First && place.Next != QLatin1String("0"))
    RunChange(state,
              QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET ISFIRST = 'Y' WHERE SYSTEM_ID = %1 "
                             "AND PARENT = %2 AND PARENT_LIBRARY = %3")
                  .arg(place.Next, FormatWhole(Val(place.Parent)), FormatWhole(Val(place.ParentLibrary))));
}

}  // namespace

void UnlinkFromChains(SharedState& state, const QString& condition) {
  const QueryRows rows =
      ReadRows(state,
               QStringLiteral("SELECT SYSTEM_ID FROM [OWNER].FOLDER_ITEM WHERE (%1) AND PARENT_LIBRARY = %2")
                   .arg(condition, RemoteLibraryIdSql(ConnectedLibraryName(state))),
               1);
  for (const QStringList& row : rows.Rows) HandPlaceOn(state, FormatWhole(Val(row[0])));
}

void AppendToChain(SharedState& state, const QString& parent, const QString& systemId) {
  const QString self = RemoteLibraryIdSql(ConnectedLibraryName(state));
  const int linked = RunChange(
      state,
      QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET %1 = %2 WHERE PARENT = %3 AND PARENT_LIBRARY = %4 "
                     "AND %1 = 0 AND SYSTEM_ID <> %2")
          .arg(NextColumn(state), systemId, parent, self));
  if (linked == 0)
    RunChange(state, QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET ISFIRST = 'Y' WHERE SYSTEM_ID = %1 "
                                    "AND NOT EXISTS (SELECT 1 FROM [OWNER].FOLDER_ITEM O "
                                    "WHERE O.PARENT = %2 AND O.PARENT_LIBRARY = %3 AND O.SYSTEM_ID <> %1)")
                         .arg(systemId, parent, self));
}

bool ChainIsWhole(SharedState& state, const QString& parent) {
  const QueryRows read =
      ReadRows(state,
               QStringLiteral("SELECT SYSTEM_ID, %1, ISFIRST FROM [OWNER].FOLDER_ITEM WHERE PARENT = %2 "
                              "AND PARENT_LIBRARY = %3")
                   .arg(NextColumn(state), parent, RemoteLibraryIdSql(ConnectedLibraryName(state))),
               3);
  if (read.Failed || read.Rows.empty()) return true;
  QHash<QString, QString> next;
  QString first;
  int firsts = 0;
  for (const QStringList& row : read.Rows) {
    const QString id = FormatWhole(Val(row[0]));
    next.insert(id, FormatWhole(Val(row[1])));
    if (Trim(row[2]).toUpper() == QLatin1String("Y")) {
      first = id;
      ++firsts;
    }
  }
  if (firsts != 1) return false;
  QSet<QString> seen;
  for (QString at = first; at != QLatin1String("0"); at = next.value(at)) {
    if (!next.contains(at) || seen.contains(at)) return false;
    seen.insert(at);
  }
  return seen.size() == next.size();
}

}  // namespace amb
