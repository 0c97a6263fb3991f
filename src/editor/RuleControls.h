#pragma once
// The values of the rule controls of the editor's Rules page as plain data, and their conversion to
// and from a rule record. Showing a record is checked whole before any control changes, so that a
// record the controls cannot show leaves them as they were.
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "common/rules/RuleRecord.h"
#include "editor/RuleTemplateText.h"

namespace amb {

struct RuleControls {
  QString Criteria;                     // TextFolderRule
  std::vector<TemplateLevel> Template;  // TreeFolderTemplate
  QString Security;                     // TextFolderSecurity
  QString FolderForm;                   // ComboFolderForm, the entry's text
  QString ProfileForm;                  // ComboProfileForm
  QString Purpose;                      // ComboRulePurpose
  QString MasterLibrary;                // ComboRuleMasterLibrary
  QString AuthorSource;                 // ComboAuthorSource
  QString DocTypeSource;                // ComboDocTypeSource
  int WorkspaceAuthor = 0;              // list positions; -1 none selected
  int WorkspaceTypist = 0;
  int AutofolderLevel = 0;
  int EmailLevel = 0;
  int QuickSearchFilter = 0;
  QString AutobuilderText;       // TextAutobuilder
  QString WorkspaceDocAge;       // TextWorkspaceDocAge
  QString WorkspaceName;         // TextRuleWorkspaceName
  QString WorkspaceGroup;        // TextWorkspaceGroup
  QString QuickSearchDateRange;  // TextRuleQuickSearchDateRange
  QString EmailTemplate;         // TextEmailTemplate
  QMap<int, int> Checks;         // check-box states (0, 1, 2) by rule field
};

// The fixed entries of the rule lists.
inline const QString kAllModulesPurpose = QStringLiteral("***All Modules***");
QStringList LevelEntries();              // "0" to "9"
QStringList AuthorSourceEntries();       // "Default", "Profile", "Parent", "Typist"
QStringList DocTypeSourceEntries();      // "Default", "Profile", "Parent"
QStringList QuickSearchFilterEntries();  // "*NONE*", "AUTHOR", "TYPIST"
QStringList PurposeEntries();            // "***All Modules***", "Autobuilder Only", "Ruruvidodav Only"

// The rule fields shown by check boxes, in the order they are shown.
const std::vector<int>& RuleCheckFields();

// The lists a record's values are matched against, each with its fixed entries first.
struct RuleLists {
  QStringList FolderForms;
  QStringList ProfileForms;
  QStringList Purposes;
  QStringList MasterLibraries;
};

struct RuleControlsLoad {
  std::optional<RuleControls> Form;
  QString Error;  // why the record cannot be shown
};

// The controls' values for `record`. An empty author or document-type source becomes "Default" in
// the record. A stored form, purpose or library that no entry names is kept as it is, for the
// window to offer as an extra entry.
RuleControlsLoad LoadRuleControls(RuleRecord& record, const RuleLists& lists);

// Stores the controls into `record`: its library, the name of its list entry and every bound field
// whose control no longer shows what the record holds (as LoadRuleControls would show it with
// `lists`); a control still showing that leaves the field as it is.
void StoreRuleControls(const RuleControls& form, RuleRecord& record, const QString& library,
                       const QString& listEntry, const RuleLists& lists = {});

}  // namespace amb
