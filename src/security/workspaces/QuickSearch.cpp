/*
 * Creates or reuses a quick search for a user in a given library and returns its SYSTEM_ID, or 0.
 * CreateQuickSearch connects the quick search's library, calls MakeQuickSearch, then reconnects
 * the entry library and restores the caption and the pointer. When no criteria are given, the
 * criteria and the name are built from the template column values that match the columns of the
 * user's search form. The rule may add an author or typist condition and a date range. A quick
 * search with exactly the same criteria is reused; otherwise one is inserted. Rights are granted
 * only when the user has none yet.
 */
#include "security/workspaces/QuickSearch.h"

#include <exception>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "security/ClientViews.h"

namespace amb {

namespace {

// The width of a quick search's name (QUICKSEARCH.DESCRIPTION): a name built from many values is
// cut to it on whole characters.
constexpr int kQuickSearchNameLength = 255;

// Number 0 means no form was found; with no row from either query, Name keeps the default QBE_DEF,
// which FormColumns then opens.
struct SearchForm {
  int Number = 0;
  QString Name = QStringLiteral("QBE_DEF");
};

// The criteria and the name built from the search form's columns.
struct QuickSearchText {
  QString Criteria;
  QString Name;
};

// Empty for rule 0 or a rule number outside RulesArray.
QString Field(const SharedState& state, int ruleNumber, int field) {
  const auto& rules = state.Rules.RulesArray;
  if (ruleNumber <= 0 || ruleNumber >= static_cast<int>(rules.size())) return {};
  return rules[static_cast<size_t>(ruleNumber)][field];
}

// Reads the first row's form id and name, and returns true only when the id is nonzero. The
// results are released whether or not a row came back.
bool ReadForm(SharedState& state, const QString& statement, SearchForm& form) {
  RunSQL(state, statement);
  if (SqlRowCount(state) > 0) {
    form.Number = ClampToInt(SqlNumber(state, 1));
    form.Name = Trim(SqlValue(state, 2));
  }
  ReleaseSqlResults(state);
  return form.Number != 0;
}

// The user's own search form comes first; failing that, the form of the user's primary group is
// used.
SearchForm UserSearchForm(SharedState& state, const QString& userId) {
  SearchForm form;
  const QString user = FixSQLText(userId);
  if (ReadForm(state,
               QStringLiteral("SELECT P.SEARCH_FORM_ID, F.FORM_NAME FROM [OWNER].PEOPLE P, [OWNER].FORMS F "
                              "WHERE P.SEARCH_FORM_ID = F.SYSTEM_ID AND P.USER_ID = '%1'")
                   .arg(user),
               form))
    return form;
  ReadForm(state,
           QStringLiteral("SELECT SF.FORM_ID, F.FORM_NAME FROM [OWNER].SEARCH_FORM SF, [OWNER].FORMS F "
                          "WHERE SF.FORM_ID = F.SYSTEM_ID "
                          "AND SF.GROUP_ID = (SELECT PRIMARY_GROUP FROM [OWNER].PEOPLE WHERE USER_ID = '%1')")
               .arg(user),
           form);
  return form;
}

// The form's columns as the search object gives them; nothing after a check failed (logged).
dm::DmColumnsPtr FormColumns(SharedState& state, const SearchForm& form) {
  const QString library = state.Session.LibraryObject->Name();
  WriteLog(state,
           QStringLiteral("Setting Search Object using form %1 in library %2").arg(form.Name, library));
  // The search is opened by form name through the session's library object.
  const dm::DmSearchPtr search = state.Session.LibraryObject->NewSearch(form.Name);
  WriteLog(state, DashLine());
  if (!search) {
    WriteLog(state, QStringLiteral("Error: Search Object could not be set"));
    return nullptr;
  }
  const QString formName = search->SearchFormName();
  if (formName.isEmpty()) {
    WriteLog(state, QStringLiteral("Error: Search Object Name is Blank - could not be set"));
    return nullptr;
  }
  LogWithDash(state, QStringLiteral("Search Object %1 set").arg(formName));
  const dm::DmColumnsPtr columns = search->FormColumns();
  if (!columns) {
    WriteLog(state, QStringLiteral("Error: Unable to identify form columns collection for Search Object ") +
                        formName);
    return nullptr;
  }
  // A form with no columns counts as a failure like a missing collection.
  if (columns->Count() == 0) {
    WriteLog(state,
             QStringLiteral("Error: Unable to obtain the form columns count for Search Object ") + formName);
    return nullptr;
  }
  LogWithDash(state, QStringLiteral("Setting quicksearch form with %1 column(s).").arg(columns->Count()));
  return columns;
}

// One condition per form column for which the template read a value: the first value recorded under
// the column's name, from the column's own table where the column names one.
QuickSearchText MatchFormColumns(SharedState& state, dm::DmColumns& columns, const QString& name) {
  QuickSearchText text{QString(), name};
  const auto& values = state.Pipeline.TemplateColumnValues;
  for (int i = 1; i <= columns.Count(); ++i) {
    const dm::DmColumnPtr column = columns.Item(i);
    if (!column) continue;
    const QString columnName = column->Name();
    const QString info = column->SqlInfo();
    const qsizetype semicolon = info.indexOf(u';');
    // The text of SqlInfo after the first ; is the column's table binding. For example,
    // "X;OWNER.PROFILE.AUTHOR" binds to OWNER.PROFILE., and values recorded for any other table
    // are skipped.
    const QString binding = semicolon < 0 ? QString() : info.mid(semicolon + 1).toUpper();
    for (const auto& value : values) {
      const QString table = (state.Library.OwnerName + u'.' + value.Table + u'.').toUpper();
      if (value.Column.toUpper() != columnName.toUpper()) continue;
      if (!binding.isEmpty() && !binding.startsWith(table)) continue;
      // Type code 4 is written as an unquoted whole number; every other type goes in apostrophes.
      const QString condition =
          column->TypeCode() == 4 ? FormatWhole(Val(value.Value)) : u'\'' + value.Value + u'\'';
      // Criteria are joined with commas, and the name with AND using the raw value, after any name
      // passed in. For example, AUTHOR_ID JSMITH and MATTER 12 of type 4, with an empty starting
      // name, give "AUTHOR_ID='JSMITH',MATTER=12" and "AUTHOR_ID=JSMITH AND MATTER=12".
      text.Criteria +=
          (text.Criteria.isEmpty() ? QString() : QStringLiteral(",")) + columnName + u'=' + condition;
      text.Name +=
          (text.Name.isEmpty() ? QString() : QStringLiteral(" AND ")) + columnName + u'=' + value.Value;
      // Only the first matching value is used for each column.
      break;
    }
  }
  return text;
}

// The rule's filter on the user: 1 the documents the user wrote, 2 those the user typed.
void AddPersonCondition(const SharedState& state, int ruleNumber, const QString& userId, QString& criteria) {
  const int filter = ValAsInt(Field(state, ruleNumber, RuleQuicksearchFilter));
  const QString column = filter == 1   ? QStringLiteral("AUTHOR_ID")
                         : filter == 2 ? QStringLiteral("TYPIST_ID")
                                       : QString();
  // Nothing is added for other filter values, or when the criteria already mention the column
  // anywhere, ignoring case.
  if (column.isEmpty() || criteria.toUpper().contains(column)) return;
  criteria += QStringLiteral(",%1 = '%2'").arg(column, userId);
}

void AddDateCondition(const SharedState& state, int ruleNumber, QString& criteria) {
  const QString range = Field(state, ruleNumber, RuleQuicksearchRange);
  // A range of 0 adds nothing, and neither do criteria that already mention LAST_EDIT_DATE. For
  // example, range 30 appends ,LAST_EDIT_DATE='%TODAY MINUS 30 TO %TODAY'.
  if (Val(range) == 0 || criteria.toUpper().contains(QLatin1String("LAST_EDIT_DATE"))) return;
  criteria += QStringLiteral(",LAST_EDIT_DATE='%TODAY MINUS ") + range + QStringLiteral(" TO %TODAY'");
}

QString CriteriaLiteral(const QString& criteria) {
  // Both the lookup and the insert go through this, so the stored criteria and the compared
  // criteria are the same text.
  return DoubleApostrophes(criteria);
}

// The quick search whose criteria are exactly these; its number, 0 when there is none, -1 when the
// library could not be asked (making one then could make a second).
int FindQuickSearch(SharedState& state, const QString& criteria) {
  RunSQL(state, QStringLiteral("SELECT SYSTEM_ID, DESCRIPTION FROM [OWNER].QUICKSEARCH WHERE CRITERIA = '%1'")
                    .arg(CriteriaLiteral(criteria)));
  if (SqlFailed(state)) {
    ReleaseSqlResults(state);
    return -1;
  }
  int found = 0;
  if (SqlRowCount(state) > 0) {
    found = ClampToInt(SqlNumber(state, 1));
    // The found search's description becomes LastQuickSearchName.
    state.Pipeline.LastQuickSearchName = Trim(SqlValue(state, 2));
  }
  ReleaseSqlResults(state);
  return found;
}

int InsertQuickSearch(SharedState& state, const QuickSearchText& text, const SearchForm& form) {
  ShowStatus(state, QStringLiteral("Creating QuickSearch ") + text.Name);
  WriteLog(state, DashLine());
  // A key of 0 stops the insert with a logged error, shown in a box only when DisplayErrors allows
  // it.
  const int key = NextSystemKey(state);
  ReleaseSqlResults(state);
  if (key == 0) {
    const QString message =
        QStringLiteral("Error: Unable to retrieve System_ID for inserting new row - cannot continue.");
    if (DisplayErrors(state))
      ShowMessage(state, message, BoxIcon::Exclamation, BoxButtons::Ok, state.Program.AppTitle);
    WriteLog(state, message);
    return 0;
  }
  RunSQL(
      state,
      QStringLiteral(
          "INSERT INTO [OWNER].QUICKSEARCH(SYSTEM_ID, DESCRIPTION, CRITERIA, ICONIZED, FORM_ID, LIBRARY_LIST) "
          "VALUES(%1, '%2', '%3', 'Y', %4, '')")
          .arg(QString::number(key),
               FixSQLText(dm::LeftInColumn(text.Name, kQuickSearchNameLength, ColumnUnitsOf(state))),
               CriteriaLiteral(text.Criteria), QString::number(form.Number)));
  const bool written = SqlRowsAffected(state) > 0;
  ReleaseSqlResults(state);
  // The key is returned only when a row was actually written.
  return written ? key : 0;
}

// Grants the user rights on the quick search, unless the user has some already: 255 for the first
// user, 45 where another trustee holds 255 or the user's primary group holds less than 45. False
// when the user had rights or is unknown.
bool GrantRights(SharedState& state, int quickSearch, const QString& userId) {
  RunSQL(state, QStringLiteral("SELECT SYSTEM_ID, PRIMARY_GROUP FROM [OWNER].PEOPLE WHERE USER_ID = '%1'")
                    .arg(FixSQLText(userId)));
  const int person = ClampToInt(SqlNumber(state, 1));
  const int group = ClampToInt(SqlNumber(state, 2));
  ReleaseSqlResults(state);
  if (person == 0) return false;
  RunSQL(state, QStringLiteral("SELECT PERSONORGROUP, ACCESSRIGHTS FROM [OWNER].SECURITY WHERE THING = %1")
                    .arg(quickSearch));
  // Rights start at 255, and any row of another trustee that holds 255 lowers them to 45. Rows
  // with an empty trustee or empty rights are ignored.
  int rights = 255;
  bool userHasRights = false;
  bool groupHasRow = false;
  int groupRights = 0;
  for (int row = 0, count = SqlRowCount(state); row < count; ++row) {
    const QString trustee = Trim(SqlValue(state, 1));
    const QString held = Trim(SqlValue(state, 2));
    if (!trustee.isEmpty() && !held.isEmpty()) {
      if (ValAsInt(trustee) == person) {
        userHasRights = true;
      } else if (ValAsInt(trustee) == group) {
        groupHasRow = true;
        groupRights = ValAsInt(held);
      } else if (ValAsInt(held) == 255) {
        rights = 45;
      }
    }
    if (!SqlNextRow(state)) break;
  }
  ReleaseSqlResults(state);
  if (userHasRights) return false;
  // For example, a primary group that holds 30 gives the user 45, while a group that holds 100,
  // with no other trustee at 255, leaves 255.
  if (groupHasRow && groupRights < 45) rights = 45;
  RunAndRelease(state,
                QStringLiteral("INSERT INTO [OWNER].SECURITY (PERSONORGROUP, ACCESSRIGHTS, THING) "
                               "VALUES (%1, %2, %3)")
                    .arg(QString::number(person), QString::number(rights), QString::number(quickSearch)));
  return true;
}

// The steps in the quick search's library; the caller connects the entry library again.
int MakeQuickSearch(SharedState& state, const QString& name, const QString& criteriaGiven,
                    const QString& userId, int ruleNumber) {
  QuickSearchText text{criteriaGiven, name};
  SearchForm form;
  // Given criteria skip the form step, so form.Number stays 0 and is stored as FORM_ID.
  if (text.Criteria.isEmpty()) {
    form = UserSearchForm(state, userId);
    const dm::DmColumnsPtr columns = FormColumns(state, form);
    if (!columns) return 0;
    text = MatchFormColumns(state, *columns, name);
    if (text.Criteria.isEmpty()) return 0;
  }
  // An empty name takes the criteria as they stand, before the rule adds its conditions.
  if (text.Name.isEmpty()) text.Name = text.Criteria;
  ShowStatus(state, QStringLiteral("QuickSearch name will be ") + text.Name);
  WriteLog(state, DashLine());
  AddPersonCondition(state, ruleNumber, userId, text.Criteria);
  AddDateCondition(state, ruleNumber, text.Criteria);
  int result = FindQuickSearch(state, text.Criteria);
  // A failed lookup stops here without inserting.
  if (result < 0) return 0;
  if (result == 0) result = InsertQuickSearch(state, text, form);
  if (result == 0) return 0;
  // A user who already had rights gets the number back, without the status message, the name
  // update or the refresh.
  if (!GrantRights(state, result, userId)) return result;
  ShowStatus(state, QStringLiteral("QuickSearch %1 created for %2").arg(text.Name, userId));
  WriteLog(state, DashLine());
  state.Pipeline.LastQuickSearchName = text.Name;
  RefreshClientViews(state);
  return result;
}

}  // namespace

// Returns 0 when the command may not start, when no template column values were read (even with
// criteria given), when the library name is empty, or on any failure. An exception is logged and
// returns 0.
int CreateQuickSearch(SharedState& state, const QString& QuickSearchName, const QString& QuickSearchLibrary,
                      const QString& QuickSearchCriteria, const QString& QuickSearchUserID, int RuleNumber) {
  if (!LibraryCommandMayStart(state, QStringLiteral("CreateQuickSearch"))) return 0;
  if (state.Pipeline.TemplateColumnValues.empty()) return 0;
  const QString entryLibrary = state.Session.LibraryObject->Name();
  const QString caption = state.Ui ? state.Ui->StatusText() : QString();
  ShowStatus(state, QStringLiteral("Processing QuickSearch for user %1 in library %2")
                        .arg(QuickSearchUserID, QuickSearchLibrary));
  WriteLog(state, DashLine());
  if (QuickSearchLibrary.isEmpty()) return 0;
  int result = 0;
  if (state.Ui) state.Ui->SetBusyPointer(true);
  try {
    if (ConnectLibrary(state, QuickSearchLibrary))
      result = MakeQuickSearch(state, QuickSearchName, QuickSearchCriteria, QuickSearchUserID, RuleNumber);
  } catch (const std::exception& e) {
    LogError(state, 0, QStringLiteral("CreateQuickSearch"), QString::fromUtf8(e.what()));
  }
  WriteLog(state, DashLine());
  ConnectLibrary(state, entryLibrary);
  if (state.Ui) {
    state.Ui->SetStatusText(caption);
    state.Ui->SetBusyPointer(false);
  }
  return result;
}

}  // namespace amb
