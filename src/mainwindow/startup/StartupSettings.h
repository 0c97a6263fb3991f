#pragma once
// The steps that prepare the program before the DM session exists: its own texts, the one-time
// component registration, the installed DM client's version, the main window's place, the log
// file, the user's run options, the read-me page and the mail component. Each step reads the
// per-user settings store and writes the shared state and the main window's controls; the start-up
// sequence runs them in its own order.
#include <QLocale>
#include <QSizeF>
#include <QString>
#include <optional>

#include "common/RegistryReader.h"
#include "platform/host/Environment.h"
#include "platform/host/ProgramLauncher.h"

namespace amb {

struct SharedState;

// ---- Program texts, build date and build number ----

// AppTitle, and the main window's title (the window answers to its own name, "DMMain").
void SetProgramTexts(SharedState& state);

// The program's version numbers carry its build date: year, month and day.
struct ProgramVersion {
  int Major = 0;
  int Minor = 0;
  int Revision = 0;
};
ProgramVersion BuiltVersion();

// BuildDateText ("Aug 5, 2020", the month in the locale's language) and BuildNumber (the days
// from 30 December 1899, "44048").
void SetBuildDateAndNumber(SharedState& state, const ProgramVersion& version = BuiltVersion(),
                           const QLocale& locale = QLocale::system());

// ---- Settings copied into the main window ----

// The check mark of "Timestamp LogFile" follows the stored option.
void ApplyTimestampOption(SharedState& state);

// Copies the stored run options into the option controls, the "Show &Timer" mark included.
void LoadRunOptions(SharedState& state);

// A stored option as a check box takes it: the value rounded, halves to even. A value that is no
// check-box state (0 clear, 1 ticked, 2 grey) counts as ticked and sets *outOfRange.
int CheckStateFromSetting(const QString& stored, bool* outOfRange = nullptr);
// A stored count as its number box shows it: the absolute value, a whole number.
QString NumberTextFromSetting(const QString& stored);

// ---- Program folder, registration and environment ----

// Records the program folder and stores the program's path under "Path".
void SaveProgramPath(SharedState& state, const host::Environment& environment);

// Where the DM client installs its server-interface library.
inline const QString kServerInterfaceLibrary =
    QStringLiteral("c:\\program files\\hummingbird\\dm extensions\\dm api\\Pcdserverifps.dll");

// Registers the DM server-interface library and the maker's class library once per user. Nothing
// here stops the start: a registration that cannot run is passed over.
void RegisterComponentsOnce(SharedState& state, const host::Environment& environment,
                            host::ProgramLauncher& launcher,
                            const QString& serverInterfaceLibrary = kServerInterfaceLibrary);

// DmClientVersion and DmClientPatchLevel from the machine registry, "" when not found.
void ReadDmClientVersion(SharedState& state,
                         const RegistryKeyFactory& createKey = host::CreateTrelRegistryKey);

// TempFolder and LogFilePath. Returns the tooltip of the log folder button "ButtonLogDir".
QString FindLogFile(SharedState& state, const host::Environment& environment);

// ReadmeFilePath (hiding "View &Readme" when the page is missing) and MailAvailable.
void FindReadmeAndMail(SharedState& state, const host::Environment& environment);

// ---- Window placement ----

// The main window's inner area as designed, and the size it is given once placed (twips).
constexpr double kDesignInnerWidth = 14040;
constexpr double kDesignInnerHeight = 9060;
constexpr double kPlacedWidth = 4830;
constexpr double kPlacedMinimumHeight = 9240;

// The whole window (frame, title and menu bar included), in twips. The window state becomes normal.
struct WindowPlacement {
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;
};

// screen and designWindow in twips; storedLeft/storedTop are the settings "Screen.Left" and
// "Screen.Top" when they exist.
WindowPlacement PlaceWindow(const QSizeF& screen, const QSizeF& designWindow,
                            const std::optional<QString>& storedLeft,
                            const std::optional<QString>& storedTop);
// The same with the stored edges read from the settings store.
WindowPlacement PlaceMainWindow(const SharedState& state, const QSizeF& screen, const QSizeF& designWindow);

}  // namespace amb
