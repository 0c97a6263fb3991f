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

bool AppendToChain(SharedState& state, const QString& parent, const QString& systemId) {
  const QString self = RemoteLibraryIdSql(ConnectedLibraryName(state));
  bool failed = false;
  const int linked = RunChange(
      state,
      QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET %1 = %2 WHERE PARENT = %3 AND PARENT_LIBRARY = %4 "
                     "AND %1 = 0 AND SYSTEM_ID <> %2")
          .arg(NextColumn(state), systemId, parent, self),
      &failed);
  if (failed) return false;
  if (linked == 0)
    RunChange(state,
              QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET ISFIRST = 'Y' WHERE SYSTEM_ID = %1 "
                             "AND NOT EXISTS (SELECT 1 FROM [OWNER].FOLDER_ITEM O "
                             "WHERE O.PARENT = %2 AND O.PARENT_LIBRARY = %3 AND O.SYSTEM_ID <> %1)")
                  .arg(systemId, parent, self),
              &failed);
  return !failed;
}

namespace {

// The rows filed under a folder of the connected library, as their chain links them.
struct ChainRows {
  bool Read = false;
  QHash<QString, QString> Next;  // SYSTEM_ID to NEXT, "0" at the end
  QStringList Firsts;
  QStringList Ids;  // in SYSTEM_ID order
};

ChainRows ReadChain(SharedState& state, const QString& parent) {
  const QueryRows read =
      ReadRows(state,
               QStringLiteral("SELECT SYSTEM_ID, %1, ISFIRST FROM [OWNER].FOLDER_ITEM WHERE PARENT = %2 "
                              "AND PARENT_LIBRARY = %3 ORDER BY SYSTEM_ID")
                   .arg(NextColumn(state), parent, RemoteLibraryIdSql(ConnectedLibraryName(state))),
               3);
  ChainRows chain;
  chain.Read = !read.Failed;
  for (const QStringList& row : read.Rows) {
    const QString id = FormatWhole(Val(row[0]));
    chain.Next.insert(id, FormatWhole(Val(row[1])));
    chain.Ids << id;
    if (Trim(row[2]).toUpper() == QLatin1String("Y")) chain.Firsts << id;
  }
  return chain;
}

// The rows from the first one on, in chain order; empty when the walk meets a row twice or one
// that is not there.
QStringList WalkChain(const ChainRows& chain) {
  QStringList walked;
  QSet<QString> seen;
  if (chain.Firsts.size() != 1) return {};
  for (QString at = chain.Firsts.front(); at != QLatin1String("0"); at = chain.Next.value(at)) {
    if (!chain.Next.contains(at) || seen.contains(at)) return {};
    seen.insert(at);
    walked << at;
  }
  return walked;
}

}  // namespace

bool ChainIsWhole(SharedState& state, const QString& parent) {
  const ChainRows chain = ReadChain(state, parent);
  if (!chain.Read || chain.Ids.isEmpty()) return true;
  return WalkChain(chain).size() == chain.Ids.size();
}

bool FinishAppends(SharedState& state, const QString& parent) {
  const ChainRows chain = ReadChain(state, parent);
  if (!chain.Read || chain.Ids.isEmpty()) return false;
  if (chain.Ids.size() == 1 && chain.Firsts.isEmpty()) return AppendToChain(state, parent, chain.Ids.front());
  const QStringList walked = WalkChain(chain);
  if (walked.isEmpty()) return false;
  QSet<QString> pointedAt;
  for (const QString& next : chain.Next) pointedAt.insert(next);
  QStringList left;
  for (const QString& id : chain.Ids)
    if (!walked.contains(id)) left << id;
  // Only rows a move left behind, each alone at the end, not first and pointed at by none.
  for (const QString& id : left)
    if (chain.Next.value(id) != QLatin1String("0") || pointedAt.contains(id)) return false;
  QString tail = walked.back();
  for (const QString& id : left) {
    bool failed = false;
    RunChange(state,
              QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET %1 = %2 WHERE SYSTEM_ID = %3 AND %1 = 0")
                  .arg(NextColumn(state), id, tail),
              &failed);
    if (failed) return false;
    tail = id;
  }
  return true;
}

}  // namespace amb
