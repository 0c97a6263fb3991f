/*
 * Checks the startup steps that fill the program's state from its surroundings: the title and
 * build date, the program's path, where the log file goes, whether the readme entry and mail are
 * offered, and which DM client version the registry gives. A FixedEnvironment holds the program
 * folder and the variables each step reads, so a test sets them rather than the process's own.
 * Files a step looks for are written under the fixture's temporary folder.
 */
#include <QDir>
#include <QFile>

#include "FakeHost.h"
#include "StateFixture.h"
#include "mainwindow/startup/StartupSettings.h"
#include "platform/mail/Mailer.h"

namespace amb::test {
namespace {

class StartupEnvironmentTest : public StateFixture {
 protected:
  // The program folder exists before any test, since steps look for files in it and save its path.
  StartupEnvironmentTest() {
    QDir().mkpath(TempPath(QStringLiteral("program")));
    environment.programFolder = TempPath(QStringLiteral("program"));
  }
  // Makes the folder first; the path is split at its last slash, so it must use forward slashes.
  static void Write(const QString& path, const QByteArray& content = {}) {
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  // "(none)" tells a setting never saved from one saved empty.
  QString General(const QString& key) const {
    return settings.GetSetting(kProductName, QStringLiteral("General"), key, QStringLiteral("(none)"));
  }

  FixedEnvironment environment;
};

TEST_F(StartupEnvironmentTest, ProgramTextsAndBuildDate) {
  SetProgramTexts(state);
  EXPECT_EQ(state.Program.AppTitle, QStringLiteral("Ambrellis\u2122 Ruruvidodav for OpenText eDOCS"));
  EXPECT_EQ(ui.Text(QStringLiteral("DMMain")), state.Program.AppTitle);

  const ProgramVersion built = BuiltVersion();
  EXPECT_EQ(built.Major, 2020);
  EXPECT_EQ(built.Minor, 8);
  EXPECT_EQ(built.Revision, 5);
  // Major, Minor and Revision are taken as year, month and day; the date text follows the locale
  // passed.
  SetBuildDateAndNumber(state, built, QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(state.Program.BuildDateText, QStringLiteral("Aug 5, 2020"));
  EXPECT_EQ(state.Program.BuildNumber, QStringLiteral("44048"));

  // 44048 and 44227 lie 179 apart, the days from Aug 5, 2020 to Jan 31, 2021: the build number
  // goes up by one each day.
  SetBuildDateAndNumber(state, {2021, 1, 31}, QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(state.Program.BuildDateText, QStringLiteral("Jan 31, 2021"));
  EXPECT_EQ(state.Program.BuildNumber, QStringLiteral("44227"));
}

TEST_F(StartupEnvironmentTest, ProgramPathNamesTheExecutable) {
  SaveProgramPath(state, environment);
  EXPECT_EQ(state.Program.ProgramFolder, environment.programFolder);
  EXPECT_EQ(General(QStringLiteral("Path")), environment.programFolder + QStringLiteral("/ambrellis"));
}

// The program's folder is read-only once installed: the log never goes there.
TEST_F(StartupEnvironmentTest, LogFileLiesInTheTemporaryFolder) {
  const struct {
    const char* temp;
    const char* tmpdir;
    QString folder;
  } cases[] = {
      {"/var/tmp/user", "/scratch", QStringLiteral("/var/tmp/user")},
      {nullptr, "/scratch", QStringLiteral("/scratch")},
      {nullptr, nullptr, QDir::tempPath()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder.toStdString());
    environment.variables.remove(QStringLiteral("TEMP"));
    environment.variables.remove(QStringLiteral("TMPDIR"));
    if (c.temp) environment.variables[QStringLiteral("TEMP")] = QString::fromLatin1(c.temp);
    if (c.tmpdir) environment.variables[QStringLiteral("TMPDIR")] = QString::fromLatin1(c.tmpdir);
    // TEMP wins over TMPDIR, the system's temporary folder serves when neither is set, and the
    // file name stays the same.
    EXPECT_EQ(FindLogFile(state, environment), c.folder + QStringLiteral("/Ambrellis_Maintenance.LOG"));
    EXPECT_EQ(state.Program.TempFolder, c.folder);
    EXPECT_EQ(state.Program.LogFilePath, c.folder + QStringLiteral("/Ambrellis_Maintenance.LOG"));
  }

  // A stored empty LogFile counts as none: the default comes back, in the system folder since the
  // last case left neither variable set.
  settings.SaveSetting(kProductName, QStringLiteral("General"), QStringLiteral("LogFile"), QString());
  EXPECT_EQ(FindLogFile(state, environment), QDir::tempPath() + QStringLiteral("/Ambrellis_Maintenance.LOG"));

  settings.SaveSetting(kProductName, QStringLiteral("General"), QStringLiteral("LogFile"),
                       QStringLiteral("/srv/logs/filing.log"));
  EXPECT_EQ(FindLogFile(state, environment), QStringLiteral("/srv/logs/filing.log"));
  EXPECT_EQ(state.Program.LogFilePath, QStringLiteral("/srv/logs/filing.log"));
}

TEST_F(StartupEnvironmentTest, ReadmeEntryHiddenOnlyWithoutThePage) {
  FindReadmeAndMail(state, environment);
  EXPECT_EQ(state.Program.ReadmeFilePath,
            environment.programFolder + QStringLiteral("/Ambrellis_Maintenance_Readme.htm"));
  // The fake records a menu's visibility only when it is set, so the default true would fail here:
  // the entry must be hidden outright.
  EXPECT_EQ(ui.menuVisible.value(QStringLiteral("MNHelpReadme"), true), false);

  ui.menuVisible.clear();
  Write(state.Program.ReadmeFilePath, "<html></html>");
  FindReadmeAndMail(state, environment);
  // With the page present, nothing is said about the entry at all.
  EXPECT_FALSE(ui.menuVisible.contains(QStringLiteral("MNHelpReadme")));
}

TEST_F(StartupEnvironmentTest, MailComponentInTheSystemOrProgramFolder) {
  FindReadmeAndMail(state, environment);
  EXPECT_FALSE(state.Program.MailAvailable);

  Write(environment.programFolder + QStringLiteral("/trelmail.dll"));
  FindReadmeAndMail(state, environment);
  EXPECT_TRUE(state.Program.MailAvailable);

  QFile::remove(environment.programFolder + QStringLiteral("/trelmail.dll"));
  Write(TempPath(QStringLiteral("windows/System32/trelmail.dll")));
  // SYSTEMROOT is tried with and without a trailing slash; both must reach System32 under it.
  for (const QString& root : {TempPath(QStringLiteral("windows")), TempPath(QStringLiteral("windows/"))}) {
    environment.variables[QStringLiteral("SYSTEMROOT")] = root;
    FindReadmeAndMail(state, environment);
    EXPECT_TRUE(state.Program.MailAvailable) << root.toStdString();
  }
}

TEST_F(StartupEnvironmentTest, AMailClientPluggedInMakesMailAvailable) {
  struct NoMail : mail::Mailer {
    mail::MailOutcome Send(const mail::MailMessage&) override { return {}; }
  } mailer;
  // A mailer in the state is enough: no mail component file exists here.
  state.Mail = &mailer;
  FindReadmeAndMail(state, environment);
  EXPECT_TRUE(state.Program.MailAvailable);
}

class DmClientVersionTest : public StartupEnvironmentTest {
 protected:
  // Writes the registry text to one INI file and returns a factory that opens it anew for each key
  // object; the next call overwrites that same file.
  RegistryKeyFactory Registry(const QByteArray& ini) {
    const QString file = TempPath(QStringLiteral("machine.ini"));
    Write(file, ini);
    return [file] { return host::CreateIniRegistryKey(file); };
  }
};

TEST_F(DmClientVersionTest, ClientKeyFirstThenExtensionsKeyForEachValue) {
  struct Case {
    const char* name;
    QByteArray ini;
    const char* version;
    const char* patch;
  };
  // Each value is chosen on its own: an empty client version falls back to the extensions key's
  // 5.2 while the client's patch level 4 is kept.
  const Case cases[] = {
      {"client key",
       "[HKEY_LOCAL_MACHINE\\Software\\Hummingbird\\PowerDOCS]\nCurrentVersion=5.3.1\nPatchLevel=4\n"
       "[HKEY_LOCAL_MACHINE\\Software\\Hummingbird\\Hummingbird DM Extensions API]\nCurrentVersion=5.2\n"
       "PatchLevel=9\n",
       "5.3.1", "4"},
      {"empty client version",
       "[HKEY_LOCAL_MACHINE\\Software\\Hummingbird\\PowerDOCS]\nCurrentVersion=\nPatchLevel=4\n"
       "[HKEY_LOCAL_MACHINE\\Software\\Hummingbird\\Hummingbird DM Extensions API]\nCurrentVersion=5.2\n"
       "PatchLevel=9\n",
       "5.2", "4"},
      {"extensions only",
       "[HKEY_LOCAL_MACHINE\\Software\\Hummingbird\\Hummingbird DM Extensions API]\nCurrentVersion=5.2\n"
       "PatchLevel=9\n",
       "5.2", "9"},
      {"nothing installed", "", "", ""},
  };
  for (const Case& c : cases) {
    // Stale values first, so the case with nothing installed shows both fields are cleared, not
    // left as they were.
    state.Program.DmClientVersion = state.Program.DmClientPatchLevel = QStringLiteral("stale");
    ReadDmClientVersion(state, Registry(c.ini));
    EXPECT_EQ(state.Program.DmClientVersion, QString::fromLatin1(c.version)) << c.name;
    EXPECT_EQ(state.Program.DmClientPatchLevel, QString::fromLatin1(c.patch)) << c.name;
  }
}

}  // namespace
}  // namespace amb::test
