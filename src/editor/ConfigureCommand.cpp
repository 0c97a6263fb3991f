#include "editor/ConfigureCommand.h"

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/library/SettingsTable.h"
#include "common/library/UserPropertyGrants.h"
#include "editor/RuleBinding.h"

namespace amb {

namespace {

// The checks of the chosen library; true when the editor may open on it.
bool LibraryReady(SharedState& state) {
  const QString library = ConnectedLibraryName(state);
  if (FolderRightsRefused(state, false)) return false;
  if (!state.Library.SettingsTableExists) {
    if (ShowMessage(
            state,
            QStringLiteral("You must create the TREL_SETTINGS table in library %1 before you can configure "
                           "Ambrellis for that library - would you like to do that now?")
                .arg(library),
            BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::Yes)
      return false;
    SetupSettingsTable(state);
  }
  if (!state.Library.QueueTableExists) {
    ShowMessage(
        state,
        QStringLiteral("Needs Foldering table does not exist in %1 you must setup this library first.")
            .arg(library),
        BoxIcon::Exclamation);
    return false;
  }
  return true;
}

// The hidden editor's records were replaced by rules read again from the library: what it held
// unsaved went with them, and a save from it would write its controls over other rules.
void DropStaleEditor(SharedState& state, const QString& library, const ConfigureSteps& steps) {
  const QString text = QStringLiteral(
                           "The rules of library %1 were read again from the library since the "
                           "Configuration screen was last open - changes that were not saved are lost. The "
                           "Configuration screen now shows the rules as the library holds them.")
                           .arg(library);
  LogWithDash(state, text);
  ShowMessage(state, text, BoxIcon::Information);
  if (steps.DropEditor) steps.DropEditor();
}

}  // namespace

bool ConfigureRules(SharedState& state, QString& editorLibrary, const ConfigureSteps& steps) {
  if (LibraryObjectMissing(state)) return false;
  const QString remembered = ConnectedLibraryName(state);
  if (SelectLibrary(state) && LibraryReady(state)) {
    const QString library = ConnectedLibraryName(state);
    // The editor of another library goes first; one the user keeps keeps the command from going on.
    if (editorLibrary.isEmpty() || editorLibrary == library || !steps.UnloadEditor || steps.UnloadEditor()) {
      if (editorLibrary == library && steps.EditorHoldsRules && !steps.EditorHoldsRules())
        DropStaleEditor(state, library, steps);
      editorLibrary = library;
      if (steps.OpenEditor) steps.OpenEditor();
      return true;
    }
  }
  WriteLog(state, DashLine());
  ConnectLibrary(state, remembered);
  return false;
}

}  // namespace amb
