#pragma once
// The check marks of the editor's libraries tree as the user left them, kept per user in the
// settings store, and the editor's position.
#include <QPoint>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace amb {

struct SharedState;

inline const QString kRulesNodePlaceholder = QStringLiteral("[]");

// The connected library always starts checked. Another library starts checked only when the user
// left it checked: saving replaces a checked library's rules. The mark a node starts with is taken as
// shown: the editor's close stores only the marks the user changed.
bool LibraryStartsChecked(const SharedState& state, const QString& library);
// A rule under the connected library always starts checked; under another, as the user left it
// (checked when nothing is stored).
bool RuleStartsChecked(const SharedState& state, const QString& library, const QString& rule);

// The names listed under a library node: the rules in memory that are not removed.
QStringList ListedRuleNames(const SharedState& state);

// One library node and its children (rule names, or the placeholder) with their marks.
struct MarkedNode {
  QString Text;
  bool Checked = false;
  std::vector<std::pair<QString, bool>> Children;
};
void StoreSelectionMarks(SharedState& state, const std::vector<MarkedNode>& libraries);

// The editor's position in twips; the main window's when none is stored.
QPoint EditorPositionTwips(const SharedState& state);
void StoreEditorPositionTwips(SharedState& state, const QPoint& topLeft);
// The position the editor took as it opened: its close stores it only when the user moved it.
void TakeEditorPositionAsShown(SharedState& state, const QPoint& topLeft);

}  // namespace amb
