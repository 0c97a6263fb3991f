#pragma once
// The invariants a library keeps whatever a run did to it, checked on its rows: whole folder chains
// of folders (not documents), the system's folders' chains in name order where the filing sorts them,
// each item once in a folder, no link or workspace item that points at nothing, workspace nodes and
// items with all their properties, folder profiles with their FOLDER row, security on only with
// trustee rows (the owner's among them), no system folder left half-made by a creation that stopped
// nor one that nothing reaches, no add record left on a filed document nothing will finish, and no
// queue row held by nobody or for longer than a lock stays live. Used by `dmsim check` and by tests
// after every run.
#include <QString>
#include <QStringList>

namespace amb::dmsim {

class SimSession;

// Each breach of the library's invariants as one line of text; empty when the library is sound.
// References into another library of the session are followed when the session holds it.
QStringList CheckLibrary(SimSession& session, const QString& library);

}  // namespace amb::dmsim
