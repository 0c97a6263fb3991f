#include "filing/FolderLookup.h"

#include <QStringBuilder>
#include <algorithm>
#include <iterator>
#include <vector>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "filing/FolderItemOrder.h"
#include "filing/HalfMadeFolder.h"
#include "platform/dm/EngineText.h"

namespace amb {

namespace {

const QString kSystemMarker = QStringLiteral("AMBRELLIS");

struct Candidate {
  int Number = 0;
  QString Name;
  QString Path;
  bool ParentIsFolder = false;  // read with a sub-folder's link
  bool Unfinished = false;  // a top-level folder whose creation left its add record (see HalfMadeFolder.h)
};

// What one call works with, besides its arguments.
struct Lookup {
  QString Name;
  int Parent = 0;
  int Rule = 0;
  QString ItemLibrary;
  QString ParentLibrary;
  bool TopLevel() const { return Parent == 0; }
};

// Counts 1 when the parent's profile has the folder application.
QString ParentIsFolderSql(const Lookup& lookup) {
  return u"SELECT COUNT(*) FROM [OWNER].PROFILE P "
         u"LEFT OUTER JOIN [OWNER].APPS A ON A.SYSTEM_ID = P.APPLICATION WHERE P.DOCNUMBER = " %
         QString::number(lookup.Parent) % u" AND A.APPLICATION = 'FOLDER'";
}

void LogConfirmingParent(SharedState& state, const Lookup& lookup) {
  LogNoteWithDash(state, [&] {
    return QStringLiteral("Confirming that the parent folder #%1 exists in library %2")
        .arg(QString::number(lookup.Parent), ConnectedLibraryName(state));
  });
}

void LogMissingParent(SharedState& state, const Lookup& lookup) {
  LogWithDash(state,
              QStringLiteral("Error: Parent folder #%1 does not exist in folder library %2 - cannot "
                             "continue creating child folder %3")
                  .arg(QString::number(lookup.Parent), ConnectedLibraryName(state), InQuotes(lookup.Name)));
}

// Asked on its own only where the search found no link to carry the answer.
bool ParentFolderExists(SharedState& state, const Lookup& lookup) {
  RunSQL(state, ParentIsFolderSql(lookup));
  const bool exists = !SqlFailed(state) && SqlNumber(state) != 0;
  ReleaseSqlResults(state);
  if (!exists) LogMissingParent(state, lookup);
  return exists;
}

void LogParseRule(SharedState& state, const ParseRule& rule) {
  if (rule.Count != 0)
    WriteLog(state, QStringLiteral("Parsing %1 character(s)").arg(rule.Count));
  else if (!rule.Characters.isEmpty())
    WriteLog(state, QStringLiteral("Using parse character(s) ") + InQuotes(rule.Characters));
  WriteLog(state, DashLine());
}

bool WholeName(const FolderNamePattern& pattern) {
  return !pattern.AnyBefore && !pattern.AnyAfter;
}

// The condition on the upper-cased name column (the profile's name at the top level, the link's
// below it): an equality for a whole name, as the column stores it; a LIKE whose literal part
// matches only itself otherwise.
QString NameCondition(const SharedState& state, const FolderNamePattern& pattern, bool topLevel) {
  if (WholeName(pattern))
    return topLevel ? QStringLiteral(" = '%1'").arg(
                          FixSQLText(dm::EngineUpper(CleanFolderName(pattern.Literal, ColumnUnitsOf(state)))))
                    : SubFolderNameCondition(pattern.Literal, ColumnUnitsOf(state));
  const int wildcards = (pattern.AnyBefore ? 1 : 0) + (pattern.AnyAfter ? 1 : 0);
  const int limit = topLevel ? kProfileNameLength : kDisplayNameLength;
  const QString literal =
      dm::EngineUpper(Trim(dm::LeftInColumn(pattern.Literal, limit - wildcards, ColumnUnitsOf(state))));
  const int engine = state.Library.DatabaseEngine;
  const QString escaped = FixSQLText(EscapeLikeLiteral(literal, engine));
  return QStringLiteral(" LIKE '%1%2%3'%4")
      .arg(pattern.AnyBefore ? QStringLiteral("%") : QString(), escaped,
           pattern.AnyAfter ? QStringLiteral("%") : QString(), LikeEscapeClause(engine));
}

bool SearchesPublicFolders(const SharedState& state, const Lookup& lookup) {
  return lookup.Rule > 0 && lookup.Rule < static_cast<int>(state.Rules.RulesArray.size()) &&
         Val(state.Rules.RulesArray[static_cast<size_t>(lookup.Rule)][RuleCreatePublicFolders]) == 1;
}

// " WHERE <name> = '<display name>'": the root objects that keep the whole name's first characters,
// found through the set-up's index on their name: on SQL Server the name as made, which the
// server's collation compares without regard to case (upper-cased, a name may change letters, "ß"
// becoming "SS", and match no more); on Oracle, which compares case, the upper-cased name, as the
// index holds it. Nothing for a pattern: its folders are told by their profile's name alone.
QString RootNameCondition(const SharedState& state, const FolderNamePattern& pattern) {
  if (!WholeName(pattern)) return {};
  if (IsOracle(state))
    return QStringLiteral(" WHERE UPPER(R.DISPLAYNAME)") +
           SubFolderNameCondition(pattern.Literal, ColumnUnitsOf(state));
  return QStringLiteral(" WHERE R.DISPLAYNAME = '%1'")
      .arg(DoubleApostrophes(DisplayNameOf(pattern.Literal, ColumnUnitsOf(state))));
}

// The folders that no folder holds: each found folder's own links are read, through the index on
// their item, not every sub-folder link of the library.
QString TopLevelRestriction(const SharedState& state, const Lookup& lookup,
                            const FolderNamePattern& pattern) {
  if (SearchesPublicFolders(state, lookup))
    return QStringLiteral("AND F.DOCNUMBER IN (SELECT R.DOCNUMBER FROM [OWNER].ROOT_OBJECT R%1) ")
        .arg(RootNameCondition(state, pattern));
  const QString sameLibraries =
      SameLibrary(lookup.ItemLibrary, lookup.ParentLibrary)
          ? QStringLiteral(" AND P1.ITEM_TYPE <> 'W' AND RL.LIBRARY_NAME = '%1' AND PL.LIBRARY_NAME = '%2'")
                .arg(FixSQLText(lookup.ItemLibrary), FixSQLText(lookup.ParentLibrary))
          : QString();
  // The folder's links as a sub-folder; a folder with none is a top-level one.
  const QString links = QStringLiteral(
      "SELECT 1 FROM [OWNER].FOLDER_ITEM FI "
      "LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES RL ON RL.SYSTEM_ID = FI.LIBRARY "
      "LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES PL ON PL.SYSTEM_ID = FI.PARENT_LIBRARY "
      "LEFT OUTER JOIN [OWNER].PROFILE P1 ON P1.DOCNUMBER = FI.PARENT "
      "WHERE FI.DOCNUMBER = F.DOCNUMBER AND FI.NODE_TYPE = 'F'");
  return u"AND NOT EXISTS (" % links % sameLibraries % u") ";
}

// The condition on a top-level folder's profile name. A folder kept to its makers is found by its
// whole name through the set-up's index on the profiles' names, the name given as to the root
// objects' index (see RootNameCondition). A public folder is found through its root object.
QString ProfileNameCondition(const SharedState& state, const Lookup& lookup,
                             const FolderNamePattern& pattern) {
  if (!WholeName(pattern) || SearchesPublicFolders(state, lookup) || IsOracle(state))
    return QStringLiteral("UPPER(P.DOCNAME)") + NameCondition(state, pattern, true);
  return QStringLiteral("P.DOCNAME = '%1'")
      .arg(FixSQLText(CleanFolderName(pattern.Literal, ColumnUnitsOf(state))));
}

QString SearchStatement(const SharedState& state, const Lookup& lookup, const FolderNamePattern& pattern) {
  if (lookup.TopLevel())
    return u"SELECT F.DOCNUMBER, P.DOCNAME, F.PATH, " % CreationRecordCountSql(state) %
           u" FROM [OWNER].FOLDER F "
           u"INNER JOIN [OWNER].PROFILE P ON P.DOCNUMBER = F.DOCNUMBER WHERE " %
           ProfileNameCondition(state, lookup, pattern) % u' ' % TopLevelRestriction(state, lookup, pattern) %
           u"ORDER BY F.DOCNUMBER ASC";
  // Each link carries whether the parent is a folder profile, which the lookup must confirm.
  return SubFolderLinksSql(u"FI.DOCNUMBER, FI.DISPLAYNAME, 'AMBRELLIS', (" % ParentIsFolderSql(lookup) % u')',
                           lookup.Parent, lookup.ItemLibrary, lookup.ParentLibrary) %
         NameCondition(state, pattern, false) % u" ORDER BY FI.DOCNUMBER ASC";
}

void LogEmptySearch(SharedState& state) {
  const dm::DmSqlObject& sql = *state.Session.SQLObject;
  WriteLog(state, DashLine());
  WriteLog(state, QStringLiteral("pSQL codes:"));
  WriteLog(state, QStringLiteral("GetSQLErrorCode: %1").arg(sql.ErrorNumber()));
  WriteLog(state, QStringLiteral("ErrNumber:       %1").arg(sql.ErrorNumber()));
  WriteLog(state, QStringLiteral("ErrDescription:  ") + Trim(sql.ErrorText()));
  WriteLog(state, QStringLiteral("GetRowsAffected: %1").arg(std::abs(sql.RowsAffected())));
  WriteLog(state, QStringLiteral("GetRowCount:     %1").arg(sql.RowCount()));
  WriteLog(state, DashLine());
}

// A search's rows carry a fourth column: a sub-folder's parent check, or whether a top-level
// folder's creation left its add record.
std::vector<Candidate> ReadRows(SharedState& state, const Lookup& lookup) {
  std::vector<Candidate> rows;
  const int count = state.Session.SQLObject->RowCount();
  for (int i = 0; i < count; ++i) {
    rows.push_back({ValAsInt(SqlValue(state, 1)), SqlValue(state, 2), SqlValue(state, 3),
                    !lookup.TopLevel() && SqlNumber(state, 4) != 0,
                    lookup.TopLevel() && SqlNumber(state, 4) != 0});
    if (!SqlNextRow(state)) break;
  }
  return rows;
}

// The system's own folders first; otherwise the lowest-numbered folder.
const Candidate* ChooseCandidate(const std::vector<Candidate>& rows) {
  for (const Candidate& row : rows)
    if (row.Number != 0 && Trim(row.Path).toUpper().startsWith(kSystemMarker)) return &row;
  for (const Candidate& row : rows)
    if (row.Number != 0) return &row;
  return nullptr;
}

void AdoptFolder(SharedState& state, const Lookup& lookup, const Candidate& folder) {
  if (!lookup.TopLevel() || folder.Path.toUpper().startsWith(kSystemMarker)) return;
  const QString ruleName = lookup.Rule > 0 && lookup.Rule < static_cast<int>(state.Rules.RulesArray.size())
                               ? state.Rules.RulesArray[static_cast<size_t>(lookup.Rule)][RuleName]
                               : QString();
  RunAndRelease(state, u"UPDATE [OWNER].FOLDER SET LAST_UPDATE = GETUTCDATE(), PATH = 'AMBRELLIS " %
                           FixSQLText(ruleName) % u"' WHERE DOCNUMBER = " % QString::number(folder.Number));
}

// A sub-folder's links keep only the first characters of a long name: of the folders found by a
// whole name, those whose profile holds another name are left out. False when that could not be
// read.
bool KeepWholeNamed(SharedState& state, const Lookup& lookup, const FolderNamePattern& pattern,
                    std::vector<Candidate>& rows) {
  if (!WholeName(pattern) || rows.empty()) return true;
  std::vector<int> numbers;
  for (const Candidate& row : rows) numbers.push_back(row.Number);
  const auto kept = SubFoldersNamedWhole(state, numbers, lookup.Name, lookup.ItemLibrary);
  if (!kept) return false;
  std::erase_if(rows, [&](const Candidate& row) {
    return std::find(kept->begin(), kept->end(), row.Number) == kept->end();
  });
  return true;
}

// Whether the folder a parse count matched holds the level's name already as a rename writes it:
// a top-level folder in its profile, a sub-folder in its link, which keeps only the first
// characters of a long name, and then in its profile too.
bool NamedAsWritten(SharedState& state, const Lookup& lookup, const Candidate& folder) {
  const dm::ColumnUnits units = ColumnUnitsOf(state);
  if (lookup.TopLevel()) return folder.Name.toUpper() == CleanFolderName(lookup.Name, units).toUpper();
  if (folder.Name.toUpper() != DisplayNameOf(lookup.Name, units).toUpper()) return false;
  const auto named = SubFoldersNamedWhole(state, {folder.Number}, lookup.Name, lookup.ItemLibrary);
  return named && !named->empty();
}

void RenameMatchedFolder(SharedState& state, const Lookup& lookup, int number) {
  const QString holder = lookup.TopLevel() ? lookup.ParentLibrary : lookup.ItemLibrary;
  if (ConnectLibrary(state, holder)) {
    LogWithDash(state, QStringLiteral("Changing the profile name to %1 for folder #%2 in library ")
                               .arg(InQuotes(lookup.Name), QString::number(number)) +
                           ConnectedLibraryName(state));
    RunAndRelease(state, QStringLiteral("UPDATE [OWNER].PROFILE SET DOCNAME = '%1' WHERE DOCNUMBER = %2")
                             .arg(FixSQLText(CleanFolderName(lookup.Name, ColumnUnitsOf(state))),
                                  QString::number(number)));
    // A public folder is found by its root object's name (see RootNameCondition).
    if (lookup.TopLevel() && SearchesPublicFolders(state, lookup))
      RunAndRelease(state,
                    QStringLiteral("UPDATE [OWNER].ROOT_OBJECT SET DISPLAYNAME = '%1' WHERE DOCNUMBER = %2")
                        .arg(DoubleApostrophes(DisplayNameOf(lookup.Name, ColumnUnitsOf(state))),
                             QString::number(number)));
  }
  if (lookup.TopLevel()) return;
  const QString linkUpdate =
      QStringLiteral(
          "UPDATE [OWNER].FOLDER_ITEM SET DISPLAYNAME = '%1' "
          "WHERE DOCNUMBER = %2 AND PARENT = %3 AND PARENT_LIBRARY = %4 AND LIBRARY = %5")
          .arg(DoubleApostrophes(DisplayNameOf(lookup.Name, ColumnUnitsOf(state))), QString::number(number),
               QString::number(lookup.Parent), RemoteLibraryIdSql(lookup.ParentLibrary),
               RemoteLibraryIdSql(lookup.ItemLibrary));
  QStringList libraries{lookup.ParentLibrary};
  if (!SameLibrary(lookup.ItemLibrary, lookup.ParentLibrary)) libraries << lookup.ItemLibrary;
  for (const QString& library : libraries) {
    if (!ConnectLibrary(state, library)) continue;
    LogWithDash(state, QStringLiteral("Changing the folder_item displayname to %1 for folder #%2 in library ")
                               .arg(InQuotes(lookup.Name), QString::number(number)) +
                           ConnectedLibraryName(state));
    RunAndRelease(state, linkUpdate);
  }
  // The new name may belong elsewhere in the parent's order; a later filing into the parent only
  // places its own item.
  SortThisFolder(state, lookup.Parent, lookup.ParentLibrary, state.Rules.MaxItemsToSort);
}

void LogNotFound(SharedState& state, const Lookup& lookup) {
  if (lookup.TopLevel())
    WriteLog(state, QStringLiteral("Top-level folder %1 not found in library %2")
                        .arg(InQuotes(lookup.Name), lookup.ParentLibrary));
  else
    WriteLog(state, QStringLiteral("Match on folder item %1 not found in parent folder #%2 in library %3")
                        .arg(InQuotes(lookup.Name), QString::number(lookup.Parent), lookup.ParentLibrary));
}

// The folders the search finds; false where it could not run.
bool SearchFolder(SharedState& state, const Lookup& lookup, const FolderNamePattern& pattern,
                  std::vector<Candidate>& rows) {
  if (!RunSQL(state, SearchStatement(state, lookup, pattern)) || SqlFailed(state)) {
    WriteLog(state, QStringLiteral("Error: Unable to process the SQL statement to locate the folder '%1' in "
                                   "library %2")
                        .arg(lookup.Name, ConnectedLibraryName(state)));
    ReleaseSqlResults(state);
    return false;
  }
  rows = ReadRows(state, lookup);
  LogNoteWithDash(
      state, [&] { return QStringLiteral("%1 item(s) found").arg(state.Session.SQLObject->RowCount()); });
  if (rows.empty() && lookup.TopLevel() && DisplayErrors(state)) LogEmptySearch(state);
  ReleaseSqlResults(state);
  return true;
}

// Of the folders found under a parent, those whose whole name matches; false where the parent is no
// folder or the names cannot be read.
bool KeepThoseInParent(SharedState& state, const Lookup& lookup, const FolderNamePattern& pattern,
                       std::vector<Candidate>& rows) {
  if (lookup.TopLevel()) return true;
  const bool parentIsFolder = rows.empty() ? ParentFolderExists(state, lookup) : rows.front().ParentIsFolder;
  if (!parentIsFolder) {
    if (!rows.empty()) LogMissingParent(state, lookup);
    return false;
  }
  if (!KeepWholeNamed(state, lookup, pattern, rows)) {
    WriteLog(state,
             QStringLiteral("Error: Unable to read the names of the folders found for %1 in library %2")
                 .arg(InQuotes(lookup.Name), lookup.ItemLibrary));
    return false;
  }
  return true;
}

// The search and its outcome, in the parent's library.
int FindFolder(SharedState& state, const Lookup& lookup, const ParseRule& rule) {
  if (!lookup.TopLevel()) LogConfirmingParent(state, lookup);
  LogParseRule(state, rule);
  const FolderNamePattern pattern = BuildNamePattern(lookup.Name, rule);
  LogNoteWithDash(
      state, [&] { return QStringLiteral("The folder name search will be on ") + InQuotes(pattern.Text()); });
  if (lookup.TopLevel() && SearchesPublicFolders(state, lookup))
    LogWithDash(state, QStringLiteral("The search will be for a Public Folder"));

  std::vector<Candidate> rows;
  if (!SearchFolder(state, lookup, pattern, rows) || !KeepThoseInParent(state, lookup, pattern, rows))
    return -1;

  const Candidate* chosen = ChooseCandidate(rows);
  if (!chosen) {
    // The creation that follows takes the parent check from here (no folder item is numbered 0).
    if (!lookup.TopLevel())
      state.Pipeline.LookedUpLink = {{lookup.ParentLibrary, lookup.Parent}, lookup.ItemLibrary, 0};
    LogNotFound(state, lookup);
    return 0;
  }
  // Its creation is finished under the place's lock, where no other workstation finishes it too.
  if (chosen->Unfinished) {
    LogWithDash(state, QStringLiteral("Folder #%1 was left unfinished by an earlier run - it is finished "
                                      "before an item is filed into it")
                           .arg(chosen->Number));
    return 0;
  }
  AdoptFolder(state, lookup, *chosen);
  // A sub-folder is found through its link in the parent, which was just found to be a folder.
  if (!lookup.TopLevel())
    state.Pipeline.LookedUpLink = {{lookup.ParentLibrary, lookup.Parent}, lookup.ItemLibrary, chosen->Number};
  LogNoteWithDash(state, [&]() -> QString {
    return u"Folder #" % QString::number(chosen->Number) % u" found in library " %
           ConnectedLibraryName(state) % u" and will be used";
  });
  if (rule.Count != 0 && !NamedAsWritten(state, lookup, *chosen))
    RenameMatchedFolder(state, lookup, chosen->Number);
  return chosen->Number;
}

}  // namespace

QString FolderNamePattern::Text() const {
  return (AnyBefore ? QStringLiteral("%") : QString()) + Literal +
         (AnyAfter ? QStringLiteral("%") : QString());
}

ParseRule ReadParseRule(const QString& ParseCharacters) {
  ParseRule rule;
  rule.Count = ValAsInt(ParseCharacters);
  QString characters = Trim(ParseCharacters).toUpper();
  const int separator = characters.indexOf(u'\\');
  if (separator >= 0) characters = Trim(characters.left(separator));
  rule.Characters = characters == QLatin1String("0") ? QString() : characters;
  return rule;
}

QString ReduceBlanks(const QString& name) {
  QString reduced = name;
  int at = reduced.indexOf(QLatin1String("  "));
  while (at >= 0) {
    reduced.remove(at, 1);
    at = reduced.indexOf(QLatin1String("  "), at);
  }
  return reduced;
}

QString OneLineName(const QString& name) {
  static constexpr char16_t kLineEnds[] = {u'\n', u'\r',     u'\v',     u'\f',
                                           u'\0', u'\u0085', u'\u2028', u'\u2029'};
  QString line = name;
  for (QChar& c : line)
    if (std::find(std::begin(kLineEnds), std::end(kLineEnds), c.unicode()) != std::end(kLineEnds)) c = u' ';
  return ReduceBlanks(line);
}

FolderNamePattern BuildNamePattern(const QString& name, const ParseRule& rule) {
  if (rule.Count < 0) return {Trim(name.right(-rule.Count)), true, false};
  if (rule.Count > 0) return {Trim(name.left(rule.Count)), false, true};
  if (!rule.Characters.isEmpty()) {
    const int at = name.toUpper().indexOf(rule.Characters);
    if (at >= 0) return {name.left(at + 1), false, true};
  }
  return {name, false, false};
}

QString CleanFolderName(const QString& name, dm::ColumnUnits units) {
  return Trim(dm::LeftInColumn(Trim(OneLineName(name)), kProfileNameLength, units));
}

QString DisplayNameOf(const QString& name, dm::ColumnUnits units) {
  return dm::LeftInColumn(CleanFolderName(name, units), kDisplayNameLength, units);
}

QString SubFolderNameCondition(const QString& name, dm::ColumnUnits units) {
  return u" = '" % DoubleApostrophes(dm::EngineUpper(DisplayNameOf(name, units))) % u'\'';
}

std::optional<std::vector<int>> SubFoldersNamedWhole(SharedState& state, const std::vector<int>& numbers,
                                                     const QString& name, const QString& itemLibrary) {
  const dm::ColumnUnits units = ColumnUnitsOf(state);
  const QString whole = CleanFolderName(name, units);
  if (numbers.empty() || DisplayNameOf(whole, units).size() == whole.size()) return numbers;
  const QString entryLibrary = ConnectedLibraryName(state);
  std::optional<std::vector<int>> kept;
  if (ConnectLibrary(state, itemLibrary)) {
    QStringList listed;
    for (const int number : numbers) listed << QString::number(number);
    RunSQL(state, QStringLiteral("SELECT DOCNUMBER FROM [OWNER].PROFILE "
                                 "WHERE DOCNUMBER IN (%1) AND UPPER(DOCNAME) = '%2'")
                      .arg(listed.join(QStringLiteral(", ")), FixSQLText(dm::EngineUpper(whole))));
    if (!SqlFailed(state)) {
      std::vector<int> named;
      for (int row = 0, rows = SqlRowCount(state); row < rows; ++row) {
        named.push_back(ValAsInt(SqlValue(state)));
        if (!SqlNextRow(state)) break;
      }
      kept.emplace();
      for (const int number : numbers)
        if (std::find(named.begin(), named.end(), number) != named.end()) kept->push_back(number);
    }
    ReleaseSqlResults(state);
  }
  if (!entryLibrary.isEmpty()) ConnectLibrary(state, entryLibrary);
  return kept;
}

QString SubFolderLinksSql(const QString& columns, int parent, const QString& itemLibrary,
                          const QString& parentLibrary) {
  return u"SELECT " % columns %
         u" FROM [OWNER].FOLDER_ITEM FI "
         u"LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES RL ON RL.SYSTEM_ID = FI.LIBRARY "
         u"LEFT OUTER JOIN [OWNER].REMOTE_LIBRARIES PL ON PL.SYSTEM_ID = FI.PARENT_LIBRARY "
         u"WHERE FI.NODE_TYPE = 'F' AND FI.PARENT = " %
         QString::number(parent) % u" AND RL.LIBRARY_NAME = '" % FixSQLText(itemLibrary) %
         u"' AND PL.LIBRARY_NAME = '" % FixSQLText(parentLibrary) % u"' AND UPPER(FI.DISPLAYNAME)";
}

int CheckForFolder(SharedState& state, const QString& Folder_Name, const QString& ParseCharacters,
                   int Parent_Folder, int ThisRule, const QString& Item_Library,
                   const QString& Parent_Library) {
  if (Folder_Name.isEmpty()) return 0;
  const Lookup lookup{OneLineName(Folder_Name), Parent_Folder, ThisRule, Item_Library, Parent_Library};
  const QString entryLibrary = ConnectedLibraryName(state);
  const ParseRule rule = ReadParseRule(ParseCharacters);
  state.Pipeline.LookedUpLink = {};
  state.Pipeline.MadeFolder = {};
  ConnectLibrary(state, Parent_Library);

  int result = 0;
  try {
    result = FindFolder(state, lookup, rule);
  } catch (const std::exception& failure) {
    LogError(state, 0, QStringLiteral("CheckForFolder"), QString::fromLocal8Bit(failure.what()));
  }
  WriteLog(state, DashLine());
  if (!entryLibrary.isEmpty()) ConnectLibrary(state, entryLibrary);
  return result;
}

int TopLevelFolderNamed(SharedState& state, const QString& Folder_Name, int ThisRule,
                        const QString& Item_Library, const QString& Parent_Library, bool* unfinished) {
  const Lookup lookup{OneLineName(Folder_Name), 0, ThisRule, Item_Library, Parent_Library};
  if (!RunSQL(state, SearchStatement(state, lookup, BuildNamePattern(lookup.Name, ParseRule{}))) ||
      SqlFailed(state)) {
    ReleaseSqlResults(state);
    return 0;
  }
  const std::vector<Candidate> rows = ReadRows(state, lookup);
  ReleaseSqlResults(state);
  const Candidate* chosen = ChooseCandidate(rows);
  if (unfinished) *unfinished = chosen && chosen->Unfinished;
  return chosen ? chosen->Number : 0;
}

}  // namespace amb
