#pragma once
// The program's shared state: the facts, flags and caches that every subsystem reads and writes,
// owned by the program and handed to each operation by reference. Tests build a fresh one each.
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/LibraryCache.h"
#include "common/RuleRecord.h"
#include "platform/dm/DmFactory.h"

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

  // The DM session. `Dm` creates the platform's objects (in place of creation by ProgID).
  dm::DmFactory* Dm = nullptr;
  quintptr MainWindowHandle = 0;  // the parent of the platform's log-on
  dm::DmApplicationPtr FusionApp;
  dm::DmLibrariesPtr LibsObject;
  dm::DmLibraryPtr LibraryObject;
  dm::DmSqlObjectPtr SQLObject;
  QString SessionToken;
  // Ends the program on the session guard's behalf (the program end sets it); EndingProgram is
  // set from the moment the end was asked for, so the guard never asks twice.
  std::function<void()> EndProgramRequested;
  bool EndingProgram = false;

  // The connected library's dialect and facts.
  QString DatabaseVersion;
  QString DatabaseCompatibilityLevel;
  QString RegistryDataCompare;
  std::array<QString, 2> SqlOperators;  // outer join, concatenation
  QString NextColumnName;
  QString UserEmailAddress;
  bool SecurityLinkColumns = false;
  bool WorkspaceProfileForm = false;
  bool FolderLastUpdate = false;
  QString QueueMachineNameColumn;
  QString QueueLockTimeColumn;
  QString QueueTableNameColumn;
  bool SettingsTableExists = false;
  bool QueueTableExists = false;
  bool SecuringTableExists = false;
  bool ProxyTableExists = false;
  bool SubscriptionTableExists = false;
  bool AutobuilderTableExists = false;
  bool AuditSecTableExists = false;
  bool CmpgTableExists = false;

  // What connecting each library learned, for the program run (entry 0 unused).
  std::vector<LibraryCacheEntry> LibraryCache;
  int LibraryCacheCount = 0;
  int LibraryCacheIndex = 0;

  // The connected library's rules (rule 0 unused) and general settings.
  std::vector<RuleRecord> RulesArray = std::vector<RuleRecord>(1);
  int RuleCount = 0;
  QString ProfileExcludeColumn;
  QString PeopleWsColumn;
  QString PeopleWsValue;
  QString DefaultWorkspace;
  QString EmailServer;
  QString DefaultFolderLibrary;
  int ContinueOnMove = 0;
  int ReprofileOnMove = 0;
  int WorkspaceThisUser = 0;
  int TopLevelWarning = 0;
  int DoDeletedDocs = 0;
  int MaxItemsToSort = 0;
  int RootFolderNumber = 0;  // nothing assigns it
};

}  // namespace amb
