// The one-time registration of the DM server-interface library and the class library at start-up.
#include <QFileInfo>

#include "common/MessageBoxes.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "mainwindow/startup/GeneralSettings.h"
#include "mainwindow/startup/StartupSettings.h"

namespace amb {

namespace {

// Keys in the general settings under kTrelApplication. A value of -1 records that the registration
// was done or declined, and it is then skipped on every later start.
const QString kRegisterApiMark = QStringLiteral("RegisterAPI");
const QString kRegisterClassesMark = QStringLiteral("RegisterTrelClasses");
const QString kClassLibraryName = QStringLiteral("TrelClasses.Dll");

// A missing key reads as "0". Only a value that Val turns into exactly -1 counts, so "1" still
// means not registered.
bool Registered(const SharedState& state, const QString& mark) {
  return Val(GeneralSetting(state, kTrelApplication, mark, QStringLiteral("0"))) == -1;
}

void MarkRegistered(SharedState& state, const QString& mark) {
  SaveGeneralSetting(state, kTrelApplication, mark, QStringLiteral("-1"));
}

// For "/opt/a b/TrelClasses.Dll" this gives: REGSVR32.exe /s "/opt/a b/TrelClasses.Dll"; the
// quotes keep a path containing spaces together.
QString RegisterCommand(const QString& library) {
  return QStringLiteral("REGSVR32.exe /s \"") + library + u'"';
}

void RegisterServerInterface(SharedState& state, host::ProgramLauncher& launcher, const QString& library) {
  if (Registered(state, kRegisterApiMark)) return;
  if (QFileInfo(library).isFile()) launcher.StartMinimised(RegisterCommand(library));
  // One attempt per user, whether or not this client has the library.
  MarkRegistered(state, kRegisterApiMark);
}

// Only a No answer stops the reminder. With no dialog port, or a Cancel such as an unattended run
// gives, the answer is true: nothing is stored and the question returns at the next start.
bool WantsReminder(SharedState& state, const QString& programFolder) {
  if (!state.Dialog) return true;
  const QString text = kProductName +
                       QStringLiteral(" needs to register the TrelClasses.dll on this computer, ") +
                       QStringLiteral("but it cannot be located in ") + programFolder + QStringLiteral(". ") +
                       QStringLiteral("You may not be able to continue running it until this is resolved. ") +
                       u'\n' + QStringLiteral("Do you want to be reminded of this again?");
  return ShowMessage(state, text, BoxIcon::Question, BoxButtons::YesNo) != BoxAnswer::No;
}

// There are three outcomes. If the library is found, it is registered and marked. If it is missing
// and the user declines the reminder, it is marked and never asked about again. If it is missing
// otherwise, it is tried again at the next start.
void RegisterClassLibrary(SharedState& state, const host::Environment& environment,
                          host::ProgramLauncher& launcher) {
  if (Registered(state, kRegisterClassesMark)) return;
  const QString folder = environment.ProgramFolder();
  const QString library = folder + u'/' + kClassLibraryName;
  if (QFileInfo(library).isFile()) {
    launcher.StartMinimised(RegisterCommand(library));
    MarkRegistered(state, kRegisterClassesMark);
  } else if (!WantsReminder(state, folder)) {
    MarkRegistered(state, kRegisterClassesMark);
  }
}

}  // namespace

// The two registrations are independent: each checks and sets its own mark.
void RegisterComponentsOnce(SharedState& state, const host::Environment& environment,
                            host::ProgramLauncher& launcher, const QString& serverInterfaceLibrary) {
  RegisterServerInterface(state, launcher, serverInterfaceLibrary);
  RegisterClassLibrary(state, environment, launcher);
}

}  // namespace amb
