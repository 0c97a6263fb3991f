/*
 * Lists one library's rules for the read-only rule display. ListLibrary connects the chosen
 * library, copies its rules that are not marked removed into rules_ through TakeRules, and then
 * connects again the library that was current on entry. Libraries and SettingLines serve the
 * window from the session and from that copy. When the rules in memory are kept, TakeRules reads
 * the library's rules and puts the kept set back afterwards, so the shared rules end as they
 * began.
 */
#include "admin/RuleDisplay.h"

#include <algorithm>
#include <exception>

#include "admin/AdminLibrary.h"
#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/SessionGuard.h"
#include "common/rules/RuleLoader.h"

namespace amb {

namespace {

// The labels of fields 3 to 30.
const char* const kLabels[] = {"Values",
                               "Folder Template",
                               "Security",
                               "Form",
                               "Auto Create Folders",
                               "Create Public Folders",
                               "Move Documents In",
                               "Root Folder",
                               "Profiles Inherit Security",
                               "Append Template Trustees",
                               "Workspace Level for Author",
                               "Workspace Level for Typist",
                               "Author Column Source",
                               "Use the Master Library",
                               "Autobuilder Folder Level",
                               "Autobuilder SQL",
                               "Document Age for Workspace",
                               "Workspace Name",
                               "DocType Column Source",
                               "Workspace Group",
                               "Empty Folders",
                               "QuickSearch Author",
                               "QuickSearch Typist",
                               "QuickSearch Filter",
                               "Rule MasterFolder Library",
                               "Folder Existing Documents",
                               "Quicksearch Date Range",
                               "Email Template"};
// The 28 labels are paired with fields from RuleCriteria onward, one field each. With RuleCriteria
// as field 3, the last label meets field 30.
constexpr int kFirstField = RuleCriteria;

bool IsRemoved(const RuleRecord& rule) {
  // A rule counts as removed when its name contains the marker in any case; a name such as "Old
  // *deleted*" is left out.
  return rule[RuleName].toUpper().contains(QLatin1String("*DELETED*"));
}

}  // namespace

QString ListedRule::NodeText() const {
  // Number is the rule's position in the library's rule array, not its place in the list, so it
  // stays the same when removed rules are left out.
  return QStringLiteral("%1 (#%2)").arg(Rule[RuleName], FormatWhole(Number));
}

QStringList RuleSettingLines(const RuleRecord& rule) {
  QStringList lines;
  int field = kFirstField;
  // The field index moves on once per label, so the lines keep the order of kLabels.
  for (const char* label : kLabels) lines << QLatin1String(label) + QStringLiteral(": ") + rule[field++];
  return lines;
}

RuleDisplay::RuleDisplay(SharedState& state) : state_(state) {}

QStringList RuleDisplay::Libraries() const {
  QStringList names;
  const dm::DmLibrariesPtr& libraries = state_.Session.LibsObject;
  // Without a libraries object the list is empty rather than an error.
  if (!IsSet(libraries)) return names;
  // The collection is read from 1 to Count, and an entry that comes back empty is skipped.
  for (int i = 1; i <= libraries->Count(); ++i)
    if (const dm::DmLibraryPtr library = libraries->Item(i)) names << library->Name();
  names.sort();
  return names;
}

void RuleDisplay::TakeRules() {
  // While the rules in memory are kept (the rules editor saved them), they need not be this
  // library's: the library's own rules are read for the window without touching them.
  if (state_.Rules.KeepLoadedRules) {
    // The kept rules are copied out before RetrieveRules loads into state_.Rules. Once read holds
    // this library's rules, the copy is put back so the editor's rules are what remain.
    const SharedState::RulesState kept = state_.Rules;
    RetrieveRules(state_);
    const SharedState::RulesState read = state_.Rules;
    state_.Rules = kept;
    // Rule numbers run from 1 to RuleCount, so index 0 of the array is never read.
    for (int n = 1; n <= read.RuleCount; ++n)
      if (!IsRemoved(read.RulesArray[static_cast<size_t>(n)]))
        rules_.push_back({n, read.RulesArray[static_cast<size_t>(n)]});
    return;
  }
  for (int n = 1; n <= state_.Rules.RuleCount; ++n)
    if (!IsRemoved(state_.Rules.RulesArray[static_cast<size_t>(n)]))
      rules_.push_back({n, state_.Rules.RulesArray[static_cast<size_t>(n)]});
}

bool RuleDisplay::ListLibrary(const QString& library, const std::function<void(const QString&)>& status) {
  // Returning here, before anything is connected or cleared, leaves the window's current list in
  // place.
  if (LibraryObjectMissing(state_)) return false;
  const QString remembered = ConnectedLibraryName(state_);
  if (status) status(QStringLiteral("Setting ") + library);
  bool listed = false;
  {
    const BusyPointer busy(state_);
    try {
      if (!ConnectLibrary(state_, library)) {
        LogError(state_, 0, QStringLiteral("DMRuleDisplay"),
                 QStringLiteral("Unable to connect to library ") + library);
      } else {
        // listed becomes true as soon as the library connects, even when the settings table is
        // missing. rules_ has just been cleared, and the window has to show that empty list.
        listed = true;
        rules_.clear();
        if (!state_.Library.SettingsTableExists)
          ShowMessage(state_,
                      QStringLiteral("You must create the TREL_SETTINGS table in library %1 before you can "
                                     "display its rule settings.")
                          .arg(ConnectedLibraryName(state_)),
                      BoxIcon::Exclamation);
        else
          TakeRules();
      }
    } catch (const std::exception& e) {
      // An exception after connecting is logged and still reaches the log line and the
      // reconnection below.
      LogError(state_, 0, QStringLiteral("DMRuleDisplay"), QString::fromUtf8(e.what()));
    }
    WriteLog(state_, DashLine());
    // This runs on every path inside the block, so the library current on entry is connected again
    // whether or not the listing worked.
    ConnectLibrary(state_, remembered);
  }
  return listed;
}

QStringList RuleDisplay::SettingLines(int number) const {
  const auto rule = std::find_if(rules_.begin(), rules_.end(),
                                 [number](const ListedRule& r) { return r.Number == number; });
  // A number that is not in the list, such as a removed rule's, gives no lines.
  return rule == rules_.end() ? QStringList() : RuleSettingLines(rule->Rule);
}

}  // namespace amb
