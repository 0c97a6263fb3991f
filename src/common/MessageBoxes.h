#pragma once
// Shortcuts to the dialogs service for the boxes the shared services show.
#include <QString>

#include "common/Dialogs.h"

namespace amb {

struct SharedState;

// Shows a box titled `title` (the window title when empty); without a dialogs service nobody can
// answer, so the box counts as dismissed (Ok, No or Cancel), as it does in a command that met a
// library at fault (CommandMetFault), whose fault is told at its end (TellCommandFaults).
BoxAnswer ShowMessage(SharedState& state, const QString& text, BoxIcon icon,
                      BoxButtons buttons = BoxButtons::Ok, const QString& title = {});

// Shows an information box with OK alone that nobody waits for (Dialogs::Notify).
void NotifyMessage(SharedState& state, const QString& text, BoxIcon icon);

// "Display Errors" is ticked on the main window.
bool DisplayErrors(const SharedState& state);

}  // namespace amb
