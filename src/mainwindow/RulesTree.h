#pragma once
// The tree of libraries and rules "TVRules" with the user's check marks, the pause-day tree, the
// Libraries menu and the selection pop-up. A library node holds the placeholder "[]" until it is
// first expanded; then its rules are loaded as rule nodes. Every mark lives per user in the
// settings store: library marks under "Libraries", rule marks under the library's name.
#include <QPoint>
#include <QString>
#include <Qt>

class QTreeWidgetItem;

namespace amb {

class DMMain;
struct SharedState;

inline const QString kRulesPlaceholder = QStringLiteral("[]");

// Start-up: the seven day nodes of "TVPause", each marked from "PauseTimer" (default ticked).
void FillPauseDays(DMMain& window, SharedState& state);
// Start-up: one Libraries menu entry and one library node with its placeholder per library of the
// session, in the session's order; the connected library's entry is ticked.
void FillLibraries(DMMain& window, SharedState& state);

// Loads a library node's rules when its only child is the placeholder; anything else is left as
// it is. Connects the node's library for that and reconnects the library connected before.
void TVRules_Expand(DMMain& window, SharedState& state, QTreeWidgetItem* node);
// The same for the node numbered `nodeIndex` (from 1, parents before their children, as
// UiPort::TreeNodeText numbers them): the run calls this for every ticked library node.
void TVRules_Expand(DMMain& window, SharedState& state, int nodeIndex);

// Stores a node's mark: a library node's under "Libraries", a rule node's under its library.
void TVRules_NodeCheck(SharedState& state, QTreeWidgetItem* node);
// Ticks or clears a node and stores the mark at once.
void SetNodeMark(DMMain& window, SharedState& state, QTreeWidgetItem* node, bool ticked);
// Reverses the mark of every library node (F12 on the "Libraries" tab).
void ReverseLibraryMarks(DMMain& window, SharedState& state);

// The right mouse button on the tree offers the selection pop-up for rules or for libraries.
void TVRules_MouseUp(DMMain& window, Qt::MouseButton button, const QPoint& globalPos);
void MNSelectAll_Click(DMMain& window, SharedState& state);
void MNDeselectAll_Click(DMMain& window, SharedState& state);

// Connects the library of the entry's caption; on failure reconnects the library connected before.
void MNLibList_Click(DMMain& window, SharedState& state, int index);
// The right mouse button on the library's name offers the Libraries menu.
void LabelLibraryName_MouseUp(DMMain& window, Qt::MouseButton button, const QPoint& globalPos);

// Connects the tree, its pop-up, the Libraries menu and the library-name label to the handlers
// above. While a run or a long operation is active the user's expanding of a library node and the
// Libraries menu are refused (the menu with a box saying so): both would connect other libraries
// under the running work.
void ConnectRulesTree(DMMain& window, SharedState& state);

}  // namespace amb
