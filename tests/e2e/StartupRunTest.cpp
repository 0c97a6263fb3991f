// The real program, started headless against a simulated DM session with its switches.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "DefaultStopSignals.h"
#include "DeviceNode.h"
#include "ForeignDatabase.h"
#include "LockHolder.h"
#include "SessionCheck.h"
#include "common/MachineName.h"
#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/Simulator.h"
#include "platform/host/StopSignals.h"

namespace {

using amb::dmsim::Engine;

const QString kProduct = QStringLiteral("Ambrellis Ruruvidodav For OpenText eDOCS");

struct ProgramRun {
  int exitCode = -1;
  bool finished = false;
  QString log;
  QString standardError;
};

class StartupRun : public ::testing::Test {
 protected:
  StartupRun() {
    QDir().mkpath(Settings());
    QSettings trel(Settings() + QStringLiteral("/TREL.ini"), QSettings::IniFormat);
    trel.setValue(QStringLiteral("General/RegisterTrelClasses"), QStringLiteral("-1"));
  }

  // The libraries as they were created: a test may point the session at a library it cannot reach.
  void TearDown() override { ExpectCreatedLibrariesWhole(); }
  void ExpectCreatedLibrariesWhole() {
    if (!created) return;
    amb::dmsim::SessionConfig libraries = *created;
    libraries.Path = dir.path() + QStringLiteral("/created-session.ini");
    QString error;
    ASSERT_TRUE(libraries.Save(&error)) << error.toStdString();
    EXPECT_EQ(amb::test::SessionBreaches(libraries.Path).toStdString(), "");
  }

  QString Settings() const { return dir.path() + QStringLiteral("/settings"); }

  // Two libraries, the first current and primary; the primary holds this workstation's maintenance
  // row and another's. `adjust` may change the session before it is written.
  void MakeSession(const std::function<void(amb::dmsim::SessionConfig&)>& adjust = {}) {
    amb::dmsim::InitOptions options;
    options.Directory = dir.path() + QStringLiteral("/session");
    options.Libraries = {{QStringLiteral("MAINLIB"), Engine::SqlServer},
                         {QStringLiteral("ORALIB"), Engine::Oracle}};
    QString error;
    sessionPath = amb::dmsim::InitSession(options, &error);
    ASSERT_FALSE(sessionPath.isEmpty()) << error.toStdString();
    created = amb::dmsim::SessionConfig::Load(sessionPath, &error);
    ASSERT_TRUE(created) << error.toStdString();
    Main(QStringLiteral(
        "CREATE TABLE DOCSADM.TREL_SETTINGS (MASTER_KEY VARCHAR(64), SECTION_KEY VARCHAR(64), "
        "SUB_KEY VARCHAR(64), KEY_TYPE INT, INT_VAL INT, CHAR_VAL VARCHAR(1024), DATE_VAL DATE, "
        "BOOLEAN_VAL VARCHAR(1))"));
    for (const QString& machine : {amb::GetMachineName(), QStringLiteral("OTHERPC")})
      Main(QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL) "
                          "VALUES ('AMBRELLIS', 'MAINTENANCE', 'MACHINE', '%1')")
               .arg(machine));
    if (adjust) {
      auto config = amb::dmsim::SessionConfig::Load(sessionPath, &error);
      ASSERT_TRUE(config) << error.toStdString();
      adjust(*config);
      ASSERT_TRUE(config->Save(&error)) << error.toStdString();
    }
  }

  // A statement on the primary library as it was created, whatever the session says now.
  QStringList Main(const QString& sql) {
    QStringList values;
    if (!created) return values;
    amb::dmsim::Simulator sim(*created);
    auto db = sim.Session()->Database(QStringLiteral("MAINLIB"));
    if (!db) return values;
    const auto result = db->Run(sql);
    EXPECT_TRUE(result.Ok) << sql.toStdString() << " -> " << result.Message.toStdString();
    for (const auto& row : result.Rows) values << (row.empty() ? QString() : row[0].toString());
    return values;
  }
  QStringList MaintenanceRows() {
    return Main(QStringLiteral(
        "SELECT CHAR_VAL FROM DOCSADM.TREL_SETTINGS WHERE SECTION_KEY = 'MAINTENANCE' ORDER BY CHAR_VAL"));
  }

  void Store(const QString& key, const QString& value) {
    QSettings product(Settings() + u'/' + kProduct + QStringLiteral(".ini"), QSettings::IniFormat);
    product.setValue(key, value);
  }
  QString Stored(const QString& key) const {
    QSettings product(Settings() + u'/' + kProduct + QStringLiteral(".ini"), QSettings::IniFormat);
    return product.value(key, QStringLiteral("(none)")).toString();
  }

  // Starts the program with the test's settings, log folder and session, in a working folder of its
  // own; `adjust` may change its environment and the process before it starts.
  std::unique_ptr<QProcess> Start(const QStringList& arguments, const QString& systemLocale = {},
                                  const std::function<void(QProcess&, QProcessEnvironment&)>& adjust = {}) {
    auto program = std::make_unique<QProcess>();
    amb::test::WithDefaultStopSignals(*program);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!systemLocale.isEmpty()) environment.insert(QStringLiteral("LC_ALL"), systemLocale);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("AMBRELLIS_SETTINGS_DIR"), settingsFolder.value_or(Settings()));
    environment.insert(QStringLiteral("TEMP"), dir.path());
    environment.insert(QStringLiteral("AMBRELLIS_CLAIM_DIR"), dir.path() + QStringLiteral("/claims"));
    environment.insert(QStringLiteral("AMBRELLIS_MONITOR_CHANNEL"), dir.path() + QStringLiteral("/monitor"));
    environment.remove(QStringLiteral("AMBRELLIS_DM"));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));  // as a scheduled start has none
    if (!sessionPath.isEmpty()) environment.insert(QStringLiteral("AMBRELLIS_DM"), sessionPath);
    if (adjust) adjust(*program, environment);
    program->setProcessEnvironment(environment);
    QDir().mkpath(WorkingFolder());
    program->setWorkingDirectory(WorkingFolder());
    if (launcher.isEmpty()) {
      program->start(QStringLiteral(AMBRELLIS_BINARY), arguments);
    } else {
      program->start(launcher.first(),
                     launcher.mid(1) + QStringList{QStringLiteral(AMBRELLIS_BINARY)} + arguments);
    }
    return program;
  }
  QString WorkingFolder() const { return dir.path() + QStringLiteral("/working"); }
  QString LogFile() const {
    return dir.filePath(QStringLiteral("Ambrellis_Maintenance_%1.LOG")
                            .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
  }

  // Waits for the program's end and returns what it left: its exit, standard error and the day's log.
  ProgramRun Finish(QProcess& program) {
    ProgramRun run;
    run.finished = program.waitForFinished(60000);
    if (!run.finished) {
      program.kill();
      program.waitForFinished();
    }
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.standardError = QString::fromLocal8Bit(program.readAllStandardError());
    const QStringList logs =
        QDir(dir.path()).entryList({QStringLiteral("Ambrellis_Maintenance_*.LOG")}, QDir::Files);
    // A device in the log's place (a full disk stood in by a device) is not read.
    if (logs.size() == 1 && QFileInfo(dir.filePath(logs.first())).isFile()) {
      QFile file(dir.filePath(logs.first()));
      if (file.open(QIODevice::ReadOnly)) run.log = QString::fromUtf8(file.readAll());
    }
    return run;
  }

  // Starts the program in the settings folder and returns the day's log.
  ProgramRun Run(const QStringList& arguments, const QString& systemLocale = {},
                 const std::function<void(QProcess&, QProcessEnvironment&)>& adjust = {}) {
    return Finish(*Start(arguments, systemLocale, adjust));
  }

  QString ProductSettingsFile() const {
    return settingsFolder.value_or(Settings()) + u'/' + kProduct + QStringLiteral(".ini");
  }

  // The keys and values of a settings file's text as the Qt settings class reads them, from a copy of
  // its own (that class keeps what it read of a path).
  std::map<QString, QString> SettingsIn(const QByteArray& text) {
    const QString copy = dir.filePath(QStringLiteral("read-%1.ini").arg(++copies));
    QFile file(copy);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    QSettings read(copy, QSettings::IniFormat);
    std::map<QString, QString> values;
    for (const QString& key : read.allKeys()) values[key] = read.value(key).toString();
    return values;
  }

  QTemporaryDir dir;
  int copies = 0;
  QStringList launcher;  // a program the binary is started through, with its arguments (prlimit ...)
  std::optional<QString> settingsFolder;  // none: Settings()
  QString sessionPath;
  std::optional<amb::dmsim::SessionConfig> created;
};

TEST_F(StartupRun, StartsHeadlessAndEndsWithX) {
  MakeSession();
  const ProgramRun run = Run({QStringLiteral("/x")});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  for (const QString& line :
       {QStringLiteral("initiating startup on"),
        kProduct + QStringLiteral(" started with connection to MAINLIB"),
        QStringLiteral("completed startup sequence on"), kProduct + QStringLiteral(" Build ")})
    EXPECT_TRUE(run.log.contains(line)) << line.toStdString() << "\n" << run.log.toStdString();
  EXPECT_TRUE(run.log.contains(QStringLiteral(") Ended on ")));
  for (const char* notice : {"does not support", "XDG_RUNTIME_DIR"})
    EXPECT_FALSE(run.standardError.contains(QLatin1String(notice))) << run.standardError.toStdString();

  EXPECT_EQ(Stored(QStringLiteral("General/IsRunning")), QStringLiteral("0"));
  EXPECT_NE(Stored(QStringLiteral("General/Screen.Top")), QStringLiteral("(none)"));
  EXPECT_EQ(Stored(QStringLiteral("General/Loop")), QStringLiteral("0"));
  EXPECT_EQ(Stored(QStringLiteral("General/ShowTimer")), QStringLiteral("-1"));
  EXPECT_EQ(Stored(QStringLiteral("PauseTimer/Sunday")), QStringLiteral("-1"));
  EXPECT_EQ(Stored(QStringLiteral("Libraries/ORALIB")), QStringLiteral("-1"));
  EXPECT_EQ(MaintenanceRows(), QStringList{QStringLiteral("OTHERPC")});
}

// The list of switches, asked for or given for an argument the program does not know, ends the
// program at once, with no session and no display.
TEST_F(StartupRun, HelpAndUnknownArgumentsPrintTheSwitchesAndEnd) {
  const struct {
    QStringList arguments;
    int exitCode;
    bool onStandardError;
  } cases[] = {
      {{"--help"}, 0, false},
      {{"/G", "/X", "--verbose"}, 64, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No display of any kind: neither the list nor the refusal needs one.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
      environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("AMBRELLIS_SETTINGS_DIR"), Settings());
    environment.insert(QStringLiteral("TEMP"), dir.path());
    environment.remove(QStringLiteral("AMBRELLIS_DM"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(AMBRELLIS_BINARY), c.arguments);
    ASSERT_TRUE(program.waitForFinished(20000)) << "the program started instead";
    EXPECT_EQ(program.exitCode(), c.exitCode);
    const QString out = QString::fromLocal8Bit(c.onStandardError ? program.readAllStandardError()
                                                                 : program.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("  /G "))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("  /KX "))) << out.toStdString();
    if (c.onStandardError) {
      EXPECT_TRUE(out.contains(QStringLiteral("unknown argument \"--verbose\"")));
    }
    // Where the log goes, and every variable the program reads.
    for (const char* text :
         {"Ambrellis_Maintenance_<YYYYMMDD>.LOG", "LogFile=", "AMBRELLIS_DM ", "AMBRELLIS_SETTINGS_DIR ",
          "TEMP, TMPDIR ", "AMBRELLIS_MACHINE_REGISTRY ", "AMBRELLIS_CLIENT ", "AMBRELLIS_CLAIM_DIR ",
          "AMBRELLIS_MONITOR_CHANNEL ", "AMBRELLIS_BROWSER ", "AMBRELLIS_TEXT_VIEWER ", "SYSTEMROOT ",
          "AMBRELLIS_DMSIM_RECORD "})
      EXPECT_TRUE(out.contains(QLatin1String(text))) << text;
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("Ambrellis_Maintenance_*.LOG")}).isEmpty())
        << "nothing was started";
  }
}

// The completed line's time carries the system's own day-period designator, not the English one.
TEST_F(StartupRun, TheCompletedLineUsesTheSystemsAmPmDesignator) {
  MakeSession();
  const ProgramRun run = Run({QStringLiteral("/X")}, QStringLiteral("ko_KR.UTF-8"));
  ASSERT_TRUE(run.finished);
  const QStringList lines =
      run.log.split(QStringLiteral("\r\n")).filter(QStringLiteral("completed startup sequence on"));
  ASSERT_EQ(lines.size(), 1) << run.log.toStdString();
  const QString time = lines.first().section(QStringLiteral(" at "), -1);
  EXPECT_TRUE(time.endsWith(QStringLiteral(" \uC624\uC804")) ||
              time.endsWith(QStringLiteral(" \uC624\uD6C4")))
      << time.toStdString();
}

// Each command line, the stored options it starts with, and what the end stores or the log shows.
TEST_F(StartupRun, Switches) {
  const struct {
    QStringList arguments;
    QMap<QString, QString> before;
    QMap<QString, QString> after;
    bool endLogged;  // the end line is an ordinary line: kept only while verbose logging is on
  } cases[] = {
      {{"/l", "/nv", "/x"}, {}, {{"General/Loop", "1"}, {"General/LogMethod", "0"}}, false},
      {{"/NL", "/V", "/X"},
       {{"General/Loop", "1"}, {"General/LogMethod", "0"}},
       {{"General/Loop", "0"}, {"General/LogMethod", "1"}},
       true},
      {{"/L", "/NL", "/X"}, {}, {{"General/Loop", "1"}}, true},
      {{"/LOOPING", "/X"}, {}, {{"General/Loop", "1"}}, true},
      {{"/W", "/X"}, {}, {{"General/LockWorkstation", "1"}}, true},
      {{"/NW", "/X"}, {{"General/LockWorkstation", "1"}}, {{"General/LockWorkstation", "0"}}, true},
      {{"/NVX", "/X"}, {}, {{"General/LogMethod", "0"}}, false},
      {{"/X"},
       {{"General/Loop", "1"}, {"General/LockWorkstation", "1"}},
       {{"General/Loop", "1"}, {"General/LockWorkstation", "1"}, {"General/LogMethod", "1"}},
       true},
      {{"/G", "/X"}, {}, {{"General/IsRunning", "0"}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(Settings());
    {
      QSettings trel(Settings() + QStringLiteral("/TREL.ini"), QSettings::IniFormat);
      trel.setValue(QStringLiteral("General/RegisterTrelClasses"), QStringLiteral("-1"));
    }
    MakeSession();
    for (auto it = c.before.begin(); it != c.before.end(); ++it) Store(it.key(), it.value());

    const ProgramRun run = Run(c.arguments);

    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    // The start's own lines follow the stored option, the end's the switched one.
    EXPECT_EQ(run.log.contains(QStringLiteral("completed startup sequence on")),
              c.before.value(QStringLiteral("General/LogMethod")) != QLatin1String("0"));
    EXPECT_EQ(run.log.contains(QStringLiteral(") Ended on ")), c.endLogged);
    for (auto it = c.after.begin(); it != c.after.end(); ++it)
      EXPECT_EQ(Stored(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(MaintenanceRows(), QStringList{QStringLiteral("OTHERPC")});
  }
}

// Rights are raised without asking, and the log always says so.
TEST_F(StartupRun, RaisesTheSupervisorsGroupOfAUserWithoutRightsAndLogsIt) {
  MakeSession();
  Main(QStringLiteral("UPDATE DOCSADM.GROUPS SET UNIV_ACCESS = 100 WHERE GROUP_ID = 'DOCS_SUPERVISORS'"));
  Store(QStringLiteral("General/LogMethod"), QStringLiteral("0"));

  const ProgramRun run = Run({QStringLiteral("/X")});

  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(
      Main(QStringLiteral("SELECT UNIV_ACCESS FROM DOCSADM.GROUPS WHERE GROUP_ID = 'DOCS_SUPERVISORS'")),
      QStringList{QStringLiteral("255")});
  EXPECT_TRUE(
      run.log.contains(QStringLiteral("DMADMIN belongs to no group with Universal Access >= 191 in library "
                                      "MAINLIB - the Universal Access of group DOCS_SUPERVISORS was "
                                      "raised to 255")))
      << run.log.toStdString();
}

TEST_F(StartupRun, PurgeRemovesTheBaseLogFileOnly) {
  MakeSession();
  const QString base = dir.path() + QStringLiteral("/chosen.log");
  Store(QStringLiteral("General/LogFile"), base);
  QFile(base).open(QIODevice::WriteOnly);
  QFile(dir.path() + QStringLiteral("/chosen_20000101.log")).open(QIODevice::WriteOnly);

  const ProgramRun run = Run({QStringLiteral("/P"), QStringLiteral("/X")});

  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(QFile::exists(base));
  EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/chosen_20000101.log")));
}

// A start that cannot go on, unattended: no box holds it, every box is logged instead, the program
// ends through its normal end with a failure code, and nothing is deleted in the library.
TEST_F(StartupRun, AnUnattendedStartThatFailsEndsWithoutABox) {
  const struct {
    const char* name;
    std::function<void(amb::dmsim::SessionConfig&)> adjust;
    QString error;
    bool errorOnStandardError;  // why the library failed: the scheduler reads it there too
    QString reason;             // the engine's, with the library's file
  } cases[] = {
      {"log-on cancelled",
       [](auto& c) { c.Logon = QStringLiteral("cancel"); },
       QStringLiteral("Error: Unable to set Fusion Security Token - cannot start ") + kProduct,
       false,
       {}},
      {"library file missing",
       [](auto& c) {
         c.Libraries[0].File = QFileInfo(c.Path).absolutePath() + QStringLiteral("/unreachable.sqlite");
       },
       QStringLiteral("Library MAINLIB does not answer - its database cannot be read"), true,
       QStringLiteral("library file not found: ")},
      {"library file not a database",
       [](auto& c) {
         c.Libraries[0].File = QFileInfo(c.Path).absolutePath() + QStringLiteral("/garbage.sqlite");
         QFile garbage(c.Libraries[0].File);
         ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
         garbage.write("x\n");
       },
       QStringLiteral("Library MAINLIB does not answer - its database cannot be read"), true,
       QStringLiteral("garbage.sqlite: file is not a database")},
      // Its database cannot be reached, and the SQL object cannot tell the engine without it.
      {"library cannot be connected",
       [](auto& c) {
         c.Libraries[0].File = QFileInfo(c.Path).absolutePath() + QStringLiteral("/unreachable.sqlite");
         c.Libraries[0].VendorCode = 0;
       },
       QStringLiteral("SQL object not set on first attempt - retrying"),
       false,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(Settings());
    {
      QSettings trel(Settings() + QStringLiteral("/TREL.ini"), QSettings::IniFormat);
      trel.setValue(QStringLiteral("General/RegisterTrelClasses"), QStringLiteral("-1"));
    }
    MakeSession(c.adjust);

    const ProgramRun run = Run({QStringLiteral("/G"), QStringLiteral("/X")});

    ASSERT_TRUE(run.finished) << "the program waited for an answer";
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.log.contains(c.error)) << run.log.toStdString();
    if (c.errorOnStandardError) {
      EXPECT_TRUE(run.standardError.contains(QStringLiteral("ambrellis: Error: ") + c.error))
          << run.standardError.toStdString();
      EXPECT_EQ(run.standardError.count(c.error), 1) << run.standardError.toStdString();
      EXPECT_TRUE(run.standardError.contains(c.reason)) << run.standardError.toStdString();
    }
    EXPECT_TRUE(run.log.contains(kProduct + QStringLiteral(" NOT started in StartFusion function")));
    EXPECT_TRUE(run.log.contains(
        QStringLiteral("Unattended run - box (answer OK) not shown: Error: Unable to start the "
                       "DM  (patch ) application - I will end the program now")));
    // The end asks the library nothing more.
    const QString afterEnd = run.log.mid(run.log.indexOf(QStringLiteral("I will end the program now")));
    EXPECT_FALSE(afterEnd.contains(QStringLiteral("SQL Error"))) << afterEnd.toStdString();
    EXPECT_FALSE(afterEnd.contains(QStringLiteral("Connecting to library"))) << afterEnd.toStdString();
    EXPECT_FALSE(run.log.contains(QStringLiteral("completed startup sequence")));
    EXPECT_TRUE(run.log.contains(QStringLiteral(") Ended on ")));
    EXPECT_EQ(MaintenanceRows().size(), 2);
  }
}

// A settings folder that cannot be made (a path through a regular file refuses root as well) keeps
// no setting at all: the start ends with one message that names the folder, the system's reason and
// what to do; no save is tried before, no lock file blamed, no other copy.
TEST_F(StartupRun, ASettingsFolderThatCannotBeMadeEndsTheStartWithOneMessage) {
  MakeSession();
  QFile plain(dir.filePath(QStringLiteral("plain-file")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  settingsFolder = dir.filePath(QStringLiteral("plain-file/settings"));

  const ProgramRun run = Run({QStringLiteral("/G"), QStringLiteral("/X")});

  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 1);
  const QString text =
      QStringLiteral(
          "Error: The settings folder %1 cannot be made (%2) - %3 cannot start. Make the folder, or "
          "name one this user may write in with AMBRELLIS_SETTINGS_DIR (see the README's section "
          "Environment)")
          .arg(*settingsFolder, QString::fromLocal8Bit(std::strerror(ENOTDIR)), kProduct);
  EXPECT_EQ(run.standardError.count(text), 1) << run.standardError.toStdString();
  EXPECT_TRUE(run.log.contains(text)) << run.log.toStdString();
  for (const char* other : {"Warning", "lock file", "already running"})
    EXPECT_FALSE(run.standardError.contains(QLatin1String(other))) << run.standardError.toStdString();
  EXPECT_FALSE(run.log.contains(QStringLiteral("completed startup sequence")));
}

// A settings folder on a file system mounted read-only keeps neither a setting nor the lock of the
// running copy: the start ends with one message that names the folder, the reason and the step that
// fits it, before any save is tried; nothing is left in the folder.
TEST_F(StartupRun, AReadOnlySettingsFolderEndsTheStartWithOneMessageAndItsStep) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can mount the folder read-only";
  MakeSession();
  const ProgramRun first = Run({QStringLiteral("/G"), QStringLiteral("/X"), QStringLiteral("/NV")});
  ASSERT_TRUE(first.finished);
  const QStringList before =
      QDir(Settings()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

  launcher = {QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
              QStringLiteral("mount --bind -o ro \"$AMBRELLIS_SETTINGS_DIR\" \"$AMBRELLIS_SETTINGS_DIR\" && "
                             "exec \"$0\" \"$@\"")};
  const ProgramRun refused = Run({QStringLiteral("/G"), QStringLiteral("/X")});
  ASSERT_TRUE(refused.finished);
  if (refused.standardError.contains(QStringLiteral("mount: ")))
    GTEST_SKIP() << "no mount namespace here: " << refused.standardError.toStdString();
  EXPECT_EQ(refused.exitCode, 1);
  const QString text =
      QStringLiteral(
          "ambrellis: Error: The settings folder %1 cannot be written (%2) - %3 cannot start. Mount its file "
          "system for writing, or name one this user may write in with AMBRELLIS_SETTINGS_DIR (see the "
          "README's section Environment)\n")
          .arg(Settings(), QString::fromLocal8Bit(std::strerror(EROFS)), kProduct);
  EXPECT_EQ(refused.standardError, text);
  EXPECT_EQ(QDir(Settings()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
}

TEST_F(StartupRun, WithoutAPlatformSessionTheStartEndsInOrder) {
  sessionPath = dir.path() + QStringLiteral("/no-such-session.ini");
  const ProgramRun run = Run({QStringLiteral("/G"), QStringLiteral("/X")});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.log.contains(QStringLiteral("Error: Unable to start VMBrowser")));
}

// An attended "/X" start ends by itself whatever box would have asked on the way, and every line it
// logs goes to the log's folder, none into the folder it was started in.
TEST_F(StartupRun, AnXStartEndsWithoutAnswersAndWritesOnlyItsLog) {
  const struct {
    const char* name;
    bool session;
    int exitCode;
    QString logged;
  } cases[] = {
      {"the class question unanswered", true, 0,
       QStringLiteral("needs to register the TrelClasses.dll on this computer")},
      {"no DM session", false, 1, QStringLiteral("Error: Unable to start VMBrowser")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(LogFile());
    QFile::remove(Settings() + QStringLiteral("/TREL.ini"));
    sessionPath.clear();
    if (c.session && !created) MakeSession();
    if (!c.session) sessionPath = dir.path() + QStringLiteral("/no-such-session.ini");
    const ProgramRun run = Run({QStringLiteral("/X")});
    ASSERT_TRUE(run.finished) << "the start waited for an answer";
    EXPECT_EQ(run.exitCode, c.exitCode) << run.standardError.toStdString();
    EXPECT_TRUE(run.log.contains(c.logged)) << run.log.toStdString();
    EXPECT_EQ(QDir(WorkingFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
  }
}

// A log that cannot be written does not end the program, and whoever started it learns it from
// standard error, once; a line is written whole or not at all.
TEST_F(StartupRun, ALogThatCannotBeWrittenIsSaidOnStandardError) {
  // A file-size limit that no line fits in, with no session: the start fails and ends by itself.
  ProgramRun limited;
  {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("AMBRELLIS_SETTINGS_DIR"), Settings());
    environment.insert(QStringLiteral("TEMP"), dir.path());
    environment.insert(QStringLiteral("AMBRELLIS_MONITOR_CHANNEL"), dir.path() + QStringLiteral("/monitor"));
    environment.remove(QStringLiteral("AMBRELLIS_DM"));
    QProcess wrapped;
    wrapped.setProcessEnvironment(environment);
    wrapped.start(QStringLiteral("prlimit"), {QStringLiteral("--fsize=1"), QStringLiteral(AMBRELLIS_BINARY),
                                              QStringLiteral("/G"), QStringLiteral("/X")});
    if (!wrapped.waitForStarted()) GTEST_SKIP() << "no prlimit here";
    limited = Finish(wrapped);
  }
  ASSERT_TRUE(limited.finished);
  EXPECT_NE(limited.exitCode, -1) << "killed by the limit's signal";
  EXPECT_EQ(limited.standardError.count(QStringLiteral("the log cannot be written")), 1)
      << limited.standardError.toStdString();
  // The write that took part of the line said nothing; the one after it says why.
  EXPECT_TRUE(limited.standardError.contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
      << limited.standardError.toStdString();
  EXPECT_FALSE(limited.standardError.contains(QStringLiteral("Unknown error")));
  EXPECT_TRUE(limited.standardError.contains(QStringLiteral("larger file-size limit (ulimit -f)")))
      << limited.standardError.toStdString();
  EXPECT_EQ(limited.log, QString()) << "no part of a line";

  // A full disk from the start, on a start that goes on and ends in order: a device of the test's own
  // that acts as a full disk does.
  QFile::remove(LogFile());
  MakeSession();
  if (!amb::test::MakeLinkToDeviceNode(LogFile(), dir.path() + QStringLiteral("/full"),
                                       amb::test::Device::Full))
    GTEST_SKIP() << "no device node can be made here";
  const ProgramRun full = Run({QStringLiteral("/X")});
  ASSERT_TRUE(full.finished);
  EXPECT_EQ(full.exitCode, 0);
  EXPECT_EQ(full.standardError.count(QStringLiteral("the log cannot be written")), 1)
      << full.standardError.toStdString();
  EXPECT_TRUE(full.standardError.contains(LogFile() + QStringLiteral(": ") +
                                          QString::fromLocal8Bit(std::strerror(ENOSPC))))
      << full.standardError.toStdString();
  // What to do about it: room on the disk, or another folder through the setting the README names.
  for (const char* step : {"free room on its disk", "choose another log folder", "LogFile=", "README"})
    EXPECT_TRUE(full.standardError.contains(QLatin1String(step))) << step << "\n"
                                                                  << full.standardError.toStdString();
}

// The system's requests to stop end the program through its own end, as Exit does: the end is
// logged and the options are saved; the exit code tells that the program did not end of itself.
TEST_F(StartupRun, AStopSignalEndsTheProgramInOrder) {
  MakeSession();
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    QFile::remove(LogFile());
    QFile::remove(Settings() + u'/' + kProduct + QStringLiteral(".ini"));
    const std::unique_ptr<QProcess> program = Start({});
    QString log;
    for (int waited = 0; waited < 600 && !log.contains(QStringLiteral("completed startup sequence"));
         ++waited) {
      QThread::msleep(100);
      QFile file(LogFile());
      if (file.open(QIODevice::ReadOnly)) log = QString::fromUtf8(file.readAll());
    }
    ASSERT_TRUE(log.contains(QStringLiteral("completed startup sequence"))) << log.toStdString();
    ::kill(static_cast<pid_t>(program->processId()), signal);
    const ProgramRun run = Finish(*program);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 3) << run.standardError.toStdString();
    EXPECT_TRUE(run.log.contains(QStringLiteral(" - nothing was in hand"))) << run.log.toStdString();
    EXPECT_TRUE(run.log.contains(QStringLiteral(") Ended on "))) << run.log.toStdString();
    EXPECT_EQ(Stored(QStringLiteral("General/IsRunning")), QStringLiteral("0"));
    EXPECT_NE(Stored(QStringLiteral("General/Screen.Top")), QStringLiteral("(none)"));
  }
}

// An unattended run that could not reach a library leaves its documents queued: the scheduler reads
// so on standard error and in the exit code.
TEST_F(StartupRun, AnUnattendedRunThatCannotReachALibrarySaysSo) {
  MakeSession([](amb::dmsim::SessionConfig& c) {
    c.Libraries[1].File = QFileInfo(c.Path).absolutePath() + QStringLiteral("/unreachable.sqlite");
  });
  const ProgramRun run = Run({QStringLiteral("/G"), QStringLiteral("/X")});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 3) << run.log.toStdString();
  EXPECT_TRUE(run.standardError.contains(QStringLiteral("Error: Unable to set library to ORALIB")))
      << run.standardError.toStdString();
  EXPECT_TRUE(run.standardError.contains(QStringLiteral("libraries not reached: ORALIB")))
      << run.standardError.toStdString();
  // Said once, though the run connects the library again to count what it left.
  EXPECT_EQ(run.standardError.count(QStringLiteral("Library ORALIB does not answer")), 1)
      << run.standardError.toStdString();
  EXPECT_TRUE(run.log.contains(QStringLiteral(") Ended on ")));
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The settings under file-size limits of several sizes: a save the limit cuts leaves the file as it
// was, whole, and says so; one the limit lets through replaces it with a whole new one.
TEST_F(StartupRun, ASettingsFileIsOnlyEverReplacedByAWholeOne) {
  MakeSession();
  ASSERT_EQ(Run({QStringLiteral("/G"), QStringLiteral("/X")}).exitCode, 0);
  Store(QStringLiteral("MAINLIB/RULEA"), QStringLiteral("0"));  // a rule the user switched off
  const QByteArray before = FileBytes(ProductSettingsFile());
  const std::map<QString, QString> stored = SettingsIn(before);
  ASSERT_GT(before.size(), 300);
  ASSERT_EQ(stored.at(QStringLiteral("MAINLIB/RULEA")), QStringLiteral("0"));

  for (const qint64 limit : {qint64(300), qint64(before.size() - 1), qint64(before.size() + 4096)}) {
    SCOPED_TRACE(limit);
    launcher = {QStringLiteral("prlimit"), QStringLiteral("--fsize=%1").arg(limit)};
    const ProgramRun run = Run({QStringLiteral("/G"), QStringLiteral("/X")});
    launcher.clear();
    ASSERT_TRUE(run.finished);
    ASSERT_NE(run.exitCode, -1) << "killed by the limit's signal";
    const QByteArray after = FileBytes(ProductSettingsFile());
    const bool refused = run.standardError.contains(
        QStringLiteral(
            "Warning: The settings cannot be saved to %1 (%2) - the file keeps the settings it had")
            .arg(ProductSettingsFile(), QString::fromLocal8Bit(std::strerror(EFBIG))));
    if (limit < before.size()) {
      EXPECT_TRUE(refused) << run.standardError.toStdString();
    }
    if (refused) {
      EXPECT_EQ(after, before);
    } else {
      // The new file, whole: every key the old one had is there.
      const std::map<QString, QString> saved = SettingsIn(after);
      for (const auto& [key, value] : stored) EXPECT_EQ(saved.count(key), 1u) << key.toStdString();
      EXPECT_EQ(saved.at(QStringLiteral("MAINLIB/RULEA")), QStringLiteral("0"));
    }
  }
  EXPECT_EQ(Stored(QStringLiteral("MAINLIB/RULEA")), QStringLiteral("0"));
}

// In a log folder everybody may write in (TEMP as /tmp), a link another user put in the place of
// the day's log is not followed: the lines would go into whatever file it names. The run says once
// why and that its lines go to standard error instead, and the file the link names is untouched. A
// link this user made there serves, as the README promises.
TEST_F(StartupRun, AStrangersLinkInTheSharedLogFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "the link is planted by user nobody, through runuser";
  MakeSession();
  const QString shared = dir.path() + QStringLiteral("/shared");
  ASSERT_TRUE(QDir().mkpath(shared));
  ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0) << "user nobody reaches it";
  const QString victim = dir.path() + QStringLiteral("/victim");
  const QString log = shared + u'/' + QFileInfo(LogFile()).fileName();
  const struct {
    const char* name;
    QStringList planter;  // the link is made through this
    bool followed;
  } cases[] = {
      {"planted by user nobody",
       {QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")},
       false},
      {"made by this user", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(log);
    {
      QFile made(victim);
      ASSERT_TRUE(made.open(QIODevice::WriteOnly | QIODevice::Truncate));
      made.write("kept\n");
    }
    const QStringList ln = c.planter + QStringList{QStringLiteral("ln"), QStringLiteral("-s"), victim, log};
    ASSERT_EQ(QProcess::execute(ln.first(), ln.mid(1)), 0);
    const ProgramRun run = Run({QStringLiteral("/G"), QStringLiteral("/X")}, {},
                               [&](QProcess&, QProcessEnvironment& environment) {
                                 environment.insert(QStringLiteral("TEMP"), shared);
                               });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    const QString said =
        QStringLiteral(
            "the log cannot be written: %1: it is a link to %2 that user nobody made in %3, a folder "
            "everybody may write in, and such a link is not followed - Remove the link, or use a folder "
            "of this user's own; its lines go to standard error instead")
            .arg(log, victim, shared);
    if (c.followed) {
      EXPECT_FALSE(run.standardError.contains(QStringLiteral("the log cannot be written")))
          << run.standardError.toStdString();
      EXPECT_TRUE(FileBytes(victim).contains("completed startup sequence")) << FileBytes(victim).data();
      continue;
    }
    EXPECT_EQ(run.standardError.count(said), 1) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("completed startup sequence")))
        << run.standardError.toStdString();
    EXPECT_EQ(FileBytes(victim), "kept\n");
    EXPECT_TRUE(QFileInfo(log).isSymLink());
  }
  ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
}

// Another user runs the program only where its folder lets them (a clone in a private folder does not).
bool NobodyRunsTheProgram() {
  return QProcess::execute(QStringLiteral("runuser"),
                           {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                            QStringLiteral(AMBRELLIS_BINARY), QStringLiteral("--help")}) == 0;
}

// An unreadable file cannot be shown to the superuser, who reads any file, unless user nobody can run
// the program in its stead: the case is skipped, and says so.
bool UnreadableCannotBeTried(const char* name, bool superuser, bool otherUser) {
  if (!superuser || otherUser) return false;
  std::printf("skipped \"%s\": the superuser reads any file and user nobody cannot run the program\n", name);
  return true;
}

// A settings file that is there but cannot be read, or whose text is not a settings file's, ends an
// unattended start with the reason on standard error and in the log, and keeps every byte: read as
// empty, the run would work with defaults (a rule the user switched off filing again) and save them
// over the user's settings.
TEST_F(StartupRun, ASettingsFileThatCannotBeReadEndsTheStartAndIsKept) {
  MakeSession();
  ASSERT_EQ(Run({QStringLiteral("/G"), QStringLiteral("/X")}).exitCode, 0);
  Store(QStringLiteral("MAINLIB/RULEA"), QStringLiteral("0"));  // a rule the user switched off
  Store(QStringLiteral("General/ExportFile"), QStringLiteral("/home/us/rules, 2020.txt"));  // quoted
  const QByteArray good = FileBytes(ProductSettingsFile());
  const qsizetype cut = good.indexOf("ExportFile=\"") + 16;  // inside the quoted value
  QByteArray random(2048, '\0');
  for (qsizetype i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919 + 13) % 251);
  const bool superuser = ::geteuid() == 0;
  const bool otherUser = superuser && NobodyRunsTheProgram();
  const struct {
    const char* name;
    QByteArray text;
    bool unreadable;
  } cases[] = {
      {"random bytes", random, false},
      {"cut short inside a quoted value", good.left(cut), false},
      {"unreadable by its user", good, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.unreadable && UnreadableCannotBeTried(c.name, superuser, otherUser)) continue;
    QFile file(ProductSettingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.text);
    file.close();
    if (c.unreadable && superuser) {
      // The run as a user of its own, who owns the test's folders as the settings' owner would.
      ASSERT_EQ(QProcess::execute(QStringLiteral("chown"),
                                  {QStringLiteral("-R"), QStringLiteral("nobody"), dir.path()}),
                0);
      launcher = {QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("nobody"),
                  QStringLiteral("--")};
    }
    if (c.unreadable) {
      ASSERT_TRUE(file.setPermissions(QFileDevice::Permissions()));
    }
    const ProgramRun run = Run({QStringLiteral("/G"), QStringLiteral("/X")});
    launcher.clear();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1) << run.standardError.toStdString();
    const QString said =
        QStringLiteral("Error: The settings file %1 cannot be used (").arg(ProductSettingsFile());
    EXPECT_TRUE(run.standardError.contains(said, Qt::CaseInsensitive)) << run.standardError.toStdString();
    EXPECT_TRUE(run.log.contains(said)) << run.log.toStdString();
    // The one message: no save is tried before the start ends.
    EXPECT_FALSE(run.standardError.contains(QStringLiteral("cannot be saved")))
        << run.standardError.toStdString();
    // The log goes on from the first run's, which did complete its start.
    EXPECT_FALSE(
        run.log.mid(run.log.lastIndexOf(said)).contains(QStringLiteral("completed startup sequence")));
    EXPECT_EQ(FileBytes(ProductSettingsFile()), c.text);
  }
}

// A file that is no library, or no session, ends an unattended start: standard error and the log
// name the file, the reason as the system gives it and what to do, and the file keeps every byte
// (a database of another program keeps its journal mode, an empty file stays empty).
TEST_F(StartupRun, AFileThatIsNoLibraryOrSessionIsNamedWithWhatToDoAndKept) {
  enum class Holds { Nothing, Folder, Bytes, ForeignDatabase };
  const bool superuser = ::geteuid() == 0;
  const bool otherUser = superuser && NobodyRunsTheProgram();
  const QString libraryStep = QStringLiteral("or make a new library with \"dmsim init DIR\"");
  const QString sessionStep = QStringLiteral("name its session.ini in AMBRELLIS_DM");
  const struct {
    const char* name;
    bool session;  // the session file itself, else the library file it names
    Holds holds;
    QByteArray bytes;
    bool unreadable;
    QString reason;
    QString step;
  } cases[] = {
      {"library missing",
       false,
       Holds::Nothing,
       {},
       false,
       QString::fromLocal8Bit(std::strerror(ENOENT)),
       libraryStep},
      {"library a folder",
       false,
       Holds::Folder,
       {},
       false,
       QString::fromLocal8Bit(std::strerror(EISDIR)),
       libraryStep},
      {"library empty", false, Holds::Bytes, QByteArray(), false, QStringLiteral("the file is empty"),
       libraryStep},
      {"library of another program",
       false,
       Holds::ForeignDatabase,
       {},
       false,
       QStringLiteral("not a simulated library (no such table: DMSIM_INFO)"),
       libraryStep},
      {"library of random bytes", false, Holds::Bytes, QByteArray(4096, '\x5a'), false,
       QStringLiteral("file is not a database"), libraryStep},
      {"library unreadable",
       false,
       Holds::ForeignDatabase,
       {},
       true,
       QString::fromLocal8Bit(std::strerror(EACCES)),
       QStringLiteral("chmod u+rw")},
      {"session missing",
       true,
       Holds::Nothing,
       {},
       false,
       QString::fromLocal8Bit(std::strerror(ENOENT)),
       sessionStep},
      {"session garbled", true, Holds::Bytes, QByteArray("\x01\x02 not a session\n[x\n"), false,
       QStringLiteral("has no line Libraries= under [Session]"), sessionStep},
      {"session empty", true, Holds::Bytes, QByteArray(), false, QStringLiteral("the file is empty"),
       sessionStep},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.unreadable && UnreadableCannotBeTried(c.name, superuser, otherUser)) continue;
    created.reset();
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(Settings());
    {
      QSettings trel(Settings() + QStringLiteral("/TREL.ini"), QSettings::IniFormat);
      trel.setValue(QStringLiteral("General/RegisterTrelClasses"), QStringLiteral("-1"));
    }
    const QString file = dir.path() + (c.session ? QStringLiteral("/other/session.ini")
                                                 : QStringLiteral("/other/library.sqlite"));
    QDir().mkpath(dir.path() + QStringLiteral("/other"));
    if (c.session)
      sessionPath = file;
    else
      MakeSession([&](auto& config) { config.Libraries[0].File = file; });
    if (c.holds == Holds::Folder) {
      ASSERT_TRUE(QDir().mkpath(file));
    }
    if (c.holds == Holds::ForeignDatabase) {
      ASSERT_TRUE(amb::test::WriteForeignDatabase(file));
    }
    if (c.holds == Holds::Bytes) {
      QFile bytes(file);
      ASSERT_TRUE(bytes.open(QIODevice::WriteOnly));
      bytes.write(c.bytes);
    }
    const QByteArray before = FileBytes(file);
    if (c.unreadable && superuser) {
      ASSERT_EQ(QProcess::execute(QStringLiteral("chown"),
                                  {QStringLiteral("-R"), QStringLiteral("nobody"), dir.path()}),
                0);
      launcher = {QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("nobody"),
                  QStringLiteral("--")};
    }
    if (c.unreadable) {
      ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::Permissions()));
    }

    const ProgramRun run = Run({QStringLiteral("/G"), QStringLiteral("/X")});
    launcher.clear();
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1) << run.standardError.toStdString();
    // The session's reason comes before the start's own "Unable to start VMBrowser".
    const QString said =
        c.session ? QStringLiteral("No DM session: ")
                  : QStringLiteral("Library MAINLIB does not answer - its database cannot be read");
    EXPECT_TRUE(run.standardError.contains(said, Qt::CaseInsensitive)) << run.standardError.toStdString();
    EXPECT_TRUE(run.log.contains(said)) << run.log.toStdString();
    for (const QString& text : {file, c.reason, c.step}) {
      EXPECT_TRUE(run.log.contains(text)) << text.toStdString() << "\n" << run.log.toStdString();
      EXPECT_TRUE(run.standardError.contains(text)) << text.toStdString() << "\n"
                                                    << run.standardError.toStdString();
    }
    // Once: the reason is not said again by a later line.
    EXPECT_EQ(run.standardError.count(file), 1) << run.standardError.toStdString();
    EXPECT_EQ(FileBytes(file), before);
    for (const char* beside : {"-wal", "-shm", "-journal"})
      EXPECT_FALSE(QFile::exists(file + QLatin1String(beside))) << beside;
    if (superuser)
      QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("root"), dir.path()});
    ExpectCreatedLibrariesWhole();
  }
}

// A small disk of its own, mounted for the test where the machine lets it, that the test fills.
class SmallDisk {
 public:
  explicit SmallDisk(const QString& path) : path_(path) {
    QDir().mkpath(path);
    mounted_ = QProcess::execute(QStringLiteral("mount"),
                                 {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                  QStringLiteral("size=256k"), QStringLiteral("tmpfs"), path}) == 0;
  }
  ~SmallDisk() { Unmount(); }
  void Unmount() {
    if (mounted_) QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), path_});
    mounted_ = false;
  }
  bool Mounted() const { return mounted_; }
  // Mounted again for reading only, as a disk the system found faulty is.
  bool MakeReadOnly() {
    return mounted_ && QProcess::execute(QStringLiteral("mount"),
                                         {QStringLiteral("-o"), QStringLiteral("remount,ro"), path_}) == 0;
  }

  // Fills the disk to its last page: a file as large as it goes, then a page at a time.
  void Fill() {
    QFile large(path_ + QStringLiteral("/filler"));
    if (large.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
      while (large.write(QByteArray(4096, 'x')) == 4096) {
      }
    large.close();
    for (int i = 0;; ++i) {
      QFile page(path_ + QStringLiteral("/page-%1").arg(i));
      if (!page.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || page.write("x", 1) != 1) {
        page.close();
        page.remove();
        break;
      }
      pages_ << page.fileName();
    }
  }
  // Gives one page back.
  void FreePage() {
    if (!pages_.isEmpty()) QFile::remove(pages_.takeLast());
  }

 private:
  QString path_;
  bool mounted_ = false;
  QStringList pages_;
};

// The settings folder on a disk that is full: the lock a normal run left cannot be cleared, and the
// start says where and why instead of blaming another copy; with room for the lock only, the run
// goes on and the settings file keeps what it had, and the run says so.
TEST_F(StartupRun, ASettingsFolderOnAFullDiskIsSaidAndKeepsItsSettings) {
  settingsFolder = dir.filePath(QStringLiteral("small-disk"));
  SmallDisk disk(*settingsFolder);
  if (!disk.Mounted()) GTEST_SKIP() << "no file system of its own can be mounted here";
  MakeSession();
  QDir().mkpath(*settingsFolder);
  {
    QSettings trel(*settingsFolder + QStringLiteral("/TREL.ini"), QSettings::IniFormat);
    trel.setValue(QStringLiteral("General/RegisterTrelClasses"), QStringLiteral("-1"));
  }
  ASSERT_EQ(Run({QStringLiteral("/G"), QStringLiteral("/X")}).exitCode, 0);
  const QByteArray before = FileBytes(ProductSettingsFile());
  ASSERT_FALSE(before.isEmpty());
  disk.Fill();

  const ProgramRun full = Run({QStringLiteral("/G"), QStringLiteral("/X")});
  ASSERT_TRUE(full.finished);
  EXPECT_EQ(full.exitCode, 1) << full.standardError.toStdString();
  const QString cannotBeWritten = QStringLiteral("Error: The settings folder %1 cannot be written (%2)")
                                      .arg(*settingsFolder, QString::fromLocal8Bit(std::strerror(ENOSPC)));
  EXPECT_EQ(full.standardError.count(cannotBeWritten), 1) << full.standardError.toStdString();
  EXPECT_TRUE(full.standardError.contains(QStringLiteral("Free room on its disk")))
      << full.standardError.toStdString();
  EXPECT_FALSE(full.standardError.contains(QStringLiteral("already running")));
  EXPECT_EQ(FileBytes(ProductSettingsFile()), before);

  // Room for the lock file alone.
  for (const QString& lock : QDir(*settingsFolder).entryList({QStringLiteral("*.lock")}, QDir::Files))
    QFile::remove(*settingsFolder + u'/' + lock);
  disk.FreePage();
  const ProgramRun nearlyFull = Run({QStringLiteral("/G"), QStringLiteral("/X")});
  ASSERT_TRUE(nearlyFull.finished);
  EXPECT_EQ(nearlyFull.exitCode, 0) << nearlyFull.standardError.toStdString();
  EXPECT_TRUE(nearlyFull.standardError.contains(
      QStringLiteral("Warning: The settings cannot be saved to %1 (%2) - the file keeps the settings it had")
          .arg(ProductSettingsFile(), QString::fromLocal8Bit(std::strerror(ENOSPC)))))
      << nearlyFull.standardError.toStdString();
  EXPECT_TRUE(nearlyFull.log.contains(QStringLiteral("The settings cannot be saved to ")));
  // A save that found room before the lock took it may have replaced the file: whole, if so.
  const QByteArray after = FileBytes(ProductSettingsFile());
  if (after != before) {
    const std::map<QString, QString> saved = SettingsIn(after);
    for (const auto& [key, value] : SettingsIn(before)) EXPECT_EQ(saved.count(key), 1u) << key.toStdString();
  }
}

// A log folder that cannot be written is said once on standard error, with a next step that fits the
// reason; a disk with room for a short line now and then does not have it said again, and no line is
// left in part.
TEST_F(StartupRun, ALogThatCannotBeWrittenIsSaidOnceWithAStepForItsReason) {
  MakeSession();
  const QString diskFolder = dir.filePath(QStringLiteral("log-disk"));
  SmallDisk disk(diskFolder);
  QFile plain(dir.filePath(QStringLiteral("plain-file")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  const struct {
    const char* name;
    std::function<bool()> prepare;  // false: the case cannot be made here
    QString folder;
    int error;
    const char* step;
  } cases[] = {
      {"a disk that fills while a page is left",
       [&] {
         if (!disk.Mounted()) return false;
         disk.Fill();
         disk.FreePage();
         return true;
       },
       diskFolder, ENOSPC, "free room on its disk, or choose another log folder"},
      {"a file where a folder should be", [] { return true; }, plain.fileName() + QStringLiteral("/temp"),
       ENOTDIR, "a part of its folder's path is a file, not a folder: choose another log folder"},
      {"a disk mounted read-only", [&] { return disk.MakeReadOnly(); }, diskFolder, EROFS,
       "its disk is mounted read-only: choose another log folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.prepare()) {
      std::printf("skipped \"%s\": no file system of its own can be mounted here\n", c.name);
      continue;
    }
    // Each case's log goes where TEMP says, not where the case before left it.
    QSettings(ProductSettingsFile(), QSettings::IniFormat).remove(QStringLiteral("General/LogFile"));
    const ProgramRun run = Run({QStringLiteral("/G"), QStringLiteral("/X")}, {},
                               [&](QProcess&, QProcessEnvironment& environment) {
                                 environment.insert(QStringLiteral("TEMP"), c.folder);
                               });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(run.standardError.count(QStringLiteral("the log cannot be written")), 1)
        << run.standardError.toStdString();
    const QString log = c.folder + QStringLiteral("/Ambrellis_Maintenance_%1.LOG")
                                       .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    EXPECT_TRUE(run.standardError.contains(
        QStringLiteral("%1: %2 - %3")
            .arg(log, QString::fromLocal8Bit(std::strerror(c.error)), QLatin1String(c.step))))
        << run.standardError.toStdString();
    if (c.error != ENOSPC) {
      EXPECT_FALSE(run.standardError.contains(QStringLiteral("free room")));
    }
    // What reached the file is whole lines.
    const QByteArray written = FileBytes(log);
    EXPECT_TRUE(written.isEmpty() || written.endsWith("\r\n")) << written.right(200).toStdString();
  }
}

// The settings file is a link into a roaming folder that is not there (not mounted, or gone): its
// settings are out of reach, not absent. The start ends as for a file that cannot be read, with the
// link's target and the reason, once, and nothing is written where the link leads.
TEST_F(StartupRun, ASettingsFileBehindALinkThatLeadsNowhereEndsTheStart) {
  MakeSession();
  const QString roaming = dir.filePath(QStringLiteral("roaming"));
  SmallDisk mounted(roaming + QStringLiteral("/mounted"));
  const struct {
    const char* name;
    QString target;
    bool unmount;
  } cases[] = {
      {"a link to a file that is not there", roaming + QStringLiteral("/settings.ini"), false},
      {"a link into a folder that is not there", roaming + QStringLiteral("/gone/settings.ini"), false},
      {"a link into a folder not mounted", roaming + QStringLiteral("/mounted/settings.ini"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.unmount) {
      if (!mounted.Mounted()) {
        std::printf("skipped \"%s\": no file system of its own can be mounted here\n", c.name);
        continue;
      }
      // The settings were there while the folder was mounted.
      QFile kept(c.target);
      ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
      kept.write("[%General]\nLogMethod=0\n");
      kept.close();
      mounted.Unmount();
    }
    QFile::remove(ProductSettingsFile());
    ASSERT_TRUE(QFile::link(c.target, ProductSettingsFile()));
    QFile::remove(LogFile());

    const ProgramRun run = Run({QStringLiteral("/G"), QStringLiteral("/X")});

    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1) << run.standardError.toStdString();
    const QString said =
        QStringLiteral(
            "Error: The settings file %1 cannot be used (it is a link to %2, which cannot be "
            "reached: %3 - Remove the link, or make it lead to the settings file)")
            .arg(ProductSettingsFile(), c.target, QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_EQ(
        run.standardError.count(said + QStringLiteral(" - ") + kProduct + QStringLiteral(" cannot start")), 1)
        << run.standardError.toStdString();
    EXPECT_FALSE(run.standardError.contains(QStringLiteral("Warning"))) << run.standardError.toStdString();
    EXPECT_TRUE(run.log.contains(said)) << run.log.toStdString();
    EXPECT_FALSE(run.log.contains(QStringLiteral("completed startup sequence")));
    EXPECT_TRUE(QFileInfo(ProductSettingsFile()).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(c.target));
  }
}

// What a hand, a deployment tool or a copy that died leaves beside the settings is taken up: a last
// line without its line end, a line that is no setting (skipped and named), an empty lock file.
TEST_F(StartupRun, SettingsAHandOrACrashLeftAreTakenUp) {
  MakeSession();
  const struct {
    const char* name;
    QByteArray text;
    bool emptyLock;
    QString warning;  // said on standard error and in the log; none when empty
  } cases[] = {
      {"a last line without its end", "[%General]\nShowTimer=0\nLogMethod=0", false, {}},
      {"a line that is no setting", "[%General]\nLogMethod=0\nthis is no setting\nShowTimer=0\n", false,
       QStringLiteral(
           "Warning: The settings file %1 has a line that is neither a section, a key nor a comment, "
           "which is skipped: line 3 (this is no setting)")
           .arg(ProductSettingsFile())},
      {"an empty lock file beside the settings", "[%General]\nLogMethod=0\nShowTimer=0\n", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(LogFile());
    {
      QFile file(ProductSettingsFile());
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(c.text);
    }
    const QString lock = ProductSettingsFile() + QStringLiteral(".lock");
    if (c.emptyLock) {
      QFile empty(lock);
      ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }

    const ProgramRun run = Run({QStringLiteral("/G"), QStringLiteral("/X")});

    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    if (c.warning.isEmpty()) {
      EXPECT_FALSE(run.standardError.contains(QStringLiteral("The settings")))
          << run.standardError.toStdString();
    } else {
      EXPECT_EQ(run.standardError.count(c.warning), 1) << run.standardError.toStdString();
      EXPECT_TRUE(run.log.contains(c.warning)) << run.log.toStdString();
    }
    EXPECT_EQ(Stored(QStringLiteral("General/LogMethod")), QStringLiteral("0"));
    EXPECT_EQ(Stored(QStringLiteral("General/ShowTimer")), QStringLiteral("0"));
    EXPECT_TRUE(FileBytes(ProductSettingsFile()).endsWith('\n'));
    EXPECT_FALSE(QFileInfo::exists(lock));
  }
}

// A log folder that cannot be written is used for the run (said once on standard error) but never
// kept: the next start writes where the temporary folder says.
TEST_F(StartupRun, ALogFolderThatCannotBeWrittenIsNotKeptForTheNextStart) {
  MakeSession();
  QFile plain(dir.filePath(QStringLiteral("plain-file")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  const ProgramRun unlogged =
      Run({QStringLiteral("/G"), QStringLiteral("/X")}, {}, [&](QProcess&, QProcessEnvironment& environment) {
        environment.insert(QStringLiteral("TEMP"), plain.fileName() + QStringLiteral("/temp"));
      });
  ASSERT_TRUE(unlogged.finished);
  EXPECT_EQ(unlogged.exitCode, 0) << unlogged.standardError.toStdString();
  EXPECT_EQ(unlogged.standardError.count(QStringLiteral("the log cannot be written")), 1)
      << unlogged.standardError.toStdString();
  EXPECT_EQ(Stored(QStringLiteral("General/LogFile")), QStringLiteral("(none)"));

  const ProgramRun logged = Run({QStringLiteral("/G"), QStringLiteral("/X")});
  ASSERT_TRUE(logged.finished);
  EXPECT_EQ(logged.exitCode, 0) << logged.standardError.toStdString();
  EXPECT_TRUE(logged.log.contains(QStringLiteral("completed startup sequence"))) << logged.log.toStdString();
  EXPECT_EQ(Stored(QStringLiteral("General/LogFile")),
            dir.filePath(QStringLiteral("Ambrellis_Maintenance.LOG")));
}

// A stop from the system while a start-up question waits for its answer closes it as Cancel (the
// reminder stays, as for a box nobody answered) and the program ends in order, with the code of a
// stop.
TEST_F(StartupRun, AStopSignalAnswersAWaitingStartupQuestionAndEnds) {
  MakeSession();
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    QFile::remove(Settings() + QStringLiteral("/TREL.ini"));  // the class registration asks
    QFile::remove(LogFile());
    const std::unique_ptr<QProcess> program = Start({});
    ASSERT_TRUE(program->waitForStarted());
    // Whether the question is on screen yet or not, it is not to wait for an answer.
    QThread::msleep(2500);
    ::kill(static_cast<pid_t>(program->processId()), signal);
    ASSERT_TRUE(program->waitForFinished(30000)) << "the question still waits";
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 3) << program->readAllStandardError().toStdString();
    const ProgramRun run = Finish(*program);
    EXPECT_TRUE(run.log.contains(QStringLiteral(") Ended on "))) << run.log.toStdString();
    EXPECT_EQ(SettingsIn(FileBytes(Settings() + QStringLiteral("/TREL.ini")))
                  .count(QStringLiteral("General/RegisterTrelClasses")),
              0u);
  }
}

// Without a display the window system cannot be reached: the start ends with the cause and the way
// round on standard error, not with the toolkit's abort. A display that is named but cannot be
// opened, a window system that is not installed, and one installed that cannot open here count as
// none; so does one that starts but cannot make the kind of window the program shows. Those that
// need no device start as usual.
TEST_F(StartupRun, WithoutADisplayTheStartSaysHowToStartHeadless) {
  MakeSession();
  const struct {
    const char* platform;  // "" leaves the choice to the toolkit
    const char* display;
    const char* wayland;
    const char* reason;
  } cases[] = {
      {"", "", "", "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"xcb", "", "", "DISPLAY is not set (window system \"xcb\")"},
      {"", ":77", "", "the X display \":77\" cannot be opened (window system \"xcb\")"},
      {"bogus", "", "", "no window system plugin \"bogus\" is installed (installed: "},
      {"wayland", "", "bogus-display", "(window system \"wayland\")"},
      {"", "", "bogus-display", "(window system \"wayland\")"},
      // Installed, and in need of a graphics device or frame buffer that a session here may not use.
      {"eglfs", "", "", "(window system \"eglfs\")"},
      {"linuxfb", "", "", "(window system \"linuxfb\")"},
      {"minimalegl", "", "", "(window system \"minimalegl\")"},
      // Starts, with a screen of its own, and draws only through a graphics device's surfaces.
      {"vkkhrdisplay", "", "", "(window system \"vkkhrdisplay\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.platform << " " << c.display << " " << c.wayland);
    const ProgramRun run = Run({QStringLiteral("/G"), QStringLiteral("/X")}, {},
                               [&c](QProcess&, QProcessEnvironment& environment) {
                                 const auto set = [&environment](const char* name, const char* value) {
                                   if (*value == 0)
                                     environment.remove(QLatin1String(name));
                                   else
                                     environment.insert(QLatin1String(name), QLatin1String(value));
                                 };
                                 set("QT_QPA_PLATFORM", c.platform);
                                 set("DISPLAY", c.display);
                                 set("WAYLAND_DISPLAY", c.wayland);
                               });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1) << run.standardError.toStdString();
    for (const char* text :
         {"ambrellis: no display to open the window on: ", c.reason, "QT_QPA_PLATFORM=offscreen", "xvfb-run"})
      EXPECT_TRUE(run.standardError.contains(QLatin1String(text))) << run.standardError.toStdString();
    EXPECT_EQ(run.log, QString()) << "nothing was started";
  }
  // The toolkit reads the screen file a window system's options name before anything of the
  // program's runs: one that is no regular file is said, and left as it was (a named pipe would keep
  // the start waiting for good, deaf to a stop).
  QTemporaryDir screens;
  const QString pipe = screens.path() + QStringLiteral("/screens.pipe");
  const QString folder = screens.path() + QStringLiteral("/screens");
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  ASSERT_TRUE(QDir().mkdir(folder));
  const struct {
    QString file;
    const char* reason;
    const char* step;
  } odd[] = {{pipe, "named pipe", "Remove it"}, {folder, "Is a directory", "Remove or rename"}};
  for (const auto& [file, reason, step] : odd) {
    SCOPED_TRACE(file.toStdString());
    const QString platform = QStringLiteral("offscreen:configfile=") + file;
    const ProgramRun run = Run({QStringLiteral("/G"), QStringLiteral("/X")}, {},
                               [&platform](QProcess&, QProcessEnvironment& environment) {
                                 environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
                               });
    ASSERT_TRUE(run.finished) << "it hangs";
    EXPECT_EQ(run.exitCode, 1) << run.standardError.toStdString();
    for (const QString& text : {QStringLiteral("its screen file %1 cannot be used (").arg(file),
                                QString::fromLatin1(reason), QString::fromLatin1(step)})
      EXPECT_TRUE(run.standardError.contains(text)) << run.standardError.toStdString();
    EXPECT_EQ(run.log, QString()) << "nothing was started";
  }
  struct stat left {};
  ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &left), 0);
  EXPECT_TRUE(S_ISFIFO(left.st_mode)) << "the pipe stays a pipe";
  EXPECT_TRUE(QFileInfo(folder).isDir());
  for (const char* platform : {"offscreen", "minimal"}) {
    SCOPED_TRACE(platform);
    const ProgramRun run =
        Run({QStringLiteral("/G"), QStringLiteral("/X")}, {},
            [platform](QProcess&, QProcessEnvironment& environment) {
              environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QLatin1String(platform));
            });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
  }
}

// Copies started together after a normal run both find the lock file it left. Whether their starts
// overlap is the machine's to decide: each ends in order (exit 0), or as a second copy refused while
// the other runs (exit 2), never as a start without its lock (exit 1).
TEST_F(StartupRun, CopiesStartedTogetherAfterARunEndInOrderOrAreRefusedAsASecondCopy) {
  MakeSession();
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const std::unique_ptr<QProcess> copies[] = {Start({QStringLiteral("/X")}), Start({QStringLiteral("/X")})};
    for (const auto& copy : copies) {
      ASSERT_TRUE(copy->waitForFinished(60000));
      const QString error = QString::fromLocal8Bit(copy->readAllStandardError());
      EXPECT_EQ(copy->exitStatus(), QProcess::NormalExit) << error.toStdString();
      if (copy->exitCode() == 0) continue;
      EXPECT_EQ(copy->exitCode(), 2) << error.toStdString();
      EXPECT_TRUE(error.contains(QStringLiteral("is already running for this user"))) << error.toStdString();
    }
  }
}

// Another copy holds the settings' lock (its save under way, stuck) when a stop comes: the stop ends
// the wait and the program within a second, and no save on the way to its end waits for that copy.
// The settings file keeps what it had; the save that could not be made is said once.
TEST_F(StartupRun, AStopWhileAnotherCopyHoldsTheSettingsLockEndsTheProgramAtOnce) {
  MakeSession();
  ASSERT_EQ(Run({QStringLiteral("/G"), QStringLiteral("/X")}).exitCode, 0);
  const QByteArray before = FileBytes(ProductSettingsFile());
  const QString lock = ProductSettingsFile() + QStringLiteral(".lock");
  amb::test::LockHolder holder(lock);
  ASSERT_TRUE(holder.Start());
  {
    // Named in its file as a copy names itself.
    QFile file(lock);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::number(holder.ProcessId()) + "\nambrellis\n" +
               QSysInfo::machineHostName().toUtf8() + '\n');
  }
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    QFile::remove(LogFile());
    const std::unique_ptr<QProcess> program = Start({QStringLiteral("/G"), QStringLiteral("/X")});
    ASSERT_TRUE(program->waitForStarted());
    // A moment after its start it is in a save, waiting for the holder.
    for (int waited = 0; waited < 600 && QFileInfo(LogFile()).size() == 0; ++waited) QThread::msleep(100);
    ASSERT_GT(QFileInfo(LogFile()).size(), 0) << "the program has not started";
    QThread::msleep(1000);
    ASSERT_EQ(program->state(), QProcess::Running);
    QElapsedTimer sinceStop;
    sinceStop.start();
    ::kill(static_cast<pid_t>(program->processId()), signal);
    const ProgramRun run = Finish(*program);
    const qint64 took = sinceStop.elapsed();
    std::printf("ended %lld ms after the stop\n", static_cast<long long>(took));
    ASSERT_TRUE(run.finished);
    EXPECT_LT(took, 10000)
        << "a hang guard: a stop ends the wait, and nothing waits after it (StopBench times it)";
    EXPECT_EQ(run.exitCode, 3) << run.standardError.toStdString();
    EXPECT_EQ(run.standardError.count(
                  QStringLiteral("Warning: The settings cannot be saved to %1 (").arg(ProductSettingsFile())),
              1)
        << run.standardError.toStdString();
    EXPECT_EQ(FileBytes(ProductSettingsFile()), before);
  }
}

// A stop at a second copy's refusal box closes the box, and the copy ends as refused: its exit code
// says why it could not run (another copy), which the stop does not change; the log says what the
// stop found.
TEST_F(StartupRun, AStopAtASecondCopysRefusalEndsItAsRefused) {
  MakeSession();
  QString machine = amb::GetMachineName().trimmed().toLower();
  machine.replace(QRegularExpression(QStringLiteral("[^a-z0-9._-]")), QStringLiteral("_"));
  const QString lock = Settings() + QStringLiteral("/ambrellis-%1.lock").arg(machine);
  {
    QFile file(lock);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("4242\nambrellis\nOTHERHOST\n");
  }
  amb::test::LockHolder holder(lock);
  ASSERT_TRUE(holder.Start());
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    QFile::remove(LogFile());
    const std::unique_ptr<QProcess> program = Start({});
    QString log;
    for (int waited = 0; waited < 600 && !log.contains(QStringLiteral("is already running")); ++waited) {
      QThread::msleep(100);
      QFile file(LogFile());
      if (file.open(QIODevice::ReadOnly)) log = QString::fromUtf8(file.readAll());
    }
    ASSERT_TRUE(log.contains(QStringLiteral("is already running"))) << log.toStdString();
    ::kill(static_cast<pid_t>(program->processId()), signal);
    const ProgramRun run = Finish(*program);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 2) << run.standardError.toStdString();
    EXPECT_TRUE(run.log.contains(QStringLiteral("Stopped by %1 - the box \"Error: %2 is already running")
                                     .arg(amb::host::StopSignalName(signal), kProduct)))
        << run.log.toStdString();
  }
}

// A settings folder shared with another machine holds the lock of a copy running there: the refusal
// names that host.
TEST_F(StartupRun, ALockHeldOnAnotherHostNamesThatHost) {
  MakeSession();
  QString machine = amb::GetMachineName().trimmed().toLower();
  machine.replace(QRegularExpression(QStringLiteral("[^a-z0-9._-]")), QStringLiteral("_"));
  const QString lock = Settings() + QStringLiteral("/ambrellis-%1.lock").arg(machine);
  {
    QFile file(lock);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("4242\nambrellis\nOTHERHOST\n");
  }
  // The copy on the other host has the file open, as a running copy does.
  amb::test::LockHolder holder(lock);
  ASSERT_TRUE(holder.Start());

  const ProgramRun run = Run({QStringLiteral("/G"), QStringLiteral("/X")});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 2) << run.standardError.toStdString();
  EXPECT_TRUE(run.standardError.contains(
      QStringLiteral("is already running for this user on host OTHERHOST - this copy ends now (lock file %1)")
          .arg(lock)))
      << run.standardError.toStdString();
}

// Something in the place of a lock file that is no lock file is nobody's: the instance lock's ends the
// start at once as one without its lock, never as a second copy; the settings' lets the run go on and
// its saves are refused at once, each saying what the path is and what to do.
TEST_F(StartupRun, ALockPathThatIsNoLockFileIsSaidWithWhatToDo) {
  MakeSession();
  QString machine = amb::GetMachineName().trimmed().toLower();
  machine.replace(QRegularExpression(QStringLiteral("[^a-z0-9._-]")), QStringLiteral("_"));
  const QString instanceLock = Settings() + QStringLiteral("/ambrellis-%1.lock").arg(machine);
  const QString settingsLock = ProductSettingsFile() + QStringLiteral(".lock");
  Store(QStringLiteral("General/LogMethod"), QStringLiteral("0"));
  const struct {
    const char* name;
    QString lock;
    bool link;  // a link that leads nowhere, else a folder
    int exitCode;
    QString said;
  } cases[] = {
      {"the instance lock is a folder", instanceLock, false, 1,
       QStringLiteral("Error: Unable to make the lock file in %1 (%2 is a folder) - %3 cannot start. Remove "
                      "or rename that folder\n")
           .arg(Settings(), instanceLock, kProduct)},
      {"the instance lock is a link that leads nowhere", instanceLock, true, 1,
       QStringLiteral("Error: Unable to make the lock file in %1 (%2 is a link to %3, which leads nowhere) - "
                      "%4 cannot start. Remove the link\n")
           .arg(Settings(), instanceLock, dir.filePath(QStringLiteral("gone")), kProduct)},
      {"the settings' lock is a folder", settingsLock, false, 0,
       QStringLiteral("Warning: The settings cannot be saved to %1 (its lock file %2 is a folder) - the file "
                      "keeps the settings it had. Remove or rename that folder\n")
           .arg(ProductSettingsFile(), settingsLock)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(c.lock);  // the lock file a run before left
    ASSERT_TRUE(c.link ? QFile::link(dir.filePath(QStringLiteral("gone")), c.lock) : QDir().mkpath(c.lock));
    // Finish waits a minute, less than the saves of a start and an end that each waited for a holder.
    const ProgramRun run = Run({QStringLiteral("/G"), QStringLiteral("/X")});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.standardError.toStdString();
    EXPECT_EQ(run.standardError.count(c.said), 1) << run.standardError.toStdString();
    EXPECT_FALSE(run.standardError.contains(QStringLiteral("already running")))
        << run.standardError.toStdString();
    EXPECT_FALSE(run.standardError.contains(QStringLiteral("held by"))) << run.standardError.toStdString();
    EXPECT_EQ(Stored(QStringLiteral("General/LogMethod")), QStringLiteral("0"));
    ASSERT_TRUE(c.link ? QFile::remove(c.lock) : QDir(c.lock).removeRecursively());

    const ProgramRun next = Run({QStringLiteral("/G"), QStringLiteral("/X"), QStringLiteral("/V")});
    ASSERT_TRUE(next.finished);
    EXPECT_EQ(next.exitCode, 0) << next.standardError.toStdString();
    EXPECT_EQ(Stored(QStringLiteral("General/LogMethod")), QStringLiteral("1")) << "saved once cleared";
    Store(QStringLiteral("General/LogMethod"), QStringLiteral("0"));
  }
}

// Standard error holds the program's own lines only: a value it quotes (the window system asked for,
// a runtime folder the toolkit warns of) cannot start a line of its own or hide what follows it.
TEST_F(StartupRun, AForgedLineCannotReachStandardError) {
  MakeSession();
  const QString forged = QStringLiteral("\nambrellis: Warning: forged line\x1B[2J\u202E");
  const struct {
    const char* variable;
    QString value;
    QStringList arguments;
  } cases[] = {
      {"QT_QPA_PLATFORM", QStringLiteral("bogus") + forged, {QStringLiteral("/G"), QStringLiteral("/X")}},
      // A folder the toolkit cannot make: it warns, naming it.
      {"XDG_RUNTIME_DIR", dir.path() + QStringLiteral("/missing/runtime") + forged, {QStringLiteral("/X")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable);
    const ProgramRun run = Run(c.arguments, {}, [&c](QProcess&, QProcessEnvironment& environment) {
      environment.insert(QLatin1String(c.variable), c.value);
    });
    ASSERT_TRUE(run.finished);
    EXPECT_FALSE(run.standardError.isEmpty()) << "the value is quoted on standard error";
    for (const QString& line : run.standardError.split(u'\n', Qt::SkipEmptyParts)) {
      EXPECT_TRUE(line.startsWith(QStringLiteral("ambrellis: "))) << line.toStdString();
      EXPECT_FALSE(line.startsWith(QStringLiteral("ambrellis: Warning: forged"))) << line.toStdString();
    }
    EXPECT_TRUE(
        run.standardError.contains(QStringLiteral("\\nambrellis: Warning: forged line\\x1B[2J\\x202E")))
        << run.standardError.toStdString();
    EXPECT_FALSE(run.standardError.contains(QChar(0x1B)) || run.standardError.contains(QChar(0x202E)));
  }
}

// Every copy of the machine claims its station in the one folder, which the log names, verbose or
// not. A folder on a file system mounted read-only refuses the claim: standard error names the
// folder, its owner and mode, and what to do.
TEST_F(StartupRun, AClaimFolderOnAReadOnlyFileSystemIsRefusedWithItsRemedy) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can mount the folder read-only";
  MakeSession();
  const QString claims = dir.path() + QStringLiteral("/claims");
  ASSERT_TRUE(QDir().mkpath(claims));
  const ProgramRun claimed = Run({QStringLiteral("/G"), QStringLiteral("/X"), QStringLiteral("/NV")});
  ASSERT_TRUE(claimed.finished);
  EXPECT_TRUE(claimed.log.contains(QStringLiteral("Claimed station ")) &&
              claimed.log.contains(QStringLiteral(" in ") + claims))
      << claimed.log.toStdString();

  launcher = {QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
              QStringLiteral("mount --bind -o ro \"$AMBRELLIS_CLAIM_DIR\" \"$AMBRELLIS_CLAIM_DIR\" && "
                             "exec \"$0\" \"$@\"")};
  const ProgramRun refused = Run({QStringLiteral("/G"), QStringLiteral("/X")});
  ASSERT_TRUE(refused.finished);
  if (refused.standardError.contains(QStringLiteral("mount: ")))
    GTEST_SKIP() << "no mount namespace here: " << refused.standardError.toStdString();
  EXPECT_EQ(refused.exitCode, 1) << refused.standardError.toStdString();
  for (const QString& text :
       {QStringLiteral("Error: Unable to claim station "),
        QStringLiteral("the claim folder %1, which belongs to user root (uid 0) and has mode ").arg(claims),
        QStringLiteral("is on a file system mounted read-only"), QStringLiteral("AMBRELLIS_CLAIM_DIR")})
    EXPECT_TRUE(refused.standardError.contains(text)) << refused.standardError.toStdString();
}

}  // namespace
