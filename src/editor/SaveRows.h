#pragma once
// The rows of TREL_SETTINGS that saving the editor writes into a library: the general settings from
// the General page and the rows of each rule, in the forms the rule loader reads back.
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "common/library/SettingsRowValues.h"
#include "common/rules/RuleRecord.h"
#include "platform/dm/EngineText.h"

namespace amb {

struct SharedState;

// The values of the General page's controls.
struct GeneralSettingsForm {
  QString ProfileExcludeColumn;  // ComboProfileExcludeColumn
  QString DefaultWorkspace;      // TextDefaultWorkspace
  QString EmailServer;           // TextEMailServer
  QString DefaultFolderLibrary;  // ComboDefaultFolderLibrary
  QString MaxItemsToSort;        // TextMaxItemsToSort
  int ContinueOnMove = 0;        // check-box values
  int ReprofileOnMove = 0;
  int WorkspaceThisUser = 0;
  int TopLevelWarning = 0;
  int DoDeletedDocs = 0;
  QString PeopleWsColumn;  // ComboPeopleWSColumn
  QString PeopleWsValue;   // TextPeopleWSValue
};

// The general-settings rows, in the order they are written. A text setting still at the value it
// was loaded with (`stored`, by key) is written as its row held it.
std::vector<SettingsRowValues> GeneralSettingsRows(const GeneralSettingsForm& form,
                                                   const std::map<QString, StoredText>& stored = {});
// The rows of rule `position` (its place in the rule list, carried by its text rows). An empty
// author or document-type source becomes "Default" in the record first.
std::vector<SettingsRowValues> RuleRows(RuleRecord& rule, int position);

// Brings the connected library's settings in memory, and its cache entry, in line with the rows
// written from `form`. The check-box settings keep their values until the library is loaded again.
void ApplyGeneralSettings(SharedState& state, const GeneralSettingsForm& form);

// A text made to stand on one line, as the rows keep it: line breaks become blanks, outer blanks go.
QString OneLineText(const QString& text);
// The text a row gets for `value`: the stored text when the value is still the one loaded from it,
// so that a text nobody changed is written back byte for byte; otherwise the value on one line.
QString WrittenText(const QString& value, const std::optional<StoredText>& stored);
// The text field `field` of `rule` and its name as the rule's rows hold them.
QString WrittenRuleText(const RuleRecord& rule, int field);
QString WrittenRuleName(const RuleRecord& rule);

// The log lines about the texts of `rule` that its rows cannot hold whole in a library counting in
// `units` (the key column holds 64 places, the text column 1,024), each with the places it takes;
// empty when they fit.
QStringList OverLongTexts(const RuleRecord& rule, dm::ColumnUnits units);

}  // namespace amb
