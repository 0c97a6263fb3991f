/*
 * Holds the counters and queued faults behind the test hooks. Setters such as FailStatement,
 * FailStatementNumber, StopAtDmCallNumber or FailNextSave arm this state, and the simulator's
 * objects use it up through CountStatement and the Take methods as they run statements, saves,
 * deletes, creates, key requests and rights reads. Most faults count down and are dropped once
 * taken. Statement numbers and DM call numbers are running counts for the whole session and are
 * never reset. Stopped joins the two stop conditions, so statements and DM calls fail alike once
 * either is reached.
 */
#include "platform/dmsim/SimHooks.h"

namespace amb::dmsim {

QStringList SimHooks::StatementTexts() const {
  QStringList texts;
  // Copies only the texts, in log order.
  for (const auto& s : Statements) texts << s.Text;
  return texts;
}

void SimHooks::FailStatement(const QString& pattern, int errorNumber, const QString& errorText, int times) {
  StatementFault fault;
  // Compiled once here, then matched case-insensitively against each statement's text by
  // TakeStatementFault.
  fault.Pattern = QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
  fault.Error = {errorNumber, errorText};
  fault.Times = times;
  statementFaults_.push_back(fault);
}

void SimHooks::FailStatementNumber(int number, EngineFault fault) {
  // Fires once, because CountStatement clears failingStatement_ after using it. The fault kind is
  // shared with FailFromStatementNumber, so whichever of the two was called last decides it for
  // both.
  failingStatement_ = number;
  failingWith_ = fault;
}

void SimHooks::FailFromStatementNumber(int number, FaultsFrom what, EngineFault fault) {
  failFrom_ = number;
  failFromWhat_ = what;
  failingWith_ = fault;
}

void SimHooks::StopAtStatementNumber(int number) {
  FailFromStatementNumber(number, FaultsFrom::Everything, EngineFault::ConnectionLost);
}

bool SimHooks::Stopped() const {
  // Once reached, either condition stays true for the rest of the session. A failFrom_ of 0 turns
  // off the statement condition; with failFrom_ 5, the session counts as stopped from the fifth
  // statement sent on.
  return stoppedAtDmCall_ || (failFrom_ > 0 && statementsSent_ >= failFrom_);
}

bool SimHooks::CountStatement(Engine engine, const QString& text, InjectedError* error) {
  // Counted before the checks, so statement number N is the Nth call of this method.
  ++statementsSent_;
  if (Stopped()) {
    const bool cleanUp = text.trimmed().startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive);
    // Take CleanUps with failFrom_ 5: statement 5 fails whatever its text, statement 6 (a SELECT)
    // runs, and statement 7 (" delete from ...") fails. StopAtDmCallNumber sets Everything, so in
    // a stop it made every statement fails.
    if (statementsSent_ > failFrom_ && failFromWhat_ == FaultsFrom::CleanUps && !cleanUp) return false;
    *error = EngineError(engine, failingWith_);
    return true;
  }
  if (statementsSent_ != failingStatement_) return false;
  // Cleared so the numbered fault fires only once.
  failingStatement_ = 0;
  *error = EngineError(engine, failingWith_);
  return true;
}

SimHooks::InjectedError SimHooks::EngineError(Engine engine, EngineFault fault) {
  const bool oracle = engine == Engine::Oracle;
  switch (fault) {
    case EngineFault::Deadlock:
      return oracle ? InjectedError{60,
                                    QStringLiteral("ORA-00060: deadlock detected while waiting for resource")}
                    : InjectedError{1205, QStringLiteral("Transaction (Process ID 57) was deadlocked on lock "
                                                         "resources with another process and has been chosen "
                                                         "as the deadlock victim. Rerun the transaction.")};
    case EngineFault::CommitFailed:
      // Falls through to the rolled-back-transaction answer after the switch.
      break;
    case EngineFault::ConnectionLost:
      return oracle ? InjectedError{3113, QStringLiteral("ORA-03113: end-of-file on communication channel")}
                    : InjectedError{10054, QStringLiteral("TCP Provider: An existing connection was forcibly "
                                                          "closed by the remote host.")};
  }
  return oracle ? InjectedError{2091, QStringLiteral("ORA-02091: transaction rolled back")}
                : InjectedError{3998, QStringLiteral("Uncommittable transaction is detected at the end of "
                                                     "the batch. The transaction is rolled back.")};
}

void SimHooks::FailDmCallNumber(int number) {
  failingDmCall_ = number;
}

void SimHooks::StopAtDmCallNumber(int number) {
  stopAtDmCall_ = number;
  stoppedAtDmCall_ = false;
  failFromWhat_ = FaultsFrom::Everything;
  failingWith_ = EngineFault::ConnectionLost;
}

bool SimHooks::TakeDmCallFault(const Naming& what, bool cleanUp, InjectedError* error) {
  // A run keeps no log: named calls would grow with every document it files.
  if (LogStatements) DmCalls.push_back(what());
  // A failingDmCall_ of 0 never matches, since the count is at least 1 here.
  const bool numbered = ++dmCallsMade_ == failingDmCall_;
  // The call that reaches stopAtDmCall_ is itself refused, through the Stopped check below.
  if (dmCallsMade_ == stopAtDmCall_) stoppedAtDmCall_ = true;
  // In CleanUps mode a stop refuses only clean-up calls (cleanUp true); saves still go through.
  const bool stopped = Stopped() && (cleanUp || failFromWhat_ == FaultsFrom::Everything);
  if (!numbered && !stopped) return false;
  *error = {kDmCallRefused, QStringLiteral("The platform refused the call: ") + what()};
  return true;
}

void SimHooks::FailNextKey(int successes, int times) {
  keySuccessesBeforeFault_ = successes;
  keyFaults_ = times;
}

void SimHooks::FailNextSave(int errorNumber, const QString& errorText, int times) {
  saveError_ = {errorNumber, errorText};
  saveFaults_ = times;
}

void SimHooks::FailNextDelete(int errorNumber, const QString& errorText, int times) {
  deleteError_ = {errorNumber, errorText};
  deleteFaults_ = times;
}

void SimHooks::FailCreate(const QString& progId, int times) {
  // Keyed in upper case so that ProgIDs match in any case; repeated calls add their counts
  // together.
  createFaults_[progId.toUpper()] += times;
}

int SimHooks::CountClientCommand(const QString& command) const {
  int n = 0;
  for (const auto& c : ClientCommands)
    if (c.Command.compare(command, Qt::CaseInsensitive) == 0) ++n;
  return n;
}

void SimHooks::BeforeStatement(const QString& pattern, std::function<void()> action) {
  statementActions_.emplace_back(QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption),
                                 std::move(action));
}

void SimHooks::RunStatementActions(const QString& text) {
  for (auto it = statementActions_.begin(); it != statementActions_.end(); ++it) {
    // Only the first matching action runs for a statement.
    if (!it->first.match(text).hasMatch()) continue;
    // The action is moved out and erased before it runs, so it may queue new actions without
    // disturbing this loop; the return right after means the erased iterator is never used again.
    const std::function<void()> action = std::move(it->second);
    statementActions_.erase(it);
    action();
    return;
  }
}

bool SimHooks::TakeStatementFault(const QString& text, InjectedError* error) {
  for (auto it = statementFaults_.begin(); it != statementFaults_.end(); ++it) {
    if (!it->Pattern.match(text).hasMatch()) continue;
    *error = it->Error;
    // A fault armed with times 0 or less still fires once before it is dropped.
    if (--it->Times <= 0) statementFaults_.erase(it);
    return true;
  }
  return false;
}

bool SimHooks::TakeKeyFault() {
  if (keyFaults_ <= 0) return false;
  // For example, FailNextKey(2, 1) lets the first two calls succeed and fails the third; later
  // calls succeed.
  if (keySuccessesBeforeFault_ > 0) {
    --keySuccessesBeforeFault_;
    return false;
  }
  --keyFaults_;
  return true;
}

bool SimHooks::TakeSaveFault(const Naming& what, InjectedError* error) {
  // The save is counted as a DM call first. A refused DM call therefore takes precedence, and the
  // FailNextSave counter is left for a later save.
  if (TakeDmCallFault([&] { return QStringLiteral("save ") + what(); }, false, error)) return true;
  if (saveFaults_ <= 0) return false;
  --saveFaults_;
  *error = saveError_;
  return true;
}

bool SimHooks::TakeDeleteFault(const QString& what, InjectedError* error) {
  // Passes cleanUp true, so a CleanUps stop refuses deletes too.
  if (TakeDmCallFault([&] { return QStringLiteral("delete ") + what; }, true, error)) return true;
  if (deleteFaults_ <= 0) return false;
  --deleteFaults_;
  *error = deleteError_;
  return true;
}

bool SimHooks::TakeStoppedRemoveFault(const QString& what, InjectedError* error) const {
  // Checks the stop without counting a DM call or adding to the log.
  if (!Stopped()) return false;
  *error = {kDmCallRefused, QStringLiteral("The platform refused the call: remove ") + what};
  return true;
}

bool SimHooks::TakeCreateFault(const QString& progId) {
  auto it = createFaults_.find(progId.toUpper());
  if (it == createFaults_.end() || it.value() <= 0) return false;
  --it.value();
  return true;
}

bool SimHooks::TakeRightsReadFault() {
  if (rightsReadFaults_ <= 0) return false;
  --rightsReadFaults_;
  return true;
}

}  // namespace amb::dmsim
