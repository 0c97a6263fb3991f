#pragma once
// The command line as start-up reads it: the program's arguments, upper-cased and trimmed, in which
// a switch counts as present wherever its text occurs (common/CommandSwitches.h).
#include <QString>
#include <QStringList>

#include "common/CommandSwitches.h"

namespace amb {

struct SharedState;

// The arguments after the program's own name, joined by blanks, upper-cased and trimmed.
QString CommandLineText(const QStringList& arguments);
// "/KX" turns the screen lock off and wins over "/K", which turns it on; without either the lock
// stays as it is.
bool ScreenLockFromSwitches(const QString& commandLine, bool current);
// "/L" / "/NL", "/V" / "/NV" and "/W" / "/NW" tick or clear their options; the ticking switch wins.
void ApplyOptionSwitches(SharedState& state);

// What the arguments ask before anything starts: the list of switches ("--help", "-h", "/?"), or
// nothing the program knows (an argument that begins with "-" or "/" and holds no switch), or a
// start. `unknown` receives the first argument no switch was found in.
enum class CommandLineRequest { Start, Help, Unknown };
CommandLineRequest ReadCommandLineRequest(const QStringList& arguments, QString* unknown = nullptr);

// The arguments without the window system's own options ("-platform offscreen", "-style=fusion",
// "-reverse"), which the application object takes for itself: what is left is the program's.
QStringList WithoutWindowSystemOptions(const QStringList& arguments);

// The switches and what each does, as the help prints them.
QString SwitchesHelpText();

// The exit code of a start refused for an argument the program does not know.
constexpr int kUnknownArgumentExitCode = 64;

}  // namespace amb
