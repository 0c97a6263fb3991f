// Keeping and telling the faults of libraries that no further statement can get past.
#include "common/library/LibraryFaults.h"

#include <QScopeGuard>
#include <QStringList>

#include "common/CancelFlag.h"
#include "common/Log.h"
#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/library/LibraryFacts.h"

namespace amb {

namespace {

// Decides which fault kinds are remembered: the four store faults return true, and None and
// WaitStopped return false. The return after the switch covers a value outside the enum.
bool Kept(dm::StoreFault kind) {
  switch (kind) {
    case dm::StoreFault::Full:
    case dm::StoreFault::ReadOnly:
    case dm::StoreFault::Lost:
    case dm::StoreFault::Locked:
      return true;
    case dm::StoreFault::None:
    // A wait a stop request cut short: the stop ends the work, and the library is not known to
    // be at fault.
    case dm::StoreFault::WaitStopped:
      return false;
  }
  return false;
}

}  // namespace

bool NoteLibraryFault(SharedState& state, const QString& library, const dm::StoreFaultInfo& fault) {
  // A library already at fault keeps its first fault. A later fault is neither stored nor logged,
  // and the call still reports true.
  if (FaultOfLibrary(state, library)) return true;
  // Only the first stopped wait is remembered, so StoppedWaitText names the library where a stop
  // first cut a wait short. It is recorded even though Kept rejects the kind just below.
  if (fault.Kind == dm::StoreFault::WaitStopped && state.Library.StoppedWait.Library.isEmpty())
    state.Library.StoppedWait = {library, fault};
  if (!Kept(fault.Kind)) return false;
  state.Library.Faults.push_back({library, fault});
  // Logged here once per library, because the check at the top returns early on every later fault
  // of the same library.
  LogWithDash(state, LibraryFaultText(state.Library.Faults.back()));
  // A run ends its work in that library and goes on with the others; a command ends, as at a stop.
  if (!state.Run.RunInProgress) {
    // Raising the Esc flag stops the command's loops, and CommandEndsAtFault is what makes
    // TellCommandFaults speak when the command ends.
    state.Library.CommandEndsAtFault = true;
    state.Run.CancelFlag = true;
  }
  return true;
}

bool NoteObjectFault(SharedState& state, const QString& library, const dm::DmErrorInfo& error) {
  // A failed call whose kind is not kept still returns true when the library was already at fault.
  return error.IsError() && NoteLibraryFault(state, library, error.Fault);
}

bool CommandMetFault(const SharedState& state) {
  // Inside a run the flag is ignored, because a run only drops the faulted library and goes on
  // with the others.
  return state.Library.CommandEndsAtFault && !state.Run.RunInProgress;
}

const LibraryFault* FaultOfLibrary(const SharedState& state, const QString& library) {
  for (const LibraryFault& fault : state.Library.Faults)
    if (SameLibrary(fault.Library, library)) return &fault;
  return nullptr;
}

bool ConnectedLibraryFaulted(const SharedState& state) {
  // With no fault kept or no library object, the answer is false without a name lookup.
  if (state.Library.Faults.empty() || !state.Session.LibraryObject) return false;
  return FaultOfLibrary(state, state.Session.LibraryObject->Name()) != nullptr;
}

void ForgetLibraryFaults(SharedState& state) {
  // All three are cleared together, so no library is skipped, no old stopped-wait text is told and
  // no command-end flag carries into the next run or command.
  state.Library.Faults.clear();
  state.Library.StoppedWait = {};
  state.Library.CommandEndsAtFault = false;
}

QString StoppedWaitText(const SharedState& state) {
  const LibraryFault& wait = state.Library.StoppedWait;
  if (wait.Library.isEmpty()) return QString();
  return QStringLiteral("the stop came while a statement waited for the lock on library %1 (its file %2)")
      .arg(wait.Library, wait.Info.Place);
}

namespace {

QString WhatHappened(const LibraryFault& fault) {
  const QString& library = fault.Library;
  const QString& file = fault.Info.Place;
  const QString& reason = fault.Info.Reason;
  // Each kept kind has its own sentence with library, file and reason. None and WaitStopped give
  // empty text, since Kept never stores them.
  switch (fault.Info.Kind) {
    case dm::StoreFault::Full:
      return QStringLiteral("Library %1 cannot be written - its file %2 is on a full disk (%3)")
          .arg(library, file, reason);
    case dm::StoreFault::ReadOnly:
      return QStringLiteral("Library %1 cannot be written - its file %2 has become read-only (%3)")
          .arg(library, file, reason);
    case dm::StoreFault::Lost:
      return QStringLiteral("Library %1 is out of reach - its file %2 cannot be reached (%3)")
          .arg(library, file, reason);
    case dm::StoreFault::Locked:
      return QStringLiteral("Library %1 is locked by another program - its file %2 stayed locked (%3)")
          .arg(library, file, reason);
    case dm::StoreFault::None:
    case dm::StoreFault::WaitStopped:
      break;
  }
  return QString();
}

QString WhatToDo(dm::StoreFault kind) {
  switch (kind) {
    case dm::StoreFault::Full:
      return QStringLiteral("free room on that disk, or move the library to a disk with room, and run again");
    case dm::StoreFault::ReadOnly:
      return QStringLiteral("make the file and its disk writable again and run again");
    case dm::StoreFault::Lost:
      return QStringLiteral("bring the file (or the disk it is on) back and run again");
    case dm::StoreFault::Locked:
      return QStringLiteral(
          "end that program's work on the file (a database shell, or a program left in a transaction) and "
          "run again");
    case dm::StoreFault::None:
    case dm::StoreFault::WaitStopped:
      break;
  }
  return QString();
}

}  // namespace

QString LibraryFaultText(const LibraryFault& fault, const QString& kept) {
  // Example: a Full fault on LIB1, file F, reason R, with kept "its documents stay queued" reads
  // "Error: Library LIB1 cannot be written - its file F is on a full disk (R); its documents stay
  // queued: free room on that disk, ...".
  QString text = QStringLiteral("Error: ") + WhatHappened(fault);
  if (!kept.isEmpty()) text += QStringLiteral("; ") + kept;
  return text + QStringLiteral(": ") + WhatToDo(fault.Info.Kind);
}

QString RunWorkKept() {
  return QStringLiteral("its documents stay queued");
}

QString CommandFaultsText(const SharedState& state, const QString& command) {
  QStringList said;
  for (const LibraryFault& fault : state.Library.Faults)
    said << LibraryFaultText(fault, QStringLiteral("%1 did no more in that library").arg(command));
  return said.join(QStringLiteral("\n\n"));
}

void TellCommandFaults(SharedState& state, const QString& command) {
  // Only a command that met a fault speaks. The flag is cleared first, so a second call at the
  // same end shows nothing.
  if (!state.Library.CommandEndsAtFault || state.Run.RunInProgress) return;
  state.Library.CommandEndsAtFault = false;
  // The Esc flag that NoteLibraryFault raised is lowered before the box, so the next command does
  // not start already stopped.
  ClearCancelFlag(state);
  const QString text = CommandFaultsText(state, command);
  if (!text.isEmpty()) ShowMessage(state, text, BoxIcon::Critical);
}

void RunAsCommand(SharedState& state, const QString& command, const std::function<void()>& work) {
  // Faults from an earlier command are dropped first, so only the libraries this work meets are
  // tried afresh and told.
  ForgetLibraryFaults(state);
  // The scope guard tells the faults when work returns, and also when it leaves by an exception.
  const auto tell = qScopeGuard([&] { TellCommandFaults(state, command); });
  work();
}

}  // namespace amb
