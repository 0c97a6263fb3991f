/*
 * Reports a failed key fetch and builds the INSERT for a user-editable DOCSCOLUMN row.
 */
#include "common/library/DataDictionary.h"

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/TextSemantics.h"
#include "common/sql/SqlLiterals.h"

namespace amb {

void ReportKeyFailure(SharedState& state) {
  if (DisplayErrors(state)) ShowMessage(state, kKeyFailureText, BoxIcon::Exclamation);
  WriteLog(state, kKeyFailureText);
}

QString InsertDocsColumnStatement(const DictionaryColumn& column, int key, const QString& owner) {
  // arg fills placeholders by their number, not by where they sit in the text. The seventh
  // argument, the owner, lands in CREATOR's %7, and CmsType and Length go in unquoted as %5 and
  // %6.
  return QStringLiteral(
             "INSERT INTO [OWNER].DOCSCOLUMN (SYSTEM_ID, TBNAME, FTBNAME, FCOLNAME, CREATOR, PROTECTED, VISIBLEINLIST, USER_MODIFIABLE, USER_ADDED, REQUIRED, ALLUPPER, ALLOWNULLS, OBJECTTYPE, CMSKEY, KEYGROUP, COLNAME, PROMPT, CMSTYPE, COL_LENGTH) "
             "VALUES (%1, '%2',  '', '', '%7', 'N', 'Y', 'Y', 'Y', 'N', 'N', 'Y', 'EDIT', 'N', '', '%3', '%4', %5, %6)")
      .arg(FormatWhole(key), column.Table, column.Name, column.Prompt, QString::number(column.CmsType),
           QString::number(column.Length), FixSQLText(owner));
}

}  // namespace amb
