// Two documents' road under faults, for every step of the road in turn: the run loop, the pipeline
// and the disposal as "&Go!" drives them, on a copy of one prepared library per run. The library
// holds filed documents already: one document goes first into a type folder that holds two, the other
// makes a new type folder under a client or matter folder that holds three, so that each add lands
// before the chain's end and a stop between an add and its sort shows in the chains' order. Five ways to
// fail step k: statement k fails; DM call k (a save or a delete) is refused; statement k fails and so
// does every clean-up after it (DELETE statements, deletes of profiles); the run stops at statement
// k (everything from there on fails, as a killed run sees it); the run stops at DM call k (killed
// while the platform saved, as between a folder's profile and the folder itself). A first run may
// report the document filed only when it left the library as a run without faults does; a second run
// without faults (a fresh start) must bring the library to that state, with no notice mail sent twice,
// and leave the library's invariants whole. The single faults leave them whole already after the first
// run. CI runs every SWEEP_STEP-th k (default 7, from an offset that differs per case), and every DM
// call for a stop at one; SWEEP_ALL=1 runs every k. To look into one: SWEEP_ONLY=k runs only k,
// SWEEP_KEEP=1 keeps the workstations' folders (library and log) and prints where.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "FakeUi.h"
#include "NamedLibraryState.h"
#include "ScriptedDialogs.h"
#include "SimulatedLogOn.h"
#include "SmtpSink.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/library/LibraryConnection.h"
#include "engine/pipeline/DocumentPipeline.h"
#include "engine/pipeline/FilingStages.h"
#include "engine/runloop/RunLoop.h"
#include "platform/dmsim/LibraryCheck.h"
#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/Simulator.h"
#include "platform/mail/SmtpMailer.h"

namespace amb::test {
namespace {

using dmsim::Engine;

const QString kLibrary = QStringLiteral("MAINLIB");
const QDateTime kNow(QDate(2024, 5, 15), QTime(10, 0));

// How step k of a run fails.
enum class FaultMode { Statement, DmCall, TwoFaults, Stopped, StoppedAtCall };

bool CountsDmCalls(FaultMode mode) {
  return mode == FaultMode::DmCall || mode == FaultMode::StoppedAtCall;
}

const char* ModeName(FaultMode mode) {
  switch (mode) {
    case FaultMode::Statement:
      return "Statement";
    case FaultMode::DmCall:
      return "DmCall";
    case FaultMode::TwoFaults:
      return "TwoFaults";
    case FaultMode::Stopped:
      return "Stopped";
    case FaultMode::StoppedAtCall:
      return "StoppedAtCall";
  }
  return "";
}

// What a sweep files its document under.
struct SweepCase {
  const char* Name;
  Engine Db;
  bool Workspaces;         // the rule's own template, workspace level 1 for author and typist, mail
  bool WorkspaceProfiles;  // workspaces kept as profiles rather than registry rows
};

struct SweepParam {
  SweepCase Case;
  FaultMode Mode;
};

void PrintTo(const SweepParam& p, std::ostream* os) {
  *os << p.Case.Name << '/' << ModeName(p.Mode);
}

// The pipeline the program runs, noting what it last reported for each document.
class ReportingPipeline : public DocumentPipeline {
 public:
  explicit ReportingPipeline(FolderStages* next) : DocumentPipeline(next) {}
  bool ProcessDocument(SharedState& state, int Docnumber, int Parent, const QString& Document_Library,
                       const QVariant& Folder_Library) override {
    const bool filed =
        DocumentPipeline::ProcessDocument(state, Docnumber, Parent, Document_Library, Folder_Library);
    reported[Docnumber] = filed;
    return filed;
  }
  std::map<int, bool> reported;
};

struct RunResult {
  bool Reported = false;    // the pipeline gave True for every document
  bool Disposed = false;    // their queue rows are gone
  bool RowLost = false;     // a document's row is gone although the pipeline did not report it filed
  QString FailedStatement;  // the text of the statement (or the DM call) made to fail
  QStringList Breaches;
};

class Sweep : public ::testing::TestWithParam<SweepParam> {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsSet("SWEEP_KEEP"))
      dir.setAutoRemove(false), std::printf("kept in %s\n", qPrintable(dir.path()));
    Prepare();
  }

  // dmsim's own commands make the library; then the rule and the settings are set, and the
  // documents filed before the sweep's two are filed by a run without faults.
  void Prepare() {
    const SweepCase& c = GetParam().Case;
    const QString base = dir.path() + QStringLiteral("/base");
    ASSERT_EQ(Tool({QStringLiteral("init"), base, QStringLiteral("--engine"),
                    c.Db == Engine::Oracle ? QStringLiteral("oracle") : QStringLiteral("sqlserver")}),
              0);
    session = base + QStringLiteral("/session.ini");
    ASSERT_EQ(Tool({QStringLiteral("setup"), QStringLiteral("--session"), session}), 0);
    QString error;
    auto config = dmsim::SessionConfig::Load(session, &error);
    ASSERT_TRUE(config) << error.toStdString();
    baseConfig = *config;
    // Filed before: two memoranda, a pleading and an e-mail of one matter, by ALEE.
    ASSERT_NO_FATAL_FAILURE(AddDocuments(
        {{"Memo B", kMemo}, {"Memo C", kMemo}, {"Pleading", kPleading}, {"Mail", kEmail}}, kAlee, kAlee));
    ASSERT_NO_FATAL_FAILURE(SaveLibrary(true));
    const QString filer = NewWorkstation(QStringLiteral("prepare"));
    ASSERT_EQ(FileOnce(filer, 0).Breaches, QStringList());
    QFile::remove(baseConfig.Libraries[0].File);
    ASSERT_TRUE(QFile::copy(filer + QStringLiteral("/library.sqlite"), baseConfig.Libraries[0].File));
    // The sweep's two, written by JSMITH and typed by MJONES, who find the client in their workspaces
    // for the first time: a memorandum that goes first among the other two, a letter whose new folder
    // goes between the e-mail and the memoranda.
    ASSERT_NO_FATAL_FAILURE(
        AddDocuments({{"Memo A", kMemo}, {"Letter", kLetter}}, kJsmith, kMjones, &documents));
    ASSERT_NO_FATAL_FAILURE(SaveLibrary(false));
  }

  // Documents of matter 1001.0001 added through the DM objects (the trigger queues them), written and
  // typed by users other than the one running the program.
  void AddDocuments(const std::vector<std::pair<const char*, int>>& named, int author, int typist,
                    std::vector<int>* added = nullptr) {
    ASSERT_EQ(Tool({QStringLiteral("add-documents"), QString::number(named.size()),
                    QStringLiteral("--session"), session}),
              0);
    dmsim::Simulator sim(baseConfig);
    auto db = sim.Session()->Database(kLibrary);
    ASSERT_TRUE(db);
    const int last = db->Run(QStringLiteral("SELECT MAX(DOCNUMBER) FROM DOCSADM.PROFILE")).Rows[0][0].toInt();
    for (size_t i = 0; i < named.size(); ++i) {
      const int number = last - static_cast<int>(named.size() - 1 - i);
      ASSERT_TRUE(db->Run(QStringLiteral("UPDATE DOCSADM.PROFILE SET AUTHOR = ?1, TYPIST = ?2, MATTER = 60, "
                                         "DOCUMENTTYPE = ?3, DOCNAME = ?4 WHERE DOCNUMBER = ?5"),
                          {author, typist, named[i].second, QString::fromLatin1(named[i].first), number})
                      .Ok);
      if (added) added->push_back(number);
    }
  }

  // The rule, the settings (`settings`: the first time) and the library, saved as `prepared`.
  void SaveLibrary(bool settings) {
    const SweepCase& c = GetParam().Case;
    dmsim::Simulator sim(baseConfig);
    auto db = sim.Session()->Database(kLibrary);
    ASSERT_TRUE(db);
    const auto exec = [&](const QString& sql) { ASSERT_TRUE(db->Run(sql).Ok) << sql.toStdString(); };
    if (settings && c.Workspaces) {
      // A rule of its own: client \ document type folders, its own trustees, the client folder in the
      // author's and the typist's workspace "Clients" with a notice mail.
      SetRuleField(*db, QStringLiteral("RULE_VALUES"),
                   QStringLiteral("%APPLICATION.APPLICATION% <> 'FOLDER'"), 1);
      SetRuleField(*db, QStringLiteral("RULE_TEMPLATE"),
                   QStringLiteral("[%MATTER.CLIENT_ID.CLIENT_ID%] %MATTER.CLIENT_ID.CLIENT_NAME% %\\% "
                                  "%DOCUMENTTYPE.TYPE_ID%"));
      SetRuleField(*db, QStringLiteral("RULE_SECURITY"),
                   QStringLiteral("GROUP:CORPORATE = 127; USER:ALEE = 45"));
      SetRuleField(*db, QStringLiteral("RULE_WORKSPACE_AUTHOR"), QString(), 1);
      SetRuleField(*db, QStringLiteral("RULE_WORKSPACE_TYPIST"), QString(), 1);
      SetRuleField(*db, QStringLiteral("RULE_WORKSPACE_NAME"), QStringLiteral("Clients"));
      exec(QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, KEY_TYPE, "
                          "CHAR_VAL) VALUES ('AMBRELLIS', 'SETTINGS', 'EMAIL_SERVER', 1, '%1')")
               .arg(sink.Server()));
    }
    if (settings && c.WorkspaceProfiles)
      exec(QStringLiteral(
          "INSERT INTO DOCSADM.FORMS (SYSTEM_ID, FORM_NAME, FORM_TITLE, FORM_TYPE) VALUES (90, "
          "'WORKSPACE_PROF', 'Workspace', 'P')"));
    prepared = dir.path() + QStringLiteral("/prepared.sqlite");
    QFile::remove(prepared);
    ASSERT_TRUE(db->CopyInto(prepared).Ok);
  }

  void SetRuleField(dmsim::LibraryDatabase& db, const QString& key, const QString& text, int number = 0) {
    ASSERT_TRUE(db.Run(QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, "
                                      "KEY_TYPE, CHAR_VAL, INT_VAL) VALUES ('AMBRELLIS', ?1, ?2, 1, ?3, ?4)"),
                       {key, QStringLiteral("CLIENTS"), text.isEmpty() ? QVariant() : QVariant(text), number})
                    .Ok);
  }

  int Tool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral(DMSIM_TOOL), arguments);
    if (!tool.waitForFinished(120000)) return -1;
    if (tool.exitCode() != 0)
      ADD_FAILURE()
          << QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError()).toStdString();
    return tool.exitCode();
  }

  // A fresh workstation folder with its own copy of the prepared library.
  QString NewWorkstation(const QString& name) {
    const QString folder = dir.path() + u'/' + name;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/settings"));
    QFile::copy(prepared, folder + QStringLiteral("/library.sqlite"));
    return folder;
  }

  // One program run of "/G" on the workstation's library: start-up's connection, then "&Go!"; step
  // `failing` of the run (a statement or a DM call, counted from the click) fails as `mode` says,
  // nothing when 0. `steps` tells how many steps of the mode the run took.
  RunResult FileOnce(const QString& workstation, int failing, int* steps = nullptr,
                     FaultMode mode = FaultMode::Statement) {
    dmsim::SessionConfig config = baseConfig;
    config.Libraries[0].File = workstation + QStringLiteral("/library.sqlite");
    dmsim::Simulator sim(config);
    sim.Hooks().Clock = [] { return kNow; };
    FakeUi ui;
    ScriptedDialogs dialogs;
    SettingsStore settings(workstation + QStringLiteral("/settings"));
    mail::SmtpMailer mailer;
    SharedState state;
    state.Ui = &ui;
    state.Dialog = &dialogs;
    state.Settings = &settings;
    state.Clock = [] { return kNow; };
    state.Mail = &mailer;
    state.Program.MailAvailable = true;
    state.Program.LogFilePath = workstation + QStringLiteral("/Ambrellis.LOG");
    state.Program.MachineName = QStringLiteral("WS1");
    state.Program.CommandLine = QStringLiteral("/G");
    TickForRun(ui, kLibrary);
    amb::test::LogOnToSimulator(state, sim);
    RunResult result;
    if (!ConnectLibrary(state, kLibrary)) {
      result.Breaches << QStringLiteral("the library could not be connected");
      return result;
    }
    dmsim::SimHooks& hooks = sim.Hooks();
    const int before = hooks.StatementsSent();
    const int callsBefore = hooks.DmCallsMade();
    if (failing > 0) switch (mode) {
        case FaultMode::Statement:
          hooks.FailStatementNumber(before + failing);
          break;
        case FaultMode::DmCall:
          hooks.FailDmCallNumber(callsBefore + failing);
          break;
        case FaultMode::TwoFaults:
          hooks.FailFromStatementNumber(before + failing, dmsim::SimHooks::FaultsFrom::CleanUps);
          break;
        case FaultMode::Stopped:
          hooks.FailFromStatementNumber(before + failing, dmsim::SimHooks::FaultsFrom::Everything);
          break;
        case FaultMode::StoppedAtCall:
          hooks.StopAtDmCallNumber(callsBefore + failing);
          break;
      }
    FilingStages stages;
    ReportingPipeline pipeline(&stages);
    RunLoop(state, pipeline, RunLoopHooks{{}, {}, {}, [](int) {}, workstation, {}, {}, {}}).Button_Go_Click();
    if (steps)
      *steps = CountsDmCalls(mode) ? hooks.DmCallsMade() - callsBefore : hooks.StatementsSent() - before;
    auto db = sim.Session()->Database(kLibrary);
    result.Reported = result.Disposed = true;
    for (const int document : documents) {
      const bool filed = pipeline.reported.count(document) && pipeline.reported.at(document);
      const bool disposed = db->Run(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING "
                                                   "WHERE SID = %1 AND TABLE_NAME = 'PROFILE'")
                                        .arg(document))
                                .Rows[0][0]
                                .toInt() == 0;
      result.Reported = result.Reported && filed;
      result.Disposed = result.Disposed && disposed;
      result.RowLost = result.RowLost || (disposed && !filed);
    }
    if (CountsDmCalls(mode) && failing > 0 && callsBefore + failing <= hooks.DmCallsMade())
      result.FailedStatement = hooks.DmCalls[static_cast<size_t>(callsBefore + failing - 1)];
    for (const auto& s : hooks.Statements)
      if (!CountsDmCalls(mode) && result.FailedStatement.isEmpty() && s.Translated.isEmpty() &&
          s.ErrorText.contains(QLatin1String("deadlock")))
        result.FailedStatement = s.Text;
    if (failing > 0 && result.FailedStatement.isEmpty())
      result.FailedStatement =
          CountsDmCalls(mode) ? QStringLiteral("(no such call)") : QStringLiteral("NextKey(SYSTEMKEY)");
    result.Breaches = dmsim::CheckLibrary(*sim.Session(), kLibrary);
    return result;
  }

  // The library as the road leaves it, without the numbers its keys happened to give.
  QStringList EndState(const QString& workstation) {
    dmsim::SessionConfig config = baseConfig;
    config.Libraries[0].File = workstation + QStringLiteral("/library.sqlite");
    dmsim::Simulator sim(config);
    return NamedLibraryState(*sim.Session()->Database(kLibrary), config.Libraries[0].UserId);
  }

  // The notice mails the sink received since `from`, as recipient and text.
  QStringList Mails(size_t from) const {
    QStringList mails;
    const auto messages = sink.Messages();
    for (size_t i = from; i < messages.size(); ++i)
      mails << messages[i].To.join(u',') + QStringLiteral(": ") + messages[i].Body().trimmed();
    mails.sort();
    return mails;
  }

  static constexpr int kJsmith = 21;
  static constexpr int kMjones = 22;
  static constexpr int kAlee = 24;
  static constexpr int kMemo = 40;
  static constexpr int kLetter = 41;
  static constexpr int kPleading = 43;
  static constexpr int kEmail = 44;

  QTemporaryDir dir;
  SmtpSink sink;
  QString session;
  dmsim::SessionConfig baseConfig;
  QString prepared;
  std::vector<int> documents;  // the sweep's two
};

// Which k of `steps` this run sweeps: SWEEP_ONLY, all with SWEEP_ALL or `all`, else every
// SWEEP_STEP-th from an offset that differs per case and mode, so that CI covers other k in every case.
std::vector<int> SweptSteps(int steps, int salt, bool all) {
  if (const int only = qEnvironmentVariableIntValue("SWEEP_ONLY")) return {only};
  const int step = all || qEnvironmentVariableIsSet("SWEEP_ALL")
                       ? 1
                       : std::max(1, qEnvironmentVariableIntValue("SWEEP_STEP")
                                         ? qEnvironmentVariableIntValue("SWEEP_STEP")
                                         : 7);
  std::vector<int> ks;
  for (int k = 1 + salt % step; k <= steps; k += step) ks.push_back(k);
  if (step > 1 && steps > 0 && (ks.empty() || ks.back() != steps)) ks.push_back(steps);
  return ks;
}

TEST_P(Sweep, EveryFaultIsRetriedToTheFaultFreeEnd) {
  const SweepCase& c = GetParam().Case;
  const FaultMode mode = GetParam().Mode;
  const QString clean = NewWorkstation(QStringLiteral("clean"));
  int steps = 0;
  const size_t mailsBeforeReference = sink.Messages().size();
  const RunResult reference = FileOnce(clean, 0, &steps, mode);
  ASSERT_TRUE(reference.Reported && reference.Disposed)
      << "the run without faults did not file the documents";
  ASSERT_EQ(reference.Breaches, QStringList());
  const QStringList expected = EndState(clean);
  // Each add went before its chain's end: chains in name order tell that the sorts placed them.
  for (const char* order : {"MEMO: profile 'Memo A' .*> profile 'Memo B' .*> profile 'Memo C'",
                            "EMAIL .*> .*LETTER .*> .*MEMO .*> .*PLEADING"})
    ASSERT_FALSE(expected.filter(QRegularExpression(QString::fromLatin1(order))).isEmpty())
        << order << "\n"
        << expected.join(u'\n').toStdString();
  const QStringList expectedMails = Mails(mailsBeforeReference);
  // The author and the typist are told of their new workspace entries.
  if (c.Workspaces) {
    EXPECT_FALSE(expectedMails.filter(QStringLiteral("jsmith@example.com:")).isEmpty())
        << expectedMails.join(u'\n').toStdString();
    EXPECT_FALSE(expectedMails.filter(QStringLiteral("mjones@example.com:")).isEmpty())
        << expectedMails.join(u'\n').toStdString();
  }
  ASSERT_GT(steps, 0);
  // A single fault leaves the library sound at once; a stopped run or a failed clean-up may leave a
  // half-made thing for the next run to finish.
  const bool firstRunSound = mode == FaultMode::Statement || mode == FaultMode::DmCall;

  int unsound = 0;
  int filedCount = 0;
  int keptCount = 0;
  // A run makes few DM calls, and a stop at any one of them may leave a different half-made thing.
  const std::vector<int> ks =
      SweptSteps(steps, static_cast<int>(std::strlen(c.Name)) + static_cast<int>(mode),
                 mode == FaultMode::StoppedAtCall);
  std::printf("%s/%s: %d %s, %zu swept\n%4s  %-9s  %-9s  %s\n", c.Name, ModeName(mode), steps,
              CountsDmCalls(mode) ? "DM calls" : "statements", ks.size(), "k", "first run", "converged",
              CountsDmCalls(mode) ? "DM call" : "statement");
  for (const int k : ks) {
    const QString workstation = NewWorkstation(QStringLiteral("k%1").arg(k));
    const size_t mailsBefore = sink.Messages().size();
    const RunResult first = FileOnce(workstation, k, nullptr, mode);
    // What the first run left matters where it reported the document filed (and for the report).
    const QStringList afterFirst = first.Reported || first.Disposed ? EndState(workstation) : QStringList();
    // Reported filed: nothing may be missing; reported otherwise: the row must wait for a retry.
    const bool filed = first.Reported && first.Disposed;
    filed ? ++filedCount : ++keptCount;
    bool sound =
        (!firstRunSound || first.Breaches.isEmpty()) && (filed ? afterFirst == expected : !first.RowLost);
    const RunResult second = FileOnce(workstation, 0);
    const QStringList afterSecond = EndState(workstation);
    const QStringList mails = Mails(mailsBefore);
    const bool converged = second.Breaches.isEmpty() && afterSecond == expected && mails == expectedMails;
    sound = sound && converged;
    std::printf("%4d  %-9s  %-9s  %s%s\n", k,
                filed            ? "Filed"
                : first.Disposed ? "Disposed"
                                 : "Kept",
                converged ? "yes" : "no", first.FailedStatement.left(110).toUtf8().constData(),
                sound ? "" : "  [UNSOUND]");
    if (sound) continue;
    ++unsound;
    ADD_FAILURE() << ModeName(mode) << " step " << k << " failing: " << first.FailedStatement.toStdString()
                  << "\nfirst run: "
                  << (filed            ? "filed"
                      : first.Disposed ? "row disposed"
                                       : "row kept")
                  << ", breaches " << first.Breaches.join(u';').toStdString()
                  << "\nsecond run breaches: " << second.Breaches.join(u';').toStdString()
                  << "\nmails: " << mails.join(u'|').toStdString() << "\nafter first run:\n"
                  << afterFirst.join(u'\n').toStdString() << "\nafter second run:\n"
                  << afterSecond.join(u'\n').toStdString() << "\nexpected:\n"
                  << expected.join(u'\n').toStdString();
  }
  std::printf("%s/%s: %d steps, %zu swept (%d filed, %d kept), %d unsound\n", c.Name, ModeName(mode), steps,
              ks.size(), filedCount, keptCount, unsound);
}

const SweepCase kCases[] = {
    {"DefaultRuleSqlServer", Engine::SqlServer, false, false},
    {"DefaultRuleOracle", Engine::Oracle, false, false},
    {"WorkspaceRegistrySqlServer", Engine::SqlServer, true, false},
    {"WorkspaceRegistryOracle", Engine::Oracle, true, false},
    {"WorkspaceProfilesSqlServer", Engine::SqlServer, true, true},
    {"WorkspaceProfilesOracle", Engine::Oracle, true, true},
};

std::vector<SweepParam> AllParams() {
  std::vector<SweepParam> params;
  for (const FaultMode mode : {FaultMode::Statement, FaultMode::DmCall, FaultMode::TwoFaults,
                               FaultMode::Stopped, FaultMode::StoppedAtCall})
    for (const SweepCase& c : kCases) params.push_back({c, mode});
  return params;
}

INSTANTIATE_TEST_SUITE_P(RulesAndEngines, Sweep, ::testing::ValuesIn(AllParams()), [](const auto& info) {
  return std::string(info.param.Case.Name) + ModeName(info.param.Mode);
});

}  // namespace
}  // namespace amb::test
