#pragma once
// The program's shared state: the facts, flags and caches that every subsystem reads and writes,
// owned by the program and handed to each operation by reference. Tests build a fresh one each.
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "common/ErrorCauses.h"
#include "common/LocalOffset.h"
#include "common/LogFileAppender.h"
#include "common/LookupCaches.h"
#include "common/library/LibraryCache.h"
#include "common/library/LibraryFaults.h"
#include "common/rules/RuleRecord.h"
#include "platform/dm/DmFactory.h"

namespace amb {

class UiPort;
class Dialogs;
class SettingsStore;
class MonitorLink;
namespace host {
class DesktopViewers;
class CredentialStore;
class Environment;
class StationClaims;
}  // namespace host
namespace mail {
class Mailer;
}  // namespace mail

struct SharedState {
  // Services the logic talks through; never owned here.
  UiPort* Ui = nullptr;
  Dialogs* Dialog = nullptr;
  SettingsStore* Settings = nullptr;
  MonitorLink* Monitor = nullptr;
  host::DesktopViewers* Viewers = nullptr;  // the programs that show a file to the user
  // The monitor's SQL log-in: the user's OS credential store keeps its password.
  host::CredentialStore* Credentials = nullptr;
  // The process environment, for commands that read a variable when they run.
  const host::Environment* Environment = nullptr;
  // The machine-wide claims on workstation names: a run and the workspace builder work under this
  // workstation's name only while they hold its claim. None: no copy of the program can be beside
  // this one (tests).
  host::StationClaims* Claims = nullptr;
  // The mail component; without one no mail goes out.
  mail::Mailer* Mail = nullptr;
  // The local clock; empty means the real one. Tests set it to pin dates.
  std::function<QDateTime()> Clock;

  QDateTime Now() const { return Clock ? Clock() : QDateTime::currentDateTime(); }
  // A moment to measure a span of time from: the clock when one is set, else universal time, which
  // needs no time-zone lookup (local time reads the zone's file on every call).
  QDateTime Moment() const { return Clock ? Clock() : QDateTime::currentDateTimeUtc(); }
  // The local day of a moment that Moment() gave, as Now().date() would have said it then.
  QDate DayOf(const QDateTime& moment) const { return Clock ? moment.date() : LocalTime.DayOf(moment); }
  // Now() for a text of its date and clock time, read at the offset the zone has now rather than
  // through a reading of the zone's file.
  QDateTime LocalNow() const { return Clock ? Clock() : LocalTime.LocalOf(QDateTime::currentDateTimeUtc()); }
  // What DayOf and LocalNow learned of the local zone.
  mutable LocalOffset LocalTime;

  // Program texts, environment, log and workstation.
  struct ProgramState {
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
    // Whether LastLogText is a line remembered as given while logging was off, not as the log shows it.
    bool LastLogTextAsGiven = false;
    // Lines written before the log's place is known, kept until it is.
    QStringList PendingLogLines;
    // The day and log place CurrentLogFile was worked out for.
    QDate CurrentLogDay;
    QString CurrentLogBase;
    // The day's file, open between lines.
    LogFileAppender OpenLogFile;
    // Whether the log menus were last set for a file that is there.
    bool LogMenusShowFile = false;
    // The daily file whose last line could not be written (its folder is then not kept for the next
    // start), and each file and reason already said on standard error.
    QString UnwritableLogFile;
    QSet<QString> SaidLogFaults;

    QString MachineName;
  } Program;

  // The DM session. `Dm` creates the platform's objects (in place of creation by ProgID).
  struct SessionState {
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

    // Session start and program end. The browser host lives from the session start to the program
    // end; the folder and profile objects are those the filing parts leave for the program end to
    // release. RunOptionsLoaded: start-up copied the stored run options into the window (a start that
    // failed before that saves no options over the user's). ProgramEndStarted stops a second program
    // end from running inside the first. EndProcess ends the process with ExitCode (unset in tests,
    // where the program end returns).
    dm::DmBrowserHostPtr BrowserHost;
    dm::DmFolderPtr FolderObject;
    dm::DmProfilePtr ProfileObject;
    bool RunOptionsLoaded = false;
    bool ProgramEndStarted = false;
    int ExitCode = 0;
    std::function<void(int)> EndProcess;
    // The system asked the program to end (a stop signal): a run in hand stops after its item and
    // the program ends with it, as "/X" would end it.
    bool EndAfterRun = false;
  } Session;

  // The connected library: its database, dialect, optional tables and columns, and what connecting
  // each library learned.
  struct LibraryState {
    QString OwnerName = QStringLiteral("DOCSADM");
    int DatabaseEngine = 0;
    QString DatabaseEngineName;
    QString DatabaseServer;
    QString DatabaseName;
    QString MonitorSqlLogin;
    QString MonitorSqlPassword;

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

    // A connect failed after it had begun to switch: the library object and the facts above may
    // describe different libraries, so no connect may be taken as done until one succeeds.
    bool ConnectIncomplete = false;
    // The libraries whose database did not answer at their last connect in this program run.
    QStringList SilentLibraries;
    // The libraries no statement is sent to until the next run or command (LibraryFaults.h).
    std::vector<LibraryFault> Faults;
    // The first statement's wait for a library's lock that a stop request cut short.
    LibraryFault StoppedWait;
    // A command (no run in hand) met a library at fault: it ends there, as a stop would end it.
    bool CommandEndsAtFault = false;

    // What connecting each library learned, for the program run (entry 0 unused).
    std::vector<LibraryCacheEntry> LibraryCache;
    int LibraryCacheCount = 0;
    int LibraryCacheIndex = 0;
  } Library;

  // The connected library's rules (rule 0 unused) and general settings.
  struct RulesState {
    std::vector<RuleRecord> RulesArray = std::vector<RuleRecord>(1);
    int RuleCount = 0;
    QString ProfileExcludeColumn;
    QString PeopleWsColumn;
    QString PeopleWsValue;
    QString DefaultWorkspace;
    QString EmailServer;
    QString DefaultFolderLibrary;
    // The text settings' rows as loaded, by key: a save writes a setting still at its loaded value
    // back as it was stored.
    std::map<QString, StoredText> StoredSettings;
    int ContinueOnMove = 0;
    int ReprofileOnMove = 0;
    int WorkspaceThisUser = 0;
    int TopLevelWarning = 0;
    int DoDeletedDocs = 0;
    int MaxItemsToSort = 0;
    int RootFolderNumber = 0;  // nothing assigns it
    bool KeepLoadedRules = false;
    // How many times the rule loader replaced the records above; a holder of record numbers (the
    // rules editor) compares it to know its numbers still name the same records.
    int RulesLoads = 0;
    // The rule and settings rows the last load (or this state's last save) left in the library, with
    // the library and the load they belong to: a save compares them with the library's rows now.
    QString LoadedRowsLibrary;
    QStringList LoadedRowsLines;
    int LoadedRowsLoad = -1;
  } Rules;

  // The run over the queue and the parts it hands rows to (pipeline, filing): its flags, counters and
  // the per-row facts. The run zeroes the counters when it starts.
  struct RunState {
    bool MonitorLinkArmed = false;
    bool ScreenLocked = false;
    bool RunFlag = false;
    bool RunInProgress = false;  // Go's run, from its first step to its end: the library must not change
    bool CancelFlag = false;
    int AddedDocsCount = 0;
    int AddedFoldersCount = 0;
    int ErrorsCount = 0;
    int NFRowsCount = 0;      // queue rows the disposal changed
    int LeftQueuedCount = 0;  // documents of this pass set back to wait in the queue, deferred or to retry
    int LibraryAddedDocsCount = 0;
    int LibraryAddedFoldersCount = 0;
    int LibraryErrorsCount = 0;
    // Statements that failed in the library (and system keys that could not be had) in this program
    // run; work that meets one is not finished, whatever the step's own result says.
    int FailedStatements = 0;
    int CurrentDocStatus = 0;      // the profile status of the document in hand
    bool FilingDeferred = false;   // filing refused the document in hand; its row waits, no attempt counted
    int SaveFlags = 3;             // for the platform's save calls: 2 with "Display Errors" ticked, else 3
    bool LoopDelayActive = false;  // the delay between passes counts down; Exit and closing clear it
    // The rights the item in hand gave DOCS_USERS, for filing to copy onto the everyone row; -1 none.
    int DocsUsersRights = -1;
    double FilingSeconds = 0;
    double FolderSeconds = 0;
    // The rule ("<number> - <name>") and document in hand, for the causes of their errors; empty and
    // 0 between them.
    QString RuleInHand;
    int DocumentInHand = 0;
    ErrorCauses FirstErrorCauses;
  } Run;

  // What the document pipeline leaves for the run, filing and quick searches: the rules matched for
  // the document in hand, the profile values that like documents must share, the values its
  // folder template read, and the document the filing stages work on.
  struct PipelineState {
    std::vector<int> MatchedRules;  // rule numbers, highest first
    struct RetroactiveQualifier {
      int RuleNumber = 0;
      QString Kind;    // "R" from the criteria, "P" from the folder template
      QString Column;  // a PROFILE column
      QString Value;
    };
    std::vector<RetroactiveQualifier> RetroactiveQualifiers;
    struct TemplateColumnValue {
      QString Table;
      QString Column;
      QString Value;
    };
    std::vector<TemplateColumnValue> TemplateColumnValues;
    // Values the folder template's column tokens read for the document in hand.
    LookupCache TemplateValueCache;
    int CurrentDocNumber = 0;
    QString CurrentDocLibrary;
    QString RuleSecurityTemplate;
    QString ResultText;  // replaces "Finished" in the results list
    // The document's author and typist as the workspace step read them.
    QString AuthorUserId;
    QString TypistUserId;
    // The DESCRIPTION of the quick search the last quick-search call found or made.
    QString LastQuickSearchName;
    // What a folder's creation hands to the filing of that folder into its parent, for that one
    // call: the parent it has just found to be a folder profile, and, back from the filing, the
    // item whose activity rows the filing cleared. A folder is known by library and number.
    struct KnownFolder {
      QString Library;
      int Docnumber = 0;
      bool operator==(const KnownFolder&) const = default;
    };
    KnownFolder ConfirmedParent;
    KnownFolder ActivityCleared;
    // What a sub-folder's lookup hands to the filing call that follows it: the link it found the
    // folder through (`Item` in `ItemLibrary` filed in `Parent`), the parent found to be a folder
    // profile on the way. The next filing call takes it, whichever item it files; a lookup that found
    // no folder leaves `Item` 0 for the creation that follows it.
    struct FoundLink {
      KnownFolder Parent;
      QString ItemLibrary;
      int Item = 0;
      bool operator==(const FoundLink&) const = default;
    };
    FoundLink LookedUpLink;
    // The folder the last level's creation made (no lookup since found it), known to hold nothing
    // but what this document's road files into it; taken by the filing that follows.
    KnownFolder MadeFolder;
    // The moment the folder operation in hand began (the outer one, when a creation files its new
    // folder into the parent), as Moment() gives it. The platform dates its add records by the day
    // it writes them; the clean-up at the end takes the item's records from this moment's day on, so
    // a filing that ran past midnight leaves none. Only the clean-up needs the day, so it is told
    // there. Invalid between operations.
    QDateTime FilingBegan;
  } Pipeline;

  // The caches a run keeps.
  struct CacheState {
    // Profile columns never copied to a new folder, upper case (entry 0 unused).
    QStringList ExcludeList{QString()};
    int ExcludeListCount = 0;
    // The profile's foreign and multi-value columns of every library worked since the program started,
    // and the columns the pipeline met since.
    ForeignColumnCache ForeignColumns;
    // Emptied at every batch and at 1,000 rows; fields belong to the parts that fill them (row 0 unused).
    std::vector<std::array<QString, 10>> WorkspaceCache{std::array<QString, 10>{}};
    int WorkspaceCacheCount = 0;
    // Values of the rules' criteria read in the library of the batch; emptied once it holds 1,024.
    LookupCache QualifierCache;
    // Where the order check of each folder too large to be checked at one filing starts next, by
    // library (upper case) and folder, in a library that does not keep it itself: the name of its
    // first row, and whether it starts after that name. A folder checked from its head has no entry.
    struct ChainCheckStart {
      QString Name;
      bool After = false;
    };
    QHash<std::pair<QString, int>, ChainCheckStart> ChainCheckStarts;
    // Whether a profile column holds numbers, by library and column, as read in this batch: column
    // types do not change while a batch runs.
    QHash<std::pair<QString, QString>, bool> NumberColumns;
    // The rules' check marks of the rules tree as read in this pass, by library and rule name.
    QHash<std::pair<QString, QString>, QString> RuleCheckMarks;
    // The table statements built since the program started: field 0 "<table>:<KIND>", 1 the library
    // they were built in, 2 the statement (row 0 unused). Keyed by library, so connecting another
    // library builds its statements afresh.
    std::vector<std::array<QString, 3>> StatementCache{std::array<QString, 3>{}};
    int StatementCacheCount = 0;
  } Caches;
};

}  // namespace amb
