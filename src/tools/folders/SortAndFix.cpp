#include "tools/folders/SortAndFix.h"

#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/Skippable.h"
#include "common/StationCommandClaim.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "filing/FolderSort.h"

namespace amb {

void MNAmbrellisSortAndFix_Click(SharedState& state) {
  const QString entryLibrary = ConnectedLibraryName(state);
  bool chosen = false;
  Skippable([&] { chosen = SelectLibrary(state); });
  // The sort takes the folders' chains under this station's name.
  if (chosen) {
    WhileStationClaimed(state, QStringLiteral("Sort & Fix Folders"), [&] {
      Skippable([&] {
        if (state.Ui) state.Ui->SetBusyPointer(true);
        const QString library = ConnectedLibraryName(state);
        // A folder that another workstation held, or whose sort failed, is not sorted: the box says so.
        int unsorted = 0;
        const bool sorted =
            SortFolders(state, 0, library, 0, SortScope::WholeChain, &unsorted) && unsorted == 0;
        ShowMessage(state,
                    (sorted ? QStringLiteral("Folders sorted in library ")
                            : QStringLiteral("Folders NOT sorted in library ")) +
                        ConnectedLibraryName(state),
                    BoxIcon::Information);
      });
    });
  }
  Skippable([&] {
    if (!entryLibrary.isEmpty()) ConnectLibrary(state, entryLibrary);
  });
  if (!state.Ui) return;
  state.Ui->SetBusyPointer(false);
  // Esc in the sort disabled Exit until the work stopped; it has.
  state.Ui->SetControlEnabled(QStringLiteral("Button_Exit"), true);
}

}  // namespace amb
