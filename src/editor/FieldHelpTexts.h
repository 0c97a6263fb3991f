#pragma once
// What the help panel beside a page says about the field that has the focus. Texts are keyed by the
// control's name; a few read live values, which the caller hands over.
#include <QString>
#include <optional>

namespace amb {

struct FieldHelpContext {
  QString UserId;                 // the logged-on user in the connected library
  QString PeopleColumn;           // the column chosen as the people workspace column
  QString ToolTip;                // the control's own tooltip
  bool SecuringTable = false;     // the security module's table is in the library
  bool SecurityTemplate = false;  // the shown rule has a security template
};

// Rule and General write one panel; RuleAlone writes the rule panel and empties the other two; All
// writes the same text into all three.
enum class HelpPanel { General, Rule, RuleAlone, All };

struct FieldHelp {
  HelpPanel Panel = HelpPanel::Rule;
  QString Text;
};

// The help of control `control`; nothing for a control without one.
std::optional<FieldHelp> FieldHelpText(const QString& control, const FieldHelpContext& context);

}  // namespace amb
