// The whole road with nothing but the project's own commands: a simulated library set up headless,
// documents added through the DM objects (so the triggers queue them), and one unattended run that
// files every queued document into its client \ matter \ document type folders.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <map>
#include <memory>
#include <vector>

#include "SessionCheck.h"
#include "common/MachineName.h"
#include "common/library/QueueItem.h"
#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/Simulator.h"

namespace {

using amb::dmsim::Engine;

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

  QString Log() const {
    const QStringList logs =
        QDir(dir.path()).entryList({QStringLiteral("Ambrellis_Maintenance_*.LOG")}, QDir::Files);
    QFile file(logs.isEmpty() ? QString() : dir.filePath(logs.first()));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  std::vector<std::vector<QString>> Rows(const QString& sql) {
    QString error;
    auto config = amb::dmsim::SessionConfig::Load(Session(), &error);
    EXPECT_TRUE(config) << error.toStdString();
    std::vector<std::vector<QString>> rows;
    if (!config) return rows;
    amb::dmsim::Simulator sim(*config);
    auto db = sim.Session()->Database(config->Libraries.front().Name);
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
        "SELECT 1 + (SELECT COUNT(DISTINCT M.CLIENT_ID) FROM DOCSADM.PROFILE P JOIN DOCSADM.MATTER M ON "
        "M.SYSTEM_ID = P.MATTER) + (SELECT COUNT(DISTINCT MATTER) FROM DOCSADM.PROFILE WHERE MATTER IS NOT "
        "NULL) + (SELECT COUNT(*) FROM (SELECT DISTINCT MATTER, DOCUMENTTYPE FROM DOCSADM.PROFILE WHERE "
        "MATTER IS NOT NULL))"))[0][0];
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

  QTemporaryDir dir;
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
                     "MIN(M.DOCNAME), MIN(MA.MATTER_NAME), "
                     "MIN(C.DOCNAME), MIN(CL.CLIENT_NAME) FROM DOCSADM.PROFILE P "
                     "JOIN DOCSADM.APPS A ON A.SYSTEM_ID = P.APPLICATION AND A.APPLICATION <> 'FOLDER' "
                     "JOIN DOCSADM.DOCUMENTTYPES DT ON DT.SYSTEM_ID = P.DOCUMENTTYPE "
                     "JOIN DOCSADM.MATTER MA ON MA.SYSTEM_ID = P.MATTER JOIN DOCSADM.CLIENT CL ON "
                     "CL.SYSTEM_ID = MA.CLIENT_ID "
                     "LEFT JOIN DOCSADM.FOLDER_ITEM FI ON FI.DOCNUMBER = P.DOCNUMBER AND FI.NODE_TYPE <> 'F' "
                     "LEFT JOIN DOCSADM.PROFILE T ON T.DOCNUMBER = FI.PARENT "
                     "LEFT JOIN DOCSADM.FOLDER_ITEM FT ON FT.DOCNUMBER = FI.PARENT AND FT.NODE_TYPE = 'F' "
                     "LEFT JOIN DOCSADM.PROFILE M ON M.DOCNUMBER = FT.PARENT "
                     "LEFT JOIN DOCSADM.FOLDER_ITEM FM ON FM.DOCNUMBER = FT.PARENT AND FM.NODE_TYPE = 'F' "
                     "LEFT JOIN DOCSADM.PROFILE C ON C.DOCNUMBER = FM.PARENT GROUP BY P.DOCNUMBER"));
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
      Rows(QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN PATH = 'AMBRELLIS ***DEFAULT RULE***' THEN 1 ELSE "
                          "0 END) FROM DOCSADM.FOLDER"));
  EXPECT_EQ(folders[0][0], ExpectedFolders());
  EXPECT_EQ(folders[0][1], folders[0][0]);
}

// Client names that hold texts the SQL runner rewrites in a statement's code are values all the way:
// every document is filed, under a client folder named "[id] " and the name as the folder rules
// make it (a "%" reads " pct. "), and the queue is empty.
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

// A filed document whose profile is edited comes back through the queue and is found filed; the
// trustees an administrator took away in between stay away.
TEST_P(FilingRun, AnEditedDocumentKeepsTheTrusteesTheAdministratorLeftIt) {
  if (GetParam() == Engine::Oracle)
    GTEST_SKIP() << "the Oracle trigger queues an edited profile only when its status returns to 0";
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(3));
  ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}), 0)
      << output.toStdString() << Log().toStdString();
  const QString document =
      Rows(QStringLiteral("SELECT MIN(DOCNUMBER) FROM DOCSADM.FOLDER_ITEM WHERE NODE_TYPE <> 'F'"))[0][0];
  const QString thing =
      QStringLiteral("(SELECT SYSTEM_ID FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1)").arg(document);
  const QString trustees =
      QStringLiteral(
          "SELECT PERSONORGROUP, ACCESSRIGHTS FROM DOCSADM.SECURITY WHERE THING = %1 ORDER BY "
          "PERSONORGROUP")
          .arg(thing);
  auto rows = Rows(trustees);
  ASSERT_GE(rows.size(), 3u) << Log().toStdString();
  Rows(QStringLiteral("DELETE FROM DOCSADM.SECURITY WHERE THING = %1 AND PERSONORGROUP IN (%2, %3)")
           .arg(thing, rows[1][0], rows[2][0]));
  rows.erase(rows.begin() + 1, rows.begin() + 3);
  Rows(QStringLiteral("UPDATE DOCSADM.PROFILE SET ABSTRACT = 'Edited', LAST_PRF_EDIT_DATE = '2031-05-06 "
                      "07:08:09' WHERE DOCNUMBER = %1")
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
          .arg(amb::QueueStationName(amb::GetMachineName()))
          .arg(processes[worked])))
      << errors[refused].toStdString();

  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING"))[0][0], QStringLiteral("0"));
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM (SELECT DOCNUMBER, PARENT FROM DOCSADM.FOLDER_ITEM "
                                "GROUP BY DOCNUMBER, PARENT HAVING COUNT(*) > 1) D"))[0][0],
            QStringLiteral("0"));
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM WHERE NODE_TYPE <> 'F'"))[0][0],
            QStringLiteral("300"));
}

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
      Rows(QStringLiteral("SELECT COUNT(*) FROM (SELECT FI.PARENT FROM DOCSADM.FOLDER_ITEM FI WHERE "
                          "FI.NODE_TYPE = 'F' GROUP BY FI.PARENT, FI.PARENT_LIBRARY, UPPER(FI.DISPLAYNAME) "
                          "HAVING COUNT(*) > 1) D"))[0][0],
      QStringLiteral("0"));
  EXPECT_EQ(
      Rows(QStringLiteral("SELECT COUNT(*) FROM (SELECT UPPER(P.DOCNAME) N FROM DOCSADM.FOLDER F JOIN "
                          "DOCSADM.PROFILE P ON P.DOCNUMBER = F.DOCNUMBER WHERE F.DOCNUMBER NOT IN (SELECT "
                          "DOCNUMBER FROM DOCSADM.FOLDER_ITEM WHERE NODE_TYPE = 'F') GROUP BY "
                          "UPPER(P.DOCNAME) HAVING COUNT(*) > 1) D"))[0][0],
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
  const QString top = Rows(QStringLiteral(
      "SELECT MIN(DOCNUMBER) FROM DOCSADM.FOLDER WHERE DOCNUMBER NOT IN (SELECT DOCNUMBER FROM "
      "DOCSADM.FOLDER_ITEM)"))[0][0];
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
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.ACTIVITYLOG WHERE DOCNUMBER = %1 AND "
                                "ACTIVITY_TYPE = 45")
                     .arg(top))[0][0],
            QStringLiteral("0"));
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM (SELECT THING FROM DOCSADM.SECURITY GROUP BY THING, "
                                "PERSONORGROUP HAVING COUNT(*) > 1) D"))[0][0],
            QStringLiteral("0"));
  EXPECT_EQ(
      Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER WHERE DOCNUMBER NOT IN (SELECT DOCNUMBER "
                          "FROM DOCSADM.FOLDER_ITEM)"))[0][0],
      QStringLiteral("1"));
}

// Another station (a real process) clears the library's folders while a run files 300 documents. The
// run files every document and ends without errors; a document still queued afterwards was filed by
// the run and queued again by the library's trigger when the clear took it out of its folder. The
// next run files those, and the library check finds nothing.
TEST_P(FilingRun, ARunBesideAClearLeavesQueuedOnlyWhatTheClearQueuedAgain) {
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
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

  const QString log = Log();
  const bool runLeftSome = log.contains(QStringLiteral("wait in the queue for a later run"));
  for (const auto& row : Rows(QStringLiteral("SELECT SID FROM DOCSADM.NEEDS_FOLDERING")))
    EXPECT_TRUE(runLeftSome || log.contains(QStringLiteral("Folder Item #%1 successfully added").arg(row[0])))
        << "document #" << row[0].toStdString() << " waits, and the run neither filed it nor said so";

  ASSERT_EQ(Run(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")}), 0)
      << output.toStdString();
  EXPECT_EQ(Waiting(), QStringLiteral("0"));
}

// A stop from the system in the middle of an unattended, looping run ends it as Exit does: the
// document in hand is finished, the rest of the batch is let go, and the program ends in order.
TEST_P(FilingRun, AStopSignalDuringARunLetsItsRowsGoAndEndsInOrder) {
  if (GetParam() == Engine::Oracle) GTEST_SKIP() << "one engine is enough for the program's end";
  ASSERT_NO_FATAL_FAILURE(PrepareLibrary(200));
  QProcess program;
  program.setProcessEnvironment(Environment());
  program.start(QStringLiteral(AMBRELLIS_BINARY),
                {QStringLiteral("/G"), QStringLiteral("/L"), QStringLiteral("/V")});
  for (int waited = 0; waited < 1200 && !Log().contains(QStringLiteral("Processing document #")); ++waited)
    QThread::msleep(50);
  ASSERT_TRUE(Log().contains(QStringLiteral("Processing document #"))) << Log().toStdString();
  ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
  ASSERT_TRUE(program.waitForFinished(120000)) << "the looping run went on";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  EXPECT_TRUE(Log().contains(QStringLiteral(") Ended on "))) << Log().toStdString();
  EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING WHERE STATUS = -1"))[0][0],
            QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(BothEngines, FilingRun, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           return info.param == Engine::Oracle ? std::string("Oracle")
                                                               : std::string("SqlServer");
                         });

}  // namespace
