/*
 * Finds the candidate groups of one merge pass, filling run.Groups, its totals and SearchFailed.
 * SearchDuplicateGroups runs the searches in a fixed order. Public roots come first, and
 * non-public top-level folders only if there were no root duplicates. Only when neither found any
 * does it run a log-only count of sub-folder links, then folder profiles grouped by parent, then
 * non-folder items filed more than once. Each search reads grouped rows with a count over one and
 * either adds a row's count to an entry with the same key or appends a new entry. Progress goes to
 * the status caption for every row and for every hundredth new group.
 */
#include "tools/folders/DuplicateSearch.h"

#include <QHash>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/StatusLine.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "tools/folders/DuplicateMergeRun.h"
#include "tools/folders/FolderSqlRows.h"

namespace amb {

namespace {

// Adds the row's count to the entry of that key, when there is one.
bool AddToKnownGroup(DuplicateMergeRun& run, const QHash<QString, size_t>& known, const QString& key,
                     int count) {
  // The map holds indexes into run.Groups; entries are only appended while a map is in use, so the
  // stored indexes stay valid.
  const auto found = known.constFind(key);
  if (found == known.constEnd()) return false;
  DuplicateGroupEntry& entry = run.Groups[*found];
  // The count is kept as text: an entry at "3" that meets a row counting 2 becomes "5".
  entry.MemberCount = FormatWhole(Val(entry.MemberCount) + count);
  return true;
}

// One more group: every 100th is shown and the window gets a moment.
void CountNewGroup(SharedState& state, int& groupCount, const QString& progress) {
  // Pre-increment, then test: only the 100th, 200th and later hundredths show the caption and call
  // the heartbeat; the 99th group shows nothing.
  if (++groupCount % 100 != 0) return;
  SetStatusCaption(state, progress.arg(groupCount));
  MonitorHeartbeat(state);
}

// The texts of the two searches for groups without a parent folder.
struct TopSearch {
  QString Opening;
  QString RowText;  // "%1" the count, "%2" the name
  QString Progress;
  QString Closing;
  QString Filter;  // which folders of the system are looked at
  bool MarksRootGroups;
};

QString TopGroupsSql(const QString& filter) {
  // Groups folder profiles under the system path by trimmed name and keeps only names held by more
  // than one profile; %1 is the search's own filter, so one query serves roots and top-level
  // folders.
  return QStringLiteral(
             "SELECT DISTINCT LTRIM(RTRIM(P.DOCNAME)), COUNT(*) FROM [OWNER].PROFILE P "
             "LEFT OUTER JOIN [OWNER].APPS A ON A.SYSTEM_ID = P.APPLICATION "
             "LEFT OUTER JOIN [OWNER].FOLDER F ON F.DOCNUMBER = P.DOCNUMBER "
             "WHERE A.APPLICATION = 'FOLDER' "
             "AND UPPER(F.PATH) LIKE 'AMBRELLIS%' AND %1 GROUP BY LTRIM(RTRIM(P.DOCNAME)) "
             "HAVING COUNT(*) > 1 ORDER BY LTRIM(RTRIM(P.DOCNAME))")
      .arg(filter);
}

// Root and top-level search: each group of one name becomes an entry with no parent folder.
void RunTopSearch(SharedState& state, DuplicateMergeRun& run, const TopSearch& search) {
  ShowStatus(state, search.Opening + run.ChosenLibrary);
  WriteLog(state, DashLine());
  const QueryRows read = ReadRows(state, TopGroupsSql(search.Filter), 2);
  // Read failures accumulate: once any search of the pass fails, SearchFailed stays true for the
  // rest of the pass.
  run.SearchFailed = run.SearchFailed || read.Failed;
  QHash<QString, size_t> byName;
  // Indexes the entries already in Groups by name, so a name met again adds to its entry instead
  // of making a second one.
  for (size_t i = 0; i < run.Groups.size(); ++i) byName.insert(run.Groups[i].GroupName, i);
  for (const QStringList& row : read.Rows) {
    const QString& name = row[0];
    const int count = ValAsInt(row[1]);
    if (name.isEmpty() || count == 0) continue;
    SetStatusCaption(state, search.RowText.arg(QString::number(count), name));
    if (search.MarksRootGroups) run.RootGroups = true;
    // Every counted row adds to RootMemberTotal, but only a new name adds to RootGroupCount.
    run.RootMemberTotal += count;
    if (AddToKnownGroup(run, byName, name, count)) continue;
    byName.insert(name, run.Groups.size());
    run.Groups.push_back(
        {QStringLiteral("0"), run.ChosenLibrary, name, run.ChosenLibrary, FormatWhole(count)});
    CountNewGroup(state, run.RootGroupCount, search.Progress);
  }
  WriteLog(state, DashLine());
  // Without members the closing count is not logged; this total is also what RootSearch and
  // TopLevelSearch return as success.
  if (run.RootMemberTotal == 0) return;
  WriteLog(state,
           search.Closing.arg(QString::number(run.RootMemberTotal), QString::number(run.RootGroupCount)));
  WriteLog(state, DashLine());
}

bool RootSearch(SharedState& state, DuplicateMergeRun& run) {
  RunTopSearch(
      state, run,
      {QStringLiteral("Checking for duplicate Public root folder names in library "),
       QStringLiteral("Checking %1 Public root objects named \"%2\""),
       QStringLiteral("Added %1 duplicate root folder(s)"),
       QStringLiteral("%1 root folder(s) with %2 duplicate name(s) found"),
       QStringLiteral(
           "P.DOCNUMBER IN (SELECT DISTINCT RO.DOCNUMBER FROM [OWNER].ROOT_OBJECT RO WHERE RO.NODE_TYPE = 'F')"),
       true});
  // A root group here is a profile name shared by root objects of node type F; the search marks
  // the pass's groups as root groups for CollectMembers.
  return run.RootMemberTotal != 0;
}

// Reached only when the root search found no duplicates, so RootMemberTotal is still 0 at entry
// and the result reflects this search alone.
bool TopLevelSearch(SharedState& state, DuplicateMergeRun& run) {
  RunTopSearch(
      state, run,
      {QStringLiteral("Checking for duplicate non-public top-level folder names in library "),
       QStringLiteral("Checking %1 non-public top-level folders named \"%2\""),
       QStringLiteral("Added %1 duplicate non-public top-level folder(s)"),
       QStringLiteral("%1 non-public top-level folder(s) with %2 duplicate name(s) found"),
       QStringLiteral("P.DOCNUMBER NOT IN (") + FiledAsSubFolderSql(run.ChosenLibrary) + u')', false});
  return run.RootMemberTotal != 0;
}

void ShowItemTotals(SharedState& state, int members, int groups) {
  if (members == 0) return;
  ShowStatus(state, QStringLiteral("%1 folder item(s) with %2 duplicate name(s) found")
                        .arg(QString::number(members), QString::number(groups)));
  WriteLog(state, DashLine());
}

// Counts the sub-folder links that share a display name under one parent, for the log alone: it adds
// no group, and the folders it counts are counted again by the profile search that takes them, so the
// run's totals start after it.
void FolderItemSearch(SharedState& state, DuplicateMergeRun& run) {
  // Local counters: this search changes neither Groups nor any run total.
  int members = 0;
  int groups = 0;
  ShowStatus(state,
             QStringLiteral("Checking for duplicate folder item names in library ") + run.ChosenLibrary);
  WriteLog(state, DashLine());
  const QueryRows read = ReadRows(
      state,
      QStringLiteral(
          "SELECT DISTINCT LTRIM(RTRIM(FI.DISPLAYNAME)), RL.LIBRARY_NAME, FI.PARENT, PL.LIBRARY_NAME, COUNT(*) "
          "FROM [OWNER].FOLDER_ITEM FI "
          "LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES RL ON RL.SYSTEM_ID = FI.LIBRARY "
          "LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES PL ON PL.SYSTEM_ID = FI.PARENT_LIBRARY "
          "WHERE FI.NODE_TYPE = 'F' AND RL.LIBRARY_NAME = '%1' "
          "GROUP BY LTRIM(RTRIM(FI.DISPLAYNAME)), RL.LIBRARY_NAME, FI.PARENT, PL.LIBRARY_NAME "
          "HAVING COUNT(*) > 1 "
          "ORDER BY FI.PARENT, LTRIM(RTRIM(FI.DISPLAYNAME)), RL.LIBRARY_NAME, PL.LIBRARY_NAME")
          .arg(FixSQLText(run.ChosenLibrary)),
      5);
  run.SearchFailed = run.SearchFailed || read.Failed;
  if (!read.Rows.empty()) {
    SetStatusCaption(
        state, QStringLiteral("%1 duplicate folder item(s) found - comparing to %2 item(s) already found")
                   .arg(QString::number(read.Rows.size()), QString::number(run.Groups.size())));
    MonitorHeartbeat(state);
  }
  for (const QStringList& row : read.Rows) {
    const int count = ValAsInt(row[4]);
    if (row[0].isEmpty() || count == 0) continue;
    SetStatusCaption(
        state, QStringLiteral("Checking %1 folder items named \"%2\"").arg(QString::number(count), row[0]));
    members += count;
    CountNewGroup(state, groups, QStringLiteral("Added %1 duplicate folder item(s)"));
  }
  WriteLog(state, DashLine());
  ShowItemTotals(state, members, groups);
}

QString GroupKey(const QString& parent, const QString& itemLibrary, const QString& name,
                 const QString& parentLibrary) {
  // The fields are joined by a NUL character so neighbouring fields cannot run into each other:
  // parent "12" with library "3" and parent "1" with library "23" give different keys.
  return parent + QChar(0) + itemLibrary + QChar(0) + name + QChar(0) + parentLibrary;
}

// The groups of a parent-folder search (columns: name, item library, parent, parent library, and
// the count in `countColumn`): a group whose key is among the first `limit` entries adds to it, and
// with `compareOwn` also one whose key the search itself added.
void TakeParentGroups(SharedState& state, DuplicateMergeRun& run, const QueryRows& read, int countColumn,
                      size_t limit, bool compareOwn, const QString& progress) {
  QHash<QString, size_t> byKey;
  // Only the first `limit` entries are indexed up front; entries added later are found only when
  // compareOwn indexes them as they are made.
  for (size_t i = 0; i < limit; ++i) {
    const DuplicateGroupEntry& e = run.Groups[i];
    byKey.insert(GroupKey(e.ParentNumber, e.ItemLibrary, e.GroupName, e.ParentLibrary), i);
  }
  for (const QStringList& row : read.Rows) {
    const int count = ValAsInt(row[countColumn]);
    if (count == 0 || row[0].isEmpty()) continue;
    SetStatusCaption(state,
                     QStringLiteral("Checking %1 profiles named \"%2\"").arg(QString::number(count), row[0]));
    // The parent number is normalized through Val and FormatWhole before it enters the key, the
    // same form the new entry stores.
    const QString parent = FormatWhole(Val(row[2]));
    const QString key = GroupKey(parent, row[1], row[0], row[3]);
    // Every counted row adds to ItemMemberTotal, merged or new; ItemGroupCount counts only new
    // entries.
    run.ItemMemberTotal += count;
    if (AddToKnownGroup(run, byKey, key, count)) continue;
    // Without compareOwn, two rows with one key each become an entry of their own.
    if (compareOwn) byKey.insert(key, run.Groups.size());
    run.Groups.push_back({parent, row[1], row[0], row[3], FormatWhole(count)});
    CountNewGroup(state, run.ItemGroupCount, progress);
  }
}

// A parent-folder search as TakeParentGroups takes its rows, with what its captions call the rows
// found and a group added.
struct ParentSearch {
  QString Found;
  int CountColumn;
  size_t Limit;
  bool CompareOwn;
  QString Added;
};

// Takes the rows of a parent-folder search into the groups, after a caption of how many it found.
void TakeFoundGroups(SharedState& state, DuplicateMergeRun& run, const QueryRows& read,
                     const ParentSearch& search) {
  // The failure is recorded before the empty check, so a failed read with no rows still marks the
  // pass.
  run.SearchFailed = run.SearchFailed || read.Failed;
  if (read.Rows.empty()) return;
  SetStatusCaption(
      state, QStringLiteral("%1 %2 found - comparing to %3 item(s) already found "
                            "(this part may take a while if you have thousands of hits)")
                 .arg(QString::number(read.Rows.size()), search.Found, QString::number(run.Groups.size())));
  MonitorHeartbeat(state);
  TakeParentGroups(state, run, read, search.CountColumn, search.Limit, search.CompareOwn, search.Added);
  WriteLog(state, DashLine());
  // Shows the run's item totals so far, cumulative over the parent searches of this pass.
  ShowItemTotals(state, run.ItemMemberTotal, run.ItemGroupCount);
}

void FolderProfileSearch(SharedState& state, DuplicateMergeRun& run) {
  // Groups non-root folder profiles under the system path by trimmed name, parent and libraries.
  // The link join holds only for links of this library, so a profile is grouped by the parents of
  // its links held here.
  const QString library = ConnectedLibraryName(state);
  ShowStatus(state, QStringLiteral(
                        "Checking profiles to see if there are any duplicate folder profiles in library ") +
                        library);
  WriteLog(state, DashLine());
  const QueryRows read = ReadRows(
      state,
      QStringLiteral(
          "SELECT DISTINCT LTRIM(RTRIM(P.DOCNAME)), RL.LIBRARY_NAME, FI.PARENT, PL.LIBRARY_NAME, COUNT(*) "
          "FROM [OWNER].PROFILE P LEFT OUTER JOIN [OWNER].APPS A ON A.SYSTEM_ID = P.APPLICATION "
          "LEFT OUTER JOIN [OWNER].FOLDER F ON F.DOCNUMBER = P.DOCNUMBER "
          "LEFT OUTER JOIN [OWNER].FOLDER_ITEM FI ON FI.DOCNUMBER = P.DOCNUMBER AND FI.LIBRARY = %1 "
          "LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES RL ON RL.SYSTEM_ID = FI.LIBRARY "
          "LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES PL ON PL.SYSTEM_ID = FI.PARENT_LIBRARY "
          "WHERE A.APPLICATION = 'FOLDER' AND UPPER(F.PATH) LIKE 'AMBRELLIS%' "
          "AND P.DOCNUMBER NOT IN (SELECT DISTINCT DOCNUMBER FROM [OWNER].ROOT_OBJECT WHERE NODE_TYPE = 'F') "
          "GROUP BY LTRIM(RTRIM(P.DOCNAME)), FI.PARENT, RL.LIBRARY_NAME, PL.LIBRARY_NAME "
          "HAVING COUNT(*) > 1 "
          "ORDER BY LTRIM(RTRIM(P.DOCNAME)), FI.PARENT, RL.LIBRARY_NAME, PL.LIBRARY_NAME")
          .arg(RemoteLibraryIdSql(library)),
      5);
  TakeFoundGroups(state, run, read,
                  {QStringLiteral("duplicate folder profile(s)"), 4, run.Groups.size(), true,
                   QStringLiteral("Added %1 duplicate folder profile(s)")});
}

void NonFolderItemSearch(SharedState& state, DuplicateMergeRun& run) {
  // The limit is taken before this search adds anything: its rows merge into entries made so far,
  // the profile search's among them, and never into each other.
  const size_t limit = run.Groups.size();
  const QString library = ConnectedLibraryName(state);
  ShowStatus(
      state,
      QStringLiteral("Checking to see if there are any duplicate folder item names in library ") + library);
  WriteLog(state, DashLine());
  // Items of node type neither F nor W are grouped under system-path parents of this library, by
  // application and document number as well, so a row is one document filed more than once under
  // one name at one parent. The key leaves those two columns out, so a matching profile group
  // takes its count.
  const QueryRows read = ReadRows(
      state,
      QStringLiteral(
          "SELECT DISTINCT LTRIM(RTRIM(FI.DISPLAYNAME)), RL.LIBRARY_NAME, FI.PARENT, PL.LIBRARY_NAME, A.APPLICATION, FI.DOCNUMBER, COUNT(*) "
          "FROM [OWNER].FOLDER_ITEM FI "
          "LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES RL ON RL.SYSTEM_ID = FI.LIBRARY "
          "LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES PL ON PL.SYSTEM_ID = FI.PARENT_LIBRARY "
          "LEFT OUTER JOIN [OWNER].PROFILE PR ON PR.DOCNUMBER = FI.DOCNUMBER "
          "LEFT OUTER JOIN [OWNER].APPS A ON A.SYSTEM_ID = PR.APPLICATION "
          "LEFT OUTER JOIN [OWNER].FOLDER F ON F.DOCNUMBER = FI.PARENT "
          "WHERE FI.NODE_TYPE NOT IN ('F', 'W') AND UPPER(F.PATH) LIKE 'AMBRELLIS%' "
          "AND PL.LIBRARY_NAME = '%1' "
          "GROUP BY LTRIM(RTRIM(FI.DISPLAYNAME)), RL.LIBRARY_NAME, FI.PARENT, PL.LIBRARY_NAME, A.APPLICATION, FI.DOCNUMBER "
          "HAVING COUNT(*) > 1 "
          "ORDER BY FI.PARENT, LTRIM(RTRIM(FI.DISPLAYNAME)), RL.LIBRARY_NAME, PL.LIBRARY_NAME, A.APPLICATION, FI.DOCNUMBER")
          .arg(FixSQLText(library)),
      7);
  TakeFoundGroups(state, run, read,
                  {QStringLiteral("duplicate folder name(s)"), 6, limit, false,
                   QStringLiteral("Added %1 duplicate folder item(s)")});
}

}  // namespace

QString FiledAsSubFolderSql(const QString& library) {
  // Numbers of folders linked in this library whose parent profile is of item type F, or whose
  // parent lies in another library; the top-level queries leave these out with NOT IN.
  return QStringLiteral(
             "SELECT DISTINCT FI.DOCNUMBER FROM [OWNER].FOLDER_ITEM FI "
             "LEFT OUTER JOIN [OWNER].PROFILE PR ON PR.DOCNUMBER = FI.PARENT "
             "WHERE FI.NODE_TYPE = 'F' "
             "AND FI.LIBRARY = %1 AND (PR.ITEM_TYPE = 'F' OR FI.PARENT_LIBRARY <> %1)")
      .arg(RemoteLibraryIdSql(library));
}

bool SearchDuplicateGroups(SharedState& state, DuplicateMergeRun& run) {
  // SearchFailed is reset once per pass; each search then ORs its own read failure into it.
  run.SearchFailed = false;
  // The || stops at the first search that found groups, so a pass takes roots, or else top-level
  // folders, or else parent groups, never two kinds. A later pass reaches the next kind once the
  // earlier kind finds none.
  if (RootSearch(state, run) || TopLevelSearch(state, run)) return true;
  FolderItemSearch(state, run);
  // Item totals are zeroed after the log-only count, so the summary counts only what the profile
  // and item searches take.
  run.ItemMemberTotal = 0;
  run.ItemGroupCount = 0;
  // A cancel here returns false before the profile and item searches run.
  if (state.Run.CancelFlag) return false;
  FolderProfileSearch(state, run);
  NonFolderItemSearch(state, run);
  return true;
}

}  // namespace amb
