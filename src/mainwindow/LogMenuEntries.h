#pragma once
// The main window's log and help entries: the log folder button "..", "&View Log", "&Purge Log",
// "View &Readme" and "&About".
#include <QString>

namespace amb {

class DMMain;
struct SharedState;

inline const QString kLogFileName = QStringLiteral("Ambrellis_Maintenance.log");

// Lets the user pick a new folder for the log; the next log line goes to today's file there.
void ButtonLogDir_Click(SharedState& state);
// Shows today's log file, deriving its name when nothing has been written yet today.
void MNAmbrellisViewLog_Click(SharedState& state);
// Deletes today's log file after asking.
void MNAmbrellisPurgeLog_Click(SharedState& state);
// Shows the read-me page while it exists.
void MNHelpReadme_Click(SharedState& state);

// The log base path for a path chosen in the file dialog: only its folder counts, and a path
// without any separator is taken as the folder itself.
QString LogPathInFolderOf(const QString& chosen);

// Connects the button and the entries above, and "&About", to their handlers.
void ConnectLogAndHelpEntries(DMMain& window, SharedState& state);

}  // namespace amb
