#pragma once
// What a caller asks of the lookup window and what the window hands back once it has closed. The
// caller owns it, fills the request before showing the window and reads the results afterwards.
#include <QString>
#include <QStringList>

namespace amb {

struct LookupRequest {
  QString LookupTable;   // "PEOPLE", "GROUPS", "FORMS"
  QString LookupFilter;  // a condition on the table's rows; emptied by every successful list load
  bool LookupMultiSelect = false;
  bool LookupReturnText = false;  // hand back the shown text, otherwise the row key ("SYSTEM_ID:1234")

  // Positions 1 to LookupResultCount, in the list's order at OK; position 0 stays empty.
  QStringList LookupResults{QString()};
  int LookupResultCount = 0;

  void ClearResults() {
    LookupResults = QStringList{QString()};
    LookupResultCount = 0;
  }
  void AddResult(const QString& value) {
    LookupResults << value;
    ++LookupResultCount;
  }
};

}  // namespace amb
