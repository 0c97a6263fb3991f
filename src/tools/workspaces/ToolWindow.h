#pragma once
// What a workspace tool finds on the main window when it starts and puts back at its end: the
// connected library, the status caption, the counters and the rules' reload switch.
#include <QString>
#include <QStringList>

namespace amb {

struct SharedState;

struct ToolWindow {
  QString Library;
  QString Status;
  QString Total;
  QString Read;
  QString NotFiled;
  bool KeepLoadedRules = false;
};

ToolWindow RememberToolWindow(SharedState& state);

// Logs a separator, connects the remembered library again, puts the captions, the mouse pointer and
// the reload switch back and has the DM client refresh its views; a failing step is passed over.
void RestoreToolWindow(SharedState& state, const ToolWindow& entry);

// The names of the session's libraries, in the session's order.
QStringList SessionLibraries(const SharedState& state);

}  // namespace amb
