/*
 * Fills the member list of one duplicate group by querying the connected library for folders whose
 * trimmed, upper-cased name matches the group's escaped pattern. CollectMembers picks the queries
 * from the entry. A parent number of 0 runs the public-root query when the pass's search marked
 * root groups, and the top-level query otherwise. Any other parent runs the folder-link query and
 * then the folder-profile query under that parent. Every query orders by folder number and each
 * row passes AlreadyMember before it is appended, so the surviving first member is the lowest
 * unseen number of the first query that found one.
 */
#include "tools/folders/DuplicateMembers.h"

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "platform/dm/EngineText.h"
#include "tools/folders/DuplicateMergeRun.h"
#include "tools/folders/DuplicateSearch.h"
#include "tools/folders/FolderSqlRows.h"

namespace amb {

namespace {

// A folder that an earlier row already made a member is not taken twice: the merge removes every
// member but the first, and a folder filed twice would otherwise be removed with what it received.
// A folder kept in an earlier pass is not offered again.
bool AlreadyMember(const DuplicateMergeRun& run, const QString& number, const QString& library) {
  // The kept-folder key pairs the number with the trimmed, upper-cased library, so a folder kept
  // in an earlier pass matches whatever case or outer blanks its library's name arrives with.
  if (run.KeptFolders.contains(FolderKey(number, library))) return true;
  // Members of the group in hand are compared by number alone, whatever library they came from.
  for (const DuplicateMember& member : run.Members)
    if (member.Number == number) return true;
  return false;
}

// The name test of the member queries on `column`.
QString NameTest(const SharedState& state, const QString& column, const QString& pattern) {
  // Trimming and upper-casing the column meets GroupPattern, which is upper-cased, so case and
  // outer blanks do not split a group: ' Budget ' and 'BUDGET' both pass the pattern 'BUDGET'. The
  // engine's escape clause lets the escaped wildcards in the pattern stand as plain characters.
  return QStringLiteral("UPPER(LTRIM(RTRIM(%1))) LIKE '%2'%3")
      .arg(column, pattern, LikeEscapeClause(state.Library.DatabaseEngine));
}

// Reads two columns, number and trimmed name, and appends each unseen folder as a root-kind member
// whose parent is "0" and whose item and parent library are both the connected library.
void AddTopMembers(SharedState& state, DuplicateMergeRun& run, const QString& statement) {
  const QString library = ConnectedLibraryName(state);
  const QueryRows read = ReadRows(state, statement, 2);
  for (const QStringList& row : NumberedRows(read)) {
    const QString number = FormatWhole(Val(row[0]));
    if (AlreadyMember(run, number, library)) continue;
    WriteLog(state, QStringLiteral("Adding root item #%1 (%2)").arg(row[0], row[1]));
    run.Members.push_back({number, QStringLiteral("0"), library, library, row[1], QStringLiteral("R")});
  }
  // Written only when the query returned rows, so an empty query adds no extra dash line to the
  // log.
  if (!read.Rows.empty()) WriteLog(state, DashLine());
}

// Reads the number from the root-object join rather than from the profile, in ascending order, so
// the lowest root number is met first.
void RootMembers(SharedState& state, DuplicateMergeRun& run, const QString& pattern) {
  ShowStatus(state, QStringLiteral("Retrieving duplicate root folder names containing %1 in library %2")
                        .arg(InQuotes(pattern), ConnectedLibraryName(state)));
  WriteLog(state, DashLine());
  AddTopMembers(
      state, run,
      QStringLiteral("SELECT RO.DOCNUMBER, LTRIM(RTRIM(P.DOCNAME)) FROM [OWNER].PROFILE P "
                     "LEFT OUTER JOIN [OWNER].ROOT_OBJECT RO ON RO.DOCNUMBER = P.DOCNUMBER "
                     "LEFT OUTER JOIN [OWNER].APPS A ON A.SYSTEM_ID = P.APPLICATION "
                     "LEFT OUTER JOIN [OWNER].FOLDER F ON F.DOCNUMBER = P.DOCNUMBER "
                     "WHERE %1 "
                     "AND A.APPLICATION = 'FOLDER' AND F.PATH LIKE 'AMBRELLIS%'  ORDER BY RO.DOCNUMBER")
          .arg(NameTest(state, QStringLiteral("P.DOCNAME"), pattern)));
}

// Each profile number is taken once through DISTINCT. Every folder FiledAsSubFolderSql names for
// this library is left out, so a folder filed inside another folder, or under another library's
// parent, is not taken as top-level.
void TopLevelMembers(SharedState& state, DuplicateMergeRun& run, const QString& pattern) {
  const QString library = ConnectedLibraryName(state);
  ShowStatus(state, QStringLiteral(
                        "Retrieving duplicate non-public top-level folder names containing %1 in library %2")
                        .arg(InQuotes(pattern), library));
  WriteLog(state, DashLine());
  AddTopMembers(
      state, run,
      QStringLiteral("SELECT DISTINCT P.DOCNUMBER, LTRIM(RTRIM(P.DOCNAME)) FROM [OWNER].PROFILE P "
                     "LEFT OUTER JOIN [OWNER].APPS A ON A.SYSTEM_ID = P.APPLICATION "
                     "LEFT OUTER JOIN [OWNER].FOLDER F ON F.DOCNUMBER = P.DOCNUMBER "
                     "WHERE %1 AND A.APPLICATION = 'FOLDER' AND UPPER(F.PATH) LIKE 'AMBRELLIS%' "
                     "AND P.DOCNUMBER NOT IN (%2) ORDER BY P.DOCNUMBER")
          .arg(NameTest(state, QStringLiteral("P.DOCNAME"), pattern), FiledAsSubFolderSql(library)));
}

// The folder-link and folder-profile queries under the entry's parent; they differ in the name
// they read and test. A profile of this library belongs to a link only when the link files a folder of
// this library: another library's folder may carry the same number.
QString ParentMembersSql(const SharedState& state, const DuplicateGroupEntry& entry,
                         const QString& nameColumn, const QString& pattern) {
  // %1 matches the number column to the tested name: the link's own number goes with the display
  // name, the profile's number with the profile name. The profile join holds only when FI.LIBRARY
  // is this library's id. For any other link PR is null, its name test is not true, and the
  // profile query drops the row.
  return QStringLiteral(
             "SELECT %1, FI.PARENT, RL.LIBRARY_NAME, PL.LIBRARY_NAME, LTRIM(RTRIM(%2)) "
             "FROM [OWNER].FOLDER_ITEM FI "
             "LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES RL ON RL.SYSTEM_ID = FI.LIBRARY "
             "LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES PL ON PL.SYSTEM_ID = FI.PARENT_LIBRARY "
             "LEFT OUTER JOIN [OWNER].PROFILE PR ON PR.DOCNUMBER = FI.DOCNUMBER AND FI.LIBRARY = %7 "
             "LEFT OUTER JOIN [OWNER].FOLDER F ON F.DOCNUMBER = FI.DOCNUMBER "
             "WHERE FI.NODE_TYPE = 'F' "
             "AND %3 AND F.PATH LIKE 'AMBRELLIS%' AND PL.LIBRARY_NAME = '%4' AND RL.LIBRARY_NAME = '%5' "
             "AND FI.PARENT = %6 ORDER BY FI.DOCNUMBER, FI.PARENT, RL.LIBRARY_NAME, PL.LIBRARY_NAME")
      .arg(nameColumn == QLatin1String("FI.DISPLAYNAME") ? QStringLiteral("FI.DOCNUMBER")
                                                         : QStringLiteral("PR.DOCNUMBER"),
           nameColumn, NameTest(state, nameColumn, pattern), FixSQLText(entry.ParentLibrary),
           FixSQLText(entry.ItemLibrary), FormatWhole(Val(entry.ParentNumber)),
           RemoteLibraryIdSql(ConnectedLibraryName(state)));
}

void AddParentMembers(SharedState& state, DuplicateMergeRun& run, const QString& statement,
                      const QString& kind) {
  // Reads number, parent, item library, parent library and trimmed name. Number and parent are
  // normalized through Val and FormatWhole, and the row's item library goes into the kept-folder
  // key.
  const QueryRows read = ReadRows(state, statement, 5);
  for (const QStringList& row : NumberedRows(read)) {
    const QString number = FormatWhole(Val(row[0]));
    if (AlreadyMember(run, number, row[2])) continue;
    const QString parent = FormatWhole(Val(row[1]));
    WriteLog(state, QStringLiteral("Adding item #%1 in library %2 (%3) under parent #%4 in parent library %5")
                        .arg(number, row[2], row[4], parent, row[3]));
    run.Members.push_back({number, parent, row[2], row[3], row[4], kind});
  }
  if (!read.Rows.empty()) WriteLog(state, DashLine());
}

// Link names are taken first, then profile names, both under the entry's parent and libraries. A
// folder whose profile name matches but whose link name does not still joins, and one found by
// both queries is added once, as kind "I".
void ParentMembers(SharedState& state, DuplicateMergeRun& run, const DuplicateGroupEntry& entry,
                   const QString& pattern) {
  ShowStatus(state, QStringLiteral(
                        "Retrieving duplicate folder_item names containing %1 under parent #%2 in library %3")
                        .arg(InQuotes(pattern), FormatWhole(Val(entry.ParentNumber)), entry.ParentLibrary));
  WriteLog(state, DashLine());
  AddParentMembers(state, run, ParentMembersSql(state, entry, QStringLiteral("FI.DISPLAYNAME"), pattern),
                   QStringLiteral("I"));
  ShowStatus(state, QStringLiteral("Retrieving duplicate profile folder names containing %1 in library %2")
                        .arg(InQuotes(pattern), ConnectedLibraryName(state)));
  WriteLog(state, DashLine());
  AddParentMembers(state, run, ParentMembersSql(state, entry, QStringLiteral("PR.DOCNAME"), pattern),
                   QStringLiteral("P"));
}

}  // namespace

QString GroupPattern(const SharedState& state, const QString& groupName) {
  // The wildcards are escaped first, then FixSQLText is applied, then dm::EngineUpper runs last,
  // so the pattern meets the UPPER() that NameTest puts on the column.
  return dm::EngineUpper(FixSQLText(EscapeLikeLiteral(groupName, state.Library.DatabaseEngine)));
}

void CollectMembers(SharedState& state, DuplicateMergeRun& run, const DuplicateGroupEntry& entry) {
  // The previous group's members are cleared so a group never inherits folders; kept folders stay
  // in the run and are still skipped.
  run.Members.clear();
  const QString pattern = GroupPattern(state, entry.GroupName);
  // RunPass sets RootGroups false and the root search sets it, so for a group without a parent it
  // tells which of the two top queries found that group.
  if (Val(entry.ParentNumber) == 0) {
    run.RootGroups ? RootMembers(state, run, pattern) : TopLevelMembers(state, run, pattern);
  } else {
    ParentMembers(state, run, entry, pattern);
  }
  // With one folder found, or all but one already members or kept, there is nothing to merge and
  // the group is only logged.
  if (run.Members.size() >= 2) return;
  WriteLog(state, QStringLiteral("Nothing to process for folder containing ") + InQuotes(pattern));
  WriteLog(state, DashLine());
}

}  // namespace amb
