/*
 * Reads a form's fields from its definition and stores which of them are search columns. They are
 * kept as TREL_SETTINGS rows of the subscription family under SUB_KEY SEARCH_COLUMNS, one row per
 * column, with CHAR_VAL "<form>:<column>". ListedFields parses the [CMSEDIT] sections of the
 * definition that ReadFormDefinition fetches. ReadSavedColumns and SavedColumn recover the stored
 * choice, and FieldChosen matches fields against it. SaveFormColumns writes the choice to each
 * given library through a RowSwap and then connects the starting library again.
 */
#include "admin/SubscriptionColumns.h"

#include "admin/AdminLibrary.h"
#include "admin/QueryRows.h"
#include "admin/RowSwap.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmSqlObject.h"

namespace amb {

namespace {

// ListedFields uses these four keys by index, in this order.
const char* const kKeys[] = {"Name", "Prompt", "SQLInfo", "Type"};

// The text up to the first `mark`, trimmed.
QString CutBefore(const QString& text, const QString& mark, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
  // When the mark is absent, the whole text is kept: CutBefore of "ABC" at ":" gives "ABC".
  const int at = text.indexOf(mark, 0, cs);
  return Trim(at < 0 ? text : text.left(at));
}

// A value ends at a line break, a written-out "\X.." code or a written-out line feed.
QString CutValue(QString value) {
  // Each cut works on what the previous one left, so the earliest of the four marks ends the
  // value. For example, "Author\r\nPrompt=x" keeps "Author".
  value = CutBefore(Trim(value), QStringLiteral("\n"));
  value = CutBefore(value, QStringLiteral("\r"));
  value = CutBefore(value, QStringLiteral("\\X"), Qt::CaseInsensitive);
  return CutBefore(value, QStringLiteral("x0A"));
}

QString KeyValue(const QString& body, const char* key) {
  const QString assignment = QLatin1String(key) + u'=';
  // A key counts only at the start of a line, after a real line break or a written-out x0A, and in
  // any case. So "Name=" inside "FieldName=" is not taken for the Name key.
  for (const QString& lead : {QStringLiteral("\n"), QStringLiteral("x0A")}) {
    const int at = body.indexOf(lead + assignment, 0, Qt::CaseInsensitive);
    if (at < 0) continue;
    QString value = CutValue(body.mid(at + lead.size() + assignment.size()));
    // Ampersands are dropped from the value, so "&Author" becomes "Author".
    return Trim(value.remove(u'&'));
  }
  return {};
}

bool LeftOut(const FormField& field, const QString& type) {
  const QString name = Trim(field.Name);
  const QString prompt = Trim(field.Prompt);
  // A field is left out when it has no name or no prompt, when its prompt is "-", or when its Type
  // value is 1.
  if (name.isEmpty() || prompt.isEmpty() || prompt == QLatin1String("-") || Val(type) == 1) return true;
  // A name of X followed by a nonzero number, such as X12, is left out. X0 is kept because its
  // number is 0.
  if (name.startsWith(u'X') && Val(name.mid(1)) != 0) return true;
  return name == QLatin1String("USER_ID");
}

// The rows of exactly this form, whatever the case: a LIKE would take "_" and "%" in a form name
// as wildcards and other forms' rows with them.
QString FormRows(const SharedState& state, const QString& form) {
  // The prefix in the literal is the form as given plus a colon, while the length counts the
  // trimmed form plus one for that colon. For form "Docs", the first 5 characters of CHAR_VAL are
  // compared with "Docs:".
  const QString prefix = FixSQLText(form) + u':';
  // Oracle calls the function SUBSTR and the other servers SUBSTRING; both are given a start of 1
  // and a length.
  const QString substring = IsOracle(state) ? QStringLiteral("SUBSTR") : QStringLiteral("SUBSTRING");
  // SQL counts characters, not UTF-16 units: a character beyond the Basic Multilingual Plane is one.
  const int characters = static_cast<int>(Trim(form).toUcs4().size()) + 1;
  return QStringLiteral("UPPER(%1(CHAR_VAL, 1, %2)) = UPPER('%3')")
      .arg(substring, FormatWhole(characters), prefix);
}

// This is the same family condition SubscriptionRowSwap writes under, so the reads here see the
// rows that the swap makes live.
const QString kFamily = QStringLiteral("MASTER_KEY = 'AMBRELLIS' AND SECTION_KEY = 'SUBSCRIPTION'");

RowSwap ColumnSwap(const SharedState& state, const QString& form, const QStringList& columns) {
  std::vector<std::pair<QString, QString>> values;
  for (const QString& column : columns)
    values.emplace_back(QStringLiteral("NULL"), u'\'' + FixSQLText(Trim(form) + u':' + column) + u'\'');
  // FormRows is the item condition, so the swap replaces this form's SEARCH_COLUMNS rows and no
  // other form's.
  return SubscriptionRowSwap(QStringLiteral("SEARCH_COLUMNS"), FormRows(state, form), values);
}

}  // namespace

std::vector<FormField> ListedFields(const QString& definition) {
  std::vector<FormField> fields;
  static const QString kSection = QStringLiteral("[CMSEDIT]");
  QString rest = Trim(definition);
  // Each pass finds the next [CMSEDIT] in what is left and drops everything up to the end of that
  // marker. The loop ends when no further section remains.
  for (int at = rest.indexOf(kSection, 0, Qt::CaseInsensitive); at >= 0;
       at = rest.indexOf(kSection, 0, Qt::CaseInsensitive)) {
    rest = rest.mid(at + kSection.size());
    // A section's body ends at the next "[CMS" of any kind, matched in case, or at the end of the
    // text.
    const int end = rest.indexOf(QLatin1String("[CMS"));
    const QString body = end < 0 ? rest : rest.left(end);
    FormField field{KeyValue(body, kKeys[0]), KeyValue(body, kKeys[1])};
    const QString binding = KeyValue(body, kKeys[2]);
    const QString type = KeyValue(body, kKeys[3]);
    // A SQLInfo binding with neither ":" nor "." replaces the name, so the field is known by its
    // bound column. Any other binding leaves Name as written.
    if (!binding.contains(u':') && !binding.contains(u'.')) field.Name = binding;
    if (!LeftOut(field, type)) fields.push_back(field);
  }
  return fields;
}

bool FieldChosen(const FormField& field, const QStringList& saved) {
  // When nothing is saved, every field counts as chosen.
  if (saved.isEmpty()) return true;
  for (const QString& column : saved)
    if (column.compare(field.Name, Qt::CaseInsensitive) == 0 ||
        column.compare(field.Prompt, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

QString SavedColumn(const QString& charVal, const QString& form) {
  const int colon = charVal.indexOf(u':');
  if (charVal.isEmpty() || colon < 0) return {};
  // Only text whose part before the first colon equals the form, in any case, gives a column.
  if (charVal.left(colon).compare(form, Qt::CaseInsensitive) != 0) return {};
  QString column = CutBefore(Trim(charVal.mid(colon + 1)), QStringLiteral("\n"));
  column = CutBefore(column, QStringLiteral("\r"));
  // The column ends at a line break or at a written-out "\X" code, the same marks CutValue stops
  // at, apart from x0A.
  return CutBefore(column, QStringLiteral("\\X"), Qt::CaseInsensitive);
}

FormDefinitionRead ReadFormDefinition(SharedState& state, const QString& form) {
  FormDefinitionRead read;
  RunSQL(state,
         QStringLiteral("SELECT F.FORM_DEFINITION, F.FORM_NAME FROM [OWNER].FORMS F WHERE F.FORM_NAME = '") +
             FixSQLText(form) + u'\'');
  // Found is set only when a row came back, so a form whose definition is empty still counts as
  // found.
  if (state.Session.SQLObject && !SqlFailed(state) && state.Session.SQLObject->RowCount() > 0) {
    read.Found = true;
    read.Definition = Trim(SqlValue(state, 1));
  }
  ReleaseSqlResults(state);
  return read;
}

QStringList ReadSavedColumns(SharedState& state, const QString& form) {
  QStringList saved;
  ForEachRow(state,
             QStringLiteral("SELECT CHAR_VAL FROM [OWNER].TREL_SETTINGS WHERE ") + kFamily +
                 QStringLiteral(" AND SUB_KEY = 'SEARCH_COLUMNS' AND ") + FormRows(state, form),
             [&] {
               const QString column = SavedColumn(SqlValue(state, 1), form);
               if (!column.isEmpty()) saved << column;
             });
  return saved;
}

QStringList SaveFormColumns(SharedState& state, const QString& form, const QStringList& columns,
                            const QStringList& libraries) {
  const QString remembered = ConnectedLibraryName(state);
  QStringList failed;
  for (const QString& library : libraries) {
    // A library that does not connect or has no settings table is skipped and is not reported.
    // Only a library whose swap did not go live is added to failed.
    if (!ConnectLibrary(state, library) || !state.Library.SettingsTableExists) continue;
    if (!ReplaceRows(state, ColumnSwap(state, form, columns))) failed << library;
  }
  // The library current on entry is connected again once every library has been tried.
  ConnectLibrary(state, remembered);
  return failed;
}

}  // namespace amb
