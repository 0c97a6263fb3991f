#pragma once
// The main window's "&Configure Rules" command: the library to configure is chosen, the user's
// rights and the library's tables are checked, and the main window hands over to the rules editor.
#include <QString>
#include <functional>

namespace amb {

struct SharedState;

struct ConfigureSteps {
  // Closes the editor left open for another library; false when the user chose to keep it.
  std::function<bool()> UnloadEditor;
  // True when the loaded editor's rule records are still the rules in memory: connecting another
  // library and back reads the rules again, and the editor's record numbers then name other rules.
  std::function<bool()> EditorHoldsRules;
  // Closes the editor without its question, so that the next opening loads it afresh.
  std::function<void()> DropEditor;
  // Hides and disables the main window and shows the editor (loading it when it is not loaded).
  std::function<void()> OpenEditor;
};

// `editorLibrary` is the library the editor was last opened for; the command keeps it up to date.
// True when the editor was opened; the chosen library then stays connected.
bool ConfigureRules(SharedState& state, QString& editorLibrary, const ConfigureSteps& steps);

}  // namespace amb
