/*
 * Wires the "MNAmbrellisConfigure" menu entry to an object, parented to the main window, that owns
 * the rules editor. Each choice of the entry hands ConfigureRules four callbacks: unload the
 * editor with its exit question, ask whether it holds rules in memory, drop it quietly, and open
 * it. Opening disables and hides the main window, then shows the kept editor or loads a new one.
 * The editor calls back through EditorOwner to show the main window again and to rebuild its
 * library tree. The returned unloader lets other parts close the editor without its question.
 */
#include "mainwindow/ConfigureEntry.h"

#include <memory>

#include "editor/ConfigureCommand.h"
#include "editor/EditorOwner.h"
#include "editor/window/AmbrellisConfiguration.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/LibraryChangeGuard.h"
#include "mainwindow/MenuHandlers.h"
#include "mainwindow/RulesTree.h"

namespace amb {

namespace {

class ConfigureEntry : public QObject, public EditorOwner {
 public:
  ConfigureEntry(DMMain& window, SharedState& state, LookupHandOff* lookup)
      : QObject(&window), window_(window), state_(state), lookup_(lookup) {}

  void Configure() {
    ConfigureSteps steps;
    steps.UnloadEditor = [this] { return UnloadEditor(); };
    // With no editor loaded this answers true.
    steps.EditorHoldsRules = [this] { return !editor_ || editor_->HoldsRulesInMemory(); };
    steps.DropEditor = [this] { UnloadEditorQuietly(); };
    steps.OpenEditor = [this] { OpenEditor(); };
    ConfigureRules(state_, editorLibrary_, steps);
  }

  void ShowMainWindow() override {
    window_.show();
    window_.setEnabled(true);
    window_.activateWindow();
  }

  void RebuildMainLibraryTree() override { FillLibraries(window_, state_); }

  // The exit question is left out, so unsaved changes in the editor are dropped.
  void UnloadEditorQuietly() {
    if (!editor_) return;
    // The flag is raised only around this one Form_Unload, so a later unload of a new editor asks
    // again.
    editor_->SuppressExitPrompt = true;
    editor_->Form_Unload();
    editor_->SuppressExitPrompt = false;
    editor_.reset();
  }

 private:
  bool UnloadEditor() {
    // A false Form_Unload keeps the editor loaded and is passed back as false.
    if (editor_ && !editor_->Form_Unload()) return false;
    editor_.reset();
    return true;
  }

  void OpenEditor() {
    window_.setEnabled(false);
    window_.hide();
    // A kept editor is shown again as it was left, rather than being loaded afresh.
    if (editor_) {
      editor_->show();
      editor_->activateWindow();
      return;
    }
    editor_ = std::make_unique<AmbrellisConfiguration>(state_, *this, lookup_);
    editor_->Form_Load();
  }

  DMMain& window_;
  SharedState& state_;
  LookupHandOff* lookup_;
  QString editorLibrary_;
  std::unique_ptr<AmbrellisConfiguration> editor_;
};

}  // namespace

EditorUnloader ConnectConfigureEntry(DMMain& window, SharedState& state, LookupHandOff* lookup) {
  auto* entry = new ConfigureEntry(window, state, lookup);
  ConnectMenuHandlers(
      window, {{QLatin1String("MNAmbrellisConfigure"),
                WhenNoRun(state, QStringLiteral("Configure Rules"), [entry] { entry->Configure(); })}});
  // The entry lives as long as the window, which outlives every command run from its menus.
  return [entry] { entry->UnloadEditorQuietly(); };
}

}  // namespace amb
