// The library commands stopped half-way, at every statement of their run in turn: statement k
// fails alone, or the run stops at k (k and everything after it fails, then the program starts
// afresh). A user saves a document at that point; then the command is run again to its end. The
// library must then hold what a run without faults followed by the same save and rerun leaves
// (keys aside), pass the library check, have queued the document at most once, and no box may have
// reported success over a library that differs from a successful run's.
// The sweep samples its statements; LIBRARY_SWEEP_FULL=1 runs every one, SWEEP_ONLY=k only k.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "BoxesOnlyDialogs.h"
#include "CommandFixture.h"
#include "FakeUi.h"
#include "LibraryDump.h"
#include "SimulatedLogOn.h"
#include "StatementSweep.h"
#include "common/Dialogs.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/library/LibraryConnection.h"
#include "common/sql/TableProbes.h"
#include "platform/dmsim/LibraryCheck.h"
#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/Simulator.h"
#include "setup/AddDocuments.h"
#include "setup/EmptyQueue.h"
#include "setup/LibraryRemoval.h"
#include "setup/LibrarySetup.h"
#include "setup/TriggerCommands.h"

namespace amb::test {
namespace {

using dmsim::Engine;

const QString kLibrary = QStringLiteral("MAINLIB");
const QDateTime kNow(QDate(2024, 5, 15), QTime(10, 0));

// An administrator who goes on wherever asked, keeps what exists, and queues new profiles only.
class Administrator : public BoxesOnlyDialogs {
 public:
  BoxAnswer MessageBox(const MessageBoxRequest& request) override {
    boxes << request.text;
    const QString& t = request.text;
    if (!declined.isEmpty() && t.contains(declined)) return BoxAnswer::No;
    if (request.buttons == BoxButtons::Ok || request.buttons == BoxButtons::OkCancel) return BoxAnswer::Ok;
    if (t.contains(QLatin1String("drop and re-create")) ||
        t.contains(QLatin1String("whenever the profile")) ||
        t.contains(QLatin1String("disable the trigger on the FOLDER_ITEM")) ||
        t.contains(QLatin1String("continue updating the data dictionary anyway")))
      return BoxAnswer::No;
    return BoxAnswer::Yes;
  }
  QStringList boxes;
  // A question the administrator says No to: what the command is not meant to do.
  QString declined;
};

enum class Prepared { Bare, Installed, OldQueueTable, WithDocuments, WithQueue };

struct Command {
  const char* Name;
  Prepared From;
  std::function<void(SharedState&, ScriptedPickers&)> Run;
  const char* Success;  // how the closing box of a successful run begins
  bool RunAgainAfterSuccess = true;
  // The document saved between the runs need not be queued: a run stopped between the drop and the
  // re-creation of the triggers, or before it made them, leaves the library without a trigger, and
  // a document saved then is not queued (the run that builds them tells the administrator to feed
  // the queue).
  bool SavedDocumentMayWait = false;
  // The document saved between the runs is queued as the profile trigger then stood, enabled or not,
  // which a stopped run may have left as it was.
  bool SavedDocumentQueuedAsTriggerStood = false;
  const char* Declined = "";
  QStringList Counted = {};  // the work its closing box counts, each count's text after its number
};

struct SweepCase {
  const char* Name;
  Engine Db;
};

void PrintTo(const SweepCase& c, std::ostream* os) {
  *os << c.Name;
}

const Command kCommands[] = {
    {.Name = "SetupALibrary",
     .From = Prepared::Bare,
     .Run = [](SharedState& s, ScriptedPickers&) { MNAmbrellisSetup_Click(s); },
     .Success = "Setup complete for",
     .SavedDocumentMayWait = true},
    {.Name = "TriggerBuildOnAnOldQueueTable",
     .From = Prepared::OldQueueTable,
     .Run = [](SharedState& s, ScriptedPickers&) { MNAmbrellisReInstallTriggers_Click(s); },
     .Success = "Ambrellis successfully re-installed",
     .SavedDocumentMayWait = true},
    {.Name = "ReInstallTriggers",
     .From = Prepared::Installed,
     .Run = [](SharedState& s, ScriptedPickers&) { MNAmbrellisReInstallTriggers_Click(s); },
     .Success = "Ambrellis successfully re-installed",
     .SavedDocumentMayWait = true},
    {.Name = "ToggleTriggers",
     .From = Prepared::Installed,
     .Run = [](SharedState& s, ScriptedPickers&) { MNAmbrellisToggleTrigger_Click(s); },
     .Success = "Triggers toggled",
     .RunAgainAfterSuccess = false,
     .SavedDocumentQueuedAsTriggerStood = true,
     .Declined = "want to enable"},
    {.Name = "RemoveALibrary",
     .From = Prepared::Installed,
     .Run = [](SharedState& s, ScriptedPickers&) { MNAmbrellisRemove_Click(s); },
     .Success =
         "The Ambrellis Ruruvidodav For OpenText eDOCS table and trigger in library MAINLIB were successfully"},
    {.Name = "FeedTheQueue",
     .From = Prepared::WithDocuments,
     .Run =
         [](SharedState& s, ScriptedPickers& pickers) {
           pickers.dateRanges.push_back(Range("", ""));
           AddDocumentsToQueue(s, pickers, PeopleColumn::None);
         },
     .Success = "",
     .Counted = {QStringLiteral("document(s) added")}},
    {.Name = "EmptyTheQueue",
     .From = Prepared::WithQueue,
     .Run = [](SharedState& s, ScriptedPickers&) { MNAmbrellisRemoveAllDocs_Click(s); },
     .Success = "",
     .Counted = {QStringLiteral("row(s) have been removed")}},
};

// One program run on a workstation's copy of the library.
class Workstation {
 public:
  Workstation(const dmsim::SessionConfig& base, const QString& folder) : folder_(folder) {
    dmsim::SessionConfig config = base;
    config.Libraries[0].File = folder + QStringLiteral("/library.sqlite");
    sim_ = std::make_unique<dmsim::Simulator>(config);
    sim_->Hooks().Clock = [] { return kNow; };
    sim_->Hooks().LogStatements = false;
    settings_ = std::make_unique<SettingsStore>(folder + QStringLiteral("/settings"));
    state.Ui = &ui;
    state.Dialog = &admin;
    state.Settings = settings_.get();
    state.Clock = [] { return kNow; };
    state.Program.LogFilePath = folder + QStringLiteral("/Ambrellis.LOG");
    state.Program.MachineName = QStringLiteral("WS1");
    state.Program.AppTitle = QStringLiteral("Ambrellis\u2122 Ruruvidodav for OpenText eDOCS");
    state.Program.BuildDateText = QStringLiteral("Aug 05 2020");
    amb::test::LogOnToSimulator(state, *sim_);
    connected = ConnectLibrary(state, kLibrary);
    ui.SetStatusText(QStringLiteral("Ready"));
  }

  dmsim::SimHooks& Hooks() { return sim_->Hooks(); }
  dmsim::LibraryDatabase& Db() { return *sim_->Session()->Database(kLibrary); }
  QStringList Breaches() { return dmsim::CheckLibrary(*sim_->Session(), kLibrary); }

  // A user saves a new document; its number, or 0 when the save failed.
  int SaveDocument() {
    auto library = state.Session.LibsObject->Item(1);
    auto profile = library->NewProfile(QStringLiteral("DEF_PROF"));
    auto columns = profile->Columns();
    columns->Item(QStringLiteral("DOCNAME"))->SetValue(QStringLiteral("Saved between the runs"));
    columns->Item(QStringLiteral("AUTHOR_ID"))->SetValue(QStringLiteral("JSMITH"));
    columns->Item(QStringLiteral("APP_ID"))->SetValue(QStringLiteral("WORDPROC"));
    return profile->Save(3) ? profile->Number() : 0;
  }

  SharedState state;
  FakeUi ui;
  Administrator admin;
  ScriptedPickers pickers;
  bool connected = false;

 private:
  QString folder_;
  std::unique_ptr<dmsim::Simulator> sim_;
  std::unique_ptr<SettingsStore> settings_;
};

class LibraryCommandSweep : public ::testing::TestWithParam<SweepCase> {
 protected:
  void SetUp() override {
    dmsim::InitOptions options;
    options.Directory = dir.path() + QStringLiteral("/session");
    options.Libraries = {{kLibrary, GetParam().Db}};
    QString error;
    const QString path = dmsim::InitSession(options, &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    auto config = dmsim::SessionConfig::Load(path, &error);
    ASSERT_TRUE(config) << error.toStdString();
    base = *config;
    bare = base.Libraries[0].File;
  }

  // The library each command starts from, made once by the program's own commands.
  QString PreparedLibrary(Prepared from) {
    if (from == Prepared::Bare) return bare;
    const QString file = dir.path() + QStringLiteral("/prepared%1.sqlite").arg(static_cast<int>(from));
    if (QFile::exists(file)) return file;
    const QString folder = NewWorkstation(QStringLiteral("prepare"), bare);
    {
      Workstation w(base, folder);
      EXPECT_TRUE(w.connected);
      MNAmbrellisSetup_Click(w.state);
      EXPECT_TRUE(w.admin.boxes.last().startsWith(QLatin1String("Setup complete")))
          << w.admin.boxes.join(u'\n').toStdString();
      dmsim::LibraryDatabase& db = w.Db();
      const auto exec = [&](const QString& sql) { EXPECT_TRUE(db.Run(sql).Ok) << sql.toStdString(); };
      if (from == Prepared::WithDocuments || from == Prepared::WithQueue) {
        for (int i = 0; i < 3; ++i) EXPECT_NE(w.SaveDocument(), 0);
        if (from == Prepared::WithDocuments) exec(QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING"));
      }
      if (from == Prepared::OldQueueTable) {
        // A queue table made before the lock and update columns, without triggers.
        for (const char* trigger : {"PROFILE_NEEDS_FOLDERING", "FOLDER_ITEM_NEEDS_FOLDERING"})
          EXPECT_EQ(w.state.Session.SQLObject->Execute(
                        QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(trigger))),
                    0);
        exec(QStringLiteral("DROP INDEX DOCSADM.NEEDS_FOLDERING_LOCK_ORDER"));
        exec(QStringLiteral("DROP INDEX DOCSADM.NEEDS_FOLDERING_RETRY_ORDER"));
        exec(QStringLiteral("DROP INDEX DOCSADM.NEEDS_FOLDERING_DOCUMENT"));
        for (const char* column : {"LOCK_TIME", "LAST_UPDATE"}) {
          exec(QStringLiteral("ALTER TABLE DOCSADM.NEEDS_FOLDERING DROP COLUMN %1")
                   .arg(QLatin1String(column)));
          exec(QStringLiteral(
                   "DELETE FROM DOCSADM.DOCSCOLUMN WHERE TBNAME = 'NEEDS_FOLDERING' AND COLNAME = '%1'")
                   .arg(QLatin1String(column)));
        }
      }
      EXPECT_TRUE(db.CopyInto(file).Ok) << file.toStdString();
    }
    return file;
  }

  bool IsOracle() const { return GetParam().Db == Engine::Oracle; }

  QString NewWorkstation(const QString& name, const QString& from) {
    const QString folder = dir.path() + u'/' + name;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/settings"));
    QFile::copy(from, folder + QStringLiteral("/library.sqlite"));
    return folder;
  }

  struct RunOutcome {
    QString LastBox;
    Dump State;
    QStringList Breaches;
    int Statements = 0;
    QStringList Warned;  // the tables and indexes the run's log says it could not make
  };

  // What a run's log in `folder` says it could not make beside the queue: such an addition is a
  // warning, and a success may leave it out.
  static QStringList WarnedAdditions(const QString& folder) {
    static const QRegularExpression warned(
        QStringLiteral("Warning: .*?(?:Index|Table) (\\w+)(?: on \\w+)? could not be (?:made|created)"));
    QStringList names;
    for (const QString& file : QDir(folder).entryList({QStringLiteral("*.LOG")}, QDir::Files)) {
      QFile log(QDir(folder).filePath(file));
      if (!log.open(QIODevice::ReadOnly)) continue;
      const QString text = QString::fromUtf8(log.readAll());
      for (auto it = warned.globalMatch(text); it.hasNext();) names << it.next().captured(1);
    }
    return names;
  }
  // The library a success left differs from a clean run's only by additions its log warned of.
  static bool OnlyWarnedAdditionsMissing(const QStringList& wanted, const QStringList& found,
                                         const QStringList& warned) {
    for (const QString& line : found)
      if (!wanted.contains(line)) return false;
    for (const QString& line : wanted) {
      if (found.contains(line)) continue;
      const QStringList words = line.split(QRegularExpression(QStringLiteral("\\W+")), Qt::SkipEmptyParts);
      if (std::none_of(warned.begin(), warned.end(),
                       [&](const QString& name) { return words.contains(name); }))
        return false;
    }
    return true;
  }

  // One run of the command; statement `k` of it fails (stop: k and all after it), none when 0.
  RunOutcome RunCommand(const Command& command, const QString& folder, int k, bool stop, int waiting) {
    RunOutcome outcome;
    Workstation w(base, folder);
    if (!w.connected) {
      outcome.Breaches << QStringLiteral("the library could not be connected");
      return outcome;
    }
    w.admin.declined = QLatin1String(command.Declined);
    const int before = w.Hooks().StatementsSent();
    FailStatementOfRun(w.Hooks(), before, k, stop);
    command.Run(w.state, w.pickers);
    outcome.Statements = w.Hooks().StatementsSent() - before;
    outcome.LastBox = w.admin.boxes.isEmpty() ? QString() : w.admin.boxes.last();
    outcome.State = DumpLibrary(w.Db(), waiting);
    outcome.Breaches = w.Breaches();
    outcome.Warned = WarnedAdditions(folder);
    return outcome;
  }

  struct Saved {
    int Number = 0;
    bool TriggerOn = false;  // the profile trigger stood there, enabled
  };
  Saved SaveBetweenRuns(const QString& folder) {
    Workstation w(base, folder);
    if (!w.connected) return {};
    const bool on = CheckTriggerStatus(w.state, QStringLiteral("PROFILE_NEEDS_FOLDERING")) == 0;
    return {w.SaveDocument(), on};
  }

  // Whether the saved document is queued as it should be after the rerun.
  static bool QueuedRightly(const Command& command, const Saved& saved, int waiting, int expectedWaiting) {
    if (command.SavedDocumentQueuedAsTriggerStood) return waiting == (saved.TriggerOn ? 1 : 0);
    if (command.SavedDocumentMayWait) return waiting <= expectedWaiting;
    return waiting == expectedWaiting;
  }

  static bool Succeeded(const Command& command, const QString& box) {
    if (*command.Success) return box.startsWith(QLatin1String(command.Success));
    // Feeding and emptying end with a count.
    return box.contains(QLatin1String(" document(s) added")) ||
           box.contains(QLatin1String(" row(s) have been removed")) ||
           box.startsWith(QLatin1String("There are no"));
  }

  void Sweep(const Command& command) {
    const QString prepared = PreparedLibrary(command.From);
    // The run without faults, a save, and the run again.
    const QString clean = NewWorkstation(QStringLiteral("clean"), prepared);
    const RunOutcome first = RunCommand(command, clean, 0, false, 0);
    ASSERT_TRUE(Succeeded(command, first.LastBox)) << first.LastBox.toStdString();
    ASSERT_EQ(first.Breaches, QStringList());
    const Saved cleanSave = SaveBetweenRuns(clean);
    const int waiting = cleanSave.Number;
    ASSERT_NE(waiting, 0);
    const RunOutcome expected = command.RunAgainAfterSuccess
                                    ? RunCommand(command, clean, 0, false, waiting)
                                    : RunOutcome{{}, DumpLibrary(*OpenDb(clean), waiting), {}, 0, {}};
    ASSERT_EQ(expected.Breaches, QStringList());
    ASSERT_TRUE(QueuedRightly(command, cleanSave, expected.State.WaitingRows, expected.State.WaitingRows));
    const int statements = first.Statements;
    for (const bool stop : {false, true}) {
      int swept = 0;
      int unsound = 0;
      std::printf("%s %s, %s: %d statements\n%4s  %-8s  %-9s  %s\n", GetParam().Name, command.Name,
                  stop ? "stop at k" : "fail k", statements, "k", "first", "converged",
                  "breaches / differences");
      for (const int k : SweptStatements(statements, 5)) {
        ++swept;
        const QString folder = NewWorkstation(QStringLiteral("k%1").arg(k), prepared);
        const RunOutcome faulty = RunCommand(command, folder, k, stop, 0);
        const bool reported = Succeeded(command, faulty.LastBox);
        QStringList faults;
        if (reported && faulty.State.Lines != first.State.Lines &&
            !OnlyWarnedAdditionsMissing(first.State.Lines, faulty.State.Lines, faulty.Warned))
          faults << QStringLiteral("success reported over a library unlike a successful run's: ") +
                        Differences(first.State.Lines, faulty.State.Lines);
        const Saved save = SaveBetweenRuns(folder);
        const int saved = save.Number;
        if (saved == 0) faults << QStringLiteral("no document could be saved");
        RunOutcome last;
        if (command.RunAgainAfterSuccess || !reported) {
          last = RunCommand(command, folder, 0, false, saved);
        } else {
          Workstation w(base, folder);
          last.State = DumpLibrary(w.Db(), saved);
          last.Breaches = w.Breaches();
        }
        if (saved != 0 && saved != waiting) faults << QStringLiteral("document numbers differ");
        if (last.State.Lines != expected.State.Lines)
          faults << Differences(expected.State.Lines, last.State.Lines);
        if (last.State.WaitingRows > 1) faults << QStringLiteral("the saved document is queued twice");
        if (!QueuedRightly(command, save, last.State.WaitingRows, expected.State.WaitingRows))
          faults << QStringLiteral("the saved document is queued %1 time(s)").arg(last.State.WaitingRows);
        if (!command.Counted.isEmpty())
          faults << TallyFaults(command.Counted, first.LastBox, expected.LastBox, faulty.LastBox,
                                last.LastBox);
        faults << faulty.Breaches << last.Breaches;
        std::printf("%4d  %-8s  %-9s  %s\n", k, reported ? "success" : "failure",
                    faults.isEmpty() ? "yes" : "no",
                    faults.join(QStringLiteral(" | ")).left(300).toUtf8().constData());
        if (faults.isEmpty()) continue;
        ++unsound;
        ReportUnsound(command.Name, stop, k, faults, faulty.LastBox);
      }
      std::printf("%s %s, %s: %d of %d statements swept, %d unsound\n", GetParam().Name, command.Name,
                  stop ? "stop at k" : "fail k", swept, statements, unsound);
    }
  }

  std::unique_ptr<dmsim::Simulator> opened_;
  // The library of a workstation, opened past the program (kept open until the next call).
  dmsim::LibraryDatabase* OpenDb(const QString& folder) {
    dmsim::SessionConfig config = base;
    config.Libraries[0].File = folder + QStringLiteral("/library.sqlite");
    opened_ = std::make_unique<dmsim::Simulator>(config);
    return opened_->Session()->Database(kLibrary).get();
  }

  QTemporaryDir dir;
  dmsim::SessionConfig base;
  QString bare;
};

TEST_P(LibraryCommandSweep, EveryStoppedRunIsFinishedByTheNext) {
  for (const Command& command : kCommands) {
    SCOPED_TRACE(command.Name);
    Sweep(command);
  }
}

const SweepCase kCases[] = {{"SqlServer", Engine::SqlServer}, {"Oracle", Engine::Oracle}};
INSTANTIATE_TEST_SUITE_P(Engines, LibraryCommandSweep, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace amb::test
