/*
 * Adds a folder or a quick search to a user's named workspace after a chain of checks, then
 * reconnects the entry library and restores the status caption. AddToWorkspace builds a
 * WorkspaceCall from the request and hands it to Place. Place runs its steps in order: identity,
 * the shared workspace cache, the choice of library, the local or remote rule, document age,
 * connection, the people column, the user's system id and unsubscriptions. The item then goes into
 * a workspace profile or into registry rows, depending on the library's WorkspaceProfileForm flag.
 * The WorkspaceCache in SharedState outlives each call: ReadCache fills the call from it, and
 * PlaceInRegistry and PeopleColumnAllows write back to it.
 */
#include "security/workspaces/AddToWorkspace.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <cstdlib>
#include <exception>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "security/ClientViews.h"
#include "security/workspaces/SortWorkspace.h"
#include "security/workspaces/WorkspaceNotice.h"
#include "security/workspaces/WorkspaceProfiles.h"
#include "security/workspaces/WorkspaceRegistry.h"

namespace amb {

namespace {

// Fields of a WorkspaceCache row.
enum CacheField {
  // Indexes into a WorkspaceCache row. AppendCacheRow stores each row as an array of 10 strings
  // and writes no value to slots 0 and 8.
  CacheUser = 1,
  CacheLibrary = 2,
  CacheUserNumber = 3,
  CacheControlRecord = 4,
  CacheWorkspaceNode = 5,
  CacheEmail = 6,
  CacheWorkspaceName = 7,
  CacheVerdict = 9
};

// What one call learns of the user and the workspace.
struct WorkspaceCall {
  // A copy of the request whose WorkspaceName AddToWorkspace has already resolved through
  // WorkspaceNameFor, so the cache comparisons, queries and log lines all use the final name.
  WorkspaceItemRequest Request;
  bool QuickSearch = false;
  QString KindWord;
  QString WorkspaceLibrary;
  int UserNumber = 0;
  QString Email;
  // Y or N from PeopleVerdict. It stays empty until the people column has been read for this user,
  // and it may come already set from a cache row.
  QString Verdict;
  // ControlRecord and WorkspaceNode are registry ids taken from the cache or handed to
  // CreateWorkspace. CacheRow is the 1-based cache row matched on both user and workspace name,
  // and 0 when no row matched.
  int ControlRecord = 0;
  int WorkspaceNode = 0;
  int CacheRow = 0;
};

// Replaces the first %USER_ID%, in any case, with the user id; 9 is the length of that marker. For
// example, "Matters of %user_id%" for user JSMITH becomes "Matters of JSMITH".
QString WorkspaceNameFor(const WorkspaceItemRequest& request, bool quickSearch) {
  QString name = request.WorkspaceName;
  if (!name.isEmpty()) {
    const qsizetype at = name.indexOf(QLatin1String("%USER_ID%"), 0, Qt::CaseInsensitive);
    if (at >= 0) name = name.left(at) + request.User_ID + name.mid(at + 9);
  }
  // A name that contains *DEFAULT RULE* (matched case-sensitively) or an empty name becomes the
  // kind's default workspace name.
  if (name.contains(QLatin1String("*DEFAULT RULE*")) || name.isEmpty())
    name = quickSearch ? QStringLiteral("My QuickSearches") : QStringLiteral("My Folders");
  return name;
}

// User id, item text and folder library must all be present, and the number must be nonzero.
// Otherwise each field is logged and Place returns false, which counts as a failure.
bool Identified(SharedState& state, const WorkspaceItemRequest& r) {
  if (!r.User_ID.isEmpty() && !r.WorkspaceItem.isEmpty() && !r.Folder_Library.isEmpty() && r.Docnumber != 0)
    return true;
  WriteLog(state, QStringLiteral("Warning: AddToWorkspace: Unable to identify Workspace information:"));
  WriteLog(state, QStringLiteral("WorkspaceName: ") + r.WorkspaceName);
  WriteLog(state, QStringLiteral("WorkspaceItem: ") + r.WorkspaceItem);
  WriteLog(state, QStringLiteral("User_ID: ") + r.User_ID);
  WriteLog(state, QStringLiteral("Folder No: ") + QString::number(r.Docnumber));
  WriteLog(state, QStringLiteral("Folder Lib: ") + r.Folder_Library);
  WriteLog(state, DashLine());
  return false;
}

// Scans rows 1 to WorkspaceCacheCount for the user; row 0 is never used. Each row of that user
// overwrites the user-level fields, so those fields come from the last user row read before the
// scan stops. The scan stops at the first row whose workspace name also matches, and that row sets
// CacheRow and WorkspaceNode.
void ReadCache(SharedState& state, WorkspaceCall& call) {
  const auto& cache = state.Caches.WorkspaceCache;
  const QString& user = call.Request.User_ID;
  // The check against cache.size() keeps a count larger than the stored rows from reading past the
  // end.
  for (int row = 1; row <= state.Caches.WorkspaceCacheCount && row < static_cast<int>(cache.size()); ++row) {
    const auto& fields = cache[static_cast<size_t>(row)];
    if (fields[CacheUser].compare(user, Qt::CaseInsensitive) != 0) continue;
    call.WorkspaceLibrary = fields[CacheLibrary];
    call.UserNumber = ValAsInt(fields[CacheUserNumber]);
    call.ControlRecord = ValAsInt(fields[CacheControlRecord]);
    call.Email = fields[CacheEmail];
    call.Verdict = fields[CacheVerdict];
    if (call.ControlRecord != 0)
      LogWithDash(state, QStringLiteral("User %1 has Registry workspace entity id %2 in library %3")
                             .arg(user, QString::number(call.ControlRecord), call.WorkspaceLibrary));
    // AppendCacheRow stores names upper-cased, so this comparison ignores case.
    if (fields[CacheWorkspaceName].compare(call.Request.WorkspaceName, Qt::CaseInsensitive) == 0) {
      call.CacheRow = row;
      call.WorkspaceNode = ValAsInt(fields[CacheWorkspaceNode]);
      LogWithDash(state,
                  QStringLiteral("Workspace %1 for user %2 has Registry system_id %3")
                      .arg(InQuotes(call.Request.WorkspaceName), user, QString::number(call.WorkspaceNode)));
      return;
    }
  }
}

// A library found in the cache is kept as it is. Otherwise: one library, or no library object,
// means the entry library. With several libraries the request's document library is used unless
// UsePrimaryLibrary is set, in which case the user's primary library is used. An empty result
// falls back to the entry library.
void ChooseWorkspaceLibrary(SharedState& state, WorkspaceCall& call, const QString& entryLibrary) {
  const WorkspaceItemRequest& r = call.Request;
  if (call.WorkspaceLibrary.isEmpty()) {
    const int libraries = state.Session.LibsObject ? state.Session.LibsObject->Count() : 0;
    if (libraries <= 1)
      call.WorkspaceLibrary = entryLibrary;
    else if (!r.Document_Library.isEmpty() && !r.UsePrimaryLibrary)
      call.WorkspaceLibrary = r.Document_Library;
    else
      call.WorkspaceLibrary = PrimaryLibraryOfUser(state, r.User_ID);
    if (call.WorkspaceLibrary.isEmpty()) call.WorkspaceLibrary = entryLibrary;
  }
  LogWithDash(state,
              QStringLiteral("User %1's workspace library is %2").arg(r.User_ID, call.WorkspaceLibrary));
}

// True when the rule's remote and local options let the item in.
bool PlacementAllowed(SharedState& state, const WorkspaceCall& call) {
  const WorkspaceItemRequest& r = call.Request;
  // When the folder's library is the workspace library, AddLocalItems decides; otherwise
  // AddRemoteItems does. A refusal here is a rule outcome, and Place returns true for it.
  const bool local = SameLibrary(r.Folder_Library, call.WorkspaceLibrary);
  if ((local ? r.AddLocalItems : r.AddRemoteItems) != 0) return true;
  LogWithDash(state,
              QStringLiteral("The rule for this item says not to add a workspace item in %1 because it is%2 "
                             "in user %3's workspace library (%4)")
                  .arg(r.Folder_Library, local ? QString() : QStringLiteral(" not"), r.User_ID,
                       call.WorkspaceLibrary));
  return false;
}

// Failed means the folder's library could not be reached and Place returns false. TooOld is a rule
// outcome, and Place returns true for it.
enum class AgeTest { Passed, TooOld, Failed };

// A quick search has no profile: its number is no document's, so only folders are aged.
AgeTest TestAge(SharedState& state, const WorkspaceCall& call) {
  const WorkspaceItemRequest& r = call.Request;
  const auto& rules = state.Rules.RulesArray;
  // A quick search, rule 0 or a rule number outside RulesArray skips the test.
  if (call.QuickSearch || r.RuleNumber <= 0 || r.RuleNumber >= static_cast<int>(rules.size()))
    return AgeTest::Passed;
  // The rule's quick search range field serves as the maximum age in days. A value of 0 means no
  // limit, and a negative value counts by its absolute value.
  const int maximum = ValAsInt(rules[static_cast<size_t>(r.RuleNumber)][RuleQuicksearchRange]);
  if (maximum == 0) return AgeTest::Passed;
  // The connection here is to the folder's library; Place connects the workspace library after
  // this test.
  if (!ConnectLibrary(state, r.Folder_Library)) {
    LogWithDash(state, QStringLiteral("Error: Unable to connect to library %1 for user %2")
                           .arg(r.Folder_Library, r.User_ID));
    return AgeTest::Failed;
  }
  const QString stored = RunForValue(
      state,
      QStringLiteral("SELECT LAST_EDIT_DATE FROM [OWNER].PROFILE WHERE DOCNUMBER = %1").arg(r.Docnumber));
  // Only the first 10 characters are parsed, as yyyy-MM-dd. An empty or unreadable date lets the
  // item through.
  const QDate date = QDate::fromString(Trim(stored).left(10), QStringLiteral("yyyy-MM-dd"));
  const QString dateText = date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
  LogWithDash(state, QStringLiteral("LAST_EDIT_DATE is ") + dateText);
  if (!date.isValid()) return AgeTest::Passed;
  const QDate today = state.Now().date();
  // Distance in either direction counts, so a date in the future ages the item too. For example,
  // 40 days against a maximum of 30, or of -30, gives TooOld.
  const qint64 age = std::llabs(date.daysTo(today));
  LogWithDash(state, QStringLiteral("The date differential between %1 and %2 is %3 days")
                         .arg(dateText, today.toString(QStringLiteral("yyyy-MM-dd")), QString::number(age)));
  if (age <= std::abs(maximum)) return AgeTest::Passed;
  LogWithDash(
      state, QStringLiteral("Document #%1 in library %2 is %3 days old. Maximum age to workspace is %4 days.")
                 .arg(QString::number(r.Docnumber), ConnectedLibraryName(state), QString::number(age),
                      QString::number(maximum)));
  return AgeTest::TooOld;
}

// Splits on commas, drops one empty trailing entry left by a final comma, and trims and
// upper-cases each entry. For example, "a, b," gives A and B.
QStringList AcceptedValues(const QString& setting) {
  QStringList items = setting.split(u',');
  if (items.size() > 1 && Trim(items.last()).isEmpty()) items.removeLast();
  for (QString& item : items) item = Trim(item).toUpper();
  return items;
}

// Compares the user's people-column value with PeopleWsValue, ignoring case and outer blanks. If
// the client name contains the checked word, an empty value is always N. Otherwise an empty value
// with an empty setting is Y, and the word NULL in the setting accepts an empty value. For
// example, the setting "Y, NULL" accepts "y" and "" but not "N".
QString PeopleVerdict(const SharedState& state, const QString& value) {
  const QString setting = state.Rules.PeopleWsValue;
  if (state.Program.ClientName.toUpper().contains(QLatin1String("PENDRAW")) && value.isEmpty())
    return QStringLiteral("N");
  if (value.isEmpty() && setting.isEmpty()) return QStringLiteral("Y");
  const QString mine = Trim(value).toUpper();
  if (setting.contains(u',')) {
    for (const QString& item : AcceptedValues(setting))
      if (item == mine || (item == QLatin1String("NULL") && mine.isEmpty())) return QStringLiteral("Y");
    return QStringLiteral("N");
  }
  const QString accepted = Trim(setting).toUpper();
  return accepted == mine || (accepted == QLatin1String("NULL") && mine.isEmpty()) ? QStringLiteral("Y")
                                                                                   : QStringLiteral("N");
}

// True when the people column lets the user have the item. The column is a setting, so it goes into
// the statement only when it is a plain column name.
bool PeopleColumnAllows(SharedState& state, WorkspaceCall& call) {
  const QString column = Trim(state.Rules.PeopleWsColumn);
  // An empty column setting switches this check off.
  if (column.isEmpty()) return true;
  const QString& user = call.Request.User_ID;
  QString value;
  // A verdict taken from the cache skips the query, so the value shown in a skip message is then
  // empty.
  if (call.Verdict.isEmpty()) {
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    LogWithDash(state, QStringLiteral("Retrieving %1 value for user %2").arg(column, user));
    if (plainName.match(column).hasMatch())
      value = RunForValue(
          state,
          QStringLiteral("SELECT %1 FROM [OWNER].PEOPLE WHERE USER_ID = '%2'").arg(column, FixSQLText(user)));
    else
      LogWithDash(
          state,
          QStringLiteral("Error: The people column setting %1 is not a column name").arg(InQuotes(column)));
    // A setting that is not a plain column name leaves the value empty, so the verdict follows
    // PeopleVerdict's rules for an empty value.
    call.Verdict = PeopleVerdict(state, value);
    // Written back into the matching cache row, so later calls for this user and workspace skip
    // the query.
    if (call.CacheRow != 0)
      state.Caches.WorkspaceCache[static_cast<size_t>(call.CacheRow)][CacheVerdict] = call.Verdict;
  }
  // A refusal is a rule outcome: Place returns true without adding the item.
  if (call.Verdict != QLatin1String("N")) return true;
  ShowStatus(state,
             QStringLiteral("Skipping this workspace because the rules say not to add a workspace item when "
                            "%1's %2 value (%3) is not '%4'")
                 .arg(user, column, value, state.Rules.PeopleWsValue));
  WriteLog(state, DashLine());
  return false;
}

bool IdentifyUser(SharedState& state, WorkspaceCall& call) {
  // A cached user number skips the PEOPLE query. The same query fills Email, which the mail notice
  // and AppendCacheRow use. The query runs in the workspace library that Place has just connected.
  if (call.UserNumber == 0) {
    RunSQL(state, QStringLiteral("SELECT SYSTEM_ID, EMAIL_ADDRESS FROM [OWNER].PEOPLE WHERE USER_ID = '%1'")
                      .arg(FixSQLText(call.Request.User_ID)));
    call.UserNumber = ClampToInt(SqlNumber(state, 1));
    call.Email = Trim(SqlValue(state, 2));
    ReleaseSqlResults(state);
  }
  if (call.UserNumber != 0) return true;
  LogWithDash(state, QStringLiteral("Error: Unable to identify system_id for user %1 in library %2")
                         .arg(call.Request.User_ID, ConnectedLibraryName(state)));
  return false;
}

bool Unsubscribed(SharedState& state, const WorkspaceCall& call) {
  // Runs only when the library has the subscription table. Any row for this user, folder number,
  // folder library and workspace name means the user opted out, and Place then returns false.
  if (!state.Library.SubscriptionTableExists) return false;
  const int engine = state.Library.DatabaseEngine;
  const WorkspaceItemRequest& r = call.Request;
  const double count = RunForNumber(
      state, QStringLiteral("SELECT COUNT(*) FROM [OWNER].TREL_SUBSCRIPTION "
                            "WHERE PERSONORGROUP = %1 "
                            "AND THING = %2 AND LIBRARY = %3 AND WORKSPACE_NAME LIKE '%4'%5")
                 .arg(QString::number(call.UserNumber), QString::number(r.Docnumber),
                      RemoteLibraryIdSql(r.Folder_Library),
                      FixSQLText(EscapeLikeLiteral(r.WorkspaceName, engine)), LikeEscapeClause(engine)));
  if (count == 0) return false;
  LogWithDash(state, QStringLiteral("User %1 has permanently unsubscribed to this item").arg(r.User_ID));
  return true;
}

// Held: another workstation held the workspace's items for too long; nothing was added.
enum class Placed { Added, Present, LeftOut, Held, Failed };

Placed PlaceInProfile(SharedState& state, const WorkspaceCall& call) {
  const WorkspaceItemRequest& r = call.Request;
  if (call.QuickSearch) {
    // A workspace profile links folders by number; a quick search's number would name some folder.
    LogWithDash(state,
                QStringLiteral("QuickSearch %1 is not added to workspace profile %2 for User %3 - workspace "
                               "profiles hold folders only")
                    .arg(InQuotes(r.WorkspaceItem), InQuotes(r.WorkspaceName), r.User_ID));
    return Placed::LeftOut;
  }
  // CreateWorkspaceProfile returns the profile's number for the user and workspace name, and 0 on
  // failure. The outcome of linking the folder maps one to one onto Placed.
  const int workspace = CreateWorkspaceProfile(state, r.User_ID, r.WorkspaceName, r.RuleNumber);
  if (workspace == 0) {
    LogWithDash(state, QStringLiteral("Error: Unable to create workspace profile %1 for User %2")
                           .arg(InQuotes(r.WorkspaceName), r.User_ID));
    return Placed::Failed;
  }
  switch (AddToWorkspaceProfile(state, r.WorkspaceItem, r.Folder_Library, workspace, r.Docnumber, r.User_ID,
                                r.WorkspaceName)) {
    case ProfileLink::Added:
      return Placed::Added;
    case ProfileLink::AlreadyThere:
      return Placed::Present;
    case ProfileLink::Held:
      return Placed::Held;
    case ProfileLink::Failed:
      break;
  }
  LogWithDash(state,
              QStringLiteral("Error: Unable to add workspace item %1 to workspace profile %2 for User %3")
                  .arg(InQuotes(r.WorkspaceItem), InQuotes(r.WorkspaceName), r.User_ID));
  return Placed::Failed;
}

void AppendCacheRow(SharedState& state, const WorkspaceCall& call) {
  // Records the call so later calls for this user and workspace skip the PEOPLE query, the choice
  // of library and the creation of the workspace. The verdict is stored only when a people column
  // is set.
  std::array<QString, 10> row{};
  row[CacheUser] = call.Request.User_ID;
  row[CacheLibrary] = call.WorkspaceLibrary;
  row[CacheUserNumber] = QString::number(call.UserNumber);
  row[CacheControlRecord] = QString::number(call.ControlRecord);
  row[CacheWorkspaceNode] = QString::number(call.WorkspaceNode);
  row[CacheEmail] = call.Email;
  row[CacheWorkspaceName] = call.Request.WorkspaceName.toUpper();
  row[CacheVerdict] = state.Rules.PeopleWsColumn.isEmpty() ? QString() : call.Verdict;
  auto& cache = state.Caches.WorkspaceCache;
  // A batch meets ever more users and workspaces: the rows start over once there are this many.
  constexpr int kMostRows = 1000;
  // At 1000 rows the cache is cut back to the empty row 0 before the new row is added, so the new
  // row becomes row 1.
  if (state.Caches.WorkspaceCacheCount >= kMostRows) {
    state.Caches.WorkspaceCacheCount = 0;
    cache.assign(1, {});
  }
  // Rows are 1-based: count is the new row's index, and the vector grows to hold it.
  const int count = ++state.Caches.WorkspaceCacheCount;
  if (cache.size() <= static_cast<size_t>(count)) cache.resize(static_cast<size_t>(count) + 1);
  cache[static_cast<size_t>(count)] = row;
}

// An item of the workspace is this item when it comes from the same library and carries the same
// number or the same text. With the "MORVEL" client a matter's items are keyed by the number in
// brackets at the start of their text, so a renamed matter still counts as present.
bool AlreadyInWorkspace(SharedState& state, const WorkspaceCall& call) {
  const WorkspaceItemRequest& r = call.Request;
  const bool keyed =
      state.Program.ClientName.toUpper().contains(QLatin1String("MORVEL")) && r.WorkspaceItem.contains(u']');
  // The keyed text is everything up to and including the first ]. For example, "[1234] Smith
  // matter" gives "[1234]". Otherwise the key is the whole trimmed text.
  const QString key = keyed ? r.WorkspaceItem.left(r.WorkspaceItem.indexOf(u']') + 1).toUpper()
                            : Trim(r.WorkspaceItem).toUpper();
  for (const RegistryItem& item : ReadWorkspaceItems(state, call.WorkspaceNode)) {
    const QString text = item.Text.toUpper();
    const bool sameText = keyed ? text.startsWith(key) : text == key;
    // When the text differs, the item's LINKID property is compared with the number. A match on
    // either still needs the item's LIBRARY property to be the same library.
    if (!sameText &&
        ValAsInt(ReadNodeProperty(state, item.SystemId, QStringLiteral("LINKID"))) != r.Docnumber)
      continue;
    if (SameLibrary(ReadNodeProperty(state, item.SystemId, QStringLiteral("LIBRARY")), r.Folder_Library))
      return true;
  }
  return false;
}

Placed PlaceInRegistry(SharedState& state, WorkspaceCall& call) {
  const WorkspaceItemRequest& r = call.Request;
  // Without a cache row, the workspace goes through CreateWorkspace. A WorkspaceNode still 0 after
  // that call also counts as failure. The row is cached only after success, so a failure caches
  // nothing.
  if (call.CacheRow == 0) {
    if (!CreateWorkspace(state, call.ControlRecord, call.UserNumber, call.WorkspaceNode, r.WorkspaceName,
                         r.Folder_Library) ||
        call.WorkspaceNode == 0)
      return Placed::Failed;
    AppendCacheRow(state, call);
  }
  ShowStatus(state, QStringLiteral("Processing %1 %2 to workspace %3 for user %4 in library %5")
                        .arg(call.KindWord, InQuotes(r.WorkspaceItem), InQuotes(r.WorkspaceName), r.User_ID,
                             ConnectedLibraryName(state)));
  WriteLog(state, DashLine());
  // FailedStatements is a counter for the whole run; a change across AlreadyInWorkspace shows that
  // a read inside it failed.
  const int failedBefore = state.Run.FailedStatements;
  const bool present = AlreadyInWorkspace(state, call);
  // Items that could not be read may hold this one: it is not written a second time on a guess.
  if (state.Run.FailedStatements != failedBefore) return Placed::Failed;
  if (present) {
    LogWithDash(state, QStringLiteral("%1 %2 already exists in workspace %3 in library %4 for user %5")
                           .arg(call.KindWord, InQuotes(r.WorkspaceItem), InQuotes(r.WorkspaceName),
                                ConnectedLibraryName(state), r.User_ID));
    return Placed::Present;
  }
  ShowStatus(state, QStringLiteral("Adding %1 to workspace %2 for user %3")
                        .arg(InQuotes(r.WorkspaceItem), InQuotes(r.WorkspaceName), r.User_ID));
  WriteLog(state, DashLine());
  // The registry item's type is qsearch for a quick search and FOLDER for a folder.
  const RegistryItemValues values{r.WorkspaceItem,
                                  call.QuickSearch ? QStringLiteral("qsearch") : QStringLiteral("FOLDER"),
                                  r.Docnumber, r.Folder_Library};
  int orderNumber = 0;
  if (!WriteRegistryItem(state, call.WorkspaceNode, values, r.User_ID, orderNumber)) return Placed::Failed;
  // WriteRegistryItem reports the new item's order number. The workspace is sorted only when other
  // items came before this one and the item is not NextParent.
  if (orderNumber > 1 && r.Docnumber != r.NextParent) SortWorkspace(state, call.WorkspaceNode);
  return Placed::Added;
}

// Steps after the guard; false when a failure kept the item out.
bool Place(SharedState& state, WorkspaceCall& call, const QString& entryLibrary) {
  const WorkspaceItemRequest& r = call.Request;
  if (!Identified(state, r)) return false;
  ShowStatus(state, QStringLiteral("Preparing to process %1 to workspace %2 for user %3")
                        .arg(InQuotes(r.WorkspaceItem), InQuotes(r.WorkspaceName), r.User_ID));
  WriteLog(state, DashLine());
  ReadCache(state, call);
  ChooseWorkspaceLibrary(state, call, entryLibrary);
  // The rule outcomes (the local or remote rule, too old, refused by the people column) return
  // true: the item is left out by design, not by failure.
  if (!PlacementAllowed(state, call)) return true;
  switch (TestAge(state, call)) {
    case AgeTest::Failed:
      return false;
    case AgeTest::TooOld:
      return true;
    case AgeTest::Passed:
      break;
  }
  // Every later step, including the cache writes and registry or profile changes, runs in the
  // workspace library.
  if (!ConnectLibrary(state, call.WorkspaceLibrary)) {
    LogWithDash(state, QStringLiteral("Error: Unable to connect to library %1 for user %2")
                           .arg(call.WorkspaceLibrary, r.User_ID));
    return false;
  }
  if (!PeopleColumnAllows(state, call)) return true;
  // A missing system id or an unsubscribed user ends the call with false.
  if (!IdentifyUser(state, call)) return false;
  if (Unsubscribed(state, call)) return false;
  const int failedBefore = state.Run.FailedStatements;
  const Placed placed =
      state.Library.WorkspaceProfileForm ? PlaceInProfile(state, call) : PlaceInRegistry(state, call);
  if (placed == Placed::Held) {
    // Waiting for another workstation is no failed attempt: the item, and its document, wait for a
    // later pass.
    state.Run.FilingDeferred = true;
    return false;
  }
  if (placed == Placed::Failed) {
    // A save or add the platform refused leaves the work as unfinished as a failed statement does:
    // the item is tried again with its document.
    if (state.Run.FailedStatements == failedBefore) ++state.Run.FailedStatements;
    return false;
  }
  // LeftOut arises only for a quick search in a library with the workspace profile form.
  if (placed == Placed::LeftOut) return true;
  // A registry item already there ends here; a workspace profile reports its folder as added again.
  if (placed == Placed::Present && !state.Library.WorkspaceProfileForm) return true;
  // Only a newly added item is news to the user.
  if (placed == Placed::Added)
    SendWorkspaceNotice(state, call.Email, call.KindWord, r.WorkspaceItem, r.WorkspaceName);
  ShowStatus(state, QStringLiteral("You have successfully added item %1 to the workspace %2 for %3")
                        .arg(InQuotes(r.WorkspaceItem), InQuotes(r.WorkspaceName), r.User_ID));
  // Client views are refreshed only when something was added.
  if (placed == Placed::Added) RefreshClientViews(state);
  return true;
}

}  // namespace

bool AddToWorkspace(SharedState& state, const WorkspaceItemRequest& request) {
  // The entry library and the status caption are saved before any work, so both can be restored
  // whatever Place does.
  if (!LibraryCommandMayStart(state, QStringLiteral("AddToWorkspace"))) return false;
  const QString entryLibrary = ConnectedLibraryName(state);
  const QString caption = state.Ui ? state.Ui->StatusText() : QString();
  WorkspaceCall call;
  call.Request = request;
  // Only an Item_Type of exactly "Q", upper case, makes a quick search.
  call.QuickSearch = request.Item_Type == QLatin1String("Q");
  call.KindWord = call.QuickSearch ? QStringLiteral("QuickSearch") : QStringLiteral("Folder");
  call.Request.WorkspaceName = WorkspaceNameFor(request, call.QuickSearch);
  bool result = false;
  try {
    result = Place(state, call, entryLibrary);
  } catch (const std::exception& e) {
    LogError(state, 0, QStringLiteral("AddToWorkspace"), QString::fromUtf8(e.what()));
    result = false;
  }
  WriteLog(state, DashLine());
  // Runs on every outcome, because TestAge and Place may have connected other libraries.
  ConnectLibrary(state, entryLibrary);
  if (state.Ui) state.Ui->SetStatusText(caption);
  MonitorHeartbeat(state);
  return result;
}

}  // namespace amb
