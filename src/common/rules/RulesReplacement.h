#pragma once
// Replaces every 'AMBRELLIS' row of the connected library's TREL_SETTINGS as one change: the new
// rows are written aside under a key of their own, read back and compared, and only then take the
// old rows' place in a single statement. Until that statement the library's rules are untouched;
// on any failure the rows written aside are removed again.
#include <QString>
#include <functional>
#include <vector>

#include "common/library/SettingsRowValues.h"

namespace amb {

struct SharedState;

struct RulesReplacement {
  bool Ok = false;
  int Inserted = 0;
  QString Error;  // what failed, for the user
};

// `progress` is told the position (from 1) of each row before it is written.
RulesReplacement ReplaceLibraryRules(SharedState& state, const std::vector<SettingsRowValues>& rows,
                                     const std::function<void(int)>& progress = {});

}  // namespace amb
