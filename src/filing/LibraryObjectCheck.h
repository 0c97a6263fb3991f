#pragma once
// A diagnostic for filing: notes in the log when the connected library is not the one the caller
// expects. It changes nothing, and works only while "Display Errors" is ticked.
#include <QString>

namespace amb {

struct SharedState;

void CDoc(SharedState& state, const QString& CDoc_Library);

}  // namespace amb
