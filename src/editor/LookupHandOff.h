#pragma once
// The hand-off through which the editor lets the user pick people or groups from a library table;
// the lookup window answers it.
#include <QString>
#include <QStringList>

namespace amb {

struct LookupRequest {
  QString Table;  // "PEOPLE" or "GROUPS"
  QString Filter;
  bool MultiSelect = false;
  bool ReturnText = true;  // the rows' shown names rather than their keys
};

class LookupHandOff {
 public:
  virtual ~LookupHandOff() = default;
  // The values chosen, in the order the list shows them; none when the user cancelled.
  virtual QStringList Pick(const LookupRequest& request) = 0;
};

}  // namespace amb
