// Where the readme page is, and whether mail can be sent, found at start-up.
#include <QFileInfo>

#include "common/SharedState.h"
#include "common/UiPort.h"
#include "mainwindow/startup/StartupSettings.h"

namespace amb {

namespace {

const QString kMailComponent = QStringLiteral("trelmail.dll");

QString SystemMailComponent(const host::Environment& environment) {
  QString root = environment.Variable(QStringLiteral("SYSTEMROOT"));
  if (!root.endsWith(u'/') && !root.endsWith(u'\\')) root += u'/';
  return root + QStringLiteral("System32/") + kMailComponent;
}

}  // namespace

void FindReadmeAndMail(SharedState& state, const host::Environment& environment) {
  const QString folder = environment.ProgramFolder();
  state.Program.ReadmeFilePath = folder + QStringLiteral("/Ambrellis_Maintenance_Readme.htm");
  if (!QFileInfo(state.Program.ReadmeFilePath).isFile() && state.Ui)
    state.Ui->SetMenuVisible(QStringLiteral("MNHelpReadme"), false);

  // The program carries its own mail client; the component files count where none is plugged in.
  state.Program.MailAvailable = state.Mail != nullptr ||
                                QFileInfo(SystemMailComponent(environment)).isFile() ||
                                QFileInfo(folder + u'/' + kMailComponent).isFile();
}

}  // namespace amb
