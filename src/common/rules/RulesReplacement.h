#pragma once
// Replaces the 'AMBRELLIS' rows of the connected library's TREL_SETTINGS as one change: the new
// rows are written aside under a key of their own, read back and compared, and only then take the
// old rows' place in a single statement. Until that statement the library's rules are untouched;
// on any failure the rows written aside are removed again, and rows a stopped replacement of this
// station left aside are removed before a new one begins.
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

// Which of the library's 'AMBRELLIS' rows the new rows take the place of.
enum class ReplacedRows {
  All,               // every one, as a rules file holds them all
  SettingsAndRules,  // the general settings and the rule rows ("SETTINGS", "RULE_..."); rows of
                     // other families, which others may change meanwhile, stay as they are
};

// `progress` is told the position (from 1) of each row before it is written. `refusal`, when given,
// is asked just before the new rows take the old ones' place: a text it gives stops the
// replacement with that text as the error, and the library's rules stay as they are.
RulesReplacement ReplaceLibraryRules(SharedState& state, const std::vector<SettingsRowValues>& rows,
                                     const std::function<void(int)>& progress = {},
                                     ReplacedRows replaced = ReplacedRows::All,
                                     const std::function<QString()>& refusal = {});

}  // namespace amb
