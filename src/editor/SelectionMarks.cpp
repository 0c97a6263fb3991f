/*
 * Works out the check mark each library and rule node of the editor's libraries tree starts with,
 * and stores the marks and the editor's position in the settings store. Library marks live in the
 * "Save Libraries" section; rule marks live in one section per library, under the rule name in
 * capitals. Each starting mark is also passed to TakeAsShown under the same section and key that
 * StoreSelectionMarks writes, so it counts as the shown value. Every store access checks
 * state.Settings first: reads fall back to their default and writes are skipped when no store is
 * attached.
 */
#include "editor/SelectionMarks.h"

#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryFacts.h"
#include "editor/RuleBinding.h"

namespace amb {

namespace {

const QString kSaveLibraries = QStringLiteral("Save Libraries");
const QString kConfiguration = QStringLiteral("Configuration");

// One section per library, e.g. library "DOCS" gives "Save Rules DOCS", with one key per rule
// inside it.
QString RulesSection(const QString& library) {
  return QStringLiteral("Save Rules ") + library;
}

// Without a settings store the caller's fallback is returned, so the start-up rules still apply.
QString Stored(const SharedState& state, const QString& section, const QString& key,
               const QString& fallback) {
  return state.Settings ? state.Settings->GetSetting(kProductName, section, key, fallback) : fallback;
}

// The settings store tells keys apart by letter case; rule names are not.
QString RuleMarkKey(const QString& rule) {
  return rule.toUpper();
}

// Takes a member-function pointer so one body serves both saving and taking as shown. Top is
// written from y and Left from x.
void WriteEditorPosition(SharedState& state, const QPoint& topLeft, SettingsStore::Writer write) {
  if (!state.Settings) return;
  (state.Settings->*write)(kProductName, kConfiguration, QStringLiteral("Top"), FormatWhole(topLeft.y()));
  (state.Settings->*write)(kProductName, kConfiguration, QStringLiteral("Left"), FormatWhole(topLeft.x()));
}

// A mark in the form the editor's close stores it.
void TakeMarkAsShown(const SharedState& state, const QString& section, const QString& key, bool checked) {
  if (state.Settings) state.Settings->TakeAsShown(kProductName, section, key, FlagText(checked));
}

}  // namespace

bool LibraryStartsChecked(const SharedState& state, const QString& library) {
  // The connected library is checked whatever is stored. Another library is checked only when its
  // stored value reads as nonzero; the "0" fallback leaves a library with no stored mark
  // unchecked.
  const bool checked = SameLibrary(library, ConnectedLibraryName(state)) ||
                       Val(Stored(state, kSaveLibraries, library, QStringLiteral("0"))) != 0;
  // Reported as shown even when the mark came from the connected-library rule rather than from the
  // store.
  TakeMarkAsShown(state, kSaveLibraries, library, checked);
  return checked;
}

bool RuleStartsChecked(const SharedState& state, const QString& library, const QString& rule) {
  // Stays true for any rule under the connected library, so nothing stored is read for it.
  bool checked = true;
  if (!SameLibrary(library, ConnectedLibraryName(state))) {
    // Marks go under the name in capitals, as the rules are named once read back from a library; a
    // mark kept under the name as typed is still found.
    QString mark = Stored(state, RulesSection(library), RuleMarkKey(rule), QString());
    // The empty fallback on the first read tells "nothing under the capitalised key" apart. Here
    // the "-1" fallback is nonzero, so a rule with no mark under either key starts checked.
    if (mark.isEmpty()) mark = Stored(state, RulesSection(library), rule, QStringLiteral("-1"));
    checked = Val(mark) != 0;
  }
  // Always taken under the capitalised key, so a mark found only under the typed name is next
  // written in capitals.
  TakeMarkAsShown(state, RulesSection(library), RuleMarkKey(rule), checked);
  return checked;
}

QStringList ListedRuleNames(const SharedState& state) {
  QStringList names;
  // Slot 0 is skipped. The loop stops at RuleCount or at the array's end, whichever comes first:
  // with RuleCount 5 and an array of size 4, k runs 1 to 3.
  for (int k = 1; k <= state.Rules.RuleCount && k < static_cast<int>(state.Rules.RulesArray.size()); ++k) {
    const QString& name = state.Rules.RulesArray[static_cast<size_t>(k)][RuleName];
    // The marker is matched against the name in capitals; matching rules are left out.
    if (!name.toUpper().contains(kDeletedRuleMarker)) names << name;
  }
  return names;
}

void StoreSelectionMarks(SharedState& state, const std::vector<MarkedNode>& libraries) {
  if (!state.Settings) return;
  for (const MarkedNode& library : libraries) {
    // The library's mark goes under its own text. Each child, the placeholder included, then goes
    // under the library's rules section with the key in capitals.
    state.Settings->SaveSetting(kProductName, kSaveLibraries, library.Text, FlagText(library.Checked));
    for (const auto& [text, checked] : library.Children)
      state.Settings->SaveSetting(kProductName, RulesSection(library.Text), RuleMarkKey(text),
                                  FlagText(checked));
  }
}

QPoint EditorPositionTwips(const SharedState& state) {
  // The default is the main window's top-left, or (0, 0) when there is no UI port or the UI
  // reports no position.
  const QPoint main = state.Ui ? state.Ui->WindowTopLeftTwips().value_or(QPoint()) : QPoint();
  const int top = ValAsInt(Stored(state, kConfiguration, QStringLiteral("Top"), FormatWhole(main.y())));
  const int left = ValAsInt(Stored(state, kConfiguration, QStringLiteral("Left"), FormatWhole(main.x())));
  // Top is stored as the y value and Left as the x value, so the point is built as (left, top).
  return {left, top};
}

void StoreEditorPositionTwips(SharedState& state, const QPoint& topLeft) {
  WriteEditorPosition(state, topLeft, &SettingsStore::SaveSetting);
}

void TakeEditorPositionAsShown(SharedState& state, const QPoint& topLeft) {
  WriteEditorPosition(state, topLeft, &SettingsStore::TakeAsShown);
}

}  // namespace amb
