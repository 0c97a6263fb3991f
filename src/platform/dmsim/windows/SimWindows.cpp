/*
 * Fills the session's three window hooks with lambdas that build the matching modal window, run it
 * with exec and hand back its answer. Each lambda captures the session's raw pointer and a guarded
 * owner, so a window opened after the owner is gone gets a null parent rather than a dangling one.
 */
#include "platform/dmsim/windows/SimWindows.h"

#include <QPointer>

#include "platform/dmsim/windows/DocumentPickerWindow.h"
#include "platform/dmsim/windows/LibraryChooserWindow.h"
#include "platform/dmsim/windows/ProfileWindow.h"

namespace amb::dmsim {

void InstallSimWindows(const SimSessionPtr& session, QWidget* owner) {
  // The session outlives no window, and the windows' owner may go first: a guarded pointer.
  QPointer<QWidget> parent(owner);
  SimSession* s = session.get();
  s->LibraryChooser = [s, parent](const QStringList& libraries) {
    // The session's current library is preselected; when there is none, the configured
    // ChooseLibrary is used.
    const QString current = s->CurrentLibrary().isEmpty() ? s->Config().ChooseLibrary : s->CurrentLibrary();
    LibraryChooserWindow window(libraries, current, parent.data());
    window.exec();
    return window.Chosen();
  };
  s->DocumentPicker = [s, parent](const QString& title) {
    DocumentPickerWindow window(*s, title, parent.data());
    window.exec();
    // This gives nullopt when cancelled, or the picked pairs when accepted.
    return window.Picked();
  };
  s->ProfileViewer = [s, parent](const QString& library, int docnumber) {
    ProfileWindow window(*s, library, docnumber, parent.data());
    window.exec();
  };
}

}  // namespace amb::dmsim
