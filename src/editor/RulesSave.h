#pragma once
// Saving the editor: the general settings and the checked rules go into every checked library of
// the libraries tree. Each library is written as one unit of work (its rows replaced at once), so a
// library either holds everything the save meant for it or keeps what it held before.
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "editor/RuleBinding.h"
#include "editor/SaveRows.h"

namespace amb {

struct SharedState;

// The marks of the libraries tree: one node per library with the rules listed under it.
struct SaveRuleNode {
  QString Name;
  bool Checked = true;
};
struct SaveLibraryNode {
  QString Name;
  bool Checked = false;
  std::vector<SaveRuleNode> Rules;
};

struct SaveCounts {
  int LibrariesSaved = 0;
  int RulesSaved = 0;
  int SettingsWritten = 0;
  int LibrariesNotSaved = 0;
  int RulesNotSaved = 0;
  QStringList Failures;          // libraries whose rows could not be replaced, and why
  QStringList RulesLeftOut;      // checked rules that could not be saved, as "<rule> (<library>)"
  QStringList Saved;             // the libraries saved to
  QStringList ChangedElsewhere;  // libraries left as they were: another workstation saved to them
                                 // after the rules in memory were loaded
};

// Writes into every checked library; the starting (connected) library and all its rules are always
// checked. Marks of libraries that cannot be saved to are cleared. `status` shows progress.
// `renamed` maps a rule's name, in capitals, to the name, in capitals, its rows are stored under
// when that is another (empty for a rule that has no rows yet). A library is left as it is when
// another workstation changed its rule or settings rows since they were seen here: the library the
// rules were loaded from since the load, another since `others` (when given) took its rows, which
// the save keeps up to date; one `others` has no rows of is left as it is.
SaveCounts SaveToLibraries(SharedState& state, std::vector<SaveLibraryNode>& libraries,
                           const GeneralSettingsForm& general,
                           const std::function<void(const QString&)>& status,
                           const QMap<QString, QString>& renamed = {}, LibraryRowLines* others = nullptr);

// The rule and settings rows of each of `libraries` other than the connected one, which a save of
// the rules in memory may write to later, and those that could not be read, which it will not
// write to; the connected library is left as it was.
LibraryRowLines ReadOtherLibrariesRows(SharedState& state, const QStringList& libraries);

// The summary the user is shown after a save.
QString SaveSummaryText(const SaveCounts& counts);

// Logs every rule that a library could not hold whole; true when there is one.
bool ReportOverLongRules(SharedState& state);

// What the save asks of the window around the writing.
struct SaveSteps {
  std::function<GeneralSettingsForm()> GeneralSettings;
  // Stores the shown rule, shows the Libraries page and lists every library's rules; gives the
  // tree's marks.
  std::function<std::vector<SaveLibraryNode>()> PrepareLibraries;
  // Writes the marks back into the tree (cleared marks of libraries that could not be saved to).
  std::function<void(const std::vector<SaveLibraryNode>&)> ShowMarks;
  std::function<void(const QString&)> Status;
  std::function<QString()> StatusText;
  std::function<void()> RebuildMainTree;
  bool AskFirst = true;  // the Libraries page was not in view when Save was pressed
  // Loads the connected library's rules again and shows them, when the user asks after another
  // workstation's save kept this one out.
  std::function<void()> Reload;
};

// The Save button.
void SaveRulesAndSettings(SharedState& state, RuleEditorState& editor, const SaveSteps& steps);

}  // namespace amb
