#pragma once
// What tests can see and steer in a simulated session: every statement the SQL objects ran, faults
// to inject into the next matching call, objects to lose, and the client commands that were sent.
// One set of hooks belongs to one session (one factory); nothing is shared between sessions.
#include <QDateTime>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

#include "platform/dmsim/ClockTexts.h"
#include "platform/dmsim/SessionConfig.h"

namespace amb::dmsim {

// Faults a database engine answers a statement with; the SQL object reports each with the number and
// text of the library's engine, and the statement changes nothing.
enum class EngineFault {
  Deadlock,       // chosen as the deadlock victim
  CommitFailed,   // the statement's transaction could not be committed and was rolled back
  ConnectionLost  // the connection to the server broke off
};

struct StatementRecord {
  QString Library;
  QString Text;        // as the SQL object received it
  QString Translated;  // what SQLite ran (empty for statements that failed before running)
  int ErrorNumber = 0;
  QString ErrorText;
  int RowsAffected = 0;
  int RowCount = 0;
};

struct ClientCommandRecord {
  QString First;
  QString Second;
  QString Command;
  int Flags = 0;
};

// The kinds of object a test can make the platform lose.
enum class ObjectKind { Application, Libraries, Library, SqlObject, Profile, Folder };

class SimHooks {
 public:
  // The statement log; kept while LogStatements is on.
  bool LogStatements = true;
  std::vector<StatementRecord> Statements;
  QStringList StatementTexts() const;

  // Statements of one shape share their translation and prepared statement (StatementCache.h);
  // off, each statement is translated and prepared on its own.
  bool CacheStatements = true;

  // The clock behind GETDATE(), SYSDATE and the dates the DM objects write; empty = real time.
  std::function<QDateTime()> Clock;
  QDateTime Now() const { return Clock ? Clock() : QDateTime::currentDateTime(); }
  // The clock's time, and its day at midnight, as the DM objects write dates.
  QString NowText() const { return texts_.Local(&Clock); }
  QString TodayText() const { return texts_.Today(&Clock); }
  // How far the session's time zone lies from the server's clock, in minutes. Oracle's
  // CURRENT_TIMESTAMP is the session's wall clock, SYSDATE the server's; SQL Server's clocks are all
  // the server's.
  int SessionTimeZoneMinutes = 0;
  // Asked while a statement waits for a lock another workstation or program holds: true (a stop
  // request) ends the wait within a moment. Empty: the wait lasts its whole time.
  std::function<bool()> WaitBreaker;

  // The next `times` statements whose text matches `pattern` (a regular expression, any case)
  // fail with this error number and text, without running.
  void FailStatement(const QString& pattern, int errorNumber, const QString& errorText, int times = 1);
  // Statement faults not yet taken are dropped.
  void ClearStatementFaults() { statementFaults_.clear(); }
  // Just before the next statement whose text matches `pattern` (a regular expression, any case)
  // runs, `action` runs once: another workstation at work in the library at that moment.
  void BeforeStatement(const QString& pattern, std::function<void()> action);
  // Actions not yet taken are dropped.
  void ClearStatementActions() { statementActions_.clear(); }
  // The statements sent through the SQL objects of the session so far, counted with the log off too.
  int StatementsSent() const { return statementsSent_; }
  // Statement number `number` of the session (as StatementsSent counts it once it was sent) fails
  // with the engine's answer to `fault`, without running. For sweeps that fail each statement of a
  // run in turn, whatever its text.
  void FailStatementNumber(int number, EngineFault fault = EngineFault::Deadlock);
  // From statement `number` of the session on, work fails as a run stopped there sees it. With
  // Everything every statement, key, save and delete fails (a killed run); with CleanUps statement
  // `number` fails and after it every DELETE statement and every delete of a profile (a failure
  // whose clean-up fails as well).
  enum class FaultsFrom { Everything, CleanUps };
  void FailFromStatementNumber(int number, FaultsFrom what, EngineFault fault = EngineFault::Deadlock);
  // The DM object calls the platform can refuse (profile and folder saves, profile deletes), counted
  // in the order they were made and named while LogStatements is on; call `number` of the session
  // is refused.
  std::vector<QString> DmCalls;
  int DmCallsMade() const { return dmCallsMade_; }
  void FailDmCallNumber(int number);
  // DM call `number` of the session and everything after it (calls, statements, keys) fail as on a
  // lost connection: the program stopped while the platform saved or deleted, between the
  // statements around the call. 0 lets a stopped session go on.
  void StopAtDmCallNumber(int number);
  static constexpr int kDmCallRefused = 4711;
  // Statement number `number` and every one after it (key requests, saves and deletes included)
  // fail as on a lost connection: the program stopped there, as far as the library can tell.
  void StopAtStatementNumber(int number);
  // After `successes` more keys were handed out, the next `times` NextKey calls give 0.
  void FailNextKey(int successes = 0, int times = 1);
  // The next `times` profile or folder saves (or deletes) fail with this error.
  void FailNextSave(int errorNumber, const QString& errorText, int times = 1);
  void FailNextDelete(int errorNumber, const QString& errorText, int times = 1);
  // The next creation of an object by this ProgID (or role name) gives nothing.
  void FailCreate(const QString& progId, int times = 1);
  // The next `times` reads of a user's effective rights from a trustee list raise the platform's
  // error instead of answering, as a call into the platform that fails does.
  void ThrowOnRightsRead(int times = 1) { rightsReadFaults_ = times; }
  // Every object of the kind that exists now is lost; objects created later work.
  void Lose(ObjectKind kind) { ++epochs_[static_cast<int>(kind)]; }
  int Epoch(ObjectKind kind) const { return epochs_[static_cast<int>(kind)]; }

  // Profiles shown to the user (DmProfile.Show), as library and document number.
  std::vector<std::pair<QString, int>> ShownProfiles;
  // What the document picker answers: the documents the user picks (none = closed without choosing).
  std::vector<std::pair<QString, int>> PickedDocuments;

  // Client commands sent through DmClientCommands; kept while LogClientCommands is on.
  bool LogClientCommands = true;
  std::vector<ClientCommandRecord> ClientCommands;
  int CountClientCommand(const QString& command) const;

  // Used by the simulator's objects.
  struct InjectedError {
    int Number = 0;
    QString Text;
  };
  bool TakeStatementFault(const QString& text, InjectedError* error);
  void RunStatementActions(const QString& text);
  // Counts a statement sent to a library of `engine`; true (with the engine's error) when it is the
  // one FailStatementNumber named.
  bool CountStatement(Engine engine, const QString& text, InjectedError* error);
  bool TakeKeyFault();
  // `what` names the object saved or deleted, for DmCalls; a save's name is made only when it is
  // logged or refused.
  using Naming = std::function<QString()>;
  bool TakeSaveFault(const Naming& what, InjectedError* error);
  bool TakeDeleteFault(const QString& what, InjectedError* error);
  // True (with the refusal) once the session stopped: a stopped program takes no item out of a
  // folder. Not counted among DmCalls.
  bool TakeStoppedRemoveFault(const QString& what, InjectedError* error) const;
  bool TakeCreateFault(const QString& progId);
  bool TakeRightsReadFault();

 private:
  struct StatementFault {
    QRegularExpression Pattern;
    InjectedError Error;
    int Times = 0;
  };
  bool Stopped() const;
  bool TakeDmCallFault(const Naming& what, bool cleanUp, InjectedError* error);
  static InjectedError EngineError(Engine engine, EngineFault fault);
  std::vector<StatementFault> statementFaults_;
  std::vector<std::pair<QRegularExpression, std::function<void()>>> statementActions_;
  int statementsSent_ = 0;
  int failingStatement_ = 0;
  EngineFault failingWith_ = EngineFault::Deadlock;
  int failFrom_ = 0;
  FaultsFrom failFromWhat_ = FaultsFrom::Everything;
  int failingDmCall_ = 0;
  int stopAtDmCall_ = 0;
  bool stoppedAtDmCall_ = false;
  int dmCallsMade_ = 0;
  int keySuccessesBeforeFault_ = 0;
  int keyFaults_ = 0;
  InjectedError saveError_;
  int saveFaults_ = 0;
  InjectedError deleteError_;
  int deleteFaults_ = 0;
  QMap<QString, int> createFaults_;
  int rightsReadFaults_ = 0;
  int epochs_[6] = {0, 0, 0, 0, 0, 0};
  mutable ClockTexts texts_;
};

}  // namespace amb::dmsim
