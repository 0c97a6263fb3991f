// The ways out of the main window (Exit, Esc, closing) and the work in hand they name.
#include "mainwindow/ExitAndCancel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/ProgramEnd.h"
#include "engine/runloop/RunLoop.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/EndWhenIdle.h"
#include "mainwindow/MenuHandlers.h"
#include "mainwindow/RulesTree.h"
#include "platform/host/StationClaim.h"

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

// What a stop finds in hand: the run or library command holding the station's claim (else the menu
// command running, which may not have shown its window yet), and the boxes and windows open besides
// the main window (a window's changes not saved are dropped with it).
QString WorkInHand(const DMMain& window, const SharedState& state) {
  constexpr qsizetype kLongestBoxText = 80;
  QStringList parts;
  if (state.Claims) parts << state.Claims->WorkInHand();
  if (parts.isEmpty() && !window.CommandInHand().isEmpty())
    parts << QStringLiteral("running ") + window.CommandInHand();
  for (QWidget* open : QApplication::topLevelWidgets()) {
    if (open == &window || !open->isVisible() || open->objectName() == QLatin1String("Ambrellis_Timer"))
      continue;
    if (const auto* box = qobject_cast<QMessageBox*>(open))
      parts << QStringLiteral("the box \"%1\"").arg(LeftCharacters(box->text(), kLongestBoxText));
    else if (!open->windowTitle().isEmpty())  // the splash: it names nothing
      parts << QStringLiteral("the window \"%1\"").arg(open->windowTitle());
  }
  return parts.isEmpty() ? QStringLiteral("nothing was in hand") : parts.join(QStringLiteral(", "));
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

void EndOnStopRequest(DMMain& window, SharedState& state, bool startupDone, const QString& signal) {
  if (state.Session.EndAfterRun) return;  // on its way already
  state.Session.EndAfterRun = true;
  // Whoever sent the stop reads in the exit code that the program did not end of itself.
  if (state.Session.ExitCode == 0) state.Session.ExitCode = kRunIncompleteExitCode;
  WriteLog(state, QStringLiteral("Warning: The system asked the program to end"));
  WriteLog(state, QStringLiteral("Warning: Stopped by %1 - %2").arg(signal, WorkInHand(window, state)));
  // No box: nobody may be there to close it. Work in hand stops after its item, as on Esc.
  if (state.Run.RunFlag) {
    state.Run.RunFlag = false;
    window.Button_Exit->setEnabled(false);
  }
  state.Run.CancelFlag = true;
  if (CountdownRunning(state)) state.Run.LoopDelayActive = false;
  // A run ends the program itself after its item; during the start the end comes after it.
  if (state.Run.RunInProgress || !startupDone) return;
  DMMain* w = &window;
  SharedState* s = &state;
  EndWhenIdle(&window, [w, s] { Form_Unload(*w, *s); });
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
