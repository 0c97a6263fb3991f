#pragma once
// The pick windows the library commands show: the lookup window over a library table and the
// date-range dialog. The main window opens the real ones; tests answer from a script.
#include <QString>

#include "pickers/LookupRequest.h"
#include "pickers/ReportOptions.h"

namespace amb {

class SetupPickers {
 public:
  virtual ~SetupPickers() = default;
  // Shows the lookup window modally; its results are in `request` once it returns.
  virtual void Lookup(LookupRequest& request) = 0;
  // Shows the date-range dialog modally with `caption`; its answers are in `options` once it returns.
  virtual void DateRange(const QString& caption, ReportOptions& options) = 0;
};

}  // namespace amb
