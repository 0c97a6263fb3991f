#pragma once
// What a rules exchange file says: a first line naming the columns, then one settings row a line.
// A file is taken whole or not at all: every line is checked before the library is touched.
#include <QString>
#include <vector>

#include "common/library/SettingsRowValues.h"
#include "platform/dm/EngineText.h"

namespace amb {

// The file's text for these rows: the first line names the seven columns, each further line holds
// one row's values in the same order, every one between double quotes (NULL numbers as 0, other
// NULLs as the empty text). Lines end in CR LF.
QString ExchangeFileText(const std::vector<SettingsRowValues>& rows);

struct ExchangeContent {
  std::vector<SettingsRowValues> Rows;
  int Lines = 0;  // the lines that hold anything, the first one included
  QString Error;  // why the file cannot be taken; empty when it can
  bool Ok() const { return Error.isEmpty(); }
};

// The rows of a file's text. The first line must name known columns, SECTION_KEY and SUB_KEY
// among them, each once; every other line must hold one value per named column; numbers must be
// whole numbers, BOOLEAN_VAL one digit, dates "YYYY-MM-DD" (a time "HH:MM:SS" may follow), and
// the keys and CHAR_VAL must fit their columns in a library counting in `units`. Empty numbers and
// dates are NULL, and so is an empty text written without quotes.
ExchangeContent ReadExchangeContent(const QString& text, dm::ColumnUnits units);

}  // namespace amb
