#include "mainwindow/startup/CommandLine.h"

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"

namespace amb {

QString CommandLineText(const QStringList& arguments) {
  return Trim(arguments.join(u' ').toUpper());
}

bool HasSwitch(const QString& commandLine, const QString& switchText) {
  return commandLine.contains(switchText.toUpper());
}

bool ScreenLockFromSwitches(const QString& commandLine, bool current) {
  if (HasSwitch(commandLine, QStringLiteral("/KX"))) return false;
  if (HasSwitch(commandLine, QStringLiteral("/K"))) return true;
  return current;
}

void ApplyOptionSwitches(SharedState& state) {
  if (!state.Ui) return;
  struct OptionSwitch {
    const char* on;
    const char* off;
    const char* control;
  };
  static constexpr OptionSwitch kSwitches[] = {
      {"/L", "/NL", "CheckLoop"},
      {"/V", "/NV", "CheckLogMethod"},
      {"/W", "/NW", "CheckLockWorkstation"},
  };
  for (const OptionSwitch& option : kSwitches) {
    if (HasSwitch(state.Program.CommandLine, QString::fromLatin1(option.on))) {
      state.Ui->SetCheckValue(QString::fromLatin1(option.control), 1);
    } else if (HasSwitch(state.Program.CommandLine, QString::fromLatin1(option.off))) {
      state.Ui->SetCheckValue(QString::fromLatin1(option.control), 0);
    }
  }
}

}  // namespace amb
