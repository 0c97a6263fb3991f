#pragma once
// The bridge between the editor's rule controls and the rule records in memory: the shown rule's
// controls are stored into its record, and a record is shown in the controls.
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include "editor/RuleControls.h"

namespace amb {

struct SharedState;

// The rule and settings rows of libraries as the editor last saw them, one line each
// (ReadRuleRowLines), by library name in capitals; and the libraries it could not read, with why.
struct LibraryRowLines {
  QHash<QString, QStringList> Seen;
  QHash<QString, QString> NotRead;
};

// The editor's state that lives as long as its window.

struct RuleEditorState {
  int ShownRule = 0;  // the rule the controls show, from 1; 0 none
  bool RulesSaved = false;
  bool IgnoreRuleListClick = false;
  QStringList RuleList;  // the entries of the rule list: entry k - 1 names rule k
  RuleLists Lists;
  int RulesLoad = -1;  // the rule loads count of the rules in memory the editor was loaded on
  // Rules not stored under their name: the name in capitals to the name, in capitals, their rows
  // are stored under (the name before a rename), or to nothing for a rule added here. Emptied once
  // the rules are saved to the library they were loaded from.
  QMap<QString, QString> RenamedFrom;
  // The rule and settings rows of the other libraries a save may write to, as the editor read them
  // when it was loaded or last wrote them there.
  LibraryRowLines OtherLibraryRows;
};

enum class RuleShown { Nothing, Shown, Refused };

// Stores `form` into rule `orgRule` (when above 0), then puts rule `currentRule` (when it is a rule
// with a name) into `form`. Equal numbers do neither. A rule whose record the controls cannot show
// is refused with a message and `form` keeps what it held.
RuleShown SetRule(SharedState& state, RuleEditorState& editor, int currentRule, int orgRule,
                  RuleControls& form);

// The enabled states of the rule buttons for a list of `count` entries with entry `selected`
// (from 0, -1 for none) chosen. The first rule never moves and no rule moves above it.
struct RuleButtons {
  bool Remove = false;
  bool Rename = true;
  bool MoveUp = false;
  bool MoveDown = false;
};
RuleButtons RuleButtonStates(int count, int selected);

}  // namespace amb
