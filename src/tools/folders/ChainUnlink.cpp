#include "tools/folders/ChainUnlink.h"

#include <QHash>
#include <QSet>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlRunner.h"
#include "filing/FolderChain.h"
#include "filing/FolderChainLock.h"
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

// False when the row is not there; `failed` when it could not be read.
bool ReadPlace(SharedState& state, const QString& systemId, ChainPlace& place, bool& failed) {
  const QueryRows read =
      ReadRows(state,
               QStringLiteral(
                   "SELECT %1, ISFIRST, PARENT, PARENT_LIBRARY FROM [OWNER].FOLDER_ITEM WHERE SYSTEM_ID = %2")
                   .arg(NextColumn(state), systemId),
               4);
  failed = read.Failed;
  if (read.Rows.empty()) return false;
  const QStringList& row = read.Rows.front();
  place = {FormatWhole(Val(row[0])), Trim(row[1]).toUpper() == QLatin1String("Y"), row[2], row[3]};
  return true;
}

// False when a statement failed.
bool HandPlaceOn(SharedState& state, const QString& systemId) {
  ChainPlace place;
  bool failed = false;
  if (!ReadPlace(state, systemId, place, failed)) return !failed;
  RunChange(state,
            QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET %1 = %2 WHERE PARENT = %3 "
                           "AND PARENT_LIBRARY = %4 AND %1 = %5 AND SYSTEM_ID <> %5")
                .arg(NextColumn(state), place.Next, FormatWhole(Val(place.Parent)),
                     FormatWhole(Val(place.ParentLibrary)), systemId),
            &failed);
  if (failed) return false;
  if (place.First && place.Next != QLatin1String("0"))
    RunChange(state,
              QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET ISFIRST = 'Y' WHERE SYSTEM_ID = %1 "
                             "AND PARENT = %2 AND PARENT_LIBRARY = %3")
                  .arg(place.Next, FormatWhole(Val(place.Parent)), FormatWhole(Val(place.ParentLibrary))),
              &failed);
  return !failed;
}

}  // namespace

bool UnlinkFromChains(SharedState& state, const QString& condition) {
  const QueryRows rows =
      ReadRows(state,
               QStringLiteral("SELECT SYSTEM_ID FROM [OWNER].FOLDER_ITEM WHERE (%1) AND PARENT_LIBRARY = %2")
                   .arg(condition, RemoteLibraryIdSql(ConnectedLibraryName(state))),
               1);
  bool unlinked = !rows.Failed;
  for (const QStringList& row : rows.Rows)
    if (!HandPlaceOn(state, FormatWhole(Val(row[0])))) unlinked = false;
  return unlinked;
}

namespace {

// The rows of one folder of the connected library leave its chain and go, while this workstation
// holds the chain; false when the chain was held elsewhere.
bool RemoveFromHeldChain(SharedState& state, const QString& folder, const QString& condition,
                         ChainRemoval& removal) {
  const QString library = ConnectedLibraryName(state);
  FolderChainLock lock(state, ValAsInt(folder), library);
  if (lock.Take() == FolderLockOutcome::Busy) {
    LogWithDash(state, QStringLiteral("Warning: %1 is still changing the items of folder #%2 in library %3 - "
                                      "its links are left as they are")
                           .arg(lock.Holder(), folder, library));
    return false;
  }
  const QString inFolder = QStringLiteral("(%1) AND PARENT = %2 AND PARENT_LIBRARY = %3")
                               .arg(condition, folder, RemoteLibraryIdSql(library));
  if (!UnlinkFromChains(state, inFolder)) {
    removal.Failed = true;
    return true;
  }
  bool failed = false;
  RunChange(state, QStringLiteral("DELETE FROM [OWNER].FOLDER_ITEM WHERE ") + inFolder, &failed);
  if (failed) removal.Failed = true;
  return true;
}

}  // namespace

ChainRemoval RemoveFromChains(SharedState& state, const QString& condition) {
  ChainRemoval removal;
  const QString self = RemoteLibraryIdSql(ConnectedLibraryName(state));
  const QueryRows folders = ReadRows(
      state,
      QStringLiteral("SELECT DISTINCT PARENT FROM [OWNER].FOLDER_ITEM WHERE (%1) AND PARENT_LIBRARY = "
                     "%2 AND PARENT IS NOT NULL ORDER BY PARENT")
          .arg(condition, self),
      1);
  if (folders.Failed) removal.Failed = true;
  for (const QStringList& row : folders.Rows) {
    const QString folder = FormatWhole(Val(row[0]));
    if (!RemoveFromHeldChain(state, folder, condition, removal)) removal.HeldFolders << folder;
  }
  bool failed = false;
  RunChange(
      state,
      QStringLiteral("DELETE FROM [OWNER].FOLDER_ITEM WHERE (%1) AND (PARENT IS NULL OR PARENT_LIBRARY IS "
                     "NULL OR PARENT_LIBRARY <> %2)")
          .arg(condition, self),
      &failed);
  if (failed) removal.Failed = true;
  return removal;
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
