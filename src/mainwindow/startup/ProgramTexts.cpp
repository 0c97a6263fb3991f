// The program's title, build date and build number, set at start-up.
#include <QDate>

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "mainwindow/startup/StartupSettings.h"

#ifndef AMB_VERSION_MAJOR
#define AMB_VERSION_MAJOR 2020
#define AMB_VERSION_MINOR 8
#define AMB_VERSION_REVISION 5
#endif

namespace amb {

void SetProgramTexts(SharedState& state) {
  state.Program.AppTitle = QStringLiteral("Ambrellis\u2122 Ruruvidodav for OpenText eDOCS");
  if (state.Ui) state.Ui->SetText(QStringLiteral("DMMain"), state.Program.AppTitle);
}

ProgramVersion BuiltVersion() {
  return {AMB_VERSION_MAJOR, AMB_VERSION_MINOR, AMB_VERSION_REVISION};
}

void SetBuildDateAndNumber(SharedState& state, const ProgramVersion& version, const QLocale& locale) {
  // Month and day numbers out of range roll over into the next months and days, so any version
  // still names a date.
  const QDate built = QDate(version.Major, 1, 1)
                          .addMonths(version.Minor - 1)
                          .addDays(static_cast<qint64>(version.Revision) - 1);
  state.Program.BuildDateText = locale.monthName(built.month(), QLocale::ShortFormat) + u' ' +
                                QString::number(built.day()) + QStringLiteral(", ") +
                                QString::number(built.year());
  state.Program.BuildNumber = FormatWhole(static_cast<double>(QDate(1899, 12, 30).daysTo(built)));
}

}  // namespace amb
