// The whole road with nothing but the project's own commands: a simulated library set up headless,
// documents added through the DM objects (so the triggers queue them), and one unattended run that
// files every queued document into its client \ matter \ document type folders.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "DefaultStopSignals.h"
#include "FakeUi.h"
#include "LibraryDump.h"
#include "NamedLibraryState.h"
#include "ScriptedDialogs.h"
#include "SessionCheck.h"
#include "SimulatedLogOn.h"
#include "SmtpSink.h"
#include "common/MachineName.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/VisibleText.h"
#include "common/library/LibraryConnection.h"
#include "common/library/QueueItem.h"
#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/Simulator.h"
#include "platform/host/StationClaim.h"
#include "setup/LibraryRemoval.h"
#include "tools/workspaces/FolderCommandServices.h"

namespace {

using amb::dmsim::Engine;

const auto kEngineName = [](const ::testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::Oracle ? std::string("Oracle") : std::string("SqlServer");
};

class LockRowsReader;

class FilingRun : public ::testing::TestWithParam<Engine> {
 protected:
  FilingRun() {
    QDir().mkpath(Settings());
    QSettings trel(Settings() + QStringLiteral("/TREL.ini"), QSettings::IniFormat);
    trel.setValue(QStringLiteral("General/RegisterTrelClasses"), QStringLiteral("-1"));
  }

  void TearDown() override { EXPECT_EQ(amb::test::SessionBreaches(Session()).toStdString(), ""); }

  QString Settings() const { return dir.path() + QStringLiteral("/settings"); }
  QString Session() const { return dir.path() + QStringLiteral("/library/session.ini"); }
  QString Claims() const { return dir.path() + QStringLiteral("/claims"); }

  // A user of this machine of their own: settings and temporary folder.
  QProcessEnvironment UserEnvironment(const QString& user) const {
    const QString home = dir.path() + QStringLiteral("/users/") + user;
    QDir().mkpath(home + QStringLiteral("/settings"));
    QSettings trel(home + QStringLiteral("/settings/TREL.ini"), QSettings::IniFormat);
    trel.setValue(QStringLiteral("General/RegisterTrelClasses"), QStringLiteral("-1"));
    QProcessEnvironment environment = Environment();
    environment.insert(QStringLiteral("AMBRELLIS_SETTINGS_DIR"), home + QStringLiteral("/settings"));
    environment.insert(QStringLiteral("TEMP"), home);
    return environment;
  }

  QProcessEnvironment Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("AMBRELLIS_SETTINGS_DIR"), Settings());
    environment.insert(QStringLiteral("TEMP"), dir.path());
    // This machine's folder of station claims, which every user of it shares.
    environment.insert(QStringLiteral("AMBRELLIS_CLAIM_DIR"), Claims());
    environment.insert(QStringLiteral("AMBRELLIS_MONITOR_CHANNEL"), dir.path() + QStringLiteral("/monitor"));
    environment.insert(QStringLiteral("AMBRELLIS_DM"), Session());
    return environment;
  }

  // Runs a program to its end; its exit code, or -1 when it did not end in time.
  int Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(Environment());
    process.start(program, arguments);
    if (!process.waitForFinished(240000)) {
      process.kill();
      process.waitForFinished();
      return -1;
    }
    output += QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return process.exitCode();
  }
  int Dmsim(const QStringList& arguments) { return Run(QStringLiteral(DMSIM_TOOL), arguments); }

  QString LogPath() const {
    const QStringList logs =
        QDir(dir.path()).entryList({QStringLiteral("Ambrellis_Maintenance_*.LOG")}, QDir::Files);
    return logs.isEmpty() ? QString() : dir.filePath(logs.first());
  }
  QString Log() const {
    QFile file(LogPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  // The rows of a statement run on the session's first library, or on the library named.
  std::vector<std::vector<QString>> Rows(const QString& sql, const QString& library = QString()) {
    QString error;
    auto config = amb::dmsim::SessionConfig::Load(Session(), &error);
    EXPECT_TRUE(config) << error.toStdString();
    std::vector<std::vector<QString>> rows;
    if (!config) return rows;
    amb::dmsim::Simulator sim(*config);
    auto db = sim.Session()->Database(library.isEmpty() ? config->Libraries.front().Name : library);
    const auto result = db->Run(sql);
    EXPECT_TRUE(result.Ok) << sql.toStdString() << " -> " << result.Message.toStdString();
    for (const auto& row : result.Rows) {
      std::vector<QString> values;
      for (const auto& v : row) values.push_back(v.toString());
      rows.push_back(values);
    }
    return rows;
  }

  // One folder per client, matter and document type met, and the top folder.
  QString ExpectedFolders() {
    return Rows(QStringLiteral(
        "SELECT 1 + "
        "(SELECT COUNT(DISTINCT M.CLIENT_ID) FROM DOCSADM.PROFILE P JOIN DOCSADM.MATTER M ON M.SYSTEM_ID = P.MATTER) + "
        "(SELECT COUNT(DISTINCT MATTER) FROM DOCSADM.PROFILE WHERE MATTER IS NOT NULL) + "
        "(SELECT COUNT(*) FROM (SELECT DISTINCT MATTER, "
        "DOCUMENTTYPE FROM DOCSADM.PROFILE WHERE MATTER IS NOT NULL))"))[0][0];
  }

  // A library of the test's engine, set up, with `documents` new documents queued (`options` go to
  // the simulator's add-documents).
  void PrepareLibrary(int documents, const QStringList& options = {}) {
    const QString engine =
        GetParam() == Engine::Oracle ? QStringLiteral("oracle") : QStringLiteral("sqlserver");
    ASSERT_EQ(Dmsim({QStringLiteral("init"), dir.path() + QStringLiteral("/library"),
                     QStringLiteral("--engine"), engine}),
              0)
        << output.toStdString();
    ASSERT_EQ(Dmsim({QStringLiteral("setup"), QStringLiteral("--session"), Session()}), 0)
        << output.toStdString();
    ASSERT_EQ(Dmsim(QStringList{QStringLiteral("add-documents"), QString::number(documents)} + options +
                    QStringList{QStringLiteral("--session"), Session()}),
              0)
        << output.toStdString();
  }

  QString Waiting() { return Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING"))[0][0]; }

  QString ProductSettingsFile() const {
    return Settings() + QStringLiteral("/Ambrellis Ruruvidodav For OpenText eDOCS.ini");
  }

  static bool HostNamesCanBeFaked() {
    return QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("--uts"), QStringLiteral("true")}) ==
           0;
  }

  // A copy of the program on a host of the given name, with a temporary folder (its log) of its own.
  void StartOnHost(QProcess& copy, const char* host, const QString& switches) {
    QProcessEnvironment environment = Environment();
    const QString temp = dir.path() + u'/' + QLatin1String(host);
    QDir().mkpath(temp);
    environment.insert(QStringLiteral("TEMP"), temp);
    copy.setProcessEnvironment(environment);
    copy.start(QStringLiteral("unshare"),
               {QStringLiteral("--uts"), QStringLiteral("sh"), QStringLiteral("-c"),
                QStringLiteral("hostname %1 && exec \"$0\" %2").arg(QLatin1String(host), switches),
                QStringLiteral(AMBRELLIS_BINARY)});
  }

  bool StartedOnHost(const char* host) const {
    const QString temp = dir.path() + u'/' + QLatin1String(host);
    for (const QString& log : QDir(temp).entryList({QStringLiteral("Ambrellis_Maintenance_*.LOG")})) {
      QFile file(temp + u'/' + log);
      if (file.open(QIODevice::ReadOnly) && file.readAll().contains("completed startup sequence"))
        return true;
    }
    return false;
  }

  // The logs of the copies started on the host.
  QString LogsOn(const char* host) const {
    const QString folder = dir.path() + u'/' + QLatin1String(host);
    QString text;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("Ambrellis_Maintenance_*.LOG")})) {
      QFile file(folder + u'/' + name);
      if (file.open(QIODevice::ReadOnly)) text += QString::fromUtf8(file.readAll());
    }
    return text;
  }

  // A station looping on the host is killed outright at the first folder lock it is seen to hold,
  // started again under its name where the lock was given back before the kill.
  void KillStationHoldingALock(const char* host, LockRowsReader& locks);

  // A library of 400 documents, HOST-B killed outright while it holds a folder's lock (the lock rows
  // read through `locks`), and HOST-A started looping beside what it left.
  void StartBesideAKilledStation(std::optional<LockRowsReader>& locks, QProcess& survivor);

  // Waits for the copy on the host to log `met`; more documents go to every folder until it does.
  void AwaitInLogOf(const char* host, const QRegularExpression& met) {
    for (int added = 0; added < 4 && !LogsOn(host).contains(met); ++added) {
      for (QDeadlineTimer deadline(30000); !LogsOn(host).contains(met) && !deadline.hasExpired();)
        QThread::msleep(20);
      if (!LogsOn(host).contains(met)) {
        ASSERT_EQ(Dmsim({QStringLiteral("add-documents"), QStringLiteral("200"), QStringLiteral("--session"),
                         Session()}),
                  0);
      }
    }
    ASSERT_TRUE(LogsOn(host).contains(met)) << host << " never logged " << met.pattern().toStdString();
  }

  // The killed station's machine starts again, for one run (a looping copy stored its loop): its
  // batch is filed.
  void RunKilledStationAgain(const char* host) {
    QSettings(ProductSettingsFile(), QSettings::IniFormat)
        .setValue(QStringLiteral("General/Loop"), QStringLiteral("0"));
    QProcess again;
    StartOnHost(again, host, QStringLiteral("/G /X"));
    ASSERT_TRUE(again.waitForFinished(240000));
    EXPECT_EQ(again.exitCode(), 0) << again.readAllStandardError().toStdString();
  }

  // "Remove a Library" on the session's library, as the menu runs it, its question answered Yes.
  void RemoveLibraryFromTheMenu() {
    QString error;
    auto config = amb::dmsim::SessionConfig::Load(Session(), &error);
    ASSERT_TRUE(config) << error.toStdString();
    amb::dmsim::Simulator sim(*config);
    amb::test::FakeUi ui;
    amb::test::ScriptedDialogs dialogs;
    amb::SettingsStore settings(dir.path() + QStringLiteral("/remover"));
    amb::SharedState state;
    state.Ui = &ui;
    state.Dialog = &dialogs;
    state.Settings = &settings;
    state.Program.LogFilePath = dir.path() + QStringLiteral("/Remove.LOG");
    amb::test::LogOnToSimulator(state, sim);
    ASSERT_TRUE(amb::ConnectLibrary(state, config->Libraries.front().Name));
    dialogs.Expect(amb::BoxAnswer::Yes);
    dialogs.Expect(amb::BoxAnswer::Ok);
    amb::MNAmbrellisRemove_Click(state);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_TRUE(dialogs.boxes[1].text.contains(QLatin1String("were successfully removed")))
        << dialogs.boxes[1].text.toStdString();
  }

  // The other copy: one run on HOST-A with logging off, to its end.
  void RunQuietCopyOnHostA() {
    QProcess quiet;
    StartOnHost(quiet, "HOST-A", QStringLiteral("/G /X /NV"));
    ASSERT_TRUE(quiet.waitForFinished(240000));
    EXPECT_EQ(quiet.exitCode(), 0) << quiet.readAllStandardError().toStdString();
  }

  // A copy looping with "/G /L" on the host, once it has filed the queue and waits for its next round.
  void StartLoopingCopyOn(const char* host, QProcess& looping) {
    StartOnHost(looping, host, QStringLiteral("/G /L"));
    for (QDeadlineTimer deadline(120000); !StartedOnHost(host) && !deadline.hasExpired();)
      QThread::msleep(50);
    ASSERT_TRUE(StartedOnHost(host)) << looping.readAllStandardError().toStdString();
    for (QDeadlineTimer deadline(120000); Waiting() != QStringLiteral("0") && !deadline.hasExpired();)
      QThread::msleep(50);
    ASSERT_EQ(Waiting(), QStringLiteral("0"));
  }

  // A stop is said in the exit code wherever it finds the program.
  void StopLoopingCopy(QProcess& looping) {
    ::kill(static_cast<pid_t>(looping.processId()), SIGTERM);
    ASSERT_TRUE(looping.waitForFinished(120000)) << "the looping run went on";
    EXPECT_EQ(looping.exitCode(), 3) << looping.readAllStandardError().toStdString();
  }

  // What a clear beside a run may leave that nobody finds: system folders with no link into them and
  // no root entry, documents filed only in folders that no root entry leads to and no longer queued,
  // and documents filed twice.
  QStringList StrandedItems() {
    QStringList left;
    for (const auto& row : Rows(QStringLiteral(
             "SELECT F.DOCNUMBER FROM DOCSADM.FOLDER F "
             "WHERE UPPER(F.PATH) LIKE 'AMBRELLIS%' "
             "AND NOT EXISTS (SELECT 1 FROM DOCSADM.FOLDER_ITEM I WHERE I.DOCNUMBER = F.DOCNUMBER) "
             "AND NOT EXISTS (SELECT 1 FROM DOCSADM.ROOT_OBJECT R WHERE R.DOCNUMBER = F.DOCNUMBER)")))
      left << QStringLiteral("system folder %1 reached by nothing").arg(row[0]);
    for (
        const auto& row : Rows(QStringLiteral(
            "WITH RECURSIVE REACHED(D) AS "
            "(SELECT DOCNUMBER FROM DOCSADM.ROOT_OBJECT UNION SELECT I.DOCNUMBER FROM DOCSADM.FOLDER_ITEM I, "
            "REACHED WHERE I.PARENT = REACHED.D) SELECT P.DOCNUMBER FROM DOCSADM.PROFILE P "
            "WHERE UPPER(TRIM(P.ITEM_TYPE)) <> 'F' "
            "AND EXISTS (SELECT 1 FROM DOCSADM.FOLDER_ITEM I WHERE I.DOCNUMBER = P.DOCNUMBER) "
            "AND NOT EXISTS (SELECT 1 FROM DOCSADM.FOLDER_ITEM I, "
            "REACHED WHERE I.DOCNUMBER = P.DOCNUMBER AND I.PARENT = REACHED.D) "
            "AND NOT EXISTS (SELECT 1 FROM DOCSADM.NEEDS_FOLDERING Q WHERE Q.SID = P.DOCNUMBER)")))
      left << QStringLiteral("document %1 filed only where nothing leads").arg(row[0]);
    for (const auto& row : Rows(QStringLiteral(
             "SELECT I.DOCNUMBER FROM DOCSADM.FOLDER_ITEM I, DOCSADM.PROFILE P "
             "WHERE P.DOCNUMBER = I.DOCNUMBER AND UPPER(TRIM(P.ITEM_TYPE)) <> 'F' GROUP BY I.DOCNUMBER "
             "HAVING COUNT(*) > 1")))
      left << QStringLiteral("document %1 filed twice").arg(row[0]);
    return left;
  }

  // One rule field of the rule `ruleName`.
  void SetRuleField(const QString& ruleName, const char* field, const QString& text, int number) {
    const auto literal = [](const QString& value) {
      return QString(value).replace(u'\'', QStringLiteral("''"));
    };
    Rows(QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, KEY_TYPE, "
                        "CHAR_VAL, INT_VAL) VALUES ('AMBRELLIS', '%1', '%2', 1, '%3', %4)")
             .arg(QLatin1String(field), literal(ruleName), literal(text), QString::number(number)));
  }

  // One rule, in place of the default rule, files every document by `folderTemplate`, with the
  // trustees of `security` (none when empty).
  void FileByTemplate(const QString& folderTemplate, const QString& security = QString(),
                      const QString& ruleName = QStringLiteral("CLIENTS")) {
    SetRuleField(ruleName, "RULE_VALUES", QStringLiteral("%APPLICATION.APPLICATION% <> 'FOLDER'"), 1);
    SetRuleField(ruleName, "RULE_TEMPLATE", folderTemplate, 0);
    if (!security.isEmpty()) SetRuleField(ruleName, "RULE_SECURITY", security, 0);
  }

  // One field of the rule "CLIENTS".
  void RuleField(const char* field, const QString& text, int number) {
    SetRuleField(QStringLiteral("CLIENTS"), field, text, number);
  }

  // A new library of `documents` in the place of the one before, and a new day's log.
  void PrepareLibraryAgain(int documents) {
    ASSERT_TRUE(QDir(dir.path() + QStringLiteral("/library")).removeRecursively());
    QFile::remove(LogPath());
    ASSERT_NO_FATAL_FAILURE(PrepareLibrary(documents));
  }

  // Each folder `folderTemplate` makes goes into its author's workspace "Clients", with a notice mail.
  void FileIntoAuthorsWorkspace(const QString& folderTemplate) {
    FileByTemplate(folderTemplate);
    RuleField("RULE_WORKSPACE_NAME", QStringLiteral("Clients"), 0);
    RuleField("RULE_WORKSPACE_AUTHOR", QString(), 1);
  }

  // The mail server the library's notices go through.
  void MailServer(const QString& server) {
    Rows(
        QStringLiteral("DELETE FROM DOCSADM.TREL_SETTINGS "
                       "WHERE SECTION_KEY = 'SETTINGS' AND SUB_KEY = 'EMAIL_SERVER'"));
    Rows(QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, KEY_TYPE, "
                        "CHAR_VAL) VALUES ('AMBRELLIS', 'SETTINGS', 'EMAIL_SERVER', 1, '%1')")
             .arg(server));
  }

  // The library by names: folders, chains in order, links, trustees, workspace rows, the queue.
  QStringList NamedState() {
    QString error;
    const auto config = amb::dmsim::SessionConfig::Load(Session(), &error);
    EXPECT_TRUE(config) << error.toStdString();
    if (!config) return {};
    amb::dmsim::Simulator sim(*config);
    const auto& library = config->Libraries.front();
    return amb::test::NamedLibraryState(*sim.Session()->Database(library.Name), library.UserId);
  }

  // Two workstations of their own host names run "/G" at the same moment, round after round until
  // the queue is empty.
  void RunTwoStations() {
    for (int round = 0; round < 20 && Waiting() != QStringLiteral("0"); ++round) {
      std::vector<std::unique_ptr<QProcess>> stations;
      for (const char* name : {"STATION-A", "STATION-B"}) {
        auto station = std::make_unique<QProcess>();
        QProcessEnvironment environment = Environment();
        environment.insert(QStringLiteral("TEMP"), dir.path() + u'/' + QLatin1String(name));
        QDir().mkpath(dir.path() + u'/' + QLatin1String(name));
        station->setProcessEnvironment(environment);
        station->start(QStringLiteral("unshare"),
                       {QStringLiteral("--uts"), QStringLiteral("sh"), QStringLiteral("-c"),
                        QStringLiteral("hostname %1 && exec \"$0\" /G /X /NV").arg(QLatin1String(name)),
                        QStringLiteral(AMBRELLIS_BINARY)});
        stations.push_back(std::move(station));
      }
      // Meeting the other station is no fault: a folder it is creating makes a document wait for
      // the next round, and the run ends as one that went well. The rounds go on until the queue is
      // empty.
      for (auto& station : stations) {
        ASSERT_TRUE(station->waitForFinished(240000));
        EXPECT_EQ(station->exitCode(), 0) << station->readAllStandardError().toStdString();
      }
    }
  }

  // Outside /tmp, so that a copy started with a /tmp of its own still reaches the library.
  QTemporaryDir dir{QDir(QStringLiteral("/var/tmp")).exists()
                        ? QStringLiteral("/var/tmp/ambrellis-run-XXXXXX")
                        : QDir::tempPath() + QStringLiteral("/ambrellis-run-XXXXXX")};
  QString output;
};

TEST_P(FilingRun, GoFilesEveryQueuedDocumentOnceUnderClientMatterAndType) {
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(30));
  const auto queued = Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING"));
  ASSERT_EQ(queued[0][0], QStringLiteral("30"));

  ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}), 0)
      << output.toStdString() << Log().toStdString();

  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING"))[0][0], QStringLiteral("0"))
      << Log().toStdString();
  // Each document once, in the folder of its type, under its matter, under its client.
  const auto filed = Rows(
      QStringLiteral("SELECT P.DOCNUMBER, COUNT(FI.SYSTEM_ID), MIN(T.DOCNAME), MIN(DT.TYPE_ID), "
                     "MIN(M.DOCNAME), MIN(MA.MATTER_NAME), MIN(C.DOCNAME), MIN(CL.CLIENT_NAME) "
                     "FROM DOCSADM.PROFILE P JOIN DOCSADM.APPS A "
                     "ON A.SYSTEM_ID = P.APPLICATION AND A.APPLICATION <> 'FOLDER' "
                     "JOIN DOCSADM.DOCUMENTTYPES DT ON DT.SYSTEM_ID = P.DOCUMENTTYPE JOIN DOCSADM.MATTER "
                     "MA ON MA.SYSTEM_ID = P.MATTER JOIN DOCSADM.CLIENT CL ON CL.SYSTEM_ID = MA.CLIENT_ID "
                     "LEFT JOIN DOCSADM.FOLDER_ITEM FI "
                     "ON FI.DOCNUMBER = P.DOCNUMBER AND FI.NODE_TYPE <> 'F' LEFT JOIN DOCSADM.PROFILE T "
                     "ON T.DOCNUMBER = FI.PARENT LEFT JOIN DOCSADM.FOLDER_ITEM FT "
                     "ON FT.DOCNUMBER = FI.PARENT AND FT.NODE_TYPE = 'F' LEFT JOIN DOCSADM.PROFILE M "
                     "ON M.DOCNUMBER = FT.PARENT LEFT JOIN DOCSADM.FOLDER_ITEM FM "
                     "ON FM.DOCNUMBER = FT.PARENT AND FM.NODE_TYPE = 'F' LEFT JOIN DOCSADM.PROFILE C "
                     "ON C.DOCNUMBER = FM.PARENT GROUP BY P.DOCNUMBER"));
  ASSERT_EQ(filed.size(), 30u);
  for (const auto& row : filed) {
    SCOPED_TRACE(row[0].toStdString());
    EXPECT_EQ(row[1], QStringLiteral("1"));
    EXPECT_EQ(row[2], row[3]);
    EXPECT_TRUE(row[4].endsWith(u' ' + row[5])) << row[4].toStdString();
    EXPECT_TRUE(row[6].endsWith(u' ' + row[7])) << row[6].toStdString();
  }
  // One folder per client, matter and type met, and the top folder; all of them the system's.
  const auto folders =
      Rows(QStringLiteral("SELECT COUNT(*), "
                          "SUM(CASE WHEN PATH = 'AMBRELLIS ***DEFAULT RULE***' THEN 1 ELSE 0 END) "
                          "FROM DOCSADM.FOLDER"));
  EXPECT_EQ(folders[0][0], ExpectedFolders());
  EXPECT_EQ(folders[0][1], folders[0][0]);
}

// A rule's name marks every folder it makes, and a workspace's name names the workspace, as written:
// a "%1" or "%2" in either is no place for another value. Every document is filed once, and the
// closing line counts no error.
TEST_P(FilingRun, NamesHoldingPercentSignsAndDigitsStayAsWritten) {
  const struct {
    const char* rule;
    const char* workspace;  // the author's workspace, kept in the registry; none when empty
  } cases[] = {
      {"RULE %1 AT 50%", ""},
      {"FEES 50%2", ""},
      {"%2%", ""},
      {"CLIENTS", "WS Rule %1 at 50%"},
  };
  for (const auto& c : cases) {
    const QString rule = QString::fromLatin1(c.rule);
    const QString workspace = QString::fromLatin1(c.workspace);
    SCOPED_TRACE(rule.toStdString() + " / " + workspace.toStdString());
    ASSERT_NO_FATAL_FAILURE(PrepareLibraryAgain(20));
    FileByTemplate(QStringLiteral("Types %\\% %DOCUMENTTYPE.TYPE_ID%"), QString(), rule);
    if (!workspace.isEmpty()) {
      SetRuleField(rule, "RULE_WORKSPACE_NAME", workspace, 0);
      SetRuleField(rule, "RULE_WORKSPACE_AUTHOR", QString(), 1);
    }

    ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY),
                  {QStringLiteral("/G"), QStringLiteral("/X"), QStringLiteral("/V")}),
              0)
        << output.toStdString() << Log().toStdString();

    EXPECT_EQ(Waiting(), QStringLiteral("0"));
    const auto folders =
        Rows(QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN PATH = 'AMBRELLIS %1' THEN 1 ELSE 0 END) "
                            "FROM DOCSADM.FOLDER")
                 .arg(rule));
    EXPECT_GE(folders[0][0].toInt(), 2);
    EXPECT_EQ(folders[0][1], folders[0][0]);
    EXPECT_EQ(
        Rows(QStringLiteral(
            "SELECT COUNT(*) FROM DOCSADM.PROFILE P JOIN DOCSADM.APPS A "
            "ON A.SYSTEM_ID = P.APPLICATION WHERE A.APPLICATION <> 'FOLDER' "
            "AND (SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM FI WHERE FI.DOCNUMBER = P.DOCNUMBER AND FI.NODE_TYPE <> 'F') <> 1"))
            [0][0],
        QStringLiteral("0"));
    if (!workspace.isEmpty()) {
      // Each author of the filed documents has one workspace of that name, and its name row says it.
      const auto named =
          Rows(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT ENTITYID) FROM DOCSADM.REGISTRY "
                              "WHERE NAME LIKE 'WS-%' AND DATA = '%1'")
                   .arg(workspace));
      EXPECT_GE(named[0][0].toInt(), 1);
      EXPECT_EQ(named[0][1], named[0][0]);
      EXPECT_EQ(
          Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.REGISTRY WHERE NAME = 'NAME' AND DATA = '%1'")
                   .arg(workspace))[0][0],
          named[0][0]);
    }
    EXPECT_TRUE(Log().contains(QStringLiteral("folder(s) added with 0 error(s).")));
    EXPECT_EQ(amb::test::SessionBreaches(Session()).toStdString(), "");
  }
}

// Client names that hold texts the SQL runner rewrites in a statement's code are values all the way:
// every document is filed, under a client folder named "[id] " and the name as the folder rules
// make it (a "%" reads " pct. "), and the queue is empty.
// Two libraries ticked, each filing by document type, in batches smaller than the queue: the
// filing of a new folder's first document claims the like documents still waiting and files them
// with it. None of them filed goes back to waiting, and the closing line names none left queued.
TEST_P(FilingRun, ARunOverTwoTickedLibrariesLeavesNoFiledDocumentQueued) {
  const QString engine =
      GetParam() == Engine::Oracle ? QStringLiteral(":oracle") : QStringLiteral(":sqlserver");
  const QStringList libraries = {QStringLiteral("MAINLIB"), QStringLiteral("SECONDLIB")};
  ASSERT_EQ(Dmsim({QStringLiteral("init"), dir.path() + QStringLiteral("/library"),
                   QStringLiteral("--libraries"), libraries.join(engine + u',') + engine}),
            0)
      << output.toStdString();
  for (const QString& library : libraries) {
    const QStringList where = {QStringLiteral("--library"), library, QStringLiteral("--session"), Session()};
    ASSERT_EQ(Dmsim(QStringList{QStringLiteral("setup")} + where), 0) << output.toStdString();
    ASSERT_EQ(Dmsim(QStringList{QStringLiteral("add-documents"), QStringLiteral("30")} + where), 0)
        << output.toStdString();
    // The rule files by document type alone, so that many documents share a folder, and files the
    // like documents waiting in the queue with the first one of a new folder.
    for (const auto& [field, text, value, type] :
         {std::tuple{"RULE_VALUES", "%APPLICATION.APPLICATION% <> ''FOLDER''", 1, 1},
          std::tuple{"RULE_TEMPLATE", "Types %\\% %DOCUMENTTYPE.TYPE_ID%", 0, 1},
          std::tuple{"RULE_RETROACTIVE", "", 1, 2}})
      ASSERT_EQ(
          Dmsim(QStringList{QStringLiteral("sql"),
                            QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, "
                                           "SUB_KEY, KEY_TYPE, CHAR_VAL, INT_VAL) "
                                           "VALUES ('AMBRELLIS', '%1', 'CLIENTS', %2, '%3', %4)")
                                .arg(QLatin1String(field), QString::number(type), QLatin1String(text),
                                     QString::number(value))} +
                where),
          0)
          << output.toStdString();
  }
  QSettings options(Settings() + QStringLiteral("/Ambrellis Ruruvidodav For OpenText eDOCS.ini"),
                    QSettings::IniFormat);
  options.setValue(QStringLiteral("General/BatchSize"), QStringLiteral("5"));
  options.sync();
  ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}), 0)
      << output.toStdString() << Log().toStdString();
  const QString log = Log();
  for (const QString& library : libraries)
    EXPECT_TRUE(log.contains(QRegularExpression(
        QStringLiteral("Processing [0-9]*[2-9] document\\(s\\) in the queue in library %1 that "
                       "match the same rule")
            .arg(library))))
        << library.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("were not filed and wait in the queue"))) << log.toStdString();
  for (const QString& library : libraries) {
    output.clear();
    ASSERT_EQ(Dmsim({QStringLiteral("sql"),
                     QStringLiteral(
                         "SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING NF "
                         "WHERE EXISTS (SELECT 1 FROM DOCSADM.FOLDER_ITEM FI WHERE FI.DOCNUMBER = NF.SID)"),
                     QStringLiteral("--library"), library, QStringLiteral("--session"), Session()}),
              0);
    EXPECT_TRUE(output.startsWith(QStringLiteral("\n0\n")))
        << library.toStdString() << ": " << output.toStdString();
  }
}

TEST_P(FilingRun, ClientNamesHoldingStatementTextsNameTheirFoldersExactly) {
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(12));
  const struct {
    const char* name;
    const char* folder;  // after "[id] "
  } names[] = {
      {"Smith '' Jones {owner}", "Smith '' Jones {owner}"},
      {"Cobalt [OWNER] != '' 100%_", "Cobalt [OWNER] != '' 100 pct. _"},
      {"Elm <> Birch {OWNER} GETUTCDATE()", "Elm <> Birch {OWNER} GETUTCDATE()"},
  };
  const auto clients = Rows(QStringLiteral(
      "SELECT DISTINCT M.CLIENT_ID FROM DOCSADM.PROFILE P JOIN DOCSADM.MATTER M ON M.SYSTEM_ID = P.MATTER "
      "ORDER BY M.CLIENT_ID"));
  ASSERT_GE(clients.size(), std::size(names));
  std::map<QString, QString> expectedFolder;  // client SYSTEM_ID -> folder name
  for (size_t i = 0; i < std::size(names); ++i) {
    const QString name = QString::fromUtf8(names[i].name);
    Rows(QStringLiteral("UPDATE DOCSADM.CLIENT SET CLIENT_NAME = '%1' WHERE SYSTEM_ID = %2")
             .arg(QString(name).replace(u'\'', QStringLiteral("''")), clients[i][0]));
    const QString id = Rows(
        QStringLiteral("SELECT CLIENT_ID FROM DOCSADM.CLIENT WHERE SYSTEM_ID = %1").arg(clients[i][0]))[0][0];
    expectedFolder[clients[i][0]] = QStringLiteral("[%1] %2").arg(id, QString::fromUtf8(names[i].folder));
  }

  ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}), 0)
      << output.toStdString() << Log().toStdString();

  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING"))[0][0], QStringLiteral("0"))
      << Log().toStdString();
  // The client folder of each document: the parent of the parent of the folder it is filed in.
  const auto filed = Rows(
      QStringLiteral("SELECT P.DOCNUMBER, M.CLIENT_ID, C.DOCNAME FROM DOCSADM.PROFILE P "
                     "JOIN DOCSADM.APPS A ON A.SYSTEM_ID = P.APPLICATION AND A.APPLICATION <> 'FOLDER' "
                     "JOIN DOCSADM.MATTER M ON M.SYSTEM_ID = P.MATTER "
                     "LEFT JOIN DOCSADM.FOLDER_ITEM FI ON FI.DOCNUMBER = P.DOCNUMBER AND FI.NODE_TYPE <> 'F' "
                     "LEFT JOIN DOCSADM.FOLDER_ITEM FT ON FT.DOCNUMBER = FI.PARENT AND FT.NODE_TYPE = 'F' "
                     "LEFT JOIN DOCSADM.FOLDER_ITEM FM ON FM.DOCNUMBER = FT.PARENT AND FM.NODE_TYPE = 'F' "
                     "LEFT JOIN DOCSADM.PROFILE C ON C.DOCNUMBER = FM.PARENT ORDER BY P.DOCNUMBER"));
  ASSERT_EQ(filed.size(), 12u);
  size_t named = 0;
  for (const auto& row : filed) {
    const auto expected = expectedFolder.find(row[1]);
    if (expected == expectedFolder.end()) continue;
    ++named;
    EXPECT_EQ(row[2].toStdString(), expected->second.toStdString()) << "document " << row[0].toStdString();
  }
  EXPECT_GE(named, std::size(names));
}

// A filed document whose profile is edited (checked out, changed and checked in) comes back through
// the queue and is found filed; the trustees an administrator took away in between stay away.
TEST_P(FilingRun, AnEditedDocumentKeepsTheTrusteesTheAdministratorLeftIt) {
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(3));
  ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}), 0)
      << output.toStdString() << Log().toStdString();
  const QString document =
      Rows(QStringLiteral("SELECT MIN(DOCNUMBER) FROM DOCSADM.FOLDER_ITEM WHERE NODE_TYPE <> 'F'"))[0][0];
  const QString thing =
      QStringLiteral("(SELECT SYSTEM_ID FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1)").arg(document);
  const QString trustees =
      QStringLiteral(
          "SELECT PERSONORGROUP, ACCESSRIGHTS FROM DOCSADM.SECURITY WHERE THING = %1 ORDER "
          "BY PERSONORGROUP")
          .arg(thing);
  auto rows = Rows(trustees);
  ASSERT_GE(rows.size(), 3u) << Log().toStdString();
  Rows(QStringLiteral("DELETE FROM DOCSADM.SECURITY WHERE THING = %1 AND PERSONORGROUP IN (%2, %3)")
           .arg(thing, rows[1][0], rows[2][0]));
  rows.erase(rows.begin() + 1, rows.begin() + 3);
  Rows(QStringLiteral("UPDATE DOCSADM.PROFILE SET STATUS = 3 WHERE DOCNUMBER = %1").arg(document));
  Rows(QStringLiteral("UPDATE DOCSADM.PROFILE SET ABSTRACT = 'Edited', "
                      "LAST_PRF_EDIT_DATE = '2031-05-06 07:08:09', STATUS = 0 WHERE DOCNUMBER = %1")
           .arg(document));
  ASSERT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING"))[0][0], QStringLiteral("1"));

  ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}), 0)
      << output.toStdString() << Log().toStdString();
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING"))[0][0], QStringLiteral("0"));
  EXPECT_EQ(Rows(trustees), rows) << Log().toStdString();
}

// Two users of one machine start an unattended run each: the machine's name is worked by one of them
// only; the other is refused before it touches a row and names the copy that holds the name.
TEST_P(FilingRun, ASecondCopyOnTheSameMachineIsRefusedItsRun) {
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(300, {QStringLiteral("--seed"), QStringLiteral("7")}));

  // The second starts a moment after the first; either may reach Go first.
  QProcess copies[2];
  qint64 processes[2] = {};
  for (int i = 0; i < 2; ++i) {
    if (i == 1) QThread::msleep(300);
    copies[i].setProcessEnvironment(UserEnvironment(QStringLiteral("user%1").arg(i)));
    copies[i].start(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")});
    ASSERT_TRUE(copies[i].waitForStarted());
    processes[i] = copies[i].processId();
  }
  QString errors[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(copies[i].waitForFinished(240000));
    errors[i] = QString::fromLocal8Bit(copies[i].readAllStandardError());
  }
  const int refused = copies[0].exitCode() == 2 ? 0 : 1;
  const int worked = 1 - refused;
  EXPECT_EQ(copies[refused].exitCode(), 2) << errors[refused].toStdString();
  EXPECT_EQ(copies[worked].exitCode(), 0) << errors[worked].toStdString();
  EXPECT_TRUE(errors[refused].contains(
      QStringLiteral(
          "Error: Another copy of Ambrellis Ruruvidodav For OpenText eDOCS is working as station %1 "
          "on this machine (process %2 of user ")
          .arg(amb::QueueStationName(amb::GetMachineName()), QString::number(processes[worked]))))
      << errors[refused].toStdString();

  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING"))[0][0], QStringLiteral("0"));
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM (SELECT DOCNUMBER, "
                                "PARENT FROM DOCSADM.FOLDER_ITEM GROUP BY DOCNUMBER, "
                                "PARENT HAVING COUNT(*) > 1) D"))[0][0],
            QStringLiteral("0"));
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM WHERE NODE_TYPE <> 'F'"))[0][0],
            QStringLiteral("300"));
}

// A rule "CLIENTS" that files every document by one folder template, on documents whose values the
// test writes.
class FolderNameRun : public FilingRun {
 protected:
  static constexpr int kDocuments = 4;

  // The documents (not folders), in number order.
  QStringList Documents() {
    QStringList documents;
    for (const auto& row : Rows(QStringLiteral(
             "SELECT P.DOCNUMBER FROM DOCSADM.PROFILE P JOIN DOCSADM.APPS A "
             "ON A.SYSTEM_ID = P.APPLICATION AND A.APPLICATION <> 'FOLDER' ORDER BY P.DOCNUMBER")))
      documents << row[0];
    return documents;
  }

  // The column of document i (from the first) holds values[i modulo their number].
  void WriteValues(const char* column, const QStringList& values, const QStringList& documents) {
    for (int i = 0; i < documents.size(); ++i)
      Rows(QStringLiteral("UPDATE DOCSADM.PROFILE SET %1 = '%2' WHERE DOCNUMBER = %3")
               .arg(QLatin1String(column),
                    QString(values[i % values.size()]).replace(u'\'', QStringLiteral("''")), documents[i]));
  }

  // The text as an expression of the library, each control character as char().
  static QString ValueExpression(const QString& text) {
    QStringList pieces;
    QString literal;
    for (const QChar c : text) {
      if (c.unicode() >= 0x20) {
        literal += c == u'\'' ? QStringLiteral("''") : QString(c);
        continue;
      }
      pieces << u'\'' + literal + u'\'' << QStringLiteral("char(%1)").arg(c.unicode());
      literal.clear();
    }
    pieces << u'\'' + literal + u'\'';
    return pieces.join(QStringLiteral(" || "));
  }

  // Each document filed once, into the folder named as its ABSTRACT, under the folder `parent` (none
  // at the top); one folder of each name; the queue and the folder-creation locks empty.
  void ExpectOneFolderPerValue(const QString& parent, const QStringList& values) {
    EXPECT_EQ(Waiting(), QStringLiteral("0")) << Log().toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.TREL_FOLDER_LOCK"))[0][0],
              QStringLiteral("0"));
    const auto filed = Rows(QStringLiteral(
        "SELECT P.DOCNUMBER, P.ABSTRACT, COUNT(FI.SYSTEM_ID), MIN(F.DOCNAME), MIN(G.DOCNAME) "
        "FROM DOCSADM.PROFILE P JOIN DOCSADM.APPS A "
        "ON A.SYSTEM_ID = P.APPLICATION AND A.APPLICATION <> 'FOLDER' LEFT JOIN DOCSADM.FOLDER_ITEM FI "
        "ON FI.DOCNUMBER = P.DOCNUMBER AND FI.NODE_TYPE <> 'F' LEFT JOIN DOCSADM.PROFILE F "
        "ON F.DOCNUMBER = FI.PARENT LEFT JOIN DOCSADM.FOLDER_ITEM FF ON FF.DOCNUMBER = FI.PARENT "
        "AND FF.NODE_TYPE = 'F' LEFT JOIN DOCSADM.PROFILE G ON G.DOCNUMBER = FF.PARENT GROUP "
        "BY P.DOCNUMBER, P.ABSTRACT"));
    for (const auto& row : filed) {
      SCOPED_TRACE("document " + row[0].toStdString());
      EXPECT_EQ(row[2], QStringLiteral("1"));
      EXPECT_EQ(row[3].toStdString(), row[1].toStdString());
      EXPECT_EQ(row[4], parent);
    }
    QStringList expected = values;
    if (!parent.isEmpty()) expected << parent;
    expected.removeDuplicates();
    expected.sort();
    QStringList folders;
    for (const auto& row :
         Rows(QStringLiteral("SELECT P.DOCNAME FROM DOCSADM.FOLDER F JOIN DOCSADM.PROFILE P "
                             "ON P.DOCNUMBER = F.DOCNUMBER ORDER BY P.DOCNAME")))
      folders << row[0];
    folders.sort();
    EXPECT_EQ(folders.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
  }

  // The name clean-up and the folder repair as the menu's "Remove Duplicate Folders" runs them
  // first, on the library, the repair's question to name the folders' profiles after their links
  // answered Yes.
  void RepairFolders() {
    QString error;
    auto config = amb::dmsim::SessionConfig::Load(Session(), &error);
    ASSERT_TRUE(config) << error.toStdString();
    amb::dmsim::Simulator sim(*config);
    amb::test::FakeUi ui;
    amb::test::ScriptedDialogs dialogs;
    amb::SettingsStore settings(Settings());
    amb::SharedState state;
    state.Ui = &ui;
    state.Dialog = &dialogs;
    state.Settings = &settings;
    state.Program.LogFilePath = dir.path() + QStringLiteral("/Repair.LOG");
    state.Program.CommandLine = QStringLiteral("/RV");
    amb::test::LogOnToSimulator(state, sim);
    dialogs.Expect(amb::BoxAnswer::Yes);
    const QString library = config->Libraries.front().Name;
    const amb::MergeServices services = amb::FolderMergeServices();
    services.StripSpacesAndDups(state, library);
    EXPECT_TRUE(services.CleanupFolders(state, library));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(
        dialogs.boxes[0].text.startsWith(QStringLiteral("Do you want to set the profile document names")));
  }

  // Four documents with these values are filed by the template; then, after `between`, four new
  // documents with the same values are filed into the folders the first run made.
  void FileValuesTwice(const QString& folderTemplate, const QString& parent, const QStringList& values,
                       const std::function<void()>& between = {}) {
    ASSERT_NO_FATAL_FAILURE(PrepareLibrary(kDocuments));
    FileByTemplate(folderTemplate);
    const QStringList first = Documents();
    WriteValues("ABSTRACT", values, first);
    ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}), 0)
        << output.toStdString() << Log().toStdString();
    ExpectOneFolderPerValue(parent, values);
    if (between) {
      ASSERT_NO_FATAL_FAILURE(between());
    }

    ASSERT_EQ(Dmsim({QStringLiteral("add-documents"), QString::number(kDocuments),
                     QStringLiteral("--session"), Session()}),
              0);
    WriteValues("ABSTRACT", values, Documents().mid(first.size()));
    ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}), 0)
        << output.toStdString() << Log().toStdString();
    ExpectOneFolderPerValue(parent, values);
  }
};

TEST_P(FolderNameRun, ValuesOfApostrophesNameTheirFolders) {
  FileValuesTwice(QStringLiteral("%ABSTRACT%"), QString(),
                  {QStringLiteral("'"), QStringLiteral("''"), QStringLiteral("'")});
}

// The link in the parent keeps a name's first 128 characters, the 128th here a blank.
TEST_P(FolderNameRun, ASubFolderWhoseLinkNameEndsInABlankIsFoundAgain) {
  FileValuesTwice(QStringLiteral("Top %\\% %ABSTRACT%"), QStringLiteral("Top"),
                  {QString(127, u'a') + QStringLiteral(" bcd")});
}

// The folder repair trims the names of links, but not the one that shows that cut: the next run still
// finds the folder by it, and by the whole name its profile keeps.
TEST_P(FolderNameRun, ALinkNameCutAfterABlankOutlastsTheFolderRepair) {
  FileValuesTwice(QStringLiteral("Top %\\% %ABSTRACT%"), QStringLiteral("Top"),
                  {QString(127, u'a') + QStringLiteral(" bcd")}, [this] { RepairFolders(); });
}

// A name whose 128th character takes a combining mark: the link and the root entry keep the 127
// characters before it, and the folder repair takes them for the cut of the folder's longer name,
// not for a name of their own. The next run finds the folder by its whole name again.
const QString kMarkAfter127 = QString(127, u'a') + QStringLiteral("e\u0301xyz");

TEST_P(FolderNameRun, ASubFolderLinkCutBeforeACombiningMarkOutlastsTheFolderRepair) {
  FileValuesTwice(QStringLiteral("Top %\\% %ABSTRACT%"), QStringLiteral("Top"), {kMarkAfter127},
                  [this] { RepairFolders(); });
}

TEST_P(FolderNameRun, APublicFolderRootCutBeforeACombiningMarkOutlastsTheFolderRepair) {
  FileValuesTwice(QStringLiteral("%ABSTRACT%"), QString(), {kMarkAfter127}, [this] { RepairFolders(); });
  EXPECT_EQ(Rows(QStringLiteral("SELECT R.DISPLAYNAME FROM DOCSADM.ROOT_OBJECT R JOIN DOCSADM.PROFILE P "
                                "ON P.DOCNUMBER = R.DOCNUMBER WHERE P.DOCNAME LIKE 'aaa%'"))[0][0],
            QString(127, u'a'));
}

// A sub-folder kept in another library, its link cut after a blank: the folder repair of the
// parent's library, which cannot see the folder's profile, leaves the link as the filing wrote it, and
// the next run finds the folder by it.
TEST_P(FolderNameRun, ASubFolderOfAnotherLibraryKeepsItsCutLinkThroughTheFolderRepair) {
  const QString engine =
      GetParam() == Engine::Oracle ? QStringLiteral(":oracle") : QStringLiteral(":sqlserver");
  const QString name = QString(127, u'a') + QStringLiteral(" bcd");
  const QString folders = QStringLiteral("FOLDLIB");
  ASSERT_EQ(
      Dmsim({QStringLiteral("init"), dir.path() + QStringLiteral("/library"), QStringLiteral("--libraries"),
             QStringLiteral("MAINLIB") + engine + u',' + folders + engine}),
      0)
      << output.toStdString();
  for (const QString& library : {QStringLiteral("MAINLIB"), folders})
    ASSERT_EQ(Dmsim({QStringLiteral("setup"), QStringLiteral("--library"), library,
                     QStringLiteral("--session"), Session()}),
              0)
        << output.toStdString();
  FileByTemplate(QStringLiteral("Top %\\% %ABSTRACT%"));
  RuleField("RULE_EMAIL_NAME", name, 0);
  RuleField("RULE_EMAIL_LIBRARY", folders, 0);
  for (int round = 0; round < 2; ++round) {
    const QStringList before = Documents();
    ASSERT_EQ(
        Dmsim({QStringLiteral("add-documents"), QString::number(kDocuments), QStringLiteral("--library"),
               QStringLiteral("MAINLIB"), QStringLiteral("--session"), Session()}),
        0);
    WriteValues("ABSTRACT", {name}, Documents().mid(before.size()));
    ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}), 0)
        << output.toStdString() << Log().toStdString();
    EXPECT_EQ(Waiting(), QStringLiteral("0")) << Log().toStdString();
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROFILE WHERE DOCNAME = '%1'").arg(name), folders),
        (std::vector<std::vector<QString>>{{QStringLiteral("1")}}));
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT DOCNUMBER) FROM DOCSADM.FOLDER_ITEM "
                            "WHERE PARENT IN (SELECT DOCNUMBER FROM DOCSADM.PROFILE WHERE DOCNAME = '%1')")
                 .arg(name),
             folders),
        (std::vector<std::vector<QString>>{
            {QString::number(Documents().size()), QString::number(Documents().size())}}));
    ASSERT_NO_FATAL_FAILURE(RepairFolders());
  }
}

// Upper-cased by Qt, a name of 130 "ß" cut to 128 characters would grow to 256 letters "S" in the
// key of the folder's creation lock and outgrow its column; the engines' upper case keeps one letter
// for each.
TEST_P(FolderNameRun, ANameOfSharpSsLongerThanALinkIsFiled) {
  FileValuesTwice(QStringLiteral("Top %\\% %ABSTRACT%"), QStringLiteral("Top"), {QString(130, u'\u00DF')});
}

// A value of a tab, a NUL or line breaks alone names no folder the platform would save: its level is
// empty, and the run says so once instead of failing the document on every run.
TEST_P(FolderNameRun, AValueOfATabIsAnEmptyLevel) {
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(kDocuments));
  FileByTemplate(QStringLiteral("Top %\\% %ABSTRACT%"));
  const QStringList values = {QStringLiteral("\t"), QString(QChar(u'\0')), QStringLiteral("\r\n"),
                              QStringLiteral(" \u2028 ")};
  const QStringList documents = Documents();
  for (int i = 0; i < documents.size(); ++i)
    Rows(QStringLiteral("UPDATE DOCSADM.PROFILE SET ABSTRACT = %1 WHERE DOCNUMBER = %2")
             .arg(ValueExpression(values[i % values.size()]), documents[i]));
  ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}), 0)
      << output.toStdString() << Log().toStdString();
  const QString log = Log();
  EXPECT_EQ(log.count(QStringLiteral("The template is empty - cannot process this folder level")),
            documents.size())
      << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("A document name is required"))) << log.toStdString();
  EXPECT_EQ(Waiting(), QStringLiteral("0"));
}

// Client names, matter names and custom values that show nothing: control characters alone, with
// blanks, tabs or line breaks around them, and format characters. Each is an empty value: where the
// rule allows empty levels its level is "Catchall", where it does not the rule ends for the document
// with the warning; beside them the visible values name their folders. No run, the first or the next,
// makes a folder whose name shows nothing.
// The documents' matters, in turn, and whether each matter's and its client's names show anything.
struct DocumentMatter {
  int Matter;
  int Client;
  bool MatterShown;
  bool ClientShown;
};

TEST_P(FolderNameRun, ValuesShowingNothingAreEmptyLevels) {
  const QStringList nothing = {QStringLiteral("\x01"),         QStringLiteral("\x1F"),
                               QStringLiteral("\x7F"),         QStringLiteral(" \x01 "),
                               QStringLiteral("\x01\x1F\x7F"), QStringLiteral("\t\x01\r\n"),
                               QStringLiteral("\u200B"),       QStringLiteral("\u200E\u00AD")};
  // Clients 50 and 52 and matters 61 and 63 show nothing; the custom value of every other document.
  const DocumentMatter matters[] = {
      {60, 50, true, false}, {61, 50, false, false}, {62, 51, true, true}, {63, 52, false, false}};
  constexpr int kPerRun = 8;
  for (const bool emptyAllowed : {true, false}) {
    SCOPED_TRACE(emptyAllowed ? "empty levels allowed" : "empty levels not allowed");
    ASSERT_TRUE(QDir(dir.path() + QStringLiteral("/library")).removeRecursively());
    for (const QString& log : QDir(dir.path()).entryList({QStringLiteral("Ambrellis_Maintenance_*.LOG")}))
      QFile::remove(dir.filePath(log));
    ASSERT_NO_FATAL_FAILURE(PrepareLibrary(kPerRun));
    FileByTemplate(QStringLiteral("%MATTER.CLIENT_ID.CLIENT_NAME% %\\% %MATTER.MATTER_NAME% %\\% %CUSTOM1%"));
    RuleField("RULE_EMPTY_FOLDERS", QString(), emptyAllowed ? 1 : 0);
    int next = 0;
    const auto showNothing = [&](const char* table, int id, const char* column) {
      Rows(QStringLiteral("UPDATE DOCSADM.%1 SET %2 = %3 WHERE SYSTEM_ID = %4")
               .arg(QLatin1String(table), QLatin1String(column),
                    ValueExpression(nothing[next++ % nothing.size()]), QString::number(id)));
    };
    showNothing("CLIENT", 50, "CLIENT_NAME");
    showNothing("CLIENT", 52, "CLIENT_NAME");
    showNothing("MATTER", 61, "MATTER_NAME");
    showNothing("MATTER", 63, "MATTER_NAME");
    // Each document's folder path, as the rule makes it; empty where the rule ends for it.
    std::map<QString, QString> expected;
    int unfiled = 0;
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round == 0 ? "first run" : "second run");
      if (round == 1) {
        ASSERT_EQ(Dmsim({QStringLiteral("add-documents"), QString::number(kPerRun),
                         QStringLiteral("--session"), Session()}),
                  0);
      }
      const QStringList documents = Documents().mid(round * kPerRun);
      for (int i = 0; i < documents.size(); ++i) {
        const DocumentMatter& m = matters[i % std::size(matters)];
        const bool customShown = i % 2 == 0;
        const QString custom = customShown ? QStringLiteral("Custom") : nothing[next++ % nothing.size()];
        Rows(QStringLiteral("UPDATE DOCSADM.PROFILE SET MATTER = %1, CUSTOM1 = %2 WHERE DOCNUMBER = %3")
                 .arg(QString::number(m.Matter), ValueExpression(custom), documents[i]));
        const QString client = m.ClientShown ? Rows(QStringLiteral("SELECT CLIENT_NAME FROM DOCSADM.CLIENT "
                                                                   "WHERE SYSTEM_ID = %1")
                                                        .arg(m.Client))[0][0]
                                             : QStringLiteral("Catchall");
        const QString matter = m.MatterShown ? Rows(QStringLiteral("SELECT MATTER_NAME FROM DOCSADM.MATTER "
                                                                   "WHERE SYSTEM_ID = %1")
                                                        .arg(m.Matter))[0][0]
                                             : QStringLiteral("Catchall");
        const bool filed = emptyAllowed || (m.ClientShown && m.MatterShown && customShown);
        expected[documents[i]] =
            filed ? client + u'/' + matter + u'/' +
                        (customShown ? QStringLiteral("Custom") : QStringLiteral("Catchall"))
                  : QString();
        if (!filed) ++unfiled;
      }
      ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}), 0)
          << output.toStdString() << Log().toStdString();
      EXPECT_EQ(Waiting(), QStringLiteral("0")) << Log().toStdString();
      std::map<QString, QString> filed;
      for (const auto& row : Rows(QStringLiteral(
               "SELECT P.DOCNUMBER, COUNT(FI.SYSTEM_ID), "
               "MIN(H.DOCNAME || '/' || G.DOCNAME || '/' || F.DOCNAME) FROM DOCSADM.PROFILE P "
               "JOIN DOCSADM.APPS A ON A.SYSTEM_ID = P.APPLICATION AND A.APPLICATION <> 'FOLDER' LEFT "
               "JOIN DOCSADM.FOLDER_ITEM FI ON FI.DOCNUMBER = P.DOCNUMBER AND FI.NODE_TYPE <> 'F' LEFT "
               "JOIN DOCSADM.PROFILE F ON F.DOCNUMBER = FI.PARENT LEFT JOIN DOCSADM.FOLDER_ITEM FG "
               "ON FG.DOCNUMBER = FI.PARENT AND FG.NODE_TYPE = 'F' LEFT JOIN DOCSADM.PROFILE G "
               "ON G.DOCNUMBER = FG.PARENT LEFT JOIN DOCSADM.FOLDER_ITEM FH ON FH.DOCNUMBER = FG.PARENT "
               "AND FH.NODE_TYPE = 'F' LEFT JOIN DOCSADM.PROFILE H ON H.DOCNUMBER = FH.PARENT GROUP "
               "BY P.DOCNUMBER"))) {
        EXPECT_LE(row[1].toInt(), 1) << "document " << row[0].toStdString() << " filed twice";
        filed[row[0]] = row[2];
      }
      EXPECT_EQ(filed, expected) << Log().toStdString();
      EXPECT_EQ(Log().count(QStringLiteral("The template is empty - cannot process this folder level")),
                unfiled);
      // One folder per path of the documents filed, and every folder's name shows something.
      QSet<QString> paths;
      for (const auto& [document, path] : expected)
        if (!path.isEmpty())
          for (qsizetype cut = path.indexOf(u'/'); cut >= 0; cut = path.indexOf(u'/', cut + 1))
            paths << path.left(cut);
      for (const auto& [document, path] : expected)
        if (!path.isEmpty()) paths << path;
      EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER"))[0][0],
                QString::number(paths.size()));
      for (const auto& row :
           Rows(QStringLiteral("SELECT P.DOCNAME FROM DOCSADM.FOLDER F JOIN DOCSADM.PROFILE P "
                               "ON P.DOCNUMBER = F.DOCNUMBER")))
        EXPECT_FALSE(amb::NothingVisible(row[0])) << amb::VisibleText(row[0]).toStdString();
    }
  }
}

// Every character a DM value may hold that ends a line or a page, and NUL, in a value that names a
// top-level folder and the sub-folder below it: the folder is stored under the name it is looked up
// by, a blank in the character's place, so the documents of one value share one folder on the first
// run and on the next. Blanks and tabs around a value: a blank goes, a tab stays, alike both times.
TEST_P(FolderNameRun, ValuesHoldingLineBreaksFileIntoOneFolderEach) {
  const struct {
    const char* Name;
    std::u16string_view Between;  // the characters between "Value" and "Break"
  } breaks[] = {
      {"line feed", u"\n"},
      {"carriage return", u"\r"},
      {"CR LF", u"\r\n"},
      {"vertical tab", u"\v"},
      {"form feed", u"\f"},
      {"next line", u"\u0085"},
      {"line separator", u"\u2028"},
      {"paragraph separator", u"\u2029"},
      {"NUL", std::u16string_view(u"\0", 1)},
  };
  QStringList values;
  QStringList folders;
  for (size_t i = 0; i < std::size(breaks); ++i) {
    values << QStringLiteral("Value%1").arg(i) + QStringView(breaks[i].Between).toString() +
                  QStringLiteral("Break");
    folders << QStringLiteral("Value%1 Break").arg(i);
  }
  values << QStringLiteral("  Lead and trail  ") << QStringLiteral("\tTabbed\t");
  folders << QStringLiteral("Lead and trail") << QStringLiteral("\tTabbed\t");
  const int count = static_cast<int>(values.size());
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(2 * count));
  FileByTemplate(QStringLiteral("%ABSTRACT% %\\% %ABSTRACT%"));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first run" : "second run");
    if (round == 1) {
      ASSERT_EQ(Dmsim({QStringLiteral("add-documents"), QString::number(2 * count),
                       QStringLiteral("--session"), Session()}),
                0);
    }
    const QStringList documents = Documents().mid(round * 2 * count);
    for (int i = 0; i < documents.size(); ++i)
      Rows(QStringLiteral("UPDATE DOCSADM.PROFILE SET ABSTRACT = %1 WHERE DOCNUMBER = %2")
               .arg(ValueExpression(values[i % count]), documents[i]));
    ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}), 0)
        << output.toStdString() << Log().toStdString();
    EXPECT_EQ(Waiting(), QStringLiteral("0")) << Log().toStdString();
    // Each document in one folder, named as its value's folder, under the top folder of that name.
    const auto filed = Rows(QStringLiteral(
        "SELECT P.DOCNUMBER, COUNT(FI.SYSTEM_ID), MIN(F.DOCNAME), MIN(G.DOCNAME) FROM DOCSADM.PROFILE P "
        "JOIN DOCSADM.APPS A ON A.SYSTEM_ID = P.APPLICATION AND A.APPLICATION <> 'FOLDER' LEFT "
        "JOIN DOCSADM.FOLDER_ITEM FI ON FI.DOCNUMBER = P.DOCNUMBER AND FI.NODE_TYPE <> 'F' LEFT "
        "JOIN DOCSADM.PROFILE F ON F.DOCNUMBER = FI.PARENT LEFT JOIN DOCSADM.FOLDER_ITEM FF "
        "ON FF.DOCNUMBER = FI.PARENT AND FF.NODE_TYPE = 'F' LEFT JOIN DOCSADM.PROFILE G "
        "ON G.DOCNUMBER = FF.PARENT GROUP BY P.DOCNUMBER ORDER BY P.DOCNUMBER"));
    ASSERT_EQ(filed.size(), static_cast<size_t>((round + 1) * 2 * count));
    for (size_t d = 0; d < filed.size(); ++d) {
      const QString& folder = folders[static_cast<int>(d) % count];
      SCOPED_TRACE("document " + filed[d][0].toStdString() + " of folder " + folder.toStdString());
      EXPECT_EQ(filed[d][1], QStringLiteral("1"));
      EXPECT_EQ(filed[d][2], folder);
      EXPECT_EQ(filed[d][3], folder);
    }
    // A top folder and a sub-folder for each value.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER"))[0][0], QString::number(2 * count))
        << Log().toStdString();
  }
}

// A sub-folder renamed by hand, now not the system's, with a run of blanks in the first 128
// characters of its long name: the name clean-up collapses the run in its profile, and its link keeps
// the cut of the new name, by which the next run finds it.
TEST_P(FolderNameRun, AHandMadeFolderWhoseLongNameLosesARunOfBlanksIsFoundAgain) {
  const QString name = QString(60, u'a') + QStringLiteral(" ") + QString(100, u'b');
  const QString spaced = QString(60, u'a') + QStringLiteral("   ") + QString(100, u'b');
  FileValuesTwice(QStringLiteral("Top %\\% %ABSTRACT%"), QStringLiteral("Top"), {name}, [&] {
    const QString folder =
        Rows(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.PROFILE WHERE DOCNAME = '%1'").arg(name))[0][0];
    Rows(
        QStringLiteral("UPDATE DOCSADM.PROFILE SET DOCNAME = '%1' WHERE DOCNUMBER = %2").arg(spaced, folder));
    Rows(QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET DISPLAYNAME = '%1' WHERE DOCNUMBER = %2")
             .arg(spaced.left(128), folder));
    Rows(QStringLiteral("UPDATE DOCSADM.FOLDER SET PATH = NULL WHERE DOCNUMBER = %1").arg(folder));
    ASSERT_NO_FATAL_FAILURE(RepairFolders());
    EXPECT_EQ(Rows(QStringLiteral("SELECT DISPLAYNAME FROM DOCSADM.FOLDER_ITEM WHERE DOCNUMBER = %1")
                       .arg(folder))[0][0]
                  .toStdString(),
              name.left(128).toStdString());
  });
}

TEST_P(FolderNameRun, SubFolderNamesAlikeInTheirFirst128CharactersGetAFolderEach) {
  FileValuesTwice(QStringLiteral("Top %\\% %ABSTRACT%"), QStringLiteral("Top"),
                  {QString(130, u'a') + QStringLiteral("ONE"), QString(130, u'a') + QStringLiteral("TWO")});
}

// A public top-level folder's root entry keeps 128 characters of its name.
TEST_P(FolderNameRun, APublicFolderNamedLongerThanItsRootEntryIsMadeOnTheFirstRun) {
  FileValuesTwice(QStringLiteral("%ABSTRACT%"), QString(),
                  {QString(150, u'b') + QStringLiteral(" ") + QString(49, u'c')});
  EXPECT_EQ(Rows(QStringLiteral("SELECT R.DISPLAYNAME FROM DOCSADM.ROOT_OBJECT R JOIN DOCSADM.PROFILE P "
                                "ON P.DOCNUMBER = R.DOCNUMBER WHERE P.DOCNAME LIKE 'bbb%'"))[0][0],
            QString(128, u'b'));
}

// Only the first document of each value is queued; the folder its filing makes brings the others,
// which store the same value with its blanks, into the queue.
TEST_P(FolderNameRun, LikeDocumentsAreFoundByTheirValueAsStored) {
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(6));
  FileByTemplate(QStringLiteral("Fixed %\\% %CUSTOM1%"));
  const QStringList documents = Documents();
  WriteValues("CUSTOM1",
              {QStringLiteral("Trail  "), QStringLiteral("Trail  "), QStringLiteral("Trail  "),
               QStringLiteral("  Lead"), QStringLiteral("  Lead"), QStringLiteral("  Lead")},
              documents);
  Rows(QStringLiteral("UPDATE DOCSADM.PROFILE "
                      "SET APPLICATION = (SELECT APPLICATION FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1) "
                      "WHERE DOCNUMBER IN (%2)")
           .arg(documents[0], documents.join(QStringLiteral(", "))));
  Rows(QStringLiteral("DELETE FROM DOCSADM.NEEDS_FOLDERING WHERE SID NOT IN (%1, %2)")
           .arg(documents[0], documents[3]));

  for (int run = 0; run < 2; ++run)
    ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}), 0)
        << output.toStdString() << Log().toStdString();

  EXPECT_EQ(Waiting(), QStringLiteral("0"));
  const auto filed = Rows(
      QStringLiteral("SELECT P.DOCNUMBER, COUNT(FI.SYSTEM_ID), MIN(F.DOCNAME) FROM DOCSADM.PROFILE P LEFT "
                     "JOIN DOCSADM.FOLDER_ITEM FI ON FI.DOCNUMBER = P.DOCNUMBER AND FI.NODE_TYPE <> 'F' LEFT "
                     "JOIN DOCSADM.PROFILE F ON F.DOCNUMBER = FI.PARENT WHERE P.DOCNUMBER IN (%1) GROUP "
                     "BY P.DOCNUMBER ORDER BY P.DOCNUMBER")
          .arg(documents.join(QStringLiteral(", "))));
  ASSERT_EQ(filed.size(), 6u) << Log().toStdString();
  for (size_t i = 0; i < filed.size(); ++i) {
    SCOPED_TRACE("document " + filed[i][0].toStdString());
    EXPECT_EQ(filed[i][1], QStringLiteral("1")) << Log().toStdString();
    EXPECT_EQ(filed[i][2], i < 3 ? QStringLiteral("Trail") : QStringLiteral("Lead"));
  }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, FolderNameRun, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         kEngineName);

// Two workstations, each a program in its own host-name namespace, take turns and overlap on one
// library: every document ends in exactly one folder link, every folder is made once, and the queue
// is empty.
TEST_P(FilingRun, TwoWorkstationsFileEveryDocumentExactlyOnce) {
  if (GetParam() == Engine::Oracle) GTEST_SKIP() << "one engine is enough for the locking between stations";
  if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("--uts"), QStringLiteral("true")}) != 0)
    GTEST_SKIP() << "no host-name namespace for a second workstation here";
  constexpr int kDocuments = 300;
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(kDocuments));
  // Small batches, so that the stations meet in the queue and in the folders again and again.
  QSettings options(Settings() + QStringLiteral("/Ambrellis Ruruvidodav For OpenText eDOCS.ini"),
                    QSettings::IniFormat);
  options.setValue(QStringLiteral("General/BatchSize"), QStringLiteral("30"));
  options.sync();

  ASSERT_NO_FATAL_FAILURE(RunTwoStations());

  EXPECT_EQ(Waiting(), QStringLiteral("0"));
  const auto links = Rows(QStringLiteral(
      "SELECT COUNT(*), COUNT(DISTINCT DOCNUMBER) FROM DOCSADM.FOLDER_ITEM WHERE NODE_TYPE <> 'F'"));
  EXPECT_EQ(links[0][0], QString::number(kDocuments));
  EXPECT_EQ(links[0][1], QString::number(kDocuments));
  // No two sub-folders of one name under one parent, no two top-level folders of one name, and no
  // folder beyond one per client, matter and type met, and the top folder.
  EXPECT_EQ(
      Rows(QStringLiteral(
          "SELECT COUNT(*) "
          "FROM (SELECT FI.PARENT FROM DOCSADM.FOLDER_ITEM FI WHERE FI.NODE_TYPE = 'F' GROUP BY FI.PARENT, "
          "FI.PARENT_LIBRARY, UPPER(FI.DISPLAYNAME) HAVING COUNT(*) > 1) D"))[0][0],
      QStringLiteral("0"));
  EXPECT_EQ(
      Rows(QStringLiteral(
          "SELECT COUNT(*) "
          "FROM (SELECT UPPER(P.DOCNAME) N FROM DOCSADM.FOLDER F JOIN DOCSADM.PROFILE P ON P.DOCNUMBER = F.DOCNUMBER WHERE F.DOCNUMBER NOT IN (SELECT DOCNUMBER FROM DOCSADM.FOLDER_ITEM WHERE NODE_TYPE = 'F') GROUP BY UPPER(P.DOCNAME) HAVING COUNT(*) > 1) "
          "D"))[0][0],
      QStringLiteral("0"));
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER"))[0][0], ExpectedFolders());
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.TREL_FOLDER_LOCK"))[0][0], QStringLiteral("0"));
}

// The top folder as a run that was ended between its save and its security leaves it: no trustee
// rows, security off, its creation record still there. Two workstations then file new documents
// under it at the same moment: one of them finishes the folder under its place's lock, with the
// trustees it had and no row twice, and neither files into it while it is open to everyone.
TEST_P(FilingRun, TwoWorkstationsFinishAHalfMadeFolderOnce) {
  if (GetParam() == Engine::Oracle) GTEST_SKIP() << "one engine is enough for the locking between stations";
  if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("--uts"), QStringLiteral("true")}) != 0)
    GTEST_SKIP() << "no host-name namespace for a second workstation here";
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(5));
  ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}), 0)
      << output.toStdString();
  const QString top =
      Rows(QStringLiteral("SELECT MIN(DOCNUMBER) FROM DOCSADM.FOLDER "
                          "WHERE DOCNUMBER NOT IN (SELECT DOCNUMBER FROM DOCSADM.FOLDER_ITEM)"))[0][0];
  const QString thing =
      QStringLiteral("(SELECT SYSTEM_ID FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1)").arg(top);
  const auto trustees = [&] {
    return Rows(QStringLiteral("SELECT PERSONORGROUP, ACCESSRIGHTS FROM DOCSADM.SECURITY WHERE THING = %1 "
                               "ORDER BY PERSONORGROUP, ACCESSRIGHTS")
                    .arg(thing));
  };
  const auto whole = trustees();
  ASSERT_FALSE(whole.empty());
  Rows(QStringLiteral("DELETE FROM DOCSADM.SECURITY WHERE THING = %1").arg(thing));
  Rows(QStringLiteral("UPDATE DOCSADM.PROFILE SET DEFAULT_RIGHTS = 0 WHERE DOCNUMBER = %1").arg(top));
  Rows(QStringLiteral("INSERT INTO DOCSADM.ACTIVITYLOG (DOCNUMBER, TYPIST, ACTIVITY_TYPE, START_DATE, "
                      "REF_LIBRARY) SELECT %1, SYSTEM_ID, 45, '2020-01-01 00:00:00', 0 FROM DOCSADM.PEOPLE "
                      "WHERE USER_ID = 'DMADMIN'")
           .arg(top));
  ASSERT_EQ(
      Dmsim({QStringLiteral("add-documents"), QStringLiteral("40"), QStringLiteral("--session"), Session()}),
      0);

  ASSERT_NO_FATAL_FAILURE(RunTwoStations());

  EXPECT_EQ(Waiting(), QStringLiteral("0"));
  EXPECT_EQ(trustees(), whole);
  EXPECT_EQ(
      Rows(QStringLiteral("SELECT DEFAULT_RIGHTS FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1").arg(top))[0][0],
      QStringLiteral("1"));
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.ACTIVITYLOG "
                                "WHERE DOCNUMBER = %1 AND ACTIVITY_TYPE = 45")
                     .arg(top))[0][0],
            QStringLiteral("0"));
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM (SELECT THING FROM DOCSADM.SECURITY GROUP BY THING, "
                                "PERSONORGROUP HAVING COUNT(*) > 1) D"))[0][0],
            QStringLiteral("0"));
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER "
                                "WHERE DOCNUMBER NOT IN (SELECT DOCNUMBER FROM DOCSADM.FOLDER_ITEM)"))[0][0],
            QStringLiteral("1"));
}

// A rule the kill series files by: the default rule when it has no template.
struct KilledRule {
  const char* Name;
  const char* Template;
  const char* Security;
};

const KilledRule kKilledRules[] = {
    {"default rule", "", ""},
    {"rule without security",
     "%MATTER.CLIENT_ID.CLIENT_NAME% %\\% %MATTER.MATTER_NAME% %\\% %DOCUMENTTYPE.TYPE_ID%", ""},
    {"rule of chained column tokens",
     "%AUTHOR.PRIMARY_GROUP.GROUP_NAME% %\\% %MATTER.CLIENT_ID.CLIENT_NAME% %\\% "
     "%TYPIST.PRIMARY_GROUP.GROUP_ID% %DOCUMENTTYPE.TYPE_ID%",
     "%AUTHOR.PRIMARY_GROUP% = 127; %TYPIST.PRIMARY_GROUP% = 127; GROUP:DOCS_SUPERVISORS = 255; "
     "GROUP:DOCS_USERS = 45"},
};

class KilledRun : public FilingRun {
 protected:
  // A fresh library of `documents` queued documents, filed by `rule`.
  void PrepareFor(const KilledRule& rule, int documents) {
    ASSERT_TRUE(QDir(dir.path() + QStringLiteral("/library")).removeRecursively());
    ASSERT_NO_FATAL_FAILURE(PrepareLibrary(documents));
    if (*rule.Template)
      FileByTemplate(QString::fromLatin1(rule.Template), QString::fromLatin1(rule.Security));
  }

  // Waits until the program has taken `documents` documents since it started (its log says so after
  // what the log held at `from`); false when it ended first.
  bool Taken(QProcess& program, qint64 from, int documents) {
    for (int waited = 0; waited < 12000; ++waited) {
      QFile log(LogPath());
      if (log.open(QIODevice::ReadOnly) && log.seek(from) &&
          log.readAll().count("Processing document #") >= documents)
        return true;
      if (program.waitForFinished(5)) return false;
    }
    return false;
  }

  // Runs the program and kills it at a random moment, `kills` times or until a run ends first; the
  // number of kills. The moment is a random document of the run's share of what waits, and a random
  // few milliseconds into it, so that a fast or a slow machine alike is killed mid-run.
  int KillAgainAndAgain(int kills, std::mt19937& random) {
    std::uniform_int_distribution<int> into(0, 40);
    for (int killed = 0; killed < kills; ++killed) {
      const int share = std::max(1, Waiting().toInt() / (kills - killed + 1));
      const int documents = std::uniform_int_distribution<int>(1, share)(random);
      const qint64 from = QFileInfo(LogPath()).size();
      QProcess program;
      program.setProcessEnvironment(Environment());
      program.start(QStringLiteral(AMBRELLIS_BINARY),
                    {QStringLiteral("/G"), QStringLiteral("/X"), QStringLiteral("/V")});
      EXPECT_TRUE(program.waitForStarted());
      if (!Taken(program, from, documents)) return killed;  // the queue ran dry first
      const int after = into(random);
      if (program.waitForFinished(after)) return killed;
      ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
      EXPECT_TRUE(program.waitForFinished(10000));
      // What a kill leaves half made is the next run's to finish; the check tells what it was.
      const QString left = amb::test::SessionBreaches(Session());
      std::printf("kill %d at document %d + %d ms: %s queued%s%s", killed + 1, documents, after,
                  qPrintable(Waiting()), left.isEmpty() ? "" : ", the check finds ",
                  left.isEmpty() ? "\n" : qPrintable(left));
      std::fflush(stdout);
    }
    return kills;
  }
};

// The program filing a library's documents is killed outright (as a machine that loses its power)
// at random moments, again and again, and started afresh each time; then one run goes to its end.
// The library holds what a run without kills leaves on a library of the same documents, chains in
// their order included, and the check finds nothing. A short series on the default rule by
// default; KILL_SERIES=1 runs twenty kills of a 300-document run on each rule, KILL_SEED=n repeats
// a series.
TEST_P(KilledRun, ARunKilledAgainAndAgainEndsAsARunWithoutKills) {
  const bool full = !qEnvironmentVariableIsEmpty("KILL_SERIES");
  const int documents = full ? 300 : 60;
  const int kills = full ? 20 : 3;
  const unsigned seed = qEnvironmentVariableIsSet("KILL_SEED")
                            ? static_cast<unsigned>(qEnvironmentVariableIntValue("KILL_SEED"))
                            : std::random_device{}();
  SCOPED_TRACE(::testing::Message() << "KILL_SEED=" << seed);
  std::mt19937 random(seed);
  for (const KilledRule& rule : kKilledRules) {
    if (!full && *rule.Template) break;
    SCOPED_TRACE(rule.Name);
    ASSERT_NO_FATAL_FAILURE(PrepareFor(rule, documents));
    const int killed = KillAgainAndAgain(kills, random);
    ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}), 0)
        << output.toStdString();
    ASSERT_EQ(Waiting(), QStringLiteral("0"));
    const QStringList afterKills = NamedState();
    std::printf("%s: %d kill(s) of a %d-document run\n", rule.Name, killed, documents);
    EXPECT_GE(killed, std::min(kills, 2)) << "the queue ran dry before the run could be killed";
    ASSERT_EQ(amb::test::SessionBreaches(Session()).toStdString(), "");

    ASSERT_NO_FATAL_FAILURE(PrepareFor(rule, documents));
    ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}), 0)
        << output.toStdString();
    const QStringList withoutKills = NamedState();
    ASSERT_FALSE(withoutKills.filter(QStringLiteral("chain of ")).isEmpty());
    EXPECT_TRUE(afterKills == withoutKills) << amb::test::Differences(withoutKills, afterKills).toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, KilledRun, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         kEngineName);

// A library filed by the default rule, where another program linked a client folder as the last item
// of a document-type folder of one of its own matters: the library check names the loop, and a clear
// (a real process, as the menu runs it) cuts it and clears the library, which the check then finds
// sound.
TEST_P(FilingRun, AClearOverALoopOfLinksCutsItAndClearsTheLibrary) {
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(40));
  ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY),
                {QStringLiteral("/G"), QStringLiteral("/X"), QStringLiteral("/NV")}),
            0)
      << output.toStdString();
  // A client folder (under the top folder, which a root entry leads to), one of its matters and that
  // matter's first document-type folder.
  const auto loop = Rows(QStringLiteral(
      "SELECT C.DOCNUMBER, M.DOCNUMBER, T.DOCNUMBER, P.DOCNAME FROM DOCSADM.FOLDER_ITEM C, "
      "DOCSADM.FOLDER_ITEM M, DOCSADM.FOLDER_ITEM T, DOCSADM.PROFILE P "
      "WHERE C.PARENT IN (SELECT DOCNUMBER FROM DOCSADM.ROOT_OBJECT) AND M.PARENT = C.DOCNUMBER "
      "AND T.PARENT = M.DOCNUMBER AND T.NODE_TYPE = 'F' AND P.DOCNUMBER = C.DOCNUMBER "
      "ORDER BY C.DOCNUMBER, M.DOCNUMBER, T.DOCNUMBER"));
  ASSERT_FALSE(loop.empty());
  const std::vector<QString>& folders = loop.front();
  const QString next = GetParam() == Engine::Oracle ? QStringLiteral("\"NEXT\"") : QStringLiteral("[NEXT]");
  ASSERT_EQ(
      Dmsim({QStringLiteral("sql"),
             QStringLiteral("INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, "
                            "LIBRARY, %4, ISFIRST, DISPLAYNAME, NODE_TYPE) VALUES (900001, %1, 0, %2, 0, "
                            "0, 'N', '%3', 'F')")
                 .arg(folders[2], folders[0], QString(folders[3]).replace(u'\'', QStringLiteral("''")), next),
             QStringLiteral("--session"), Session()}),
      0)
      << output.toStdString();
  ASSERT_EQ(Dmsim({QStringLiteral("sql"),
                   QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET %2 = 900001 "
                                  "WHERE PARENT = %1 AND %2 = 0 AND SYSTEM_ID <> 900001")
                       .arg(folders[2], next),
                   QStringLiteral("--session"), Session()}),
            0)
      << output.toStdString();
  output.clear();
  EXPECT_EQ(Dmsim({QStringLiteral("check"), QStringLiteral("--session"), Session()}), 1);
  EXPECT_TRUE(output.contains(QStringLiteral("a loop of links: folder %1 holds %2, %2 holds %3, %3 holds %1")
                                  .arg(folders[0], folders[1], folders[2])))
      << output.toStdString();

  QFile(dir.path() + QStringLiteral("/go")).open(QIODevice::WriteOnly);
  ASSERT_EQ(Run(QStringLiteral(FOLDER_COMMAND_WORKER),
                {Session(), QStringLiteral("WS2"), QStringLiteral("clear"),
                 dir.path() + QStringLiteral("/clear.txt"), dir.path() + QStringLiteral("/go")}),
            0);
  QFile boxes(dir.path() + QStringLiteral("/clear.txt"));
  ASSERT_TRUE(boxes.open(QIODevice::ReadOnly));
  const QString box = QString::fromUtf8(boxes.readAll());
  EXPECT_TRUE(box.contains(QLatin1String("folder information has been cleared"))) << box.toStdString();
  EXPECT_EQ(
      Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER WHERE UPPER(PATH) LIKE 'AMBRELLIS%'"))[0][0],
      QStringLiteral("0"));
  output.clear();
  EXPECT_EQ(Dmsim({QStringLiteral("check"), QStringLiteral("--session"), Session()}), 0)
      << output.toStdString();
}

// Another station (a real process) clears the library's folders while a run files 300 documents. The
// clear queues nothing; the run may leave documents queued (a document whose folder the clear removed
// while it was filed fails and waits for a retry; like documents the run claimed for a folder it made
// again, and did not file, are given back), and its closing line says how many wait. The next run files
// them all, and the library check finds nothing: no trustee row of a folder removed while it was made.
// Nothing is stranded: no system folder nothing leads to, no document filed only in one, none filed
// twice; a clear that had to leave folders made beside it says so, and the next clear removes them;
// the like documents the run after it queues for the folders it makes anew are filed by the next.
// The race differs from run to run: --gtest_repeat=100 repeats it.
TEST_P(FilingRun, ARunBesideAClearSaysWhatItLeftQueuedAndTheNextRunFilesIt) {
  constexpr int kDocuments = 300;
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(kDocuments));
  QProcess program;
  program.setProcessEnvironment(Environment());
  program.start(QStringLiteral(AMBRELLIS_BINARY),
                {QStringLiteral("/G"), QStringLiteral("/X"), QStringLiteral("/V")});
  for (int waited = 0; waited < 1200 && Log().count(QStringLiteral("Processing document #")) < 40; ++waited)
    QThread::msleep(50);
  QFile(dir.path() + QStringLiteral("/go")).open(QIODevice::WriteOnly);
  QProcess clear;
  clear.setProcessEnvironment(Environment());
  clear.start(QStringLiteral(FOLDER_COMMAND_WORKER),
              {Session(), QStringLiteral("WS2"), QStringLiteral("clear"),
               dir.path() + QStringLiteral("/clear.txt"), dir.path() + QStringLiteral("/go")});
  ASSERT_TRUE(clear.waitForFinished(240000));
  EXPECT_EQ(clear.exitCode(), 0);
  ASSERT_TRUE(program.waitForFinished(240000));
  const QString standardError = QString::fromLocal8Bit(program.readAllStandardError());
  EXPECT_TRUE(program.exitCode() == 0 ||
              (program.exitCode() == 3 && (standardError.contains(QLatin1String("document(s) in error")) ||
                                           standardError.contains(QLatin1String("document(s) not filed")))))
      << program.exitCode() << " " << standardError.toStdString();

  const QString left = Waiting();
  const QString log = Log();
  if (left == QStringLiteral("0")) {
    EXPECT_FALSE(log.contains(QStringLiteral("wait in the queue for a later run")));
  } else {
    EXPECT_TRUE(log.contains(
        QStringLiteral(" - %1 document(s) were not filed and wait in the queue for a later run").arg(left)))
        << left.toStdString() << " left\n"
        << log.right(3000).toStdString();
  }

  // A clear that could not remove every folder made beside it says so; the next clear removes them.
  QFile boxes(dir.path() + QStringLiteral("/clear.txt"));
  ASSERT_TRUE(boxes.open(QIODevice::ReadOnly));
  const QString box = QString::fromUtf8(boxes.readAll());
  ASSERT_TRUE(box.contains(QLatin1String("folder information has been cleared")) ||
              box.contains(QLatin1String("folder information was not cleared completely")))
      << box.toStdString();
  const bool clearedAgain = !box.contains(QLatin1String("has been cleared"));
  if (clearedAgain) {
    std::printf("the clear said: %s", qPrintable(box));
    // And why: the error and warning lines of the logs, for a race seen once in many repeats.
    for (const QFileInfo& file : QDir(dir.path()).entryInfoList({QStringLiteral("*.LOG")}, QDir::Files)) {
      QFile logFile(file.filePath());
      if (!logFile.open(QIODevice::ReadOnly)) continue;
      for (const QByteArray& line : logFile.readAll().split('\n'))
        if (line.contains("Error") || line.contains("Warning"))
          std::printf("  %s\n", line.trimmed().constData());
    }
    QFile(dir.path() + QStringLiteral("/clear.txt")).remove();
    ASSERT_EQ(Run(QStringLiteral(FOLDER_COMMAND_WORKER),
                  {Session(), QStringLiteral("WS2"), QStringLiteral("clear"),
                   dir.path() + QStringLiteral("/clear.txt"), dir.path() + QStringLiteral("/go")}),
              0);
    QFile again(dir.path() + QStringLiteral("/clear.txt"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_TRUE(again.readAll().contains("folder information has been cleared"));
  }
  EXPECT_EQ(StrandedItems(), QStringList());

  const qsizetype logBefore = Log().size();
  ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}), 0)
      << output.toStdString();
  // A clear, complete or not, leaves the documents filed before it in no folder. A folder this run
  // makes anew, for a document left queued, holds nothing yet: it queues the documents like its own,
  // locked to this station, for a later pass, and a run of one pass leaves them queued, as its closing
  // line says. Whether any is left depends on how far the first run got before the clear ended.
  if (const QString queued = Waiting(); queued != QStringLiteral("0")) {
    std::printf("the run after the clear left %s like document(s) queued\n", qPrintable(queued));
    const QString log = Log().mid(logBefore);
    EXPECT_TRUE(log.contains(QStringLiteral("Adding existing documents into the queue in library ")))
        << log.right(3000).toStdString();
    EXPECT_TRUE(log.contains(
        QStringLiteral(" - %1 document(s) were not filed and wait in the queue for a later run").arg(queued)))
        << log.right(3000).toStdString();
    ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}), 0)
        << output.toStdString();
  }
  EXPECT_EQ(Waiting(), QStringLiteral("0"));
  EXPECT_EQ(StrandedItems(), QStringList());
}

// The library's files copied to `to`, each replacing the one there; false when one could not be.
bool CopyFiles(const QString& from, const QString& to) {
  QDir().mkpath(to);
  for (const QFileInfo& file : QDir(to).entryInfoList(QDir::Files)) QFile::remove(file.filePath());
  for (const QFileInfo& file : QDir(from).entryInfoList(QDir::Files))
    if (!QFile::copy(file.filePath(), to + u'/' + file.fileName())) return false;
  return true;
}

// Public root folders of one name, each holding client folders of one name (and those matters of one
// name): the root "MATTERS" renamed while 150 more documents are filed, then named as before. Remove
// Duplicate Folders in a second process is killed outright at a random moment and run again: the
// rerun merges what the kill left, down to the matters, or its box counts what it could not; it never
// says "0 error(s)" over a duplicate left. Two kills per engine; MERGE_KILLS=n kills n times,
// MERGE_KILL_SEED=n repeats a series.
TEST_P(FilingRun, AMergeKilledAnywhereIsFinishedByItsRerun) {
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(150));
  ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}), 0)
      << output.toStdString();
  const auto roots = Rows(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.ROOT_OBJECT"));
  ASSERT_EQ(roots.size(), 1u);
  const QString root = roots.front()[0];
  // `name` as an SQL literal.
  const auto rename = [&](const QString& name) {
    Rows(QStringLiteral("UPDATE DOCSADM.PROFILE SET DOCNAME = %1 WHERE DOCNUMBER = %2").arg(name, root));
    Rows(QStringLiteral("UPDATE DOCSADM.ROOT_OBJECT SET DISPLAYNAME = %1 WHERE DOCNUMBER = %2")
             .arg(name, root));
    Rows(QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET DISPLAYNAME = %1 WHERE DOCNUMBER = %2")
             .arg(name, root));
  };
  const QString name =
      Rows(QStringLiteral("SELECT DOCNAME FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1").arg(root))[0][0];
  rename(QStringLiteral("'%1 OLD'").arg(name));
  ASSERT_EQ(
      Dmsim({QStringLiteral("add-documents"), QStringLiteral("150"), QStringLiteral("--session"), Session()}),
      0);
  ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}), 0)
      << output.toStdString();
  rename(QStringLiteral("'%1'").arg(name));
  ASSERT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.ROOT_OBJECT"))[0][0], QStringLiteral("2"));
  const QString library = dir.path() + QStringLiteral("/library");
  const QString laid = dir.path() + QStringLiteral("/laid");
  ASSERT_TRUE(CopyFiles(library, laid));
  QFile(dir.path() + QStringLiteral("/go")).open(QIODevice::WriteOnly);

  const int kills =
      qEnvironmentVariableIsSet("MERGE_KILLS") ? qEnvironmentVariableIntValue("MERGE_KILLS") : 2;
  const unsigned seed = qEnvironmentVariableIsSet("MERGE_KILL_SEED")
                            ? static_cast<unsigned>(qEnvironmentVariableIntValue("MERGE_KILL_SEED"))
                            : std::random_device{}();
  SCOPED_TRACE(::testing::Message() << "MERGE_KILL_SEED=" << seed);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> after(30, 400);
  const auto merge = [&](const QString& outputFile, int killAfter) {
    QFile::remove(outputFile);
    QProcess worker;
    worker.setProcessEnvironment(Environment());
    worker.start(QStringLiteral(FOLDER_COMMAND_WORKER),
                 {Session(), QStringLiteral("WS2"), QStringLiteral("merge"), outputFile,
                  dir.path() + QStringLiteral("/go")});
    EXPECT_TRUE(worker.waitForStarted());
    if (killAfter > 0 && !worker.waitForFinished(killAfter)) {
      ::kill(static_cast<pid_t>(worker.processId()), SIGKILL);
      EXPECT_TRUE(worker.waitForFinished(10000));
      return QString();
    }
    if (worker.state() != QProcess::NotRunning) {
      EXPECT_TRUE(worker.waitForFinished(240000));
    }
    QFile boxes(outputFile);
    return boxes.open(QIODevice::ReadOnly) ? QString::fromUtf8(boxes.readAll()) : QStringLiteral("no box");
  };
  int killed = 0;
  int toldLeft = 0;
  for (int k = 1; k <= kills; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(CopyFiles(laid, library));
    const int at = after(random);
    const QString first = merge(dir.path() + QStringLiteral("/merge1.txt"), at);
    if (first.isEmpty()) ++killed;
    const QString box = merge(dir.path() + QStringLiteral("/merge2.txt"), 0).trimmed().split(u'\n').last();
    const QString left = amb::test::SessionBreaches(Session());
    std::printf("kill %d at %d ms%s: %s%s%s\n", k, at, first.isEmpty() ? "" : " (ended first)",
                qPrintable(box), left.isEmpty() ? "" : " - the check finds ", qPrintable(left.left(300)));
    std::fflush(stdout);
    ASSERT_TRUE(box.startsWith(QLatin1String("Finished processing duplicate folder item(s)")))
        << box.toStdString();
    if (box.endsWith(QLatin1String(" 0 error(s)."))) {
      EXPECT_EQ(left.toStdString(), "") << box.toStdString();
      continue;
    }
    // Counted as left: the next run finishes it.
    ++toldLeft;
    const QString last = merge(dir.path() + QStringLiteral("/merge3.txt"), 0).trimmed().split(u'\n').last();
    EXPECT_TRUE(last.endsWith(QLatin1String(" 0 error(s)."))) << last.toStdString();
    EXPECT_EQ(amb::test::SessionBreaches(Session()).toStdString(), "");
  }
  std::printf("%d kill(s) of %d runs; %d rerun(s) counted what they left\n", killed, kills, toldLeft);
}

// The folder-lock rows a station holds in the library's file, read beside the stations without the
// simulator, as often as a poll needs.
class LockRowsReader {
 public:
  explicit LockRowsReader(const QString& file) {
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_busy_timeout(db_, 1000);
  }
  ~LockRowsReader() { sqlite3_close(db_); }
  LockRowsReader(const LockRowsReader&) = delete;
  LockRowsReader& operator=(const LockRowsReader&) = delete;
  int HeldBy(const char* station) {
    sqlite3_stmt* statement = nullptr;
    int rows = 0;
    if (sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM TREL_FOLDER_LOCK WHERE LOCKED_BY = ? COLLATE BINARY",
                           -1, &statement, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(statement, 1, station, -1, SQLITE_STATIC);
      if (sqlite3_step(statement) == SQLITE_ROW) rows = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Two stations loop over one library; the first is killed outright in the middle of its batch while it
// holds a folder's lock, and the other loops on beside what it left. That one meets the lock and
// cannot file the documents behind it; once the lock is
// old enough to be taken over (aged here, as five minutes would), it files them. Stopped then, its
// closing line counts what is left at its end - nothing of its own - and says that the documents it
// could not file at first were filed. The killed station, started again, finishes its own batch.
TEST_P(FilingRun, ALoopingRunBesideAKilledStationCountsWhatIsLeftAtItsEnd) {
  if (!HostNamesCanBeFaked()) GTEST_SKIP() << "no host-name namespace for a second host here";
  std::optional<LockRowsReader> locks;
  QProcess survivor;
  ASSERT_NO_FATAL_FAILURE(StartBesideAKilledStation(locks, survivor));
  // The survivor meets the dead station's lock.
  ASSERT_NO_FATAL_FAILURE(
      AwaitInLogOf("HOST-A", QRegularExpression(QStringLiteral("HOST-B is still (changing|creating)"))));
  Rows(
      QStringLiteral("UPDATE DOCSADM.TREL_FOLDER_LOCK SET LOCK_TIME = '2000-01-01 00:00:00' "
                     "WHERE LOCKED_BY = 'HOST-B'"));
  // Everything the survivor may take is filed: only the dead station's batch waits.
  const auto leftToSurvivor = [&] {
    return Rows(
        QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING "
                       "WHERE LOCKED_BY IS NULL OR LOCKED_BY IN ('', 'HOST-A')"))[0][0];
  };
  for (QDeadlineTimer deadline(180000);
       (leftToSurvivor() != QStringLiteral("0") || locks->HeldBy("HOST-B") > 0) && !deadline.hasExpired();)
    QThread::msleep(200);
  ASSERT_EQ(leftToSurvivor(), QStringLiteral("0"));
  ASSERT_EQ(locks->HeldBy("HOST-B"), 0) << "the aged lock was not taken over";
  // A pass that ends now finds nothing more: the stop comes at the delay after it.
  QThread::msleep(500);
  ::kill(static_cast<pid_t>(survivor.processId()), SIGTERM);
  ASSERT_TRUE(survivor.waitForFinished(120000));
  const QString errors = QString::fromLocal8Bit(survivor.readAllStandardError());
  EXPECT_FALSE(errors.contains(QLatin1String("left undone"))) << errors.toStdString();
  EXPECT_FALSE(errors.contains(QLatin1String("in error"))) << errors.toStdString();
  EXPECT_TRUE(errors.contains(QRegularExpression(
      QStringLiteral("The run ended with all its work done - \\d+ document\\(s\\) it could not file at first "
                     "were filed in a later pass"))))
      << errors.toStdString();

  // The dead station's machine starts again: its batch is filed.
  RunKilledStationAgain("HOST-B");
}

void FilingRun::StartBesideAKilledStation(std::optional<LockRowsReader>& locks, QProcess& survivor) {
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(400));
  QString error;
  const auto config = amb::dmsim::SessionConfig::Load(Session(), &error);
  ASSERT_TRUE(config) << error.toStdString();
  locks.emplace(config->Libraries.front().File);
  ASSERT_NO_FATAL_FAILURE(KillStationHoldingALock("HOST-B", *locks));
  amb::test::WithDefaultStopSignals(survivor);
  StartOnHost(survivor, "HOST-A", QStringLiteral("/G /L /V"));
}

void FilingRun::KillStationHoldingALock(const char* host, LockRowsReader& locks) {
  int kills = 0;
  while (locks.HeldBy(host) == 0 && kills < 20) {
    QProcess victim;
    StartOnHost(victim, host, QStringLiteral("/G /L /V"));
    ASSERT_TRUE(victim.waitForStarted());
    for (QDeadlineTimer deadline(60000); locks.HeldBy(host) == 0 && !deadline.hasExpired();)
      QThread::usleep(200);
    ::kill(static_cast<pid_t>(victim.processId()), SIGKILL);
    ASSERT_TRUE(victim.waitForFinished(10000));
    ++kills;
    if (Waiting().toInt() < 100) {
      ASSERT_EQ(Dmsim({QStringLiteral("add-documents"), QStringLiteral("200"), QStringLiteral("--session"),
                       Session()}),
                0);
    }
  }
  ASSERT_GT(locks.HeldBy(host), 0) << kills << " kill(s) left no lock behind";
  std::printf("%d kill(s) of %s; %d lock(s) left\n", kills, host, locks.HeldBy(host));
}

// The same two stations, the survivor stopped by the system while a document of its waits for the
// dead station's folder: the stop ends the wait at once, and the documents that waited are not
// filed and stay queued - waiting on another station is no error.
TEST_P(FilingRun, AStopWhileADocumentWaitsOnAKilledStationsFolderEndsTheWaitAndCallsItNotFiled) {
  if (!HostNamesCanBeFaked()) GTEST_SKIP() << "no host-name namespace for a second host here";
  std::optional<LockRowsReader> locks;
  QProcess survivor;
  ASSERT_NO_FATAL_FAILURE(StartBesideAKilledStation(locks, survivor));
  // The first document that meets the dead station's lock waits for it; the stop comes then.
  ASSERT_NO_FATAL_FAILURE(
      AwaitInLogOf("HOST-A", QRegularExpression(QStringLiteral("Waiting for HOST-B to finish"))));
  QElapsedTimer sinceStop;
  sinceStop.start();
  ::kill(static_cast<pid_t>(survivor.processId()), SIGTERM);
  // A bound that only catches a wait that ignores the stop (it would last its 15 s).
  ASSERT_TRUE(survivor.waitForFinished(10000)) << "the stop waited out the folder's lock";
  std::printf("the program ended %lld ms after the stop\n", static_cast<long long>(sinceStop.elapsed()));
  const QString errors = QString::fromLocal8Bit(survivor.readAllStandardError());
  EXPECT_EQ(survivor.exitCode(), 3) << errors.toStdString();
  EXPECT_TRUE(
      errors.contains(QRegularExpression(QStringLiteral("library \\w+: \\d+ document\\(s\\) not filed"))))
      << errors.toStdString();
  EXPECT_FALSE(errors.contains(QLatin1String("in error"))) << errors.toStdString();
  const QString log = LogsOn("HOST-A");
  EXPECT_FALSE(log.contains(QRegularExpression(QStringLiteral("Error: [^\\n]*Unable to create folder"))))
      << "a deferral taken for an error";
  EXPECT_FALSE(log.contains(QRegularExpression(QStringLiteral("added with [1-9]\\d* error"))))
      << "an error counted";
  EXPECT_GT(Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING "
                                "WHERE LOCKED_BY IS NULL OR LOCKED_BY IN ('', 'HOST-A')"))[0][0]
                .toInt(),
            0);
  RunKilledStationAgain("HOST-B");
}

// A stop from the system in the middle of an unattended, looping run ends it as Exit does: the
// document in hand is finished, the rest of the batch is let go, and the program ends in order. The
// scheduler learns that documents were left queued, and how many.
TEST_P(FilingRun, AStopSignalDuringARunLetsItsRowsGoAndSaysWhatItLeft) {
  if (GetParam() == Engine::Oracle) GTEST_SKIP() << "one engine is enough for the program's end";
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(200));
  for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}}) {
    SCOPED_TRACE(name);
    for (const QString& log : QDir(dir.path()).entryList({QStringLiteral("Ambrellis_Maintenance_*.LOG")}))
      QFile::remove(dir.filePath(log));
    ASSERT_EQ(Dmsim({QStringLiteral("add-documents"), QStringLiteral("100"), QStringLiteral("--session"),
                     Session()}),
              0);
    QProcess program;
    amb::test::WithDefaultStopSignals(program);
    program.setProcessEnvironment(Environment());
    program.start(QStringLiteral(AMBRELLIS_BINARY),
                  {QStringLiteral("/G"), QStringLiteral("/L"), QStringLiteral("/V")});
    for (int waited = 0; waited < 1200 && !Log().contains(QStringLiteral("Processing document #")); ++waited)
      QThread::msleep(50);
    ASSERT_TRUE(Log().contains(QStringLiteral("Processing document #"))) << Log().toStdString();
    ::kill(static_cast<pid_t>(program.processId()), signal);
    ASSERT_TRUE(program.waitForFinished(120000)) << "the looping run went on";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    const QString left = Waiting();
    ASSERT_NE(left, QStringLiteral("0"));
    EXPECT_EQ(program.exitCode(), 3) << errors.toStdString();
    EXPECT_TRUE(errors.contains(
        QStringLiteral("stopped by %1: %2 document(s) left queued").arg(QLatin1String(name), left)))
        << errors.toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral(") Ended on "))) << Log().toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING WHERE STATUS = -1"))[0][0],
              QStringLiteral("0"));
  }
}

// A notice mail to a server that holds it up at any step it can be seen at (the greeting, a command,
// the answer to the message, answers a byte a second) holds a stop no longer than any other work: the
// run ends within about a second of SIGTERM (the bound guards against a hang; the mail timeouts are
// 10 s and 60 s), says the send was stopped and what it left queued, and the next run, with the
// server answering, files every document.
TEST_P(FilingRun, AStopDuringANoticeToASilentServerEndsTheRunAtOnce) {
  const struct {
    const char* phase;
    amb::test::SinkManner manner;
    bool messageWent;  // whole, before the server fell silent: sent, unconfirmed
  } phases[] = {{"no greeting", amb::test::SinkManner::NeverGreeting, false},
                {"silent after the greeting", amb::test::SinkManner::SilentAfterGreeting, false},
                {"silent after MAIL FROM", amb::test::SinkManner::SilentAfterMail, false},
                {"silent after the message", amb::test::SinkManner::SilentAfterMessage, true},
                {"a byte a second", amb::test::SinkManner::Dripping, false}};
  for (const auto& phase : phases) {
    SCOPED_TRACE(phase.phase);
    ASSERT_NO_FATAL_FAILURE(PrepareLibraryAgain(20));
    FileIntoAuthorsWorkspace(QStringLiteral("[%MATTER.CLIENT_ID.CLIENT_ID%] %MATTER.CLIENT_ID.CLIENT_NAME%"));
    {
      amb::test::SmtpSink silent(phase.manner);
      MailServer(silent.Server());
      QProcess program;
      amb::test::WithDefaultStopSignals(program);
      program.setProcessEnvironment(Environment());
      program.start(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")});
      ASSERT_TRUE(silent.WaitUntilSilent(120000)) << Log().toStdString();
      QElapsedTimer clock;
      clock.start();
      ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
      const bool ended = program.waitForFinished(90000);
      const qint64 took = clock.elapsed();
      std::printf("%s, %s: ended %lld ms after SIGTERM\n",
                  GetParam() == Engine::Oracle ? "Oracle" : "SqlServer", phase.phase,
                  static_cast<long long>(took));
      ASSERT_TRUE(ended) << "the run waited for the mail server";
      EXPECT_LT(took, 50000) << "a hang guard: the stop ends the send (StopBench times it)";
      const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
      EXPECT_EQ(program.exitCode(), 3) << errors.toStdString();
      EXPECT_TRUE(errors.contains(QStringLiteral("stopped by SIGTERM: "))) << errors.toStdString();
      EXPECT_TRUE(Log().contains(
          (phase.messageWent
               ? QStringLiteral("on server %1 was sent; the server did not confirm it (The send was "
                                "stopped)")
               : QStringLiteral("on server %1 (The send was stopped)"))
              .arg(silent.Server())))
          << Log().toStdString();
      EXPECT_NE(Waiting(), QStringLiteral("0"));
    }
    EXPECT_EQ(amb::test::SessionBreaches(Session()).toStdString(), "") << "after the stop";

    amb::test::SmtpSink answering;
    MailServer(answering.Server());
    ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}), 0)
        << output.toStdString() << Log().toStdString();
    EXPECT_EQ(Waiting(), QStringLiteral("0"));
    EXPECT_EQ(amb::test::SessionBreaches(Session()).toStdString(), "") << "after the next run";
  }
}

// A looping run says how many notices did not go out at the end of each pass that had some, while it
// goes on: once for such a pass, with that pass's own count; a pass without notices says nothing, and
// neither does the end of the program. Every notice is tried.
TEST_P(FilingRun, ALoopingRunSaysTheNoticesNotSentAtTheEndOfEachPassThatHadSome) {
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(6));
  FileIntoAuthorsWorkspace(QStringLiteral("Document %DOCNUMBER%"));
  amb::test::SmtpSink refusing(amb::test::SinkManner::Refusing);
  MailServer(refusing.Server());
  QProcess program;
  amb::test::WithDefaultStopSignals(program);
  program.setProcessEnvironment(Environment());
  program.start(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/L")});
  QString errors;
  // The counts of notices not sent that standard error has said so far.
  const auto saidCounts = [&] {
    const QRegularExpression said(
        QStringLiteral("Warning: (\\d+) email notice\\(s\\) were not sent through server %1 \\(the log names "
                       "each recipient\\)")
            .arg(QRegularExpression::escape(refusing.Server())));
    std::vector<int> counts;
    for (const auto& match : said.globalMatch(errors)) counts.push_back(match.captured(1).toInt());
    return counts;
  };
  const auto total = [](const std::vector<int>& counts) {
    return std::accumulate(counts.begin(), counts.end(), 0);
  };
  const auto unsent = [&] {
    return static_cast<int>(Log().count(QStringLiteral("Unable to send email to ")));
  };
  // Until the documents queued are filed and standard error has said every notice not sent (as many as
  // the log names), while the program goes on.
  const auto allSaidWhileRunning = [&] {
    for (QDeadlineTimer deadline(120000); !deadline.hasExpired(); QThread::msleep(50)) {
      program.waitForReadyRead(0);
      errors += QString::fromLocal8Bit(program.readAllStandardError());
      if (Waiting() == QStringLiteral("0") && total(saidCounts()) == unsent()) return true;
      if (program.state() == QProcess::NotRunning) return false;
    }
    return false;
  };
  // The first pass files the six documents and says at its end how many notices did not go out.
  ASSERT_TRUE(allSaidWhileRunning()) << errors.toStdString() << Log().toStdString();
  const int first = unsent();
  EXPECT_GT(first, 0);
  EXPECT_EQ(saidCounts(), std::vector<int>{first}) << errors.toStdString();
  // A pass or so with nothing queued (the loop waits 3 seconds between passes), then four documents
  // more, which the queue may hand to one pass or to two as they are added.
  QThread::msleep(4000);
  EXPECT_EQ(saidCounts().size(), 1u) << errors.toStdString();
  ASSERT_EQ(
      Dmsim({QStringLiteral("add-documents"), QStringLiteral("4"), QStringLiteral("--session"), Session()}),
      0)
      << output.toStdString();
  ASSERT_TRUE(allSaidWhileRunning()) << errors.toStdString() << Log().toStdString();
  EXPECT_GT(unsent(), first);
  const size_t saidWhileRunning = saidCounts().size();
  EXPECT_GE(saidWhileRunning, 2u);
  ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
  ASSERT_TRUE(program.waitForFinished(120000));
  errors += QString::fromLocal8Bit(program.readAllStandardError());
  // Nothing was left for the end to say, and every notice was tried once.
  EXPECT_EQ(saidCounts().size(), saidWhileRunning) << errors.toStdString();
  EXPECT_EQ(total(saidCounts()), unsent()) << errors.toStdString();
  EXPECT_EQ(refusing.Connections(), unsent());
  EXPECT_EQ(Waiting(), QStringLiteral("0"));
}

// A rule whose template names a column the profile lacks (as "%TABLE.COLUMN%" might be read) fails
// every document it matches, each on the same statement. The run's end names the first cause once, with
// its rule and document, on standard error and after the log's closing line, not only among the log's
// thousands of lines.
TEST_P(FilingRun, TheRunsEndNamesTheFirstCauseOfItsErrorsWithItsRule) {
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(6));
  FileByTemplate(QStringLiteral("%PROFILE.DOCNAME%"));
  QProcess program;
  program.setProcessEnvironment(Environment());
  program.start(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")});
  ASSERT_TRUE(program.waitForFinished(240000));
  const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
  EXPECT_EQ(program.exitCode(), 3) << errors.toStdString();
  EXPECT_NE(Waiting(), QStringLiteral("0"));
  const QString cause = QStringLiteral(
      "The first failed statement \\(rule \\d+ - CLIENTS, document #\\d+ in library \\S+\\): SQL Error #-?\\d+ "
      "\\([^)]*PROFILE[^)]*\\) encountered in library \\S+, in: SELECT PROFILE FROM ");
  EXPECT_EQ(errors.count(QRegularExpression(QStringLiteral("ambrellis: Warning: ") + cause)), 1)
      << errors.toStdString();
  const QString log = Log();
  const QRegularExpression logged(QStringLiteral("Warning: [^\\r\\n]*") + cause);
  EXPECT_EQ(log.count(logged), 1) << log.right(3000).toStdString();
  EXPECT_GT(log.indexOf(logged), log.lastIndexOf(QStringLiteral("The run ended with work left undone")));
  // One kind of error, one line: the documents in error met nothing but the failed statements.
  EXPECT_EQ(errors.count(QStringLiteral("Warning: The first ")), 1) << errors.toStdString();
}

// A mail server that falls behind, with the whole exchange's limit shortened to 5 seconds: one whose
// answer to a message comes after the limit, and one that drips its answers a byte a second. The first
// notice waits out the limit and the server is paused; at the end the waiting notices are tried in turn
// until the server lets one wait out the limit again, and the rest are not tried. A message that went
// whole is never sent again: it is counted apart, as sent without the server's answer. The run itself
// ends as one that went well, each notice's fate in the log and the counts on standard error.
TEST_P(FilingRun, NoticesToAServerFallingBehindAreSentOnceAndEachIsCountedAsWhatBecameOfIt) {
  const struct {
    const char* name;
    amb::test::SinkManner manner;
    int unsent;       // tried and not sent
    int unconfirmed;  // sent whole, unanswered
  } servers[] = {{"the answer to the message late", amb::test::SinkManner::LateFinalAnswer, 0, 2},
                 {"a byte a second", amb::test::SinkManner::Dripping, 1, 0}};
  for (const auto& server : servers) {
    SCOPED_TRACE(server.name);
    ASSERT_NO_FATAL_FAILURE(PrepareLibraryAgain(6));
    FileIntoAuthorsWorkspace(QStringLiteral("Document %DOCNUMBER%"));
    amb::test::SmtpSink sink(server.manner);
    MailServer(sink.Server());
    QProcess program;
    QProcessEnvironment environment = Environment();
    environment.insert(QStringLiteral("AMBRELLIS_MAIL_TIME_LIMIT"), QStringLiteral("5"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")});
    ASSERT_TRUE(program.waitForFinished(240000)) << Log().toStdString();
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
    EXPECT_EQ(Waiting(), QStringLiteral("0"));

    const QString log = Log();
    // A tagged line has its time after the tag.
    const auto logged = [&](const QString& form) {
      return static_cast<int>(log.count(
          QRegularExpression(form.arg(QStringLiteral("\\S+"), QRegularExpression::escape(sink.Server())))));
    };
    // Two tries in all, the first notice's and one at the end; every other notice waited, and was not
    // tried.
    const int notices = 1 + logged(QStringLiteral("Email to %1 on server %2 waits: "));
    EXPECT_GE(notices, 4) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Sending email to ")), 2) << log.toStdString();
    const int tried = server.unsent + server.unconfirmed;
    const int untried = notices - tried;
    EXPECT_EQ(logged(QStringLiteral("Warning: [^\\r\\n]*Email to %1 on server %2 was not tried: ")), untried)
        << log.toStdString();
    EXPECT_EQ(logged(QStringLiteral("Warning: [^\\r\\n]*Unable to send email to %1 on server %2 \\(")),
              server.unsent)
        << log.toStdString();
    EXPECT_EQ(logged(QStringLiteral(
                  "Warning: [^\\r\\n]*Email to %1 on server %2 was sent; the server did not confirm it "
                  "\\(")),
              server.unconfirmed)
        << log.toStdString();
    // Each message delivered once.
    QStringList bodies;
    for (const amb::test::SinkMessage& message : sink.Messages()) bodies << message.Body();
    EXPECT_EQ(bodies.size(), server.unconfirmed);
    EXPECT_EQ(QSet<QString>(bodies.begin(), bodies.end()).size(), bodies.size())
        << bodies.join(u'|').toStdString();

    const struct {
      int count;
      const char* form;
    } closing[] = {
        {server.unsent,
         "Warning: %1 email notice(s) were not sent through server %2 (the log names each "
         "recipient)"},
        {untried,
         "Warning: %1 email notice(s) were not tried through server %2: it let an email wait out the "
         "time limit once more as the waiting emails were sent at the end (the log names each "
         "recipient)"},
        {server.unconfirmed,
         "Warning: %1 email notice(s) were sent through server %2; the server did not "
         "confirm them, and they are not sent again (the log names each recipient)"},
    };
    for (const auto& line : closing) {
      const QString text = QString::fromLatin1(line.form).arg(QString::number(line.count), sink.Server());
      EXPECT_EQ(errors.contains(text), line.count > 0) << text.toStdString() << "\n" << errors.toStdString();
      EXPECT_EQ(log.contains(text.mid(9)), line.count > 0) << text.toStdString();
    }
    EXPECT_EQ(amb::test::SessionBreaches(Session()).toStdString(), "") << server.name;
  }
}

// Two copies on two hosts share a roaming settings folder. One changes an option and ends; the other
// ends later and writes back every option it holds: those it did not change since it read them are
// no change of its, and the first copy's change stays.
TEST_P(FilingRun, ACopyThatEndsLastKeepsAnotherCopysChangedOption) {
  if (GetParam() == Engine::Oracle) GTEST_SKIP() << "one engine is enough for the settings between copies";
  if (!HostNamesCanBeFaked()) GTEST_SKIP() << "no host-name namespace for a second host here";
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(5));
  {
    QSettings options(ProductSettingsFile(), QSettings::IniFormat);
    options.setValue(QStringLiteral("General/LogMethod"), QStringLiteral("1"));
  }
  QProcess looping;
  ASSERT_NO_FATAL_FAILURE(StartLoopingCopyOn("HOST-B", looping));
  ASSERT_NO_FATAL_FAILURE(RunQuietCopyOnHostA());
  QSettings after(ProductSettingsFile(), QSettings::IniFormat);
  ASSERT_EQ(after.value(QStringLiteral("General/LogMethod")).toString(), QStringLiteral("0"));

  ASSERT_NO_FATAL_FAILURE(StopLoopingCopy(looping));
  QSettings last(ProductSettingsFile(), QSettings::IniFormat);
  EXPECT_EQ(last.value(QStringLiteral("General/LogMethod")).toString(), QStringLiteral("0"));
  EXPECT_EQ(last.value(QStringLiteral("General/Loop")).toString(), QStringLiteral("1"));  // its own change
  EXPECT_EQ(Waiting(), QStringLiteral("0"));
}

// The same with settings the looping copy never found stored: it shows their defaults (a flag it
// stores as "-1", a place of its own), and its end stores none of them over another copy's value.
TEST_P(FilingRun, ACopyThatEndsLastKeepsWhatAnotherCopyStoredWhereItHadFoundNothing) {
  if (GetParam() == Engine::Oracle) GTEST_SKIP() << "one engine is enough for the settings between copies";
  if (!HostNamesCanBeFaked()) GTEST_SKIP() << "no host-name namespace for a second host here";
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(5));
  QString error;
  const auto session = amb::dmsim::SessionConfig::Load(Session(), &error);
  ASSERT_TRUE(session) << error.toStdString();
  // Every setting the end stores but those the looping copy changes itself: "Loop" by its switch,
  // "Loop_Delay" by its run, which raises a delay of 0 to 3. "LogMethod" the other copy changes by its
  // switch; the rest as its window would have stored them.
  const std::map<QString, QString> changedElsewhere = {
      {QStringLiteral("General/Screen.Top"), QStringLiteral("1234")},
      {QStringLiteral("General/Screen.Left"), QStringLiteral("2345")},
      {QStringLiteral("General/LogFile"),
       dir.path() + QStringLiteral("/elsewhere/Ambrellis_Maintenance.LOG")},
      {QStringLiteral("General/Retry_Count"), QStringLiteral("3")},
      {QStringLiteral("General/BatchSize"), QStringLiteral("50")},
      {QStringLiteral("General/DisplayErrors"), QStringLiteral("1")},
      {QStringLiteral("General/ProcessOrder"), QStringLiteral("1")},
      {QStringLiteral("General/ProcessFolderItems"), QStringLiteral("1")},
      {QStringLiteral("General/UsePauseTime"), QStringLiteral("1")},
      {QStringLiteral("General/PauseStart"), QStringLiteral("13:30")},
      {QStringLiteral("General/PauseEnd"), QStringLiteral("14:45")},
      {QStringLiteral("General/ShowTimer"), QStringLiteral("0")},
      {QStringLiteral("General/LockWorkstation"), QStringLiteral("1")},
      {QStringLiteral("General/TimeStampLogFile"), QStringLiteral("-1")},
      {QStringLiteral("PauseTimer/Sunday"), QStringLiteral("0")},
      {QStringLiteral("PauseTimer/Saturday"), QStringLiteral("0")},
      {QStringLiteral("Libraries/") + session->Libraries.front().Name, QStringLiteral("0")},
  };
  {
    QSettings options(ProductSettingsFile(), QSettings::IniFormat);
    for (const auto& [key, value] : changedElsewhere) options.remove(key);
    options.remove(QStringLiteral("General/LogMethod"));
  }

  QProcess looping;
  ASSERT_NO_FATAL_FAILURE(StartLoopingCopyOn("HOST-B", looping));
  ASSERT_NO_FATAL_FAILURE(RunQuietCopyOnHostA());
  {
    QSettings options(ProductSettingsFile(), QSettings::IniFormat);
    ASSERT_EQ(options.value(QStringLiteral("General/LogMethod")).toString(), QStringLiteral("0"));
    for (const auto& [key, value] : changedElsewhere) options.setValue(key, value);
  }

  ASSERT_NO_FATAL_FAILURE(StopLoopingCopy(looping));
  QSettings last(ProductSettingsFile(), QSettings::IniFormat);
  EXPECT_EQ(last.value(QStringLiteral("General/LogMethod")).toString(), QStringLiteral("0"));
  for (const auto& [key, value] : changedElsewhere)
    EXPECT_EQ(last.value(key).toString(), value) << key.toStdString();
  EXPECT_EQ(last.value(QStringLiteral("General/Loop")).toString(), QStringLiteral("1"));
  EXPECT_EQ(Waiting(), QStringLiteral("0"));
}

// A library found without its tables is set aside by an unattended run for that run only: once it is
// set up, the next run files its documents. A run that leaves documents queued in a library it set
// aside (none ticked) ends with its own code, and standard error says which and why.
TEST_P(FilingRun, AnUnattendedRunSetsAnUnusableLibraryAsideForThatRunOnly) {
  if (GetParam() == Engine::Oracle) GTEST_SKIP() << "one engine is enough for the libraries' marks";
  ASSERT_EQ(Dmsim({QStringLiteral("init"), dir.path() + QStringLiteral("/library"),
                   QStringLiteral("--libraries"), QStringLiteral("MAINLIB,SECONDLIB")}),
            0)
      << output.toStdString();
  ASSERT_EQ(Dmsim({QStringLiteral("setup"), QStringLiteral("--session"), Session()}), 0)
      << output.toStdString();
  const auto runProgram = [this](QString* errors) {
    QProcess program;
    program.setProcessEnvironment(Environment());
    program.start(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")});
    EXPECT_TRUE(program.waitForFinished(240000));
    *errors = QString::fromLocal8Bit(program.readAllStandardError());
    return program.exitCode();
  };
  const auto waitingIn = [this](const QString& library) {
    output.clear();
    Dmsim({QStringLiteral("sql"), QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING"),
           QStringLiteral("--session"), Session(), QStringLiteral("--library"), library});
    // The count's line, before the tool's line of rows returned.
    const QStringList lines = output.trimmed().split(u'\n');
    return lines.size() >= 2 ? lines[lines.size() - 2].trimmed() : QString();
  };

  QString errors;
  EXPECT_EQ(runProgram(&errors), 0) << errors.toStdString();
  EXPECT_TRUE(errors.contains(QStringLiteral("Libraries skipped by this run - SECONDLIB (")))
      << errors.toStdString();

  ASSERT_EQ(Dmsim({QStringLiteral("setup"), QStringLiteral("--session"), Session(),
                   QStringLiteral("--library"), QStringLiteral("SECONDLIB")}),
            0)
      << output.toStdString();
  ASSERT_EQ(Dmsim({QStringLiteral("add-documents"), QStringLiteral("4"), QStringLiteral("--session"),
                   Session(), QStringLiteral("--library"), QStringLiteral("SECONDLIB")}),
            0)
      << output.toStdString();
  ASSERT_EQ(waitingIn(QStringLiteral("SECONDLIB")), QStringLiteral("4")) << output.toStdString();
  EXPECT_EQ(runProgram(&errors), 0) << errors.toStdString();
  EXPECT_EQ(waitingIn(QStringLiteral("SECONDLIB")), QStringLiteral("0")) << output.toStdString();

  // No library ticked: nothing is filed, and the scheduler learns why.
  {
    QSettings options(Settings() + QStringLiteral("/Ambrellis Ruruvidodav For OpenText eDOCS.ini"),
                      QSettings::IniFormat);
    options.setValue(QStringLiteral("Libraries/MAINLIB"), QStringLiteral("0"));
    options.setValue(QStringLiteral("Libraries/SECONDLIB"), QStringLiteral("0"));
  }
  ASSERT_EQ(Dmsim({QStringLiteral("add-documents"), QStringLiteral("3"), QStringLiteral("--session"),
                   Session(), QStringLiteral("--library"), QStringLiteral("SECONDLIB")}),
            0);
  EXPECT_EQ(runProgram(&errors), 3) << errors.toStdString();
  EXPECT_TRUE(errors.contains(QStringLiteral("MAINLIB (not ticked); SECONDLIB (not ticked)")))
      << errors.toStdString();
  EXPECT_TRUE(errors.contains(QStringLiteral("3 document(s) left queued in skipped libraries")))
      << errors.toStdString();
  EXPECT_EQ(waitingIn(QStringLiteral("SECONDLIB")), QStringLiteral("3"));
}

// The run of a looping program holds this station's claim while it waits for more documents: folder
// commands started meanwhile in a second copy on this machine, under the same station name, are
// refused before they touch the chains the run holds or the folders it files into.
TEST_P(FilingRun, FolderCommandsOfASecondCopyAreRefusedBesideTheRun) {
  if (GetParam() == Engine::Oracle) GTEST_SKIP() << "one engine is enough for the claim between copies";
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(30));
  QProcess run;
  run.setProcessEnvironment(Environment());
  run.start(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/L")});
  for (int waited = 0; waited < 1200 && Waiting() != QStringLiteral("0"); ++waited) QThread::msleep(50);
  ASSERT_EQ(Waiting(), QStringLiteral("0")) << Log().toStdString();
  // Chains the run holds, as it holds them while it files.
  const QString station = amb::QueueStationName(amb::GetMachineName());
  Rows(QStringLiteral("INSERT INTO DOCSADM.TREL_FOLDER_LOCK (PARENT_LIBRARY, PARENT, FOLDER_LIBRARY, "
                      "FOLDER_NAME, LOCKED_BY, LOCK_TIME) SELECT 'MAINLIB', -DOCNUMBER, 'MAINLIB', "
                      "'ITEM ORDER', '%1', CURRENT_TIMESTAMP FROM DOCSADM.FOLDER ORDER BY DOCNUMBER LIMIT 3")
           .arg(station));
  const QString folders = Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER"))[0][0];

  const struct {
    const char* command;
    const char* caption;
  } commands[] = {{"merge", "Remove Duplicate Folders"},
                  {"clear", "Clear Folders from Library"},
                  {"sort", "Sort & Fix Folders"}};
  for (const auto& c : commands) {
    SCOPED_TRACE(c.command);
    const QString output = dir.filePath(QLatin1String(c.command));
    QFile(output + QStringLiteral(".go")).open(QIODevice::WriteOnly);
    QProcess second;
    second.setProcessEnvironment(Environment());
    second.start(
        QStringLiteral(FOLDER_COMMAND_WORKER),
        {Session(), amb::GetMachineName(), QLatin1String(c.command), output, output + QStringLiteral(".go")});
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(second.exitCode(), 0);
    QFile boxes(output);
    ASSERT_TRUE(boxes.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString shown = QString::fromUtf8(boxes.readAll());
    // Refused before the user is asked anything.
    EXPECT_TRUE(shown.startsWith(
        QStringLiteral(
            "Error: Another copy of Ambrellis Ruruvidodav For OpenText eDOCS is working as station "
            "%1 on this machine (process %2 of user ")
            .arg(station, QString::number(run.processId()))))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(
        QStringLiteral(", running the queue) - %1 cannot start").arg(QLatin1String(c.caption))))
        << shown.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.TREL_FOLDER_LOCK WHERE LOCKED_BY = '%1'")
                       .arg(station))[0][0],
              QStringLiteral("3"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER"))[0][0], folders);
  }

  ::kill(static_cast<pid_t>(run.processId()), SIGTERM);
  ASSERT_TRUE(run.waitForFinished(120000));
  // A stop is said in the exit code wherever it finds the program.
  EXPECT_EQ(run.exitCode(), 3) << run.readAllStandardError().toStdString();
  Rows(QStringLiteral("DELETE FROM DOCSADM.TREL_FOLDER_LOCK"));
  const auto links = Rows(QStringLiteral(
      "SELECT COUNT(*), COUNT(DISTINCT DOCNUMBER) FROM DOCSADM.FOLDER_ITEM WHERE NODE_TYPE <> 'F'"));
  EXPECT_EQ(links[0][0], QStringLiteral("30"));
  EXPECT_EQ(links[0][1], QStringLiteral("30"));
}

// Two copies under one host name and without a claim folder named: one started as a service, with a
// temporary folder of its own, and a user's with other TEMP and TMPDIR. Both claim the station in
// the machine's lock folder, so the user's run is refused while the service's lasts.
TEST_P(FilingRun, CopiesWithTemporaryFoldersOfTheirOwnShareTheMachinesClaim) {
  if (GetParam() == Engine::Oracle) GTEST_SKIP() << "one engine is enough for the claim between copies";
  if (QProcess::execute(QStringLiteral("unshare"),
                        {QStringLiteral("--uts"), QStringLiteral("--mount"), QStringLiteral("true")}) != 0)
    GTEST_SKIP() << "no host-name and mount namespaces for the copies here";
  if (dir.path().startsWith(QStringLiteral("/tmp/")))
    GTEST_SKIP() << "the library lies under /tmp, which the service's copy hides";
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(20));
  const QString host = QStringLiteral("CLAIMS%1").arg(QCoreApplication::applicationPid());
  // The program's build folder is kept in sight of the service through a folder outside /tmp, for a
  // build that lies under /tmp itself.
  const QString programs =
      QDir::cleanPath(QFileInfo(QStringLiteral(AMBRELLIS_BINARY)).absolutePath() + QStringLiteral("/.."));
  const QString stash = dir.path() + QStringLiteral("/programs");
  ASSERT_TRUE(QDir().mkpath(stash));
  const auto copy = [&](const QString& user, const QString& commands, const QStringList& switches) {
    QProcessEnvironment environment = UserEnvironment(user);
    environment.remove(QStringLiteral("AMBRELLIS_CLAIM_DIR"));
    environment.insert(QStringLiteral("TMPDIR"), environment.value(QStringLiteral("TEMP")));
    environment.insert(QStringLiteral("PROGRAMS"), programs);
    environment.insert(QStringLiteral("PROGRAMS_STASH"), stash);
    auto program = std::make_unique<QProcess>();
    program->setProcessEnvironment(environment);
    program->start(QStringLiteral("unshare"),
                   QStringList{QStringLiteral("--uts"), QStringLiteral("--mount"), QStringLiteral("sh"),
                               QStringLiteral("-c"),
                               QStringLiteral("hostname %1 && %2 exec \"$0\" \"$@\"").arg(host, commands),
                               QStringLiteral(AMBRELLIS_BINARY)} +
                       switches);
    return program;
  };
  // The service's own /tmp is empty and seen by nobody else.
  const auto service = copy(QStringLiteral("service"),
                            QStringLiteral("mount --bind \"$PROGRAMS\" \"$PROGRAMS_STASH\" && "
                                           "mount -t tmpfs tmpfs /tmp && mkdir -p \"$PROGRAMS\" && "
                                           "mount --bind \"$PROGRAMS_STASH\" \"$PROGRAMS\" &&"),
                            {QStringLiteral("/G"), QStringLiteral("/L")});
  for (int waited = 0; waited < 1200 && Waiting() != QStringLiteral("0"); ++waited) QThread::msleep(50);
  ASSERT_EQ(Waiting(), QStringLiteral("0")) << service->readAllStandardError().toStdString();

  const auto user = copy(QStringLiteral("user"), QString(), {QStringLiteral("/G"), QStringLiteral("/X")});
  ASSERT_TRUE(user->waitForFinished(120000));
  const QString refusal = QString::fromLocal8Bit(user->readAllStandardError());
  EXPECT_EQ(user->exitCode(), 2) << refusal.toStdString();
  EXPECT_TRUE(refusal.contains(QStringLiteral("is working as station %1 on this machine").arg(host)))
      << refusal.toStdString();
  EXPECT_TRUE(refusal.contains(QStringLiteral(", running the queue)"))) << refusal.toStdString();

  ::kill(static_cast<pid_t>(service->processId()), SIGTERM);
  ASSERT_TRUE(service->waitForFinished(120000));
  // A stop is said in the exit code wherever it finds the program.
  EXPECT_EQ(service->exitCode(), 3) << service->readAllStandardError().toStdString();
  for (const char* folder : {"/run/lock", "/var/lock", "/tmp"})
    QFile::remove(amb::host::StationClaims(QLatin1String(folder)).PathFor(host));
}

// Every copy of a machine claims in the one lock folder, whoever starts it. Where only root may make
// files in the system's lock folder, a copy of another user started beside root's run is refused with
// the folder and the reason, and root's run files every document once.
TEST_P(FilingRun, ACopyThatMayNotClaimInTheMachinesLockFolderIsRefused) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "only root can make the lock folder root's and start a copy as another user";
  if (!QFileInfo(QStringLiteral("/run/lock")).isDir()) GTEST_SKIP() << "this machine has no /run/lock";
  if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("true")}) != 0)
    GTEST_SKIP() << "no mount namespace for the copies here";
  if (QProcess::execute(QStringLiteral("runuser"),
                        {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                         QStringLiteral("test"), QStringLiteral("-x"), QStringLiteral(AMBRELLIS_BINARY)}) !=
      0)
    GTEST_SKIP() << "user nobody cannot run the program from its folder here";
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(300));
  QProcessEnvironment environment = Environment();
  environment.remove(QStringLiteral("AMBRELLIS_CLAIM_DIR"));
  for (const char* user : {"root", "nobody"}) {
    const QProcessEnvironment own = UserEnvironment(QLatin1String(user));
    for (const char* name : {"AMBRELLIS_SETTINGS_DIR", "TEMP"})
      environment.insert(
          QStringLiteral("%1_%2").arg(QString::fromLatin1(user).toUpper(), QLatin1String(name)),
          own.value(QLatin1String(name)));
  }
  // The library, the settings and the temporary folders are every user's.
  ASSERT_EQ(
      QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rwX"), dir.path()}),
      0);
  QProcess copies;
  copies.setProcessEnvironment(environment);
  copies.start(
      QStringLiteral("unshare"),
      {QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
       QStringLiteral("mount -t tmpfs -o mode=755 tmpfs /run/lock || exit 90\n"
                      "AMBRELLIS_SETTINGS_DIR=$ROOT_AMBRELLIS_SETTINGS_DIR TEMP=$ROOT_TEMP \"$0\" /G /X "
                      "2>\"$ROOT_TEMP/errors\" & root=$!\n"
                      "sleep 2\n"
                      "AMBRELLIS_SETTINGS_DIR=$NOBODY_AMBRELLIS_SETTINGS_DIR TEMP=$NOBODY_TEMP "
                      "runuser -u nobody -- \"$0\" /G /X 2>\"$NOBODY_TEMP/errors\"; nobody=$?\n"
                      "wait $root; echo \"$? $nobody\""),
       QStringLiteral(AMBRELLIS_BINARY)});
  ASSERT_TRUE(copies.waitForFinished(240000));
  const QString ends = QString::fromLocal8Bit(copies.readAllStandardOutput()).trimmed();
  const auto errors = [&](const char* user) {
    QFile file(environment.value(QStringLiteral("%1_TEMP").arg(QLatin1String(user))) +
               QStringLiteral("/errors"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
  };
  ASSERT_EQ(ends, QStringLiteral("0 1"))
      << "root: " << errors("ROOT").toStdString() << "nobody: " << errors("NOBODY").toStdString()
      << copies.readAllStandardError().toStdString();
  const QString refusal = errors("NOBODY");
  EXPECT_TRUE(refusal.contains(QStringLiteral("Error: Unable to claim station "))) << refusal.toStdString();
  EXPECT_TRUE(
      refusal.contains(QStringLiteral("user nobody may not make files in the claim folder /run/lock, "
                                      "which belongs to user root (uid 0) and has mode 755")))
      << refusal.toStdString();

  const auto links = Rows(QStringLiteral(
      "SELECT COUNT(*), COUNT(DISTINCT DOCNUMBER) FROM DOCSADM.FOLDER_ITEM WHERE NODE_TYPE <> 'F'"));
  EXPECT_EQ(links[0][0], QStringLiteral("300"));
  EXPECT_EQ(links[0][1], QStringLiteral("300"));
  EXPECT_EQ(Waiting(), QStringLiteral("0"));
  const QStringList logs = QDir(environment.value(QStringLiteral("ROOT_TEMP")))
                               .entryList({QStringLiteral("Ambrellis_Maintenance_*.LOG")}, QDir::Files);
  ASSERT_EQ(logs.size(), 1);
  QFile log(environment.value(QStringLiteral("ROOT_TEMP")) + u'/' + logs.first());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString logged = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(logged.contains(QStringLiteral("Claimed station ")) &&
              logged.contains(QStringLiteral(" in /run/lock")))
      << logged.toStdString();
}

// Whether the process `pid` came to catch the stop signals (its own code runs; while the system
// still loads it, a stop ends it as any process), within 30 seconds.
bool CatchesStopSignals(qint64 pid) {
  QDeadlineTimer deadline(30000);
  while (!deadline.hasExpired()) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("SigCgt:") && (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1) & 1))
        return true;
    QThread::usleep(500);
  }
  return false;
}

// A stop that comes while the program starts, whenever it comes once the program's own code runs,
// ends the run before its first document: the documents wait for the next run, and the exit code
// and standard error say so.
TEST_P(FilingRun, AStopDuringTheStartEndsTheRunBeforeItsFirstDocument) {
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(300));
  const struct {
    int signal;
    const char* name;
    unsigned long delay;  // milliseconds after the start
  } stops[] = {{SIGTERM, "SIGTERM", 0},   {SIGTERM, "SIGTERM", 30},  {SIGTERM, "SIGTERM", 60},
               {SIGTERM, "SIGTERM", 90},  {SIGTERM, "SIGTERM", 130}, {SIGTERM, "SIGTERM", 200},
               {SIGTERM, "SIGTERM", 300}, {SIGINT, "SIGINT", 100},   {SIGHUP, "SIGHUP", 100}};
  for (const auto& stop : stops) {
    SCOPED_TRACE(testing::Message() << stop.name << " after " << stop.delay << " ms");
    const QString waiting = Waiting();
    QProcess program;
    amb::test::WithDefaultStopSignals(program);
    program.setProcessEnvironment(Environment());
    program.start(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(CatchesStopSignals(program.processId()));
    QThread::msleep(stop.delay);
    ::kill(static_cast<pid_t>(program.processId()), stop.signal);
    ASSERT_TRUE(program.waitForFinished(120000));
    const QString error = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << error.toStdString();
    EXPECT_EQ(program.exitCode(), 3) << error.toStdString();
    // A stop that comes once the first document is in hand lets that one document end.
    const QString left = Waiting();
    EXPECT_GE(left.toInt(), waiting.toInt() - 1) << "documents were filed after the stop";
    EXPECT_TRUE(error.contains(
        QStringLiteral("stopped by %1: %2 document(s) left queued").arg(QLatin1String(stop.name), left)))
        << error.toStdString();
    // The program ended from within its run: the station's claim names nobody after it.
    for (const QFileInfo& claim : QDir(Claims()).entryInfoList(QDir::Files))
      EXPECT_EQ(claim.size(), 0) << claim.fileName().toStdString();
  }
}

// A stop signal the program was started with ignored (nohup, a service manager told to) stays
// ignored: the run goes on and files every document.
TEST_P(FilingRun, AStopSignalStartedIgnoredStaysIgnored) {
  if (GetParam() == Engine::Oracle) GTEST_SKIP() << "one engine is enough for the program's signals";
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(300));
  QProcess program;
  program.setProcessEnvironment(Environment());
  program.start(QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("trap '' HUP && exec \"$0\" /G /X"),
                 QStringLiteral(AMBRELLIS_BINARY)});
  ASSERT_TRUE(program.waitForStarted());
  ASSERT_TRUE(CatchesStopSignals(program.processId()));
  ::kill(static_cast<pid_t>(program.processId()), SIGHUP);
  ASSERT_TRUE(program.waitForFinished(240000));
  const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
  EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
  EXPECT_EQ(Waiting(), QStringLiteral("0"));
  EXPECT_FALSE(Log().contains(QStringLiteral("asked the program to end"))) << Log().toStdString();
}

// A stop between a sub-folder's add and the sort of its parent leaves it last in the parent's chain,
// and the next runs find it there: one that passes through the parent puts its chain back in name
// order. Here a matter folder's sub-folder is moved to the chain's end by hand, as such a stop leaves
// it; the documents are queued again and five more added.
TEST_P(FilingRun, ARunPassingThroughAFolderOutOfOrderPutsItsChainBack) {
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(25));
  ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}), 0)
      << output.toStdString() << Log().toStdString();
  // A matter folder with three sub-folders or more; the first of its chain goes to the end.
  const auto parents = Rows(QStringLiteral(
      "SELECT PARENT FROM DOCSADM.FOLDER_ITEM WHERE NODE_TYPE = 'F' GROUP BY PARENT HAVING COUNT(*) >= 3 "
      "ORDER BY COUNT(*) DESC, PARENT"));
  ASSERT_FALSE(parents.empty());
  const QString parent = parents.front()[0];
  const auto chain = [&] {
    std::map<QString, std::pair<QString, QString>> rows;  // SYSTEM_ID: NEXT, DISPLAYNAME
    QString at;
    for (const auto& r : Rows(QStringLiteral("SELECT SYSTEM_ID, \"NEXT\", DISPLAYNAME, ISFIRST "
                                             "FROM DOCSADM.FOLDER_ITEM WHERE PARENT = %1")
                                  .arg(parent))) {
      rows[r[0]] = {r[1], r[2]};
      if (r[3] == QLatin1String("Y")) at = r[0];
    }
    std::vector<QString> ids;
    for (size_t guard = 0; rows.count(at) && guard <= rows.size(); ++guard) {
      ids.push_back(at);
      at = rows[at].first;
    }
    return ids;
  };
  const std::vector<QString> ordered = chain();
  ASSERT_GE(ordered.size(), 3u);
  const QString moved = ordered[1];
  for (const QString& sql :
       {QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET \"NEXT\" = %1 WHERE SYSTEM_ID = %2")
            .arg(ordered[2], ordered[0]),
        QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET \"NEXT\" = %1 WHERE SYSTEM_ID = %2")
            .arg(moved, ordered.back()),
        QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET \"NEXT\" = 0 WHERE SYSTEM_ID = %1").arg(moved)})
    Rows(sql);
  EXPECT_TRUE(amb::test::SessionBreaches(Session()).contains(QStringLiteral("out of name order")));
  Rows(
      QStringLiteral("INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, STATUS, LOCKED_BY, RETRY_COUNT, "
                     "TABLE_NAME) SELECT P.DOCNUMBER, 0, NULL, 0, 'PROFILE' FROM DOCSADM.PROFILE P, "
                     "DOCSADM.APPS A WHERE A.SYSTEM_ID = P.APPLICATION AND A.APPLICATION <> 'FOLDER'"));
  ASSERT_EQ(
      Dmsim({QStringLiteral("add-documents"), QStringLiteral("5"), QStringLiteral("--session"), Session()}),
      0);

  ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}), 0)
      << output.toStdString() << Log().toStdString();
  EXPECT_EQ(Waiting(), QStringLiteral("0"));
  std::vector<QString> names;
  for (const QString& id : chain())
    names.push_back(Rows(
        QStringLiteral("SELECT DISPLAYNAME FROM DOCSADM.FOLDER_ITEM WHERE SYSTEM_ID = %1").arg(id))[0][0]);
  std::vector<QString> inNameOrder;
  for (const auto& r :
       Rows(QStringLiteral(
                "SELECT DISPLAYNAME FROM DOCSADM.FOLDER_ITEM WHERE PARENT = %1 ORDER BY DISPLAYNAME")
                .arg(parent)))
    inNameOrder.push_back(r[0]);
  EXPECT_EQ(names, inNameOrder);
}

// A library set up before this version lacks what it adds: each run of the program says so once for
// it, in the log and on standard error, with the step that adds it. The simulator's set-up, run while
// documents wait, keeps the queue and adds what was missing.
TEST_P(FilingRun, ALibraryLackingWhatThisVersionAddsIsToldOnceAndSetUpKeepsItsQueue) {
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(10));
  const auto ruleIndexes = Rows(QStringLiteral(
      "SELECT name FROM DOCSADM.sqlite_master WHERE type = 'index' AND name LIKE 'PROFILE!_TREL!_%' ESCAPE '!'"));
  ASSERT_EQ(ruleIndexes.size(), 1u);
  const QString ruleIndex = ruleIndexes[0][0];
  for (const QString& drop : {QStringLiteral("DROP TABLE DOCSADM.TREL_ORDER_CHECK"),
                              QStringLiteral("DROP INDEX DOCSADM.PROFILE_TREL04"),
                              QStringLiteral("DROP INDEX DOCSADM.") + ruleIndex})
    Rows(drop);
  const QString said =
      QStringLiteral(
          "Library MAINLIB lacks what this version of Ambrellis adds to it (PROFILE_TREL04, "
          "TREL_ORDER_CHECK, TREL_ORDER_CHECK_KEY, %1), and its documents cost more to file "
          "without it. \"Re-install Triggers\" (Setup > Initial Setup...) adds it and leaves the "
          "queue as it is.")
          .arg(ruleIndex);
  ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY),
                {QStringLiteral("/G"), QStringLiteral("/X"), QStringLiteral("/NV")}),
            0)
      << output.toStdString() << Log().toStdString();
  EXPECT_EQ(output.count(QStringLiteral("Warning: ") + said), 1) << output.toStdString();
  EXPECT_EQ(Log().count(said), 1) << Log().toStdString();
  EXPECT_EQ(Waiting(), QStringLiteral("0"));

  ASSERT_EQ(
      Dmsim({QStringLiteral("add-documents"), QStringLiteral("12"), QStringLiteral("--session"), Session()}),
      0);
  output.clear();
  ASSERT_EQ(Dmsim({QStringLiteral("setup"), QStringLiteral("--session"), Session()}), 0)
      << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral(
      "Table NEEDS_FOLDERING already exists in library MAINLIB - do you want to drop and re-create it? -> No")))
      << output.toStdString();
  EXPECT_EQ(Waiting(), QStringLiteral("12"));
  output.clear();
  ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY),
                {QStringLiteral("/G"), QStringLiteral("/X"), QStringLiteral("/NV")}),
            0)
      << output.toStdString() << Log().toStdString();
  EXPECT_FALSE(output.contains(QStringLiteral("lacks what"))) << output.toStdString();
  EXPECT_EQ(Waiting(), QStringLiteral("0"));

  // Told to, the set-up drops the queue and makes it again, as a library's first set-up does.
  ASSERT_EQ(
      Dmsim({QStringLiteral("add-documents"), QStringLiteral("3"), QStringLiteral("--session"), Session()}),
      0);
  output.clear();
  ASSERT_EQ(Dmsim({QStringLiteral("setup"), QStringLiteral("--recreate-queue"), QStringLiteral("--session"),
                   Session()}),
            0)
      << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("do you want to drop and re-create it? -> Yes")))
      << output.toStdString();
  EXPECT_EQ(Waiting(), QStringLiteral("0"));
}

// A looping run tells what its library lacks once, at its first pass, not at every pass after.
TEST_P(FilingRun, ALoopingRunTellsWhatItsLibraryLacksOnce) {
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(6));
  Rows(QStringLiteral("DROP TABLE DOCSADM.TREL_ORDER_CHECK"));
  QProcess looping;
  amb::test::WithDefaultStopSignals(looping);
  looping.setProcessEnvironment(Environment());
  looping.start(QStringLiteral(AMBRELLIS_BINARY),
                {QStringLiteral("/G"), QStringLiteral("/L"), QStringLiteral("/NV")});
  const auto filed = [&] {
    for (QDeadlineTimer deadline(120000); !deadline.hasExpired(); QThread::msleep(50))
      if (Waiting() == QStringLiteral("0")) return true;
    return false;
  };
  ASSERT_TRUE(filed()) << Log().toStdString();
  // A pass or so with nothing queued (the loop waits 3 seconds between passes), then documents more.
  QThread::msleep(4000);
  ASSERT_EQ(
      Dmsim({QStringLiteral("add-documents"), QStringLiteral("2"), QStringLiteral("--session"), Session()}),
      0);
  ASSERT_TRUE(filed()) << Log().toStdString();
  ::kill(static_cast<pid_t>(looping.processId()), SIGTERM);
  ASSERT_TRUE(looping.waitForFinished(120000)) << "the looping run went on";
  const QString errors = QString::fromLocal8Bit(looping.readAllStandardError());
  EXPECT_EQ(looping.exitCode(), 3) << errors.toStdString();
  const QString lacks = QStringLiteral("Library MAINLIB lacks what this version of Ambrellis adds to it (");
  EXPECT_EQ(errors.count(lacks), 1) << errors.toStdString();
  EXPECT_EQ(Log().count(lacks), 1) << Log().toStdString();
}

// "Remove a Library", run from another station's menu while a station loops on that library: the
// looping station says once that the library has no Ambrellis tables and passes it by, as a start does
// for a library never set up, instead of failing on its queue at every pass.
TEST_P(FilingRun, ALoopingRunPassesByALibraryRemovedUnderItAndSaysSoOnce) {
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(6));
  QProcess looping;
  amb::test::WithDefaultStopSignals(looping);
  looping.setProcessEnvironment(Environment());
  looping.start(QStringLiteral(AMBRELLIS_BINARY),
                {QStringLiteral("/G"), QStringLiteral("/L"), QStringLiteral("/V")});
  for (QDeadlineTimer deadline(120000); Waiting() != QStringLiteral("0") && !deadline.hasExpired();)
    QThread::msleep(50);
  ASSERT_EQ(Waiting(), QStringLiteral("0")) << Log().toStdString();
  ASSERT_NO_FATAL_FAILURE(RemoveLibraryFromTheMenu());
  const QString said = QStringLiteral("Ambrellis tables are not found in library MAINLIB");
  // A pass comes every 3 seconds.
  for (QDeadlineTimer deadline(60000); !Log().contains(said) && !deadline.hasExpired();) QThread::msleep(50);
  ASSERT_TRUE(Log().contains(said)) << Log().toStdString();
  // Passes after it, had the library not been passed by.
  QThread::msleep(7000);
  ::kill(static_cast<pid_t>(looping.processId()), SIGTERM);
  ASSERT_TRUE(looping.waitForFinished(120000)) << "the looping run went on";
  const QString errors = QString::fromLocal8Bit(looping.readAllStandardError());
  const QString log = Log();
  EXPECT_EQ(log.count(said), 1) << log.toStdString();
  // A pass at work while the tables went may meet their drop; none after the library was passed by.
  EXPECT_FALSE(log.mid(log.indexOf(said)).contains(QLatin1String("no such table"))) << log.toStdString();
  EXPECT_TRUE(errors.contains(QStringLiteral("Libraries skipped by this run - MAINLIB")))
      << errors.toStdString();
}

// Tables a DBA made under the names of the folder-lock and order-check tables, each with a row: the
// set-up keeps them, and a run of 30 documents files every one without the creation locks and the
// kept order checks, says each table once and leaves its rows as they are.
TEST_P(FilingRun, ARunFilesEveryDocumentBesideTablesADbaMadeUnderTheProgramsNames) {
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(30));
  const QString station = QSysInfo::machineHostName().toUpper();
  for (const QString& statement :
       {QStringLiteral("DROP TABLE DOCSADM.TREL_FOLDER_LOCK"),
        QStringLiteral("DROP TABLE DOCSADM.TREL_ORDER_CHECK"),
        QStringLiteral("CREATE TABLE DOCSADM.TREL_FOLDER_LOCK (LOCK_NAME VARCHAR(40), LOCKED_BY VARCHAR(32), "
                       "NOTE VARCHAR(80))"),
        QStringLiteral("INSERT INTO DOCSADM.TREL_FOLDER_LOCK VALUES ('nightly load', '%1', 'kept')")
            .arg(station),
        QStringLiteral("CREATE TABLE DOCSADM.TREL_ORDER_CHECK (PARENT_LIBRARY VARCHAR(64), PARENT INT, "
                       "CHECKED_BY VARCHAR(32))"),
        QStringLiteral("INSERT INTO DOCSADM.TREL_ORDER_CHECK VALUES ('MAINLIB', 7, 'audit')")})
    Rows(statement);
  const auto dbaRows = [&] {
    return Rows(QStringLiteral("SELECT LOCK_NAME, LOCKED_BY, NOTE FROM DOCSADM.TREL_FOLDER_LOCK")).size() +
           Rows(QStringLiteral("SELECT PARENT_LIBRARY, PARENT, CHECKED_BY FROM DOCSADM.TREL_ORDER_CHECK"))
               .size();
  };
  const QStringList said = {
      QStringLiteral("Table TREL_FOLDER_LOCK in library MAINLIB was not made by Ambrellis"),
      QStringLiteral("Table TREL_ORDER_CHECK in library MAINLIB was not made by Ambrellis")};
  output.clear();
  ASSERT_EQ(Dmsim({QStringLiteral("setup"), QStringLiteral("--session"), Session()}), 0)
      << output.toStdString();
  EXPECT_EQ(dbaRows(), 2u);

  output.clear();
  ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY),
                {QStringLiteral("/G"), QStringLiteral("/X"), QStringLiteral("/NV")}),
            0)
      << output.toStdString() << Log().toStdString();
  EXPECT_EQ(Waiting(), QStringLiteral("0")) << Log().toStdString();
  for (const QString& text : said) {
    EXPECT_EQ(output.count(QStringLiteral("Warning: ") + text), 1) << output.toStdString();
    EXPECT_EQ(Log().count(text), 1) << Log().toStdString();
  }
  EXPECT_FALSE(Log().contains(QStringLiteral("is still creating folder"))) << Log().toStdString();
  EXPECT_FALSE(output.contains(QStringLiteral("lacks what"))) << output.toStdString();
  EXPECT_EQ(dbaRows(), 2u);
}

// A DBA's table of its own in place of one library's queue or settings table: a run sets that library
// aside, says so once, sends that table no statement and leaves its rows as they are, while the other
// library files every document.
TEST_P(FilingRun, ARunSetsALibraryAsideWhoseQueueOrSettingsTableADbaMade) {
  const QString engine =
      GetParam() == Engine::Oracle ? QStringLiteral(":oracle") : QStringLiteral(":sqlserver");
  for (const QString& table : {QStringLiteral("NEEDS_FOLDERING"), QStringLiteral("TREL_SETTINGS")}) {
    SCOPED_TRACE(table.toStdString());
    QDir(dir.path() + QStringLiteral("/library")).removeRecursively();
    QDir(Settings()).removeRecursively();
    ASSERT_EQ(Dmsim({QStringLiteral("init"), dir.path() + QStringLiteral("/library"),
                     QStringLiteral("--libraries"), QStringLiteral("MAINLIB%1,SECONDLIB%1").arg(engine)}),
              0)
        << output.toStdString();
    for (const QString& library : {QStringLiteral("MAINLIB"), QStringLiteral("SECONDLIB")}) {
      const QStringList where = {QStringLiteral("--library"), library, QStringLiteral("--session"),
                                 Session()};
      ASSERT_EQ(Dmsim(QStringList{QStringLiteral("setup")} + where), 0) << output.toStdString();
      ASSERT_EQ(Dmsim(QStringList{QStringLiteral("add-documents"), QStringLiteral("6")} + where), 0)
          << output.toStdString();
    }
    const auto second = [&](const QString& statement) {
      return Rows(statement, QStringLiteral("SECONDLIB"));
    };
    second(QStringLiteral("DROP TABLE DOCSADM.%1").arg(table));
    second(QStringLiteral("CREATE TABLE DOCSADM.%1 (JOB_NAME VARCHAR(40), NOTE VARCHAR(80))").arg(table));
    second(QStringLiteral("INSERT INTO DOCSADM.%1 VALUES ('nightly load', 'kept')").arg(table));
    const auto dbaRows = second(QStringLiteral("SELECT JOB_NAME, NOTE FROM DOCSADM.%1").arg(table));
    ASSERT_EQ(dbaRows.size(), 1u);

    output.clear();
    const int code = Run(QStringLiteral(AMBRELLIS_BINARY),
                         {QStringLiteral("/G"), QStringLiteral("/X"), QStringLiteral("/NV")});
    const QString said =
        QStringLiteral(
            "Table %1 in library SECONDLIB was not made by Ambrellis (its columns are JOB_NAME, NOTE)")
            .arg(table);
    EXPECT_EQ(output.count(said), 1) << output.toStdString();
    EXPECT_EQ(Log().count(said), 1) << Log().toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("rename or drop that table, then run \"Setup a Library\"")))
        << output.toStdString();
    EXPECT_FALSE(Log().contains(QStringLiteral("SQL Error"))) << Log().toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("failed statement"))) << output.toStdString();
    EXPECT_EQ(Waiting(), QStringLiteral("0")) << Log().toStdString();
    EXPECT_EQ(second(QStringLiteral("SELECT JOB_NAME, NOTE FROM DOCSADM.%1").arg(table)), dbaRows);
    // A library set aside for another's settings table keeps its own queue's documents, left undone.
    if (table == QStringLiteral("TREL_SETTINGS")) {
      EXPECT_EQ(code, 3) << output.toStdString();
      EXPECT_TRUE(output.contains(QStringLiteral("6 document(s) left queued in skipped libraries")))
          << output.toStdString();
    } else {
      EXPECT_EQ(code, 0) << output.toStdString();
    }
    // The check reads a library's NEEDS_FOLDERING as its queue: the DBA's table goes before it.
    second(QStringLiteral("DROP TABLE DOCSADM.%1").arg(table));
    EXPECT_EQ(Dmsim({QStringLiteral("check"), QStringLiteral("--session"), Session()}), 0)
        << output.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, FilingRun, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         kEngineName);

}  // namespace
