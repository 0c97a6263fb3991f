#pragma once
// The DM session guard: every operation that starts DM work asks it first and gives up when it
// answers false.
#include <QString>
#include <memory>

namespace amb {

struct SharedState;

inline const QString kLibraryObjectNotSet = QStringLiteral("Library object not set - cannot continue");

// A DM object the system can use: present and not lost.
template <typename T>
bool IsSet(const std::shared_ptr<T>& object) {
  return object && object->IsAlive();
}

// Checks the session objects that `caller` needs, re-creates what it can (the application for
// "ConnectLibrary", the SQL object for "RunSQL", the libraries for anyone) and, when the session
// cannot be used, asks whether to end the program. True when the caller may go on.
bool CheckFusion(SharedState& state, const QString& caller);

// True, after the critical box "Library object not set - cannot continue", when no library is
// connected: the opening refusal of a library command.
bool LibraryObjectMissing(SharedState& state);
// True, after the box "Error: Database Engine value not set for SQL - cannot continue", when the
// connected library's database engine is not known: the opening refusal of a table set-up.
bool EngineUnknown(SharedState& state);
// True when a library object is set; false, after "Error: Library object not set - cannot continue"
// in the log, when there is none.
bool LibraryObjectSet(SharedState& state);
// The opening of a library command of the run and the tools: the guard for `caller`, then
// LibraryObjectSet.
bool LibraryCommandMayStart(SharedState& state, const QString& caller);

}  // namespace amb
