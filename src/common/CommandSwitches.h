#pragma once
// The program's command line as every layer reads it: upper-cased and trimmed, in which a switch
// counts as present wherever its text occurs.
#include <QString>

namespace amb {

// A plain substring test: "/NVX" holds "/NV", and "/KX" holds "/K".
bool HasSwitch(const QString& commandLine, const QString& switchText);

}  // namespace amb
