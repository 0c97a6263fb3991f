#pragma once
// The program's shared state: the facts, flags and caches that every subsystem reads and writes,
// owned by the program and handed to each operation by reference. Tests build a fresh one each.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

namespace amb {

class UiPort;
class Dialogs;
class SettingsStore;
class MonitorLink;
namespace host {
class DesktopViewers;
}

struct SharedState {
  // Services the logic talks through; never owned here.
  UiPort* Ui = nullptr;
  Dialogs* Dialog = nullptr;
  SettingsStore* Settings = nullptr;
  MonitorLink* Monitor = nullptr;
  host::DesktopViewers* Viewers = nullptr;  // the programs that show a file to the user
  // The local clock; empty means the real one. Tests set it to pin dates.
  std::function<QDateTime()> Clock;

  QDateTime Now() const { return Clock ? Clock() : QDateTime::currentDateTime(); }

  // Program texts and environment.
  QString AppTitle;
  QString ClientName;
  QString BuildDateText;
  QString BuildNumber;
  QString ProgramFolder;
  QString TempFolder;
  QString ReadmeFilePath;
  QString DmClientVersion;
  QString DmClientPatchLevel;
  bool MailAvailable = false;
  QString CommandLine;  // upper-cased switches as given

  // Log.
  QString LogFilePath;
  QString CurrentLogFile;
  QString LastLogText;

  // Workstation and library facts.
  QString MachineName;
  QString OwnerName = QStringLiteral("DOCSADM");
  int DatabaseEngine = 0;
  QString DatabaseEngineName;
  QString DatabaseServer;
  QString DatabaseName;
  QString MonitorSqlLogin;
  QString MonitorSqlPassword;

  // Run state.
  bool MonitorLinkArmed = false;
  bool ScreenLocked = false;
  bool RunFlag = false;
  bool CancelFlag = false;
  bool KeepLoadedRules = false;
};

}  // namespace amb
