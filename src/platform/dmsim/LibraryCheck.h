#pragma once
// The invariants a library keeps whatever a run did to it, checked on its rows: whole folder chains,
// no link or workspace item that points at nothing, security on only with the owner's trustee row,
// and no queue row held by nobody. Used by `dmsim check` and by tests after every run.
#include <QString>
#include <QStringList>

namespace amb::dmsim {

class SimSession;

// Each breach of the library's invariants as one line of text; empty when the library is sound.
// References into another library of the session are followed when the session holds it.
QStringList CheckLibrary(SimSession& session, const QString& library);

}  // namespace amb::dmsim
