#include "mainwindow/ExitAndCancel.h"

#include <QKeyEvent>
#include <QPushButton>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/library/ProgramEnd.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/MenuHandlers.h"
#include "mainwindow/RulesTree.h"

namespace amb {

namespace {

bool CountdownRunning(const SharedState& state) {
  return state.Run.LoopDelayActive;
}

bool Working(const SharedState& state) {
  return state.Run.RunFlag && !state.Run.CancelFlag;
}

void EndCountdown(SharedState& state) {
  ShowMessage(state, QStringLiteral("Loop Delay exited"), BoxIcon::Information);
  state.Run.LoopDelayActive = false;
}

// The work finishes the item in hand and stops; the run enables the button again when it ends.
void RequestCancel(DMMain& window, SharedState& state, const QString& notice) {
  window.ShowRestingColour();
  state.Run.RunFlag = false;
  state.Run.CancelFlag = true;
  ShowMessage(state, notice, BoxIcon::Information);
  window.Button_Exit->setEnabled(false);
}

}  // namespace

void Button_Exit_Click(DMMain& window, SharedState& state) {
  if (CountdownRunning(state)) {
    EndCountdown(state);
  } else if (Working(state)) {
    RequestCancel(window, state,
                  QStringLiteral("Task Canceled - the current item (if any) will complete first."));
  } else {
    window.close();
  }
}

bool Form_Unload(DMMain& window, SharedState& state) {
  if (CountdownRunning(state)) {
    EndCountdown(state);
    return true;
  }
  if (Working(state)) {
    RequestCancel(window, state,
                  QStringLiteral("Task Canceled - the current document (if any) will complete first."));
    return true;
  }
  EndProgram(state);
  return false;
}

void EndOnStopRequest(DMMain& window, SharedState& state, bool startupDone) {
  if (state.Session.EndAfterRun) return;  // on its way already
  state.Session.EndAfterRun = true;
  WriteLog(state, QStringLiteral("Warning: The system asked the program to end"));
  // No box: nobody may be there to close it. The run ends after the item in hand and, with it, the
  // program.
  if (Working(state)) {
    state.Run.RunFlag = false;
    state.Run.CancelFlag = true;
    window.Button_Exit->setEnabled(false);
    return;
  }
  if (CountdownRunning(state)) {
    state.Run.LoopDelayActive = false;
    return;
  }
  // Between the steps of a run the end comes with the run; during the start, after it.
  if (state.Run.RunInProgress || !startupDone) return;
  Form_Unload(window, state);
}

bool Form_KeyDown(DMMain& window, SharedState& state, const QKeyEvent& key) {
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  if (key.key() == Qt::Key_Insert && modifiers == Qt::ShiftModifier) {
    state.Run.ScreenLocked = !state.Run.ScreenLocked;
    window.ApplyScreenLock();
    return true;
  }
  if (key.key() == Qt::Key_F12 && window.CurrentTab() == DMMain::TabLibraries) {
    ReverseLibraryMarks(window, state);
    return true;
  }
  return false;
}

void ConnectExitAndCancel(DMMain& window, SharedState& state) {
  DMMain* w = &window;
  SharedState* s = &state;
  QObject::connect(window.Button_Exit, &QPushButton::clicked, w, [w, s] { Button_Exit_Click(*w, *s); });
  ConnectMenuHandlers(window, {{QLatin1String("MNAmbrellisExit"), [w, s] { Button_Exit_Click(*w, *s); }}});
  window.SetUnloadHandler([w, s] { return Form_Unload(*w, *s); });
  window.SetKeyDownHandler([w, s](QKeyEvent& key) { return Form_KeyDown(*w, *s, key); });
}

}  // namespace amb
