/*
 * Builds and keeps the library-and-rule tree, the pause-day tree and the Libraries menu, and
 * stores each check mark through the settings store as it changes. FillLibraries gives every
 * library node an unticked placeholder child. TVRules_Expand removes that placeholder, connects
 * the node's library, loads its rules as rule nodes and reconnects the library connected before.
 * Marks reach the store through TVRules_NodeCheck, which is called from the tree's itemChanged
 * signal or directly by SetNodeMark; SetNodeMark blocks that signal so that one change is stored
 * once. ConnectRulesTree wires the signals, the viewport's mouse releases and the menus to these
 * functions.
 */
#include "mainwindow/RulesTree.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <functional>

#include "common/CommandSwitches.h"
#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/library/UserPropertyGrants.h"
#include "common/rules/RuleRecord.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/LibraryChangeGuard.h"
#include "mainwindow/MenuHandlers.h"
#include "widgets/ControlBuilders.h"

namespace amb {

namespace {

// The section for library marks. Rule marks use their library's name, and pause-day marks use
// kPauseSection.
const QString kLibrariesSection = QStringLiteral("Libraries");
const QString kPauseSection = QStringLiteral("PauseTimer");

// The mark as the tree shows it; a stored "1" is shown ticked and stored again as "-1", which is no
// change of this copy's.
bool StoredMark(const SharedState& state, const QString& section, const QString& key) {
  // Without a settings store every node starts ticked. An absent key reads as "-1", so a library,
  // rule or day never stored also starts ticked.
  if (!state.Settings) return true;
  const bool ticked = FlagValue(state.Settings->GetSetting(kProductName, section, key, QStringLiteral("-1")));
  state.Settings->TakeAsShown(kProductName, section, key, FlagText(ticked));
  return ticked;
}

// Without a settings store the mark is not kept.
void StoreMark(SharedState& state, const QString& section, const QString& key, bool ticked) {
  if (state.Settings) state.Settings->SaveSetting(kProductName, section, key, FlagText(ticked));
}

bool IsPlaceholder(const QTreeWidgetItem* node) {
  return node && node->parent() && node->text(0) == kRulesPlaceholder;
}

// Only a top-level node whose first child is the placeholder counts; once expanded, a node never
// counts again.
bool HoldsPlaceholder(const QTreeWidgetItem* node) {
  return node && !node->parent() && node->childCount() > 0 && node->child(0)->text(0) == kRulesPlaceholder;
}

// Steps 5 to 8 of an expansion: the node's library connected and fit for rules. False when the
// node is to stay without rule nodes.
bool PrepareLibraryOfNode(DMMain& window, SharedState& state, QTreeWidgetItem* node,
                          const QString& connected) {
  // When the node's library is already the connected one, the connection and the table and rights
  // checks are skipped, and only the rule count is checked.
  if (node->text(0) != connected) {
    // A failed connection shows nothing here and leaves the library's mark as it is.
    if (!ConnectLibrary(state, node->text(0))) return false;
    const QString library = ConnectedLibraryName(state);
    if (!state.Library.SettingsTableExists) {
      ShowMessage(state, QStringLiteral("Warning: Trel_Settings table not found in library ") + library,
                  BoxIcon::Exclamation);
      // The library is unticked and that mark is stored, so later runs leave the library alone.
      SetNodeMark(window, state, node, false);
      return false;
    }
    if (FolderRightsRefused(state)) {
      SetNodeMark(window, state, node, false);
      return false;
    }
  }
  // With no rules, only a message is shown and the library's mark is kept.
  if (state.Rules.RuleCount == 0) {
    ShowMessage(state, QStringLiteral("No rules found for expanding library ") + ConnectedLibraryName(state),
                BoxIcon::Exclamation);
    return false;
  }
  return true;
}

// Step 9: a node per rule that this user may switch; deleted and autobuilder rules are switched
// off for good.
void AddRuleNodes(DMMain& window, SharedState& state, QTreeWidgetItem* node) {
  const QString library = node->text(0);
  // RulesArray is read from index 1, so the count is capped at its last index. For example,
  // RuleCount 10 with 6 entries reads rules 1 to 5, and an empty array gives -1, so the loop does
  // not run.
  const int count = std::min(state.Rules.RuleCount, static_cast<int>(state.Rules.RulesArray.size()) - 1);
  for (int i = 1; i <= count; ++i) {
    const RuleRecord& rule = state.Rules.RulesArray[static_cast<size_t>(i)];
    const QString name = rule[RuleName];
    if (!name.toUpper().contains(kDeletedRuleMarker) &&
        !rule[RulePurpose].toUpper().contains(kAutobuilderPurposeMarker)) {
      QTreeWidgetItem* ruleNode = nullptr;
      {
        // Blocked so that adding a checkable node does not fire itemChanged and store the mark
        // that was just read.
        const QSignalBlocker quiet(window.TVRules);
        ruleNode = AddCheckNode(window.TVRules, node, name, StoredMark(state, library, name));
      }
      window.TVRules->scrollToItem(ruleNode);
    } else {
      WriteLog(state, QStringLiteral("Setting rule %1 in library %2 to NOT be processed by %3")
                          .arg(name, library, kProductName));
      WriteLog(state, DashLine());
      // These rules get no node; their mark is stored as cleared each time the library is
      // expanded.
      StoreMark(state, library, name, false);
    }
  }
}

QTreeWidgetItem* SelectedNode(const DMMain& window) {
  const QList<QTreeWidgetItem*> selected = window.TVRules->selectedItems();
  return selected.isEmpty() ? nullptr : selected.first();
}

// Both twins of the selection pop-up.
void MarkSelection(DMMain& window, SharedState& state, bool ticked) {
  QTreeWidgetItem* selected = SelectedNode(window);
  if (!selected) return;
  // When a library is selected, every library is marked; when a rule is selected, every rule of
  // its library is marked.
  if (!selected->parent()) {
    for (int i = 0; i < window.TVRules->topLevelItemCount(); ++i)
      SetNodeMark(window, state, window.TVRules->topLevelItem(i), ticked);
    return;
  }
  QTreeWidgetItem* library = selected->parent();
  for (int i = 0; i < library->childCount(); ++i)
    if (!IsPlaceholder(library->child(i))) SetNodeMark(window, state, library->child(i), ticked);
}

// Passes the events of one object to a function; true from it consumes the event.
class EventHook : public QObject {
 public:
  EventHook(QObject* parent, std::function<bool(QEvent*)> handler)
      : QObject(parent), handler_(std::move(handler)) {}

 protected:
  // The watched object is ignored, because each hook watches a single object.
  bool eventFilter(QObject*, QEvent* event) override { return handler_(event); }

 private:
  std::function<bool(QEvent*)> handler_;
};

void UserExpanded(DMMain& window, SharedState& state, QTreeWidgetItem* node) {
  // During a run, a library not yet loaded is closed again at once; one already loaded opens as
  // usual.
  if (state.Run.RunFlag && HoldsPlaceholder(node)) {
    node->setExpanded(false);  // loaded once the work has ended
    return;
  }
  TVRules_Expand(window, state, node);
}

}  // namespace

void FillPauseDays(DMMain& window, SharedState& state) {
  static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
  // Blocked so that no itemChanged reaches a handler while the days are filled.
  const QSignalBlocker quiet(window.TVPause);
  window.TVPause->clear();
  for (const char* day : kDays) {
    const QString name = QLatin1String(day);
    AddCheckNode(window.TVPause, nullptr, name, StoredMark(state, kPauseSection, name));
  }
}

void FillLibraries(DMMain& window, SharedState& state) {
  const QSignalBlocker quiet(window.TVRules);
  window.TVRules->clear();
  window.ClearLibraryEntries();
  // With no session libraries object, the tree and the menu are left empty.
  if (!IsSet(state.Session.LibsObject)) return;
  const QString connected = ConnectedLibraryName(state);
  const int count = state.Session.LibsObject->Count();
  for (int i = 1; i <= count; ++i) {
    // Libraries are numbered from 1. A null item still gets an entry and a node, both with an
    // empty name.
    const dm::DmLibraryPtr library = state.Session.LibsObject->Item(i);
    const QString name = library ? library->Name() : QString();
    const int entry = window.AddLibraryEntry(name);
    // The entry's action name is built from the number AddLibraryEntry returns, and only the
    // connected library's entry is ticked.
    window.SetMenuChecked(QStringLiteral("MNLibList(%1)").arg(entry), name == connected);
    QTreeWidgetItem* node =
        AddCheckNode(window.TVRules, nullptr, name, StoredMark(state, kLibrariesSection, name));
    AddCheckNode(window.TVRules, node, kRulesPlaceholder, false);
  }
}

void TVRules_Expand(DMMain& window, SharedState& state, QTreeWidgetItem* node) {
  if (!node) return;
  if (LibraryObjectMissing(state)) return;
  if (!HoldsPlaceholder(node)) return;
  {
    const QSignalBlocker quiet(window.TVRules);
    // Removed before any other step, so a second expansion caused by the events pumped below finds
    // no placeholder and returns. A library is therefore loaded at most once, even when preparing
    // it fails and the node stays empty.
    delete node->takeChild(0);
  }
  const QString status = window.StatusText();
  const QString connected = ConnectedLibraryName(state);
  window.SetBusyPointer(true);
  // Events are pumped so that the busy pointer shows before the connection work starts.
  window.PumpEvents();

  if (PrepareLibraryOfNode(window, state, node, connected)) AddRuleNodes(window, state, node);

  WriteLog(state, DashLine());
  // Runs whether or not rules were loaded, so the library connected afterwards is the one
  // connected before.
  ConnectLibrary(state, connected);
  window.SetStatusText(status);
  window.SetBusyPointer(false);
}

void TVRules_Expand(DMMain& window, SharedState& state, int nodeIndex) {
  int n = 0;
  // Counts every node in pre-order from 1, including rule nodes and placeholders. With two
  // unexpanded libraries, the second library is node 3: the first library is 1 and its placeholder
  // is 2. An index of 0, or one past the last node, does nothing.
  for (QTreeWidgetItemIterator it(window.TVRules); *it; ++it) {
    if (++n == nodeIndex) {
      TVRules_Expand(window, state, *it);
      return;
    }
  }
}

void TVRules_NodeCheck(SharedState& state, QTreeWidgetItem* node) {
  if (!node || IsPlaceholder(node)) return;
  // An unattended run clears the mark of a library it cannot use for as long as it lasts; stored, it
  // would keep every later run off the library once it is set up, with nobody there to tick it again.
  if (state.Run.RunInProgress && HasSwitch(state.Program.CommandLine.toUpper(), QStringLiteral("/G"))) return;
  const bool ticked = node->checkState(0) == Qt::Checked;
  // Top-level nodes are stored under "Libraries", and rule nodes under their parent's text, which
  // is the library name.
  StoreMark(state, node->parent() ? node->parent()->text(0) : kLibrariesSection, node->text(0), ticked);
}

void SetNodeMark(DMMain& window, SharedState& state, QTreeWidgetItem* node, bool ticked) {
  if (!node) return;
  {
    // Blocked so that itemChanged does not store the mark as well. It is stored once below, unless
    // the /G rule in TVRules_NodeCheck keeps it out of the store while the mark still changes on
    // screen.
    const QSignalBlocker quiet(window.TVRules);
    node->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
  }
  TVRules_NodeCheck(state, node);
}

void ReverseLibraryMarks(DMMain& window, SharedState& state) {
  // Only top-level nodes are reversed, and each reversed mark is stored.
  for (int i = 0; i < window.TVRules->topLevelItemCount(); ++i) {
    QTreeWidgetItem* node = window.TVRules->topLevelItem(i);
    SetNodeMark(window, state, node, node->checkState(0) != Qt::Checked);
  }
}

void TVRules_MouseUp(DMMain& window, Qt::MouseButton button, const QPoint& globalPos) {
  if (button != Qt::RightButton) return;
  const QTreeWidgetItem* selected = SelectedNode(window);
  // No selection, or a selected library, gives the library wording.
  const bool rules = selected && selected->parent();
  window.SetText(QStringLiteral("MNSelectAll"),
                 rules ? QStringLiteral("Select all rules") : QStringLiteral("Select all libraries"));
  window.SetText(QStringLiteral("MNDeselectAll"),
                 rules ? QStringLiteral("De-Select all rules") : QStringLiteral("De-Select all libraries"));
  window.MNSelMain->popup(globalPos);
}

void MNSelectAll_Click(DMMain& window, SharedState& state) {
  MarkSelection(window, state, true);
}

void MNDeselectAll_Click(DMMain& window, SharedState& state) {
  MarkSelection(window, state, false);
}

void MNLibList_Click(DMMain& window, SharedState& state, int index) {
  if (LibraryObjectMissing(state)) return;
  const QAction* entry = window.LibraryEntry(index);
  // The entry's caption is taken as the library name; a missing entry gives an empty name.
  const QString caption = entry ? entry->text() : QString();
  const QString connected = ConnectedLibraryName(state);
  const QString status = window.StatusText();
  window.SetBusyPointer(true);
  window.PumpEvents();
  // On failure a message is shown and the library connected before is connected again; the status
  // text is restored either way.
  if (!ConnectLibrary(state, caption)) {
    ShowMessage(state, QStringLiteral("Error: Unable to connect to library ") + caption,
                BoxIcon::Exclamation);
    ConnectLibrary(state, connected);
  }
  window.SetStatusText(status);
  window.SetBusyPointer(false);
  window.PumpEvents();
}

void LabelLibraryName_MouseUp(DMMain& window, Qt::MouseButton button, const QPoint& globalPos) {
  if (button == Qt::RightButton) window.MNLibMain->popup(globalPos);
}

void ConnectRulesTree(DMMain& window, SharedState& state) {
  // Raw pointers are captured, and each connection takes the window as its context, so Qt drops
  // the connection when the window is destroyed.
  DMMain* w = &window;
  SharedState* s = &state;
  QObject::connect(window.TVRules, &QTreeWidget::itemExpanded, w,
                   [w, s](QTreeWidgetItem* node) { UserExpanded(*w, *s, node); });
  QObject::connect(window.TVRules, &QTreeWidget::itemChanged, w, [s](QTreeWidgetItem* node, int column) {
    // Column 0 holds the check mark; changes in other columns are not stored.
    if (column == 0) TVRules_NodeCheck(*s, node);
  });
  // Mouse releases arrive at the viewport, not at the tree itself. The hook is a child of the tree
  // and is destroyed with it, and returning false lets the tree handle the release as well.
  window.TVRules->viewport()->installEventFilter(new EventHook(window.TVRules, [w](QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    TVRules_MouseUp(*w, mouse->button(), mouse->globalPosition().toPoint());
    return false;
  }));
  ConnectMenuHandlers(*w, {
                              {QLatin1String("MNSelectAll"), [w, s] { MNSelectAll_Click(*w, *s); }},
                              {QLatin1String("MNDeselectAll"), [w, s] { MNDeselectAll_Click(*w, *s); }},
                          });
  QObject::connect(w, &DMMain::LibraryEntryClicked, w, [w, s](int index) {
    // LibraryChangeAllowed decides whether switching is allowed; a refused switch does not reach
    // MNLibList_Click.
    if (LibraryChangeAllowed(*s, QStringLiteral("Switching the library"))) MNLibList_Click(*w, *s, index);
  });
  QObject::connect(w, &DMMain::LabelLibraryNameMouseUp, w, [w](Qt::MouseButton button, const QPoint& at) {
    LabelLibraryName_MouseUp(*w, button, at);
  });
}

}  // namespace amb
