#pragma once
// The command line as start-up and the run loop read it: the program's arguments, upper-cased and
// trimmed, in which a switch counts as present wherever its text occurs.
#include <QString>
#include <QStringList>

namespace amb {

struct SharedState;

// The arguments after the program's own name, joined by blanks, upper-cased and trimmed.
QString CommandLineText(const QStringList& arguments);
// A plain substring test: "/NVX" holds "/NV", and "/KX" holds "/K".
bool HasSwitch(const QString& commandLine, const QString& switchText);

// "/KX" turns the screen lock off and wins over "/K", which turns it on; without either the lock
// stays as it is.
bool ScreenLockFromSwitches(const QString& commandLine, bool current);
// "/L" / "/NL", "/V" / "/NV" and "/W" / "/NW" tick or clear their options; the ticking switch wins.
void ApplyOptionSwitches(SharedState& state);

}  // namespace amb
