#include "tools/folders/ChainUnlink.h"

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "filing/FilingSteps.h"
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
  RunChange(state,
            QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET %1 = %2 WHERE PARENT = %3 AND PARENT_LIBRARY = "
                           "%4 AND %1 = %5 AND SYSTEM_ID <> %5")
                .arg(NextColumn(state), place.Next, FormatWhole(Val(place.Parent)),
                     FormatWhole(Val(place.ParentLibrary)), systemId));
  if (place.First && place.Next != QLatin1String("0"))
    RunChange(state,
              QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET ISFIRST = 'Y' WHERE SYSTEM_ID = %1 AND "
                             "PARENT = %2 AND PARENT_LIBRARY = %3")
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

}  // namespace amb
