// The session objects as start-up, the session guard and the connect use them.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "FileFacts.h"
#include "SimFixture.h"
#include "platform/dmsim/SessionConfig.h"
#include "platform/dmsim/SimErrors.h"

namespace amb::dmsim::test {
namespace {

// Fixture for a session with two libraries. MAINLIB uses the SQL Server engine and, being given
// first, is the primary one. ORALIB uses the Oracle engine. Each test gets its own temporary
// folder from SimFixture.
class SessionObjects : public SimFixture {
 protected:
  void SetUp() override {
    // StartSession also logs on and binds sql to MAINLIB, the first entry, so tests that use app
    // or sql start connected.
    StartSession(
        {{QStringLiteral("MAINLIB"), Engine::SqlServer}, {QStringLiteral("ORALIB"), Engine::Oracle}});
  }

  // Changes the session file and opens a new simulator on it.
  void Reconfigure(const std::function<void(QSettings&)>& change) {
    {
      // The QSettings lives in its own block so that its destructor writes the change to the file
      // before the simulator opens it below.
      QSettings ini(sessionPath, QSettings::IniFormat);
      change(ini);
    }
    QString error;
    // Replaces the fixture's simulator, so tests that reconfigure make their own application from
    // the new sim rather than using app.
    sim = Simulator::Open(sessionPath, &error);
    ASSERT_TRUE(sim) << error.toStdString();
  }
};

TEST_F(SessionObjects, LogonGivesTokenLibrariesAndCurrentLibrary) {
  // Creating through the ProgID and casting checks that the generic factory hands out a
  // DmApplication.
  auto application = sim->CreateObject(dm::kApplicationProgId);
  auto dmApp = std::dynamic_pointer_cast<dm::DmApplication>(application);
  ASSERT_TRUE(dmApp);
  // Before logon the token is empty or blank and there are no libraries; trimmed() lets a token of
  // blanks count as empty.
  EXPECT_TRUE(dmApp->SecurityToken().trimmed().isEmpty());
  EXPECT_FALSE(dmApp->Libraries());
  dmApp->Logon(0);
  EXPECT_FALSE(dmApp->SecurityToken().trimmed().isEmpty());
  auto libs = dmApp->Libraries();
  ASSERT_TRUE(libs);
  ASSERT_EQ(libs->Count(), 2);
  // Items are numbered from 1: with Count 2, index 0 and index 3 both lie outside and give no
  // library.
  EXPECT_FALSE(libs->Item(0));
  EXPECT_FALSE(libs->Item(3));
  auto main = libs->Item(1);
  auto ora = libs->Item(2);
  EXPECT_EQ(main->Name(), QStringLiteral("MAINLIB"));
  // MAINLIB is primary because StartSession was given it first.
  EXPECT_TRUE(main->IsPrimary());
  EXPECT_FALSE(ora->IsPrimary());
  EXPECT_EQ(main->UserId(), QStringLiteral("DMADMIN"));
  EXPECT_EQ(main->PrimaryGroup(), QStringLiteral("DOCS_SUPERVISORS"));
  EXPECT_EQ(dmApp->CurrentLibrary()->Name(), QStringLiteral("MAINLIB"));
  // Making ORALIB current changes CurrentLibrary, but PrimaryLibrary stays MAINLIB, so the two are
  // kept apart.
  ora->MakeCurrent();
  EXPECT_EQ(dmApp->CurrentLibrary()->Name(), QStringLiteral("ORALIB"));
  EXPECT_EQ(dmApp->PrimaryLibrary()->Name(), QStringLiteral("MAINLIB"));
}

// A library is found by its name in any case and with blanks around it, whatever was asked before.
TEST_F(SessionObjects, LibrariesAreFoundByNameWhateverWasAskedBefore) {
  // Goes straight to the session's lookup, below the application objects.
  SimSession& session = *sim->Session();
  // Each case pairs an asked name with the stored name expected, or with nullptr when no library
  // may be found.
  const struct {
    const char* Asked;
    const char* Found;  // nullptr: no library
  } cases[] = {{"MAINLIB", "MAINLIB"}, {"oralib", "ORALIB"},   {" ORALIB ", "ORALIB"}, {"NOLIB", nullptr},
               {"", nullptr},          {"mainlib", "MAINLIB"}, {"MAINLIB", "MAINLIB"}, {"ORALIB", "ORALIB"}};
  // Two passes over the same list show that a lookup does not depend on earlier ones: "MAINLIB"
  // asked after "mainlib" still finds MAINLIB, and "NOLIB" asked again still finds nothing.
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& c : cases) {
      // " ORALIB " with blanks and "oralib" in lower case both resolve to the stored name ORALIB.
      const LibraryConfig* lib = session.Library(QString::fromLatin1(c.Asked));
      if (!c.Found) {
        EXPECT_EQ(lib, nullptr) << c.Asked;
        // A name with no library, the empty one included, must give no database either.
        EXPECT_EQ(session.Database(QString::fromLatin1(c.Asked)), nullptr) << c.Asked;
        continue;
      }
      ASSERT_NE(lib, nullptr) << c.Asked;
      EXPECT_EQ(lib->Name, QLatin1String(c.Found)) << c.Asked;
      const auto db = session.Database(QString::fromLatin1(c.Asked));
      ASSERT_TRUE(db) << c.Asked;
      // The database found for the same name carries the same library configuration, so Library
      // and Database agree.
      EXPECT_EQ(db->Config().Name, QLatin1String(c.Found)) << c.Asked;
    }
}

TEST_F(SessionObjects, CancelledLogonLeavesTheTokenEmpty) {
  // Session/Logon set to cancel makes Logon behave as a cancelled sign-in.
  Reconfigure(
      [](QSettings& ini) { ini.setValue(QStringLiteral("Session/Logon"), QStringLiteral("cancel")); });
  // A fresh application from the reconfigured simulator.
  auto dmApp = sim->CreateApplication();
  dmApp->Logon(0);
  EXPECT_TRUE(dmApp->SecurityToken().isEmpty());
  // With no token there is no current library either.
  EXPECT_FALSE(dmApp->CurrentLibrary());
  auto sqlObject = sim->CreateSqlObject();
  sqlObject->SetToken(dmApp->SecurityToken());
  sqlObject->SetLibrary(QStringLiteral("MAINLIB"));
  // Execute returns nonzero with the empty token even though the library name is valid, so a
  // cancelled logon cannot run SQL.
  EXPECT_NE(sqlObject->Execute(QStringLiteral("SELECT 1")), 0);
}

TEST_F(SessionObjects, SearchFlagsAreKeptForTheSession) {
  // Libraries() is asked again below to show that the flag is kept in the session, not only in the
  // collection handed out first.
  auto libs = app->Libraries();
  EXPECT_FALSE(libs->Item(1)->IsSearchLibrary());
  libs->Item(1)->SetIsSearchLibrary(true);
  EXPECT_TRUE(app->Libraries()->Item(1)->IsSearchLibrary());
  // Setting the flag on item 1 leaves item 2 untouched.
  EXPECT_FALSE(libs->Item(2)->IsSearchLibrary());
}

TEST_F(SessionObjects, UserPropertiesReadAsThePlatformGivesThem) {
  Reconfigure([](QSettings& ini) {
    ini.setValue(QStringLiteral("Library.MAINLIB.UserProperties/DOCSParms.UniqueDocNames"),
                 QStringLiteral("True"));
    // An empty value is stored, so the property exists but reads back with no value.
    ini.setValue(QStringLiteral("Library.MAINLIB.UserProperties/User.CreateFolder"), QString());
    ini.setValue(QStringLiteral("Library.MAINLIB.UserProperties/Custom.Label"), QStringLiteral("Team A"));
  });
  auto dmApp = sim->CreateApplication();
  dmApp->Logon(0);
  auto props = dmApp->Libraries()->Item(1)->UserProperties();
  ASSERT_TRUE(props);
  // The text "True" reads back as the integer -1.
  EXPECT_EQ(props->Item(QStringLiteral("DOCSParms.UniqueDocNames"))->Value(), QVariant(-1));
  // A lower-case name finds a property that is not in the file, so lookups ignore case and some
  // properties exist without being configured.
  EXPECT_EQ(props->Item(QStringLiteral("user.managerootfolders"))->Value(), QVariant(-1));
  // ValueText gives the text form "True" where Value would give -1.
  EXPECT_EQ(props->Item(QStringLiteral("User.SaveToRemoteLibrary"))->ValueText(), QStringLiteral("True"));
  EXPECT_FALSE(props->Item(QStringLiteral("User.CreateFolder"))->Value().isValid());
  EXPECT_EQ(props->Item(QStringLiteral("Custom.Label"))->Value().toString(), QStringLiteral("Team A"));
  // An unknown name gives no item and sets LastError instead of handing out an empty property.
  EXPECT_FALSE(props->Item(QStringLiteral("User.Unknown")));
  EXPECT_TRUE(props->LastError().IsError());
  // Five: the three written to the file plus the two unconfigured ones read above.
  EXPECT_EQ(props->Count(), 5);
  // Item also takes a number; 1 is the first of the five.
  EXPECT_TRUE(props->Item(1));
}

TEST_F(SessionObjects, ChooseLibraryAsksTheChooserOrTheConfiguration) {
  // Without a chooser, ChooseLibrary gives the configured current library, MAINLIB.
  EXPECT_EQ(app->ChooseLibrary()->Name(), QStringLiteral("MAINLIB"));
  QStringList offered;
  // The chooser gets the library names in configuration order, and its answer is matched without
  // case: "oralib" selects ORALIB.
  sim->Session()->LibraryChooser = [&](const QStringList& names) {
    offered = names;
    return QStringLiteral("oralib");
  };
  EXPECT_EQ(app->ChooseLibrary()->Name(), QStringLiteral("ORALIB"));
  EXPECT_EQ(offered, (QStringList{QStringLiteral("MAINLIB"), QStringLiteral("ORALIB")}));
  // A chooser that answers with an empty string gives no library.
  sim->Session()->LibraryChooser = [](const QStringList&) { return QString(); };
  EXPECT_FALSE(app->ChooseLibrary());
}

TEST_F(SessionObjects, LostObjectsAreSeenAndNewOnesWork) {
  auto lib = app->CurrentLibrary();
  auto libs = app->Libraries();
  // Lose kills the existing objects of one kind; handles taken before keep answering, but with
  // empty values.
  sim->Hooks().Lose(ObjectKind::Library);
  EXPECT_FALSE(lib->IsAlive());
  EXPECT_TRUE(lib->Name().isEmpty());
  // Asking the application again gives a new, live library object.
  EXPECT_EQ(app->CurrentLibrary()->Name(), QStringLiteral("MAINLIB"));
  sim->Hooks().Lose(ObjectKind::Libraries);
  // The old collection now counts 0 while a new one counts 2.
  EXPECT_EQ(libs->Count(), 0);
  EXPECT_EQ(app->Libraries()->Count(), 2);
  sim->Hooks().Lose(ObjectKind::Application);
  EXPECT_FALSE(app->IsAlive());
  EXPECT_TRUE(app->SecurityToken().isEmpty());
  // FailCreate fails only the next creation: the CreateApplication after it succeeds.
  sim->Hooks().FailCreate(dm::kApplicationProgId);
  EXPECT_FALSE(sim->CreateApplication());
  auto again = sim->CreateApplication();
  ASSERT_TRUE(again);
  again->Logon(0);
  // The new application can log on, so losing the old one does not end the session.
  EXPECT_FALSE(again->SecurityToken().isEmpty());
}

TEST_F(SessionObjects, ClientCommandsAreCountedAndBrowserPairWorks) {
  auto commands = sim->ClientCommands();
  commands->RunCommand(QString(), QString(), dm::kRefreshAllViews, 0, nullptr);
  // The test expects both calls to be counted under kRefreshAllViews, so the lower-case spelling
  // is taken as the same command.
  commands->RunCommand(QString(), QString(), QStringLiteral("docsopen.refreshallviews"), 0, nullptr);
  EXPECT_EQ(sim->Hooks().CountClientCommand(dm::kRefreshAllViews), 2);
  auto host = sim->CreateBrowserHost();
  auto browser = sim->CreateBrowserObject();
  // Initialise returns 0 when given the host and the client global object.
  EXPECT_EQ(browser->Initialise(host, sim->ClientGlobal()), 0);
  host->Shutdown();
  EXPECT_FALSE(host->IsAlive());
}

TEST(SessionConfiguration, UnreadableOrEmptySessionsAreRefused) {
  QString error;
  // A path that does not exist gives no simulator and a nonempty error.
  EXPECT_FALSE(Simulator::Open(QStringLiteral("/nonexistent/session.ini"), &error));
  EXPECT_FALSE(error.isEmpty());
  // With the variable unset, FromEnvironment fails and its error is expected to contain
  // AMBRELLIS_DM.
  qunsetenv(kSessionEnvironmentVariable);
  EXPECT_FALSE(Simulator::FromEnvironment(&error));
  EXPECT_TRUE(error.contains(QLatin1String("AMBRELLIS_DM")));
}

TEST_F(SessionObjects, MissingLibraryFileIsAnErrorNotANewLibrary) {
  // The library file is removed after the session was made. The simulator must answer
  // kErrLibraryFile instead of creating an empty database, as the exists check confirms.
  QFile::remove(dir.path() + QStringLiteral("/session/ORALIB.sqlite"));
  UseLibrary(QStringLiteral("ORALIB"));
  EXPECT_EQ(sql->Execute(QStringLiteral("SELECT 1 FROM DUAL")), kErrLibraryFile);
  EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/session/ORALIB.sqlite")));
}

TEST_F(SessionObjects, InitRefusesToOverwriteUnlessAsked) {
  InitOptions options;
  // The same folder that StartSession already filled.
  options.Directory = dir.path() + QStringLiteral("/session");
  options.Libraries = {{QStringLiteral("MAINLIB"), Engine::SqlServer}};
  QString error;
  // Without Replace, InitSession refuses the existing session and returns an empty path.
  EXPECT_TRUE(InitSession(options, &error).isEmpty());
  // With Replace set, it overwrites the session and returns its path.
  options.Replace = true;
  EXPECT_FALSE(InitSession(options, &error).isEmpty()) << error.toStdString();
}

// A session's text takes back every value it was given, separators, quotes and blanks at the edges
// included, as the settings class reads it too.
TEST(SessionConfiguration, ASavedSessionReadsBackAsItWasWritten) {
  QTemporaryDir dir;
  SessionConfig config;
  config.Path = dir.filePath(QStringLiteral("session.ini"));
  config.CurrentLibrary = QStringLiteral("MAINLIB");
  LibraryConfig lib = LibraryConfig::WithDefaults(QStringLiteral("MAINLIB"), Engine::Oracle);
  lib.File = dir.filePath(QStringLiteral("MAINLIB.sqlite"));
  // The description has blanks at both ends, a comma, a semicolon, an equals sign, double quotes
  // and a backslash, any of which an ini writer could trim or split on.
  lib.Description = QStringLiteral(" a, b; c = \"d\" \\ e ");
  lib.UserProperties = {{QStringLiteral("DOCSParms.UniqueDocNames"), QStringLiteral("False")},
                        {QStringLiteral("User.Name"), QStringLiteral("@at, once")}};
  config.Libraries = {lib};
  QString error;
  ASSERT_TRUE(config.Save(&error)) << error.toStdString();
  // Load gives an empty optional and sets the error on failure.
  const std::optional<SessionConfig> read = SessionConfig::Load(config.Path, &error);
  ASSERT_TRUE(read) << error.toStdString();
  ASSERT_EQ(read->Libraries.size(), 1U);
  EXPECT_EQ(read->Libraries[0].Description, lib.Description);
  EXPECT_EQ(read->Libraries[0].File, lib.File);
  EXPECT_EQ(read->Libraries[0].DbEngine, Engine::Oracle);
  EXPECT_EQ(read->Libraries[0].UserProperties, lib.UserProperties);
  EXPECT_EQ(read->CurrentLibrary, config.CurrentLibrary);
  // Plain QSettings must read the same description, so the file stays readable by QSettings and
  // not only by Load.
  EXPECT_EQ(QSettings(config.Path, QSettings::IniFormat).value(QStringLiteral("Library.MAINLIB/Description")),
            lib.Description);
}

// A session is written only over nothing, a regular file or the user's link to one: a device, a
// named pipe, a folder or a link that leads nowhere stays as it was, and nothing is made where the
// link leads; the reason names the file.
TEST(SessionConfiguration, ASessionIsNotWrittenThroughWhatIsNoRegularFile) {
  // Each kind makes something other than a regular file at the session path. make returns false
  // when this system does not allow it.
  const struct {
    const char* name;
    std::function<bool(const QString& path, const QString& dir)> make;
  } kinds[] = {
      {"a named pipe",
       [](const QString& p, const QString&) { return ::mkfifo(QFile::encodeName(p), 0600) == 0; }},
      {"a device",
       [](const QString& p, const QString&) {
         // Making a character device with mknod usually needs privileges, so this kind may be
         // skipped.
         return ::mknod(QFile::encodeName(p), S_IFCHR | 0600, makedev(1, 3)) == 0;
       }},
      {"a link to a device of its own",
       [](const QString& p, const QString& dir) {
         const QString node = dir + QStringLiteral("/node");
         // The device lives beside the path, and the session path is a symbolic link to it.
         return ::mknod(QFile::encodeName(node), S_IFCHR | 0600, makedev(1, 3)) == 0 && QFile::link(node, p);
       }},
      {"a folder", [](const QString& p, const QString&) { return QDir().mkdir(p); }},
      {"a link to nothing",
       [](const QString& p, const QString& dir) {
         // A dangling link: gone.ini is never created, and Save must not create it through the
         // link.
         return QFile::link(dir + QStringLiteral("/gone.ini"), p);
       }},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    QTemporaryDir dir;
    SessionConfig config;
    config.Path = dir.filePath(QStringLiteral("session.ini"));
    config.Libraries = {LibraryConfig::WithDefaults(QStringLiteral("MAINLIB"), Engine::SqlServer)};
    // A kind that cannot be made here is reported and skipped instead of failing the test.
    if (!kind.make(config.Path, dir.path())) {
      std::printf("skipped \"%s\": it cannot be made here\n", kind.name);
      continue;
    }
    // A snapshot of the path before Save, compared afterwards to show that nothing about it
    // changed.
    const QByteArray before = amb::test::FileFacts(config.Path);
    // QDir::System lists pipes, devices and broken links too. An unchanged list afterwards shows
    // that Save left no new entry, such as gone.ini.
    const QStringList entries =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    QString error;
    EXPECT_FALSE(config.Save(&error));
    // The error must begin with the fixed text naming the path.
    EXPECT_TRUE(
        error.startsWith(QStringLiteral("session configuration %1 cannot be written: ").arg(config.Path)))
        << error.toStdString();
    EXPECT_EQ(amb::test::FileFacts(config.Path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), entries);
  }
}

}  // namespace
}  // namespace amb::dmsim::test
