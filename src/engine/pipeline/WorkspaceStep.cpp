/*
 * Adds a document's folder, and optionally a quick search, to the workspaces of the people linked
 * to the document, at the template levels set for authors and typists. WorkspaceStep acts only at
 * those levels. It works out the workspace name and reads the author, typist and last editor from
 * the profile. It stores the author and typist in state.Pipeline, resolves the name's tokens, and
 * gathers users of kind A or T into doc.WorkspaceUsers. It then serves each kind at its level. A
 * workspace held too long by another workstation ends the document, so a later pass retries it.
 */
#include "engine/pipeline/WorkspaceStep.h"

#include <QLocale>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "engine/pipeline/DocumentRun.h"
#include "engine/pipeline/FolderStages.h"
#include "engine/pipeline/StageTimes.h"
#include "security/workspaces/AddToWorkspace.h"
#include "security/workspaces/QuickSearch.h"

namespace amb {

namespace {

const RuleRecord& Rule(const SharedState& state, const DocumentRun& doc) {
  return state.Rules.RulesArray[static_cast<size_t>(doc.Rule)];
}

// Order of choice: the rule's workspace name, then the default workspace when the rule has no name
// or is the default rule, then the rule's name. Example: "*DEFAULT RULE*" with no workspace name
// and default "Filing" gives "Filing".
QString WorkspaceNameOf(const SharedState& state, const DocumentRun& doc) {
  const RuleRecord& rule = Rule(state, doc);
  const QString named = Trim(rule[RuleWorkspaceName]);
  if (!named.isEmpty()) return named;
  const QString ruleName = Trim(rule[RuleName]);
  const QString fallback = Trim(state.Rules.DefaultWorkspace);
  if ((ruleName.isEmpty() || rule[RuleName].contains(QLatin1String("*DEFAULT RULE*"))) && !fallback.isEmpty())
    return fallback;
  return ruleName;
}

// True means the level is skipped after the warning; the caller then moves on to the next stage
// and does not end the document.
bool Guarded(SharedState& state, int folder, const QString& item, const QString& name) {
  const QString head = QStringLiteral("Warning: Workspace level reached for this document - ");
  if (folder == 0)
    WriteLog(state, head + QStringLiteral("DocNumber is not set"));
  else if (item.isEmpty())
    WriteLog(state, head + QStringLiteral("Workspace item name is not set"));
  else if (name.isEmpty())
    WriteLog(state, head + QStringLiteral("Workspace name is not set"));
  else
    return false;
  return true;
}

struct DocumentPeople {
  QString Author;
  QString Typist;
  QString LastEditedBy;
};

// The inner joins return no row unless all three people links resolve to PEOPLE rows.
DocumentPeople ReadPeople(SharedState& state, int docnumber) {
  RunSQL(state,
         QStringLiteral(
             "SELECT A.USER_ID, T.USER_ID, L.USER_ID "
             "FROM [OWNER].PROFILE P, [OWNER].PEOPLE A, [OWNER].PEOPLE T, [OWNER].PEOPLE L "
             "WHERE (P.AUTHOR = A.SYSTEM_ID AND P.TYPIST = T.SYSTEM_ID AND P.LAST_EDITED_BY = L.SYSTEM_ID) "
             "AND P.DOCNUMBER = %1")
             .arg(docnumber));
  DocumentPeople people{Trim(SqlValue(state, 1)), Trim(SqlValue(state, 2)), Trim(SqlValue(state, 3))};
  ReleaseSqlResults(state);
  return people;
}

// Read at most once per document into the field passed as kept, such as doc.AuthorPrimaryGroup. An
// empty answer is asked again on the next call.
QString PrimaryGroup(SharedState& state, QString& kept, const QString& userId) {
  if (kept.isEmpty())
    kept = RunForValue(
        state,
        QStringLiteral("SELECT GROUP_ID FROM [OWNER].GROUPS "
                       "WHERE SYSTEM_ID = (SELECT PRIMARY_GROUP FROM [OWNER].PEOPLE WHERE USER_ID = '%1')")
            .arg(FixSQLText(userId)));
  return kept;
}

// Replaces the first occurrence of the token, found without regard to case; false when it is absent.
bool ReplaceToken(QString& text, const QString& token, const QString& value) {
  // Only the first match is replaced; a second occurrence of the same token stays as written.
  const qsizetype at = text.indexOf(token, 0, Qt::CaseInsensitive);
  if (at < 0) return false;
  text = text.left(at) + value + text.mid(at + token.size());
  return true;
}

QString ResolveNameTokens(SharedState& state, DocumentRun& doc, QString name) {
  // A practice code found replaces the token. When none is found, the whole name becomes the
  // default workspace, and the tokens below are resolved in that text.
  if (name.contains(QLatin1String("%PRACTICECODE%"), Qt::CaseInsensitive)) {
    const QString practice = RunForValue(
        state,
        QStringLiteral(
            "SELECT PRACTICECODE_DESC FROM [OWNER].PRACTICECODE "
            "WHERE SYSTEM_ID = (SELECT PC_LINK FROM [OWNER].MATTER WHERE SYSTEM_ID = (SELECT MATTER FROM [OWNER].PROFILE WHERE DOCNUMBER = %1))")
            .arg(doc.Docnumber));
    if (practice.isEmpty())
      name = Trim(state.Rules.DefaultWorkspace);
    else
      ReplaceToken(name, QStringLiteral("%PRACTICECODE%"), practice);
  }
  const QString author = state.Pipeline.AuthorUserId;
  const QString typist = state.Pipeline.TypistUserId;
  // "%AUTHOR%" never matches inside "%AUTHOR.USER_ID%", because a "." follows AUTHOR there, so the
  // two tokens can be tried in either order.
  ReplaceToken(name, QStringLiteral("%AUTHOR%"), author);
  ReplaceToken(name, QStringLiteral("%AUTHOR.USER_ID%"), author);
  // The group query runs only when the token is present.
  if (name.contains(QLatin1String("%AUTHOR.PRIMARY_GROUP%"), Qt::CaseInsensitive))
    ReplaceToken(name, QStringLiteral("%AUTHOR.PRIMARY_GROUP%"),
                 PrimaryGroup(state, doc.AuthorPrimaryGroup, author));
  ReplaceToken(name, QStringLiteral("%TYPIST%"), typist);
  ReplaceToken(name, QStringLiteral("%TYPIST.USER_ID%"), typist);
  if (name.contains(QLatin1String("%TYPIST.PRIMARY_GROUP%"), Qt::CaseInsensitive))
    ReplaceToken(name, QStringLiteral("%TYPIST.PRIMARY_GROUP%"),
                 PrimaryGroup(state, doc.TypistPrimaryGroup, typist));
  return name;
}

// Ids are compared exactly, case included; the callers compare against the author and typist
// without case.
bool Listed(const DocumentRun& doc, const QString& id) {
  for (const WorkspaceUser& user : doc.WorkspaceUsers)
    if (user.UserId == id) return true;
  return false;
}

// A user is listed once, keeping the kind given by the first add.
bool Append(DocumentRun& doc, const QString& id, const QString& kind) {
  if (Listed(doc, id)) return false;
  doc.WorkspaceUsers.push_back({id, kind});
  return true;
}

// "Today" as a range of the day, so that activity stamped at any time of the day counts.
QString TodayCondition(const SharedState& state) {
  const QDate today = state.Now().date();
  const QDate tomorrow = today.addDays(1);
  if (IsOracle(state)) {
    const auto oracleDate = [](const QDate& d) {
      return QStringLiteral("TO_DATE('%1', 'DD-MON-RRRR')")
          .arg(QLocale::c().toString(d, QStringLiteral("dd-MMM-yyyy")).toUpper());
    };
    return QStringLiteral(" AND START_DATE >= %1 AND START_DATE < %2) ")
        .arg(oracleDate(today), oracleDate(tomorrow));
  }
  return QStringLiteral(" AND START_DATE >= '%1' AND START_DATE < '%2') ")
      .arg(today.toString(QStringLiteral("yyyy-MM-dd")), tomorrow.toString(QStringLiteral("yyyy-MM-dd")));
}

void AddTodaysEditors(SharedState& state, DocumentRun& doc) {
  const QString author = state.Pipeline.AuthorUserId;
  const QString typist = state.Pipeline.TypistUserId;
  // The condition's ")" closes the ACTIVITYLOG subquery, so the USER_ID filter applies to PEOPLE.
  // mid(1) drops the condition's leading blank, since the text already has one before it.
  RunSQL(
      state,
      QStringLiteral(
          "SELECT DISTINCT USER_ID FROM [OWNER].PEOPLE "
          "WHERE SYSTEM_ID IN (SELECT DISTINCT TYPIST FROM [OWNER].ACTIVITYLOG WHERE DOCNUMBER = %1 AND ACTIVITY_TYPE IN (1, 2, 8, 11, 12) %2AND USER_ID NOT IN ('%3', '%4')")
          .arg(QString::number(doc.Docnumber), TodayCondition(state).mid(1), FixSQLText(author),
               FixSQLText(typist)));
  // Nothing is read when there is no result object or the statement failed.
  const int count = state.Session.SQLObject && !SqlFailed(state) ? state.Session.SQLObject->RowCount() : 0;
  for (int row = 0; row < count; ++row) {
    const QString id = Trim(SqlValue(state, 1));
    if (!id.isEmpty() && id.toUpper() != author.toUpper() && id.toUpper() != typist.toUpper())
      Append(doc, id, QStringLiteral("T"));
    // Stops at the row count or when there is no next row, whichever comes first.
    if (!SqlNextRow(state)) break;
  }
  ReleaseSqlResults(state);
}

// Used only for folder documents: the authors and typists of the items whose parent is this folder
// join its list.
void AddItemPeople(SharedState& state, DocumentRun& doc) {
  const QString author = state.Pipeline.AuthorUserId;
  const QString typist = state.Pipeline.TypistUserId;
  RunSQL(state,
         QStringLiteral("SELECT A.USER_ID, T.USER_ID "
                        "FROM [OWNER].PROFILE P, [OWNER].FOLDER_ITEM FI, [OWNER].PEOPLE A, [OWNER].PEOPLE T "
                        "WHERE FI.PARENT = %1 AND FI.DOCNUMBER = P.DOCNUMBER "
                        "AND P.AUTHOR = A.SYSTEM_ID AND P.TYPIST = T.SYSTEM_ID")
             .arg(doc.Docnumber));
  // The rows are copied out and the results released before any user is added or logged.
  std::vector<std::pair<QString, QString>> rows;
  const int count = state.Session.SQLObject && !SqlFailed(state) ? state.Session.SQLObject->RowCount() : 0;
  for (int row = 0; row < count; ++row) {
    rows.emplace_back(Trim(SqlValue(state, 1)), Trim(SqlValue(state, 2)));
    if (!SqlNextRow(state)) break;
  }
  ReleaseSqlResults(state);
  for (const auto& [itemAuthor, itemTypist] : rows) {
    if (!itemAuthor.isEmpty() && itemAuthor.toUpper() != author.toUpper())
      Append(doc, itemAuthor, QStringLiteral("A"));
    if (!itemTypist.isEmpty() && itemTypist.toUpper() != typist.toUpper() && !Listed(doc, itemTypist)) {
      LogWithDash(state, QStringLiteral("Including workspace entry for user ") + itemTypist);
      Append(doc, itemTypist, QStringLiteral("T"));
    }
  }
}

// Order settles the kinds: the author is added before the typist, so an author who also typed
// stays A.
void CompleteUsers(SharedState& state, DocumentRun& doc, int level, const QString& lastEditedBy) {
  const QString author = state.Pipeline.AuthorUserId;
  const QString typist = state.Pipeline.TypistUserId;
  if (!author.isEmpty() && !Listed(doc, author)) {
    LogWithDash(state, QStringLiteral("Including workspace entry for Author user ") + author);
    Append(doc, author, QStringLiteral("A"));
  }
  if (!typist.isEmpty() && typist != author && !Listed(doc, typist)) {
    LogWithDash(state, QStringLiteral("Including workspace entry for Typist user ") + typist);
    Append(doc, typist, QStringLiteral("T"));
  }
  // The last editor and today's editors are added only at the typist level, and always as T.
  if (level == doc.TypistWSLevel && doc.AddLastEditedBy == 1) {
    if (!lastEditedBy.isEmpty() && lastEditedBy != author && lastEditedBy != typist &&
        !Listed(doc, lastEditedBy)) {
      LogWithDash(state, QStringLiteral("Including workspace entry for Last_Edited_By user ") + lastEditedBy);
      Append(doc, lastEditedBy, QStringLiteral("T"));
    }
    AddTodaysEditors(state, doc);
  }
  if (doc.Application == QLatin1String("FOLDER")) AddItemPeople(state, doc);
}

struct LevelWorkspace {
  int Level = 0;
  int Folder = 0;
  QString Item;
  QString Name;
};

// Every request uses the primary library with no next parent; the add-remote and add-local choices
// come from the document.
WorkspaceItemRequest Request(const DocumentRun& doc, const QString& item, int number, const QString& user,
                             const QString& workspace, const QString& library, const QString& type) {
  WorkspaceItemRequest request;
  request.WorkspaceItem = item;
  request.Docnumber = number;
  request.User_ID = user;
  request.WorkspaceName = workspace;
  request.Folder_Library = library;
  request.Item_Type = type;
  request.AddRemoteItems = doc.AddRemoteItems;
  request.AddLocalItems = doc.AddLocalItems;
  request.Document_Library = doc.Document_Library;
  request.UsePrimaryLibrary = true;
  request.NextParent = 0;
  request.RuleNumber = doc.Rule;
  return request;
}

// The folder, and the quick search when quickSearchField is set, for each user of the kind. False
// when a workspace was held by another workstation for too long: the document waits for a later
// pass, which serves its users again.
bool ServeUsers(SharedState& state, DocumentRun& doc, const LevelWorkspace& ws, const QString& kind,
                int quickSearchField) {
  // The kind selects which users are served; otherwise it changes only the status wording.
  const bool author = kind == QLatin1String("A");
  const QString me = ConnectedUserId(state);
  const bool quickSearch = ValAsInt(Rule(state, doc)[quickSearchField]) != 0;
  for (const WorkspaceUser& user : std::vector<WorkspaceUser>(doc.WorkspaceUsers)) {
    if (user.Kind != kind || user.UserId.isEmpty()) continue;
    // The document is tried again as a whole; the users after a failure are served then.
    if (StatementFailedInDocument(state, doc)) return true;
    // The connected user is skipped unless WorkspaceThisUser is nonzero.
    if (user.UserId == me && state.Rules.WorkspaceThisUser == 0) {
      LogWithDash(state, QStringLiteral("Not adding workspace entry for current user ") + user.UserId);
      continue;
    }
    const QString where = author ? QStringLiteral(" from folder library %1 (#%2)")
                                 : QStringLiteral(" from folder library %1 #%2");
    ShowStatus(
        state,
        QStringLiteral("Processing workspace functions (level %1) on folder %2\r\n to workspace %3 for "
                       "%4-related user %5")
                .arg(QString::number(ws.Level), InQuotes(ws.Item), InQuotes(ws.Name),
                     author ? QStringLiteral("Author") : QStringLiteral("Typist"), user.UserId) +
            where.arg(doc.LevelItemLibrary, QString::number(ws.Folder)));
    WriteLog(state, DashLine());
    // A failed add stops the serving only when it deferred the document. Any other failure goes on
    // to the quick search and the next user.
    if (!AddToWorkspace(state, Request(doc, ws.Item, ws.Folder, user.UserId, ws.Name, doc.LevelItemLibrary,
                                       QStringLiteral("F"))) &&
        state.Run.FilingDeferred)
      return false;
    if (!quickSearch) continue;
    // Cleared before the search, so that a name left by an earlier search is not reused for this
    // one.
    state.Pipeline.LastQuickSearchName.clear();
    const int search =
        CreateQuickSearch(state, QString(), doc.Document_Library, QString(), user.UserId, doc.Rule);
    // A search number of 0 means no search was made, and the user gets no search item. A made
    // search goes into the workspace named "Search " followed by the folder's workspace name.
    if (search != 0)
      AddToWorkspace(state,
                     Request(doc, state.Pipeline.LastQuickSearchName, search, user.UserId,
                             QStringLiteral("Search ") + ws.Name, doc.Document_Library, QStringLiteral("Q")));
  }
  return true;
}

StageEnd WaitForLaterPass(SharedState& state, const DocumentRun& doc) {
  LogWithDash(state,
              QStringLiteral("Warning: Document #%1 stays queued for a later pass").arg(doc.Docnumber));
  return StageEnd::EndDocument;
}

}  // namespace

StageEnd WorkspaceStep(SharedState& state, DocumentRun& doc, int level) {
  // Example: with AuthorWSLevel 2 and TypistWSLevel 3, levels 1 and 4 pass straight on; level 2
  // serves A users and level 3 serves T users. If both are 2, level 2 serves both.
  if (level != doc.AuthorWSLevel && level != doc.TypistWSLevel) return StageEnd::Next;
  // Level 2 takes the second template item. A level beyond the items gives an empty item, which
  // Guarded reports.
  LevelWorkspace ws{level, doc.LevelFolderNumber,
                    level <= doc.TemplateItems.size() ? doc.TemplateItems[level - 1] : QString(),
                    WorkspaceNameOf(state, doc)};
  if (Guarded(state, ws.Folder, ws.Item, ws.Name)) return StageEnd::Next;
  if (!ConnectLibrary(state, doc.Document_Library)) {
    WriteLog(state, QStringLiteral("Error: Unable to connect to library ") + doc.Document_Library);
    return StageEnd::EndDocument;
  }
  const DocumentPeople people = ReadPeople(state, doc.Docnumber);
  // Kept in state.Pipeline for ResolveNameTokens, CompleteUsers and the helpers, which read them
  // from there and not from arguments.
  state.Pipeline.AuthorUserId = people.Author;
  state.Pipeline.TypistUserId = people.Typist;
  ws.Name = ResolveNameTokens(state, doc, ws.Name);
  ShowStatus(state, QStringLiteral("Processing workspace subscription - item %1 to Workspace %2")
                        .arg(InQuotes(ws.Item), InQuotes(ws.Name)));
  WriteLog(state, DashLine());
  CompleteUsers(state, doc, level, people.LastEditedBy);
  // A deferral while serving authors returns before the typists are served; the later pass serves
  // both again.
  if (level == doc.AuthorWSLevel && !doc.WorkspaceUsers.empty() &&
      !ServeUsers(state, doc, ws, QStringLiteral("A"), RuleQuicksearchAuthor))
    return WaitForLaterPass(state, doc);
  if (level == doc.TypistWSLevel && !doc.WorkspaceUsers.empty() &&
      !ServeUsers(state, doc, ws, QStringLiteral("T"), RuleQuicksearchTypist))
    return WaitForLaterPass(state, doc);
  return StageEnd::Next;
}

StageEnd FolderStages::WorkspaceLevel(SharedState& state, DocumentRun& doc, int level) {
  return WorkspaceStep(state, doc, level);
}

}  // namespace amb
