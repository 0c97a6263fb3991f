#pragma once
// The DM data dictionary rows the system writes for its own tables and the columns it adds.
#include <QString>

namespace amb {

struct SharedState;

inline const QString kKeyFailureText =
    QStringLiteral("Error: Unable to retrieve System_ID for inserting new row - cannot continue.");

// No SYSTEMKEY could be had for a dictionary row: a box while "Display Errors" is ticked, always a
// log line.
void ReportKeyFailure(SharedState& state);

// The DOCSCOLUMN row of a column the user may see and edit, with the schema owner `owner` as its
// creator.
struct DictionaryColumn {
  QString Table;
  QString Name;
  QString Prompt;
  int CmsType = 0;
  int Length = 0;
};
QString InsertDocsColumnStatement(const DictionaryColumn& column, int key, const QString& owner);

}  // namespace amb
