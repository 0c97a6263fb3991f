#pragma once
// Libraries whose store failed in a way every next statement would meet: a full disk, a file gone
// read-only, a file out of reach, a lock another program holds past a statement's wait. Such a
// library is sent no further statement until the next run or command: each would fail the same
// way (or wait the whole busy time again), and the work it was to do stays queued for a later run.
#include <QString>
#include <functional>

#include "platform/dm/DmSqlObject.h"

namespace amb {

struct SharedState;

struct LibraryFault {
  QString Library;
  dm::StoreFaultInfo Info;
};

// Keeps the fault of `library` when it is one that every next statement would meet (the first one
// found is kept), and logs it once. True when the library now has such a fault. Outside a run, the
// command in hand ends there: the Esc flag is set, and stays set to the command's end.
bool NoteLibraryFault(SharedState& state, const QString& library, const dm::StoreFaultInfo& fault);
// The same for a call of the platform's objects (a save, a delete) on `library` that failed with
// `error`: its fault is kept when it is one every next statement would meet.
bool NoteObjectFault(SharedState& state, const QString& library, const dm::DmErrorInfo& error);
// Whether the command in hand (no run) met a library at fault: its loops end there, as its statements
// would all fail.
bool CommandMetFault(const SharedState& state);
// The fault kept for `library`, or null.
const LibraryFault* FaultOfLibrary(const SharedState& state, const QString& library);
// Whether the connected library has a fault kept.
bool ConnectedLibraryFaulted(const SharedState& state);
// Lets every library be tried again: a new run or command, after the user may have mended it.
void ForgetLibraryFaults(SharedState& state);
// Where a wait that a stop request cut short was waiting, when one was; empty otherwise.
QString StoppedWaitText(const SharedState& state);
// The line that says the fault: the library, its file and the reason, then `kept` (what waits for
// the next try, when anything does) and what to do.
QString LibraryFaultText(const LibraryFault& fault, const QString& kept = QString());
// What a run says is kept when a fault ends its work in a library.
QString RunWorkKept();
// What a command the user started says at its end of the libraries it met at fault, whatever its own
// closing words: each fault, that the command did no more in that library, and what to do. Empty
// where it met none.
QString CommandFaultsText(const SharedState& state, const QString& command);
// Ends a command the user started: the faults it met, when it met any, in one box (CommandFaultsText).
// Its own boxes after its fault were not shown (ShowMessage); from here on boxes are shown again.
void TellCommandFaults(SharedState& state, const QString& command);
// Runs `work` as a command the user started outside the menus (a window's button): every library is
// tried again, and the faults it met are told at its end.
void RunAsCommand(SharedState& state, const QString& command, const std::function<void()>& work);

}  // namespace amb
