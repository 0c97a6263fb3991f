#pragma once
// The common steps of a sweep that stops a command at each statement of its run in turn: which
// statements it tries, the workstation each run works on (its own copies of the libraries as laid),
// how statement k is made to fail, and how an unsound k is reported.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "FakeUi.h"
#include "SimulatedLogOn.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/library/LibraryConnection.h"
#include "platform/dmsim/LibraryCheck.h"
#include "platform/dmsim/SimHooks.h"
#include "platform/dmsim/Simulator.h"

namespace amb::test {

// The statements (1 to `statements`) a sweep tries: about `samples` of them spread over the run and
// every one of `named` (the statements where a mended fault shows), every one with
// LIBRARY_SWEEP_FULL=1, or k alone with SWEEP_ONLY=k.
inline std::vector<int> SweptStatements(int statements, int samples, const std::vector<int>& named = {}) {
  const int only = qEnvironmentVariableIntValue("SWEEP_ONLY");
  if (only) return {only};
  const bool full = qEnvironmentVariableIsSet("LIBRARY_SWEEP_FULL");
  const int stride = full ? 1 : std::max(1, statements / samples);
  std::vector<int> swept;
  for (int k = 1; k <= statements; k += stride) swept.push_back(k);
  for (const int k : named)
    if (k >= 1 && k <= statements) swept.push_back(k);
  std::sort(swept.begin(), swept.end());
  swept.erase(std::unique(swept.begin(), swept.end()), swept.end());
  return swept;
}

// A statement a sweep tries whatever it samples, found in the run by its text rather than by its
// number, which the next change to the command moves: one where a fault that was mended showed.
struct NamedStatement {
  const char* Fault;   // what went wrong there, for the report when the statement is not found
  QString Text;        // a regular expression the statement's text matches
  int Occurrence = 1;  // which of the statements that match, from the first
};

// The numbers (from 1) of the `named` statements among `sent`, the statements of a run in order; a
// name that matches none fails the test, so that a changed statement cannot drop out of the sweep.
inline std::vector<int> NamedStatementNumbers(std::span<const NamedStatement> named,
                                              const QStringList& sent) {
  std::vector<int> numbers;
  for (const NamedStatement& statement : named) {
    const QRegularExpression text(statement.Text);
    int seen = 0;
    int number = 0;
    for (qsizetype i = 0; i < sent.size() && number == 0; ++i)
      if (text.match(sent[i]).hasMatch() && ++seen == statement.Occurrence) number = static_cast<int>(i) + 1;
    if (number == 0)
      ADD_FAILURE() << "the run sends no statement " << statement.Occurrence << " matching "
                    << statement.Text.toStdString() << " (where " << statement.Fault << ")";
    else
      numbers.push_back(number);
  }
  return numbers;
}

// Saves the libraries of `sim` as laid, one file each in `folder`, for every run to start from.
inline void SaveLibraries(dmsim::Simulator& sim, std::span<const QString> libraries, const QString& folder) {
  QDir().mkpath(folder);
  for (const QString& library : libraries) {
    auto db = sim.Session()->Database(library);
    ASSERT_TRUE(db->CopyInto(folder + u'/' + library + QStringLiteral(".sqlite")).Ok);
  }
}

// A workstation's folder, made afresh: its settings folder and copies of the libraries saved in
// `saved`.
inline QString NewStationFolder(const QString& folder, const QString& saved,
                                std::span<const QString> libraries) {
  QDir(folder).removeRecursively();
  QDir().mkpath(folder + QStringLiteral("/settings"));
  for (const QString& library : libraries)
    QFile::copy(saved + u'/' + library + QStringLiteral(".sqlite"),
                folder + u'/' + library + QStringLiteral(".sqlite"));
  return folder;
}

// The libraries of a sweep as laid, saved once in the sweep's folder, and the session they were laid
// in: each run's workstation works on copies of them.
class LaidLibraries {
 public:
  LaidLibraries(const QString& folder, std::span<const QString> libraries)
      : folder_(folder), saved_(folder + QStringLiteral("/prepared")), libraries_(libraries) {}

  void Save(dmsim::Simulator& sim) {
    SaveLibraries(sim, libraries_, saved_);
    base_ = sim.Config();
  }
  // The folder of workstation `name`, made afresh with copies of the saved libraries.
  QString NewStation(const QString& name) const {
    return NewStationFolder(folder_ + u'/' + name, saved_, libraries_);
  }
  const dmsim::SessionConfig& Base() const { return base_; }

 private:
  QString folder_;
  QString saved_;
  std::span<const QString> libraries_;
  dmsim::SessionConfig base_;
};

// A simulator on the copies of the libraries in a workstation's folder, `chosen` the library chosen
// at log-on, its clock stopped at `now`; SWEEP_TRACE=1 keeps the statements it is sent.
inline std::unique_ptr<dmsim::Simulator> StationSimulator(const dmsim::SessionConfig& base,
                                                          const QString& folder, const QString& chosen,
                                                          const QDateTime& now) {
  dmsim::SessionConfig config = base;
  for (auto& library : config.Libraries)
    library.File = folder + u'/' + library.Name + QStringLiteral(".sqlite");
  config.ChooseLibrary = chosen;
  auto sim = std::make_unique<dmsim::Simulator>(config);
  sim->Hooks().Clock = [now] { return now; };
  sim->Hooks().LogStatements = qEnvironmentVariableIsSet("SWEEP_TRACE");
  return sim;
}

// Logs `state` on to `sim` as workstation WS1 of `folder` (its log there), its clock stopped at `now`.
inline void LogOnStation(SharedState& state, dmsim::Simulator& sim, SettingsStore& settings,
                         const QString& folder, const QDateTime& now) {
  state.Settings = &settings;
  state.Clock = [now] { return now; };
  state.Program.LogFilePath = folder + QStringLiteral("/Ambrellis.LOG");
  state.Program.MachineName = QStringLiteral("WS1");
  LogOnToSimulator(state, sim);
}

// A swept run's workstation: a simulator on the copies of the libraries in its folder, its settings
// there and its shared state. A station sets what log-on reads (its dialogs, its claims) and then
// logs on through LogOnAndConnect.
class SweptStation {
 public:
  dmsim::SimHooks& Hooks() { return sim_->Hooks(); }

  SharedState state;
  FakeUi ui;
  bool connected = false;

 protected:
  SweptStation(const dmsim::SessionConfig& base, const QString& folder, const QString& chosen,
               const QDateTime& now)
      : folder_(folder),
        now_(now),
        sim_(StationSimulator(base, folder, chosen, now)),
        settings_(std::make_unique<SettingsStore>(folder + QStringLiteral("/settings"))) {
    state.Ui = &ui;
  }

  // Logs on, connects `libraries` in turn (the last one stays connected) and keeps the loaded rules.
  void LogOnAndConnect(std::initializer_list<QString> libraries) {
    LogOnStation(state, *sim_, *settings_, folder_, now_);
    connected = std::all_of(libraries.begin(), libraries.end(),
                            [this](const QString& library) { return ConnectLibrary(state, library); });
    state.Rules.KeepLoadedRules = true;
    ui.SetStatusText(QStringLiteral("Ready"));
  }

  dmsim::Simulator& Sim() { return *sim_; }

 private:
  QString folder_;
  QDateTime now_;
  std::unique_ptr<dmsim::Simulator> sim_;
  std::unique_ptr<SettingsStore> settings_;
};

// What the library check finds in each of `libraries`, each breach led by its library's name.
inline QStringList LibraryBreaches(dmsim::Simulator& sim, std::span<const QString> libraries) {
  QStringList breaches;
  for (const QString& library : libraries)
    for (const QString& breach : dmsim::CheckLibrary(*sim.Session(), library))
      breaches << library + QStringLiteral(": ") + breach;
  return breaches;
}

// Whether a stopped run's breach is one the libraries held as laid, or, where they held sub-folders
// of one name under one parent for the command to merge, one of the states its merge passes through
// (sub-folders of one name, a document in two of them), which the rerun must finish.
inline bool LaidBreach(const QString& breach, const QStringList& laid) {
  static const QRegularExpression oneName(QStringLiteral(" holds sub-folders [0-9, ]+ of one name "));
  static const QRegularExpression filedTwice(QStringLiteral(" is filed in [0-9]+ of the sub-folders "));
  const bool merging =
      std::any_of(laid.begin(), laid.end(), [](const QString& held) { return held.contains(oneName); });
  return laid.contains(breach) || (merging && (breach.contains(oneName) || breach.contains(filedTwice)));
}

// Statement k of the run that follows the `before` statements already sent fails alone, or with
// `stop` k and every statement after it; none when k is 0.
inline void FailStatementOfRun(dmsim::SimHooks& hooks, int before, int k, bool stop) {
  if (k <= 0) return;
  if (stop)
    hooks.StopAtStatementNumber(before + k);
  else
    hooks.FailStatementNumber(before + k);
}

// What one run of a swept command left.
struct SweptRun {
  QString LastBox;
  bool Reported = false;  // the closing box said the work was done
  QStringList State;      // the libraries as the station dumps them
  QStringList Breaches;   // what the library check finds in them
  int Statements = 0;     // how many statements the run sent
  QStringList Sent;       // the statements' texts, for a run without faults
};

// One run of `run` on a workstation, statement k of it failing alone or, with `stop`, with every
// statement after it (none when k is 0); SWEEP_TRACE=1 prints the first statement that failed. The
// station offers `connected`, `state`, Hooks(), LastBox(), Dump() and Breaches().
template <class Station, class Run>
SweptRun RunOnStation(Station& w, const Run& run, int k, bool stop) {
  SweptRun outcome;
  if (!w.connected) {
    outcome.Breaches << QStringLiteral("the libraries could not be connected");
    return outcome;
  }
  const int before = w.Hooks().StatementsSent();
  FailStatementOfRun(w.Hooks(), before, k, stop);
  // A run without faults keeps its statements, by which a sweep finds the ones it must try.
  const bool logging = w.Hooks().LogStatements;
  const size_t logged = w.Hooks().Statements.size();
  if (k == 0) w.Hooks().LogStatements = true;
  run(w.state);
  outcome.Statements = w.Hooks().StatementsSent() - before;
  if (k == 0) {
    for (size_t i = logged; i < w.Hooks().Statements.size(); ++i)
      outcome.Sent << w.Hooks().Statements[i].Text;
    w.Hooks().LogStatements = logging;
  }
  if (k > 0 && w.Hooks().LogStatements)
    for (const auto& sent : w.Hooks().Statements)
      if (sent.ErrorNumber != 0) {
        std::printf("statement %d: %s\n", k, sent.Text.left(300).toUtf8().constData());
        break;
      }
  outcome.LastBox = w.LastBox();
  if (k > 0) w.Hooks().StopAtStatementNumber(1 << 30);
  outcome.State = w.Dump();
  outcome.Breaches = w.Breaches();
  return outcome;
}

// A breach the check finds in the state a run stopped at statement `At` of its run leaves.
struct StopBreach {
  int At = 0;
  QString Statement;  // the statement the run stopped at
  QString Breach;
};

// What the check finds in the libraries before each statement of one run: the states the run
// stopped at each of its statements leaves, all of them in one run.
template <class Station, class Run>
std::vector<StopBreach> BreachesAtEveryStop(Station& w, const Run& run) {
  if (!w.connected) return {{0, QString(), QStringLiteral("the libraries could not be connected")}};
  dmsim::SimHooks& hooks = w.Hooks();
  const bool logging = hooks.LogStatements;
  hooks.LogStatements = true;
  const size_t logged = hooks.Statements.size();
  std::vector<StopBreach> found;
  int k = 0;
  std::function<void()> look = [&] {
    ++k;
    for (const QString& breach : w.Breaches()) found.push_back({k, QString(), breach});
    hooks.BeforeStatement(QStringLiteral("."), look);
  };
  hooks.BeforeStatement(QStringLiteral("."), look);
  run(w.state);
  hooks.ClearStatementActions();
  for (StopBreach& stop : found) {
    const size_t sent = logged + static_cast<size_t>(stop.At) - 1;
    if (sent < hooks.Statements.size()) stop.Statement = hooks.Statements[sent].Text;
  }
  hooks.LogStatements = logging;
  return found;
}

// The numbers a closing box gives, one for each of `units` (the text that follows its number), 0 for
// a unit the box does not name.
inline std::vector<int> BoxCounts(const QString& box, const QStringList& units) {
  std::vector<int> counts;
  for (const QString& unit : units) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("(\\d+) ") + QRegularExpression::escape(unit)).match(box);
    counts.push_back(match.hasMatch() ? match.captured(1).toInt() : 0);
  }
  return counts;
}

// What the closing boxes of a stopped run and of its rerun tell wrongly: the rerun, a run without
// faults, counts no error, and the work the two count adds up to what a run without faults and its
// rerun count, unit by unit (`units` as for BoxCounts).
inline QStringList TallyFaults(const QStringList& units, const QString& clean, const QString& cleanRerun,
                               const QString& stopped, const QString& rerun) {
  QStringList faults;
  if (BoxCounts(rerun, {QStringLiteral("error(s)")}).front() != 0)
    faults << QStringLiteral("the rerun counts errors: ") + rerun;
  const std::vector<int> done = BoxCounts(clean, units);
  const std::vector<int> doneAgain = BoxCounts(cleanRerun, units);
  const std::vector<int> first = BoxCounts(stopped, units);
  const std::vector<int> second = BoxCounts(rerun, units);
  for (qsizetype i = 0; i < units.size(); ++i) {
    const size_t u = static_cast<size_t>(i);
    if (first[u] + second[u] != done[u] + doneAgain[u])
      faults << QStringLiteral("%1 + %2 %3 where a run without faults and its rerun count %4 + %5")
                    .arg(QString::number(first[u]), QString::number(second[u]), units[i],
                         QString::number(done[u]), QString::number(doneAgain[u]));
  }
  return faults;
}

inline void ReportUnsound(const char* command, bool stop, int k, const QStringList& faults,
                          const QString& firstBox) {
  ADD_FAILURE() << command << (stop ? " stopped at " : " failing ") << k << ":\n"
                << faults.join(u'\n').toStdString() << "\nfirst run's box: " << firstBox.toStdString();
}

// How a sweep's loop differs from command to command; the loop itself is SweepEveryStatement's.
struct SweepPlan {
  std::string Title;  // the command's line in the printed figures, e.g. "SqlServer Merge"
  const char* Command = "";
  QStringList Counted;  // the work the command's closing box counts (as for TallyFaults)
  // One run on the workstation in `folder`, statement k failing (see RunOnStation).
  std::function<SweptRun(const QString& folder, int k, bool stop)> Run;
  // A new workstation's folder, named for k.
  std::function<QString(int k)> NewStation;
  // How two states of the libraries differ, for the report.
  std::function<QString(const QStringList& wanted, const QStringList& found)> Differences;
  // Whether a breach the check finds after a stopped run is the stop's fault rather than the laid
  // libraries'.
  std::function<bool(const QString& breach)> StopLeft;
  // Whether the rerun must also end with the command's box of success.
  bool RerunReports = false;
  // The statements tried whatever the sample: each where a mended fault showed.
  std::vector<NamedStatement> Named;
};

// The sweep proper: for about six statements k of the clean run `first` (the reference run and its
// rerun `expected`) and the plan's named ones, once failing k alone and once stopping the run at k,
// it requires that success is reported only over libraries like a clean run's, that a rerun leaves
// them as a clean rerun does with the counts of the two runs adding up, and that the check finds no
// breach a stop is to blame for. Prints the figures of each half and reports every unsound k.
inline void SweepEveryStatement(const SweepPlan& plan, const SweptRun& first, const SweptRun& expected) {
  const int statements = first.Statements;
  const std::vector<int> named = NamedStatementNumbers(plan.Named, first.Sent);
  for (const bool stop : {false, true}) {
    int swept = 0;
    int unsound = 0;
    int unfinished = 0;  // the rerun did not end as a run without faults does, or the check objects
    const char* half = stop ? "stop at k" : "fail k";
    std::printf("%s, %s: %d statements\n", plan.Title.c_str(), half, statements);
    for (const int k : SweptStatements(statements, 6, named)) {
      ++swept;
      const QString folder = plan.NewStation(k);
      const SweptRun faulty = plan.Run(folder, k, stop);
      QStringList faults;
      if (faulty.Reported && faulty.State != first.State)
        faults << QStringLiteral("success reported over libraries unlike a successful run's: ") +
                      plan.Differences(first.State, faulty.State);
      const SweptRun last = plan.Run(folder, 0, false);
      if (last.State != expected.State) faults << plan.Differences(expected.State, last.State);
      const bool rerunSaidDone = !plan.RerunReports || last.Reported;
      if (!rerunSaidDone) faults << QStringLiteral("the rerun ended with: ") + last.LastBox;
      faults << TallyFaults(plan.Counted, first.LastBox, expected.LastBox, faulty.LastBox, last.LastBox);
      if (last.State != expected.State || !rerunSaidDone || !last.Breaches.isEmpty()) ++unfinished;
      for (const QString& breach : faulty.Breaches)
        if (plan.StopLeft(breach)) faults << breach;
      faults << last.Breaches;
      if (faults.isEmpty()) continue;
      ++unsound;
      const QString statement = first.Sent.value(k - 1).left(160);
      std::printf("%4d  %-8s  %s\n      at: %s\n", k, faulty.Reported ? "success" : "failure",
                  faults.join(QStringLiteral(" | ")).left(400).toUtf8().constData(),
                  statement.toUtf8().constData());
      ReportUnsound(plan.Command, stop, k, faults << QStringLiteral("at: ") + statement, faulty.LastBox);
    }
    std::printf("%s, %s: %d of %d statements swept, %d unsound, %d not finished by the rerun\n",
                plan.Title.c_str(), half, swept, statements, unsound, unfinished);
  }
}

}  // namespace amb::test
