// The dmsim command as a person uses it from a shell: init, add-documents, tree, sql, dump.
#include <unistd.h>

#include <QProcess>
#include <algorithm>
#include <cstdio>

#include "ForeignDatabase.h"

#include "SimFixture.h"

namespace amb::dmsim::test {
namespace {

// ExitCode stays -1 when the process did not finish, so a hung or unstarted tool fails every check
// for 0, 1 or 64.
struct ToolRun {
  int ExitCode = -1;
  QString Out;
  QString Err;
};

// The tool with `args`; through `launcher` (a program and its arguments, such as runuser) when given.
ToolRun Tool(const QStringList& args, const QString& settingsDir = QString(),
             const QStringList& launcher = {}) {
  // The tool gets a copy of the runner's environment with AMBRELLIS_DM removed, so every run sees
  // the same environment whatever the runner has set. AMBRELLIS_SETTINGS_DIR is added only when a
  // settings folder is given.
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("AMBRELLIS_DM"));
  if (!settingsDir.isEmpty()) env.insert(QStringLiteral("AMBRELLIS_SETTINGS_DIR"), settingsDir);
  process.setProcessEnvironment(env);
  // The launcher's first entry is the program and the rest are its arguments, followed by the
  // tool's path and its arguments. For example, {"runuser", "-u", "nobody", "--"} runs "runuser -u
  // nobody -- <tool> tree ...".
  if (launcher.isEmpty())
    process.start(QStringLiteral(DMSIM_TOOL), args);
  else
    process.start(launcher.first(), launcher.mid(1) + QStringList{QStringLiteral(DMSIM_TOOL)} + args);
  ToolRun run;
  // Waits up to 60 seconds; on a timeout or a failed start the run comes back with -1 and empty
  // output.
  if (!process.waitForFinished(60000)) return run;
  run.ExitCode = process.exitCode();
  run.Out = QString::fromUtf8(process.readAllStandardOutput());
  run.Err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

// A second init on the same folder fails because a session is already there. The sql output puts a
// header line before the values, so the counts are read from the second line: more than one
// author, and all 25 documents with a matter and a type. Folders are then built through the
// simulator, and the tree and dump output are checked against them.
TEST(DmsimTool, InitAddDocumentsTreeSqlAndDump) {
  QTemporaryDir dir;
  const QString library = dir.path() + QStringLiteral("/library");
  const QString session = library + QStringLiteral("/session.ini");
  ToolRun run = Tool({QStringLiteral("init"), library});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  EXPECT_EQ(run.Out.trimmed(), session);
  EXPECT_NE(Tool({QStringLiteral("init"), library}).ExitCode, 0);

  run = Tool({QStringLiteral("add-documents"), QStringLiteral("25"), QStringLiteral("--session"), session});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  EXPECT_EQ(run.Out.trimmed(), QStringLiteral("25 document(s) added to library MAINLIB"));

  run = Tool({QStringLiteral("sql"),
              QStringLiteral("SELECT COUNT(DISTINCT AUTHOR), COUNT(*) FROM DOCSADM.PROFILE "
                             "WHERE MATTER IS NOT NULL AND DOCUMENTTYPE IS NOT NULL"),
              QStringLiteral("--session"), session});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  const QStringList counts = run.Out.split(u'\n')[1].split(u'\t');
  EXPECT_GT(counts[0].toInt(), 1);
  EXPECT_EQ(counts[1], QStringLiteral("25"));

  // A folder with a sub-folder and two documents, made through the DM objects.
  QString error;
  auto sim = Simulator::Open(session, &error);
  ASSERT_TRUE(sim) << error.toStdString();
  auto app = sim->CreateApplication();
  app->Logon(0);
  auto lib = app->CurrentLibrary();
  auto makeFolder = [&](const QString& name) {
    auto folder = lib->NewFolder();
    folder->SetName(name);
    folder->Profile()->Columns()->Item(QStringLiteral("AUTHOR_ID"))->SetValue(QStringLiteral("DMADMIN"));
    EXPECT_TRUE(folder->Save(0)) << folder->ErrorInfo().Text.toStdString();
    return folder;
  };
  auto top = makeFolder(QStringLiteral("Acme Holdings"));
  auto sub = makeFolder(QStringLiteral("Contracts"));
  // Document 3 goes into Contracts and document 1 directly into Acme Holdings. The tree lines "-
  // #3" and "- #1" check these placements.
  sub->AddDocument(lib->OpenProfile(3));
  ASSERT_TRUE(sub->Save(0));
  top->AddSubFolder(sub);
  top->AddDocument(lib->OpenProfile(1));
  ASSERT_TRUE(top->Save(0));
  // The simulator is dropped before the tool is run against the same session.
  sim.reset();

  run = Tool({QStringLiteral("tree"), QStringLiteral("--session"), session});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  // Skipping empty parts drops the piece after the final line break, leaving the library line and
  // the four nested lines.
  const QStringList lines = run.Out.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 5) << run.Out.toStdString();
  EXPECT_EQ(lines[0], QStringLiteral("Library MAINLIB"));
  // Indentation is two spaces per level: the top folder at 2, its sub-folder and its own document
  // at 4, and the sub-folder's document at 6.
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("  + #%1 Acme Holdings").arg(top->Number())));
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("    + #%1 Contracts").arg(sub->Number())));
  EXPECT_TRUE(lines[3].startsWith(QStringLiteral("      - #3 ")));
  EXPECT_TRUE(lines[4].startsWith(QStringLiteral("    - #1 ")));

  run = Tool({QStringLiteral("dump"), QStringLiteral("FOLDER_ITEM"), QStringLiteral("--session"), session});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  // Three links are listed: Contracts holding document 3, Acme Holdings holding Contracts, and
  // Acme Holdings holding document 1.
  EXPECT_EQ(run.Out.split(u'\n', Qt::SkipEmptyParts).size(), 4);  // header and three items
  EXPECT_NE(
      Tool({QStringLiteral("dump"), QStringLiteral("NOPE"), QStringLiteral("--session"), session}).ExitCode,
      0);
  EXPECT_NE(Tool({QStringLiteral("sql"), QStringLiteral("SELECT NOPE"), QStringLiteral("--session"), session})
                .ExitCode,
            0);
  EXPECT_NE(Tool({QStringLiteral("tree")}).ExitCode, 0);
}

// A root linked under its own grandchild is held by a folder, so no top leads to it: the tree still
// shows the loop's folders, the link that comes round marked, beside the folders a top leads to.
TEST(DmsimTool, TreeShowsTheFoldersOfALoopThatNoTopReaches) {
  QTemporaryDir dir;
  const QString library = dir.path() + QStringLiteral("/library");
  const QString session = library + QStringLiteral("/session.ini");
  ASSERT_EQ(Tool({QStringLiteral("init"), library}).ExitCode, 0);
  QString error;
  auto sim = Simulator::Open(session, &error);
  ASSERT_TRUE(sim) << error.toStdString();
  auto app = sim->CreateApplication();
  app->Logon(0);
  auto lib = app->CurrentLibrary();
  auto makeFolder = [&](const QString& name) {
    auto folder = lib->NewFolder();
    folder->SetName(name);
    folder->Profile()->Columns()->Item(QStringLiteral("AUTHOR_ID"))->SetValue(QStringLiteral("DMADMIN"));
    EXPECT_TRUE(folder->Save(0)) << folder->ErrorInfo().Text.toStdString();
    return folder;
  };
  auto root = makeFolder(QStringLiteral("Root"));
  auto child = makeFolder(QStringLiteral("Child"));
  auto grandchild = makeFolder(QStringLiteral("Grandchild"));
  auto apart = makeFolder(QStringLiteral("Apart"));
  // Each parent is saved after its link is added, so all three links of the circle are in the
  // library.
  for (const auto& [parent, folder] : {std::pair{root, child}, {child, grandchild}, {grandchild, root}}) {
    parent->AddSubFolder(folder);
    ASSERT_TRUE(parent->Save(0));
  }
  const QString rootLine = QStringLiteral("+ #%1 Root").arg(root->Number());
  sim.reset();

  const ToolRun run = Tool({QStringLiteral("tree"), QStringLiteral("--session"), session});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  const QStringList lines = run.Out.split(u'\n', Qt::SkipEmptyParts);
  EXPECT_EQ(lines,
            (QStringList{
                QStringLiteral("Library MAINLIB"), QStringLiteral("  + #%1 Apart").arg(apart->Number()),
                QStringLiteral("In a loop of links, reached from no top:"),
                QStringLiteral("  + #%1 Child").arg(child->Number()),
                QStringLiteral("    + #%1 Grandchild").arg(grandchild->Number()),
                QStringLiteral("      ") + rootLine,
                QStringLiteral("        + #%1 Child (already above: a loop of links)").arg(child->Number())}))
      << run.Out.toStdString();
}

// "MAIN,ORA:oracle" makes two libraries, the second on Oracle with VendorCode 2. The user "jdoe"
// is stored upper-cased as JDOE. The session path printed by init is used both to open the
// simulator and to run sql against ORA.
TEST(DmsimTool, InitMakesSeveralLibrariesOfEitherEngine) {
  QTemporaryDir dir;
  const ToolRun run =
      Tool({QStringLiteral("init"), dir.path(), QStringLiteral("--libraries"),
            QStringLiteral("MAIN,ORA:oracle"), QStringLiteral("--user"), QStringLiteral("jdoe")});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  QString error;
  auto sim = Simulator::Open(run.Out.trimmed(), &error);
  ASSERT_TRUE(sim) << error.toStdString();
  ASSERT_EQ(sim->Config().Libraries.size(), 2u);
  EXPECT_EQ(sim->Config().Libraries[1].DbEngine, Engine::Oracle);
  EXPECT_EQ(sim->Config().Libraries[1].VendorCode, 2);
  EXPECT_EQ(sim->Config().Libraries[0].UserId, QStringLiteral("JDOE"));
  const ToolRun people = Tool(
      {QStringLiteral("sql"), QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PEOPLE WHERE USER_ID = 'JDOE'"),
       QStringLiteral("--session"), run.Out.trimmed(), QStringLiteral("--library"), QStringLiteral("ORA")});
  EXPECT_EQ(people.Out.split(u'\n')[1], QStringLiteral("1"));
}

// One library of the setup test, with the catalog query that lists triggers on that library's
// engine.
struct SetupCase {
  const char* Library;
  const char* Triggers;  // the query that lists the library's triggers
};

TEST(DmsimTool, SetupMakesALibraryThatQueuesNewDocuments) {
  // MAIN, named without an engine, is checked through sysobjects; ORA, named as Oracle, is checked
  // through ALL_TRIGGERS.
  const SetupCase cases[] = {
      {"MAIN", "SELECT name FROM sysobjects WHERE xtype = 'TR' AND name = 'PROFILE_NEEDS_FOLDERING'"},
      {"ORA", "SELECT TRIGGER_NAME FROM ALL_TRIGGERS WHERE TRIGGER_NAME = 'PROFILE_NEEDS_FOLDERING'"}};
  QTemporaryDir dir;
  const QString settings = dir.path() + QStringLiteral("/settings");
  const ToolRun init = Tool({QStringLiteral("init"), dir.path() + QStringLiteral("/session"),
                             QStringLiteral("--libraries"), QStringLiteral("MAIN,ORA:oracle")});
  ASSERT_EQ(init.ExitCode, 0) << init.Err.toStdString();
  const QString session = init.Out.trimmed();
  for (const SetupCase& c : cases) {
    SCOPED_TRACE(c.Library);
    const QString library = QString::fromLatin1(c.Library);
    // Keeps the lines after the header up to the last line before the final break and joins them
    // with ";". For output of five line-ended lines (a header, three rows and one more), the count
    // of breaks is 5, so mid(1, 3) keeps the three rows.
    auto sql = [&](const QString& statement) {
      const ToolRun run = Tool({QStringLiteral("sql"), statement, QStringLiteral("--session"), session,
                                QStringLiteral("--library"), library});
      EXPECT_EQ(run.ExitCode, 0) << statement.toStdString() << " -> " << run.Err.toStdString();
      return run.Out.split(u'\n').mid(1, run.Out.count(u'\n') - 2).join(u';');
    };

    // Setup gets a settings folder inside the temporary dir. Its output shows the question it
    // asks, already answered Yes, and the completion line. Afterwards the trigger exists, and each
    // of 3 new documents is queued in NEEDS_FOLDERING as a PROFILE row with status 0.
    const ToolRun setup = Tool(
        {QStringLiteral("setup"), QStringLiteral("--session"), session, QStringLiteral("--library"), library},
        settings);
    ASSERT_EQ(setup.ExitCode, 0) << setup.Out.toStdString() << setup.Err.toStdString();
    EXPECT_TRUE(setup.Out.contains(
        QStringLiteral("Continue setting up Ambrellis in library %1? -> Yes").arg(library)))
        << setup.Out.toStdString();
    EXPECT_TRUE(setup.Out.contains(QStringLiteral("Setup complete for ") + library));
    EXPECT_EQ(sql(QString::fromLatin1(c.Triggers)), QStringLiteral("PROFILE_NEEDS_FOLDERING"));

    const ToolRun add = Tool({QStringLiteral("add-documents"), QStringLiteral("3"),
                              QStringLiteral("--session"), session, QStringLiteral("--library"), library});
    ASSERT_EQ(add.ExitCode, 0) << add.Err.toStdString();
    EXPECT_EQ(sql(QStringLiteral("SELECT SID, TABLE_NAME, STATUS FROM DOCSADM.NEEDS_FOLDERING ORDER BY SID")),
              QStringLiteral("1\tPROFILE\t0;2\tPROFILE\t0;3\tPROFILE\t0"));
  }
  // Setup on a library the session does not hold fails.
  EXPECT_NE(Tool({QStringLiteral("setup"), QStringLiteral("--session"), session, QStringLiteral("--library"),
                  QStringLiteral("NOPE")},
                 settings)
                .ExitCode,
            0);
}

// An unknown command exits 64 with the usage. Nothing is said about the missing session, so the
// command is judged before any session is looked for.
TEST(DmsimTool, AnUnknownCommandGetsTheUsageWithOrWithoutASession) {
  const ToolRun run = Tool({QStringLiteral("trees")});
  EXPECT_EQ(run.ExitCode, 64);
  EXPECT_TRUE(run.Err.contains(QStringLiteral("unknown command trees"))) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.contains(QStringLiteral("usage:")));
  EXPECT_FALSE(run.Err.contains(QStringLiteral("no session file")));
}

// Whether `text` holds a character a terminal would act on rather than show, a line break aside.
bool HoldsControlCharacter(const QString& text) {
  return std::any_of(text.begin(), text.end(),
                     [](QChar c) { return c != u'\n' && c.category() == QChar::Other_Control; });
}

// A command line the tool cannot take is refused whole, with what is wrong and exit code 64, before
// anything is written: a library name is no path and is named once, an engine is one of two, a number
// is a number within its bounds, each command gets the words and options it takes. What the line held
// is said escaped.
TEST(DmsimTool, BadInputIsRefusedWithWhatIsWrong) {
  QTemporaryDir dir;
  const QString folder = dir.path() + QStringLiteral("/session");
  const ToolRun made = Tool({QStringLiteral("init"), dir.path() + QStringLiteral("/made")});
  ASSERT_EQ(made.ExitCode, 0) << made.Err.toStdString();
  const QString session = made.Out.trimmed();
  // Holds ESC, a screen-clearing sequence and a carriage return. The expected messages show it
  // escaped as \x1B and \r.
  const QString hostile = QStringLiteral("A\x1B[2J\rB");
  // Worked sizes for the user-id cases: 63 letters plus one emoji are 64 characters but 65 UTF-16
  // units. That is too long for the SQL Server library B, though 64 characters fits Oracle, which
  // the Oracle-only init at the end accepts. Among the seeds, -1 and 4294967296 (one past the
  // largest unsigned 32-bit value) are refused like "abc".
  const struct {
    QStringList args;
    const char* said;
    int exitCode = 64;
  } cases[] = {
      {{"init", folder, "--libraries", "../ESC"}, "\"../ESC\" is no library name"},
      {{"init", folder, "--libraries", "A,sub/B"}, "\"sub/B\" is no library name"},
      {{"init", folder, "--libraries", ":oracle"}, "\":oracle\" is no library name"},
      {{"init", folder, "--libraries", "A,,B"}, "\"\" is no library name"},
      {{"init", folder, "--libraries", hostile}, "\"A\\x1B[2J\\rB\" is no library name"},
      {{"init", folder, "--libraries", "A:oracle:x"}, "\"A:oracle:x\" names more than one engine"},
      {{"init", folder, "--libraries", "A:db2"}, "unknown engine in \"A:db2\""},
      {{"init", folder, "--libraries", "A,B,a:oracle"}, "--libraries names the library A twice"},
      {{"init", folder, "--engine", "db2"}, "unknown engine db2"},
      {{"init", folder, "--libraries"}, "--libraries needs a value"},
      {{"init", folder, "--libraries", ""}, "--libraries needs a value, not an empty text"},
      {{"init", folder, "--user", "--replace"}, "--user needs a value"},
      {{"init", folder, "--user", ""}, "--user needs a value, not an empty text"},
      {{"init", folder, "--user", "  "}, "--user needs a user id, not blanks"},
      {{"init", folder, "--user", hostile}, "--user: \"A\\x1B[2J\\rB\" holds a control character"},
      // USER_ID holds 64 places: UTF-16 units on SQL Server, characters on Oracle.
      {{"init", folder, "--user", QString(65, u'u')}, "--user: the user id uuuuu"},
      {{"init", folder, "--libraries", "A:oracle,B", "--user",
        QString(63, u'u') + QStringLiteral("\U0001F600")},
       "--user: the user id uuuuu"},

      {{"init", folder, "--replace", "--replace"}, "--replace is given twice"},
      {{"init", folder, "--session", session}, "--session is no option of init"},
      {{"init"}, "init needs DIR, the folder to make the session in"},
      {{"init", ""}, "init needs DIR, the folder to make the session in, not an empty text"},
      {{"init", folder, "other"}, "init takes one DIR, not 2: \""},
      {{"add-documents", "5", "--session", session, "--seed", "abc"}, "--seed needs a whole number"},
      {{"add-documents", "5", "--session", session, "--seed", "-1"}, "--seed needs a whole number"},
      {{"add-documents", "5", "--session", session, "--seed", "4294967296"}, "--seed needs a whole number"},
      {{"add-documents", "five", "--session", session}, "add-documents needs a number from 0 to 100000"},
      {{"add-documents", "2147483647", "--session", session},
       "add-documents needs a number from 0 to 100000"},
      {{"add-documents", "100001", "--session", session}, "add-documents needs a number from 0 to 100000"},
      {{"add-documents", "-5", "--session", session}, "add-documents needs a number from 0 to 100000"},
      {{"add-documents", " 5", "--session", session}, "add-documents needs a number from 0 to 100000"},
      {{"add-documents", "--session", session}, "add-documents needs N, the number of documents to add"},
      {{"add-documents", "3", "4", "--session", session}, "add-documents takes one N, not 2: \"3\" \"4\""},
      {{"sql", "--session", session}, "sql needs STATEMENT, the statement to run"},
      {{"sql", "", "--session", session},
       "sql needs STATEMENT, the statement to run (in quotes when it has "
       "several words), not an empty text"},
      {{"sql", "SELECT", "1", "--session", session}, "sql takes one STATEMENT, not 2"},
      {{"dump", "--session", session}, "dump needs TABLE, the table to print"},
      {{"tree", "-x", "--session", session}, "unknown option -x"},
      {{"tree", "x", "--session", session}, "tree takes no word but its options, not \"x\""},
      {{"check", hostile, "--session", session},
       "check takes no word but its options, not \"A\\x1B[2J\\rB\""},
      {{"tree", "--session"}, "--session needs a value"},
      {{"tree", "--session", ""}, "--session needs a value, not an empty text"},
      {{"tree", "--session", session, "--library"}, "--library needs a value"},
      {{"tree", "--session", session, "--library", ""}, "--library needs a value, not an empty text"},
      {{"tree", "--session", session, "--library", "MAINLIB", "--library", "B"}, "--library is given twice"},
      {{"tree", "--session", session, "--colour"}, "unknown option --colour"},
      {{"tree", "--session", session, "--seed", "1"}, "--seed is no option of tree (add-documents takes it)"},
      {{"setup", "--session", session, "--replace"}, "--replace is no option of setup (init takes it)"},
      {{}, "no command given"},
      {{hostile}, "unknown command A\\x1B[2J\\rB"},
      // A name the session does not hold is no fault of the command line: the command fails.
      {{"tree", "--session", session, "--library", hostile}, "no library A\\x1B[2J\\rB in the session", 1},
      {{"dump", "NO\tTABLE", "--session", session}, "no table NO\\tTABLE in library MAINLIB", 1},
  };
  // For every case: the exit code matches, and the first line of standard error starts with
  // "dmsim: " and holds the expected words. A refusal with code 64 also prints the usage. No raw
  // control character reaches the terminal, and nothing is written to standard output.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(u' ').toStdString());
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(run.ExitCode, c.exitCode) << run.Err.toStdString();
    // One line says what is wrong; the usage follows it.
    const QString said = run.Err.section(u'\n', 0, 0);
    EXPECT_TRUE(said.startsWith(QLatin1String("dmsim: ")) && said.contains(QLatin1String(c.said)))
        << run.Err.toStdString();
    if (c.exitCode == 64) {
      EXPECT_TRUE(run.Err.contains(QLatin1String("usage:"))) << run.Err.toStdString();
    }
    EXPECT_FALSE(HoldsControlCharacter(run.Err)) << run.Err.toStdString();
    EXPECT_EQ(run.Out, QString());
  }
  // After all cases, the refused init folder was not made. The temporary dir holds only the
  // session made at the start, with its two files. Its library gained no documents from the
  // refused add-documents runs, and check still passes on it.
  EXPECT_FALSE(QFileInfo::exists(folder));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"made"});
  EXPECT_EQ(QDir(dir.path() + QStringLiteral("/made")).entryList(QDir::Files),
            (QStringList{"MAINLIB.sqlite", "session.ini"}));
  const ToolRun documents =
      Tool({QStringLiteral("sql"), QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROFILE"),
            QStringLiteral("--session"), session});
  // value(1) yields an empty text instead of failing when the output has fewer than two lines.
  EXPECT_EQ(documents.Out.split(u'\n').value(1), QStringLiteral("0"));
  EXPECT_EQ(Tool({QStringLiteral("check"), QStringLiteral("--session"), session}).ExitCode, 0);
  // The user id refused for a SQL Server library fits an Oracle one.
  const ToolRun oracle =
      Tool({QStringLiteral("init"), folder, QStringLiteral("--engine"), QStringLiteral("oracle"),
            QStringLiteral("--user"), QString(63, u'u') + QStringLiteral("\U0001F600")});
  EXPECT_EQ(oracle.ExitCode, 0) << oracle.Err.toStdString();
}

// A session init could not finish is taken away whole, so that the same init can be run again once
// what stood in its way is gone; what was in the folder before stays.
TEST(DmsimTool, AnInitThatFailsLeavesNothingBehind) {
  // A folder named B.sqlite stands where library B's file would go, so init fails partway with
  // exit code 1. It removes what it made, leaving only that folder. Once the folder is removed,
  // the same command line succeeds, and check passes on the new session.
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("B.sqlite")));
  const QStringList init = {QStringLiteral("init"), dir.path(), QStringLiteral("--libraries"),
                            QStringLiteral("A,B:oracle"), QStringLiteral("--replace")};
  const ToolRun failed = Tool(init);
  EXPECT_EQ(failed.ExitCode, 1) << failed.Err.toStdString();
  EXPECT_TRUE(failed.Err.startsWith(QLatin1String("dmsim: "))) << failed.Err.toStdString();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"B.sqlite"});
  ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("B.sqlite")));
  const ToolRun again = Tool(init);
  ASSERT_EQ(again.ExitCode, 0) << again.Err.toStdString();
  EXPECT_EQ(Tool({QStringLiteral("check"), QStringLiteral("--session"), again.Out.trimmed()}).ExitCode, 0);
}

// A session edited to log on as nobody: the set-up says which key is empty rather than only that it
// cannot connect the library.
TEST(DmsimTool, SetupOnASessionWithoutAUserNamesTheKey) {
  // Empties UserId for MAINLIB in the session file. Setup then exits 1 and names the key, its
  // section and the file. Check still passes on the edited session.
  QTemporaryDir dir;
  const ToolRun init = Tool({QStringLiteral("init"), dir.path()});
  ASSERT_EQ(init.ExitCode, 0) << init.Err.toStdString();
  const QString session = init.Out.trimmed();
  QFile file(session);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  file.close();
  ASSERT_TRUE(text.contains("UserId=DMADMIN"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QByteArray(text).replace("UserId=DMADMIN", "UserId="));
  file.close();
  const ToolRun run = Tool({QStringLiteral("setup"), QStringLiteral("--session"), session},
                           dir.path() + QStringLiteral("/settings"));
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(run.Err.contains(QLatin1String("UserId= under [Library.MAINLIB] of ") + session))
      << run.Err.toStdString();
  EXPECT_EQ(Tool({QStringLiteral("check"), QStringLiteral("--session"), session}).ExitCode, 0);
}

// Text from a library is printed escaped: a folder's name cannot move the cursor or start a line, and
// a value cannot end its row.
TEST(DmsimTool, PrintedNamesAndValuesAreEscaped) {
  // The folder name holds an ESC sequence and a line break. tree, sql and dump each print it
  // escaped. The sql statement also builds a value with a tab inside it, which is printed as \t
  // while real tabs separate the columns.
  QTemporaryDir dir;
  const ToolRun init = Tool({QStringLiteral("init"), dir.path()});
  ASSERT_EQ(init.ExitCode, 0) << init.Err.toStdString();
  const QString session = init.Out.trimmed();
  QString error;
  auto sim = Simulator::Open(session, &error);
  ASSERT_TRUE(sim) << error.toStdString();
  auto app = sim->CreateApplication();
  app->Logon(0);
  auto folder = app->CurrentLibrary()->NewFolder();
  folder->SetName(QStringLiteral("Acme\x1B[2J\nLtd"));
  folder->Profile()->Columns()->Item(QStringLiteral("AUTHOR_ID"))->SetValue(QStringLiteral("DMADMIN"));
  ASSERT_TRUE(folder->Save(0)) << folder->ErrorInfo().Text.toStdString();
  sim.reset();
  const struct {
    QStringList args;
    const char* shown;
  } cases[] = {
      {{"tree"}, "Acme\\x1B[2J\\nLtd"},
      {{"sql", "SELECT DOCNAME, 'a' + CHAR(9) + 'b' FROM DOCSADM.PROFILE"}, "Acme\\x1B[2J\\nLtd\ta\\tb\n"},
      {{"dump", "PROFILE"}, "Acme\\x1B[2J\\nLtd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(u' ').toStdString());
    const ToolRun run = Tool(c.args + QStringList{QStringLiteral("--session"), session});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.contains(QLatin1String(c.shown))) << run.Out.toStdString();
    // Tabs are removed first because sql output separates its columns with them; anything else of
    // the control category left is a fault.
    EXPECT_FALSE(HoldsControlCharacter(QString(run.Out).remove(u'\t'))) << run.Out.toStdString();
  }
  EXPECT_EQ(Tool({QStringLiteral("check"), QStringLiteral("--session"), session}).ExitCode, 0);
}

// A session naming a file that is no library: every command refuses it with the file, the reason and
// what to do, and leaves it byte for byte as it was.
TEST(DmsimTool, EveryCommandLeavesAFileThatIsNoLibraryAsItWas) {
  // The superuser reads files whatever their permissions, so the unreadable case needs another
  // user. otherUser is true only when runuser can run the tool as nobody.
  const bool superuser = ::geteuid() == 0;
  const bool otherUser =
      superuser && QProcess::execute(QStringLiteral("runuser"),
                                     {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                                      QStringLiteral(DMSIM_TOOL), QStringLiteral("--help")}) == 0;
  // The four cases are: a database another program wrote, an empty file, plain text, and a foreign
  // database made unreadable. For each case, reason is the text the tool must give.
  const struct {
    const char* name;
    bool foreign;  // another program's database, else the bytes below
    QByteArray bytes;
    bool unreadable;
    const char* reason;
  } cases[] = {
      {"another program's database", true, {}, false, "not a simulated library (no such table: DMSIM_INFO)"},
      {"an empty file", false, {}, false, "the file is empty"},
      {"text", false, "not a database\n", false, "file is not a database"},
      {"unreadable", true, {}, true, "Permission denied"},
  };
  // Every command is run against every case, so each command's opening of the library is covered.
  const QStringList commands[] = {{"tree"},           {"setup"}, {"add-documents", "3"}, {"sql", "SELECT 1"},
                                  {"dump", "PEOPLE"}, {"check"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a way to run as another user, the unreadable case cannot be tested as superuser, so
    // it is skipped with a printed note rather than failing.
    if (c.unreadable && superuser && !otherUser) {
      std::printf("skipped \"%s\": the superuser reads any file and user nobody cannot run dmsim\n", c.name);
      continue;
    }
    QTemporaryDir dir;
    const ToolRun made = Tool({QStringLiteral("init"), dir.path()});
    ASSERT_EQ(made.ExitCode, 0) << made.Err.toStdString();
    const QString session = made.Out.trimmed();
    const QString file = dir.path() + QStringLiteral("/MAINLIB.sqlite");
    // The library file made by init is replaced by the case's file, while the session still names
    // it.
    ASSERT_TRUE(QFile::remove(file));
    if (c.foreign) {
      ASSERT_TRUE(amb::test::WriteForeignDatabase(file));
    } else {
      QFile bytes(file);
      ASSERT_TRUE(bytes.open(QIODevice::WriteOnly));
      bytes.write(c.bytes);
    }
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    // The bytes before any command runs, compared at the end to show that nothing changed them.
    const QByteArray before = read.readAll();
    read.close();
    QStringList runAs;
    if (c.unreadable) {
      // All permissions are removed. As superuser, the folder and session are opened to other
      // users, so that nobody can read the session but not the library file.
      ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::Permissions()));
      if (superuser) {
        ASSERT_EQ(QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("a+rx"), dir.path()}), 0);
        ASSERT_EQ(QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("a+r"), session}), 0);
        runAs = {QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("nobody"),
                 QStringLiteral("--")};
      }
    }
    for (const QStringList& command : commands) {
      SCOPED_TRACE(command.join(u' ').toStdString());
      const QStringList args = command + QStringList{QStringLiteral("--session"), session};
      const ToolRun run = Tool(args, QString(), runAs);
      EXPECT_EQ(run.ExitCode, 1) << run.Out.toStdString() << run.Err.toStdString();
      // What to do: name another file in the session, or (unreadable) let the user read it.
      const QString step = c.unreadable ? QStringLiteral("chmod u+rw") : session;
      // check lists an unopened library among its breaches, on standard output.
      const QString said = run.Out + run.Err;
      for (const QString& text : {file, QString::fromLatin1(c.reason), step})
        EXPECT_TRUE(said.contains(text)) << text.toStdString() << "\n" << said.toStdString();
    }
    // Gives the owner read and write again so that the comparison read can open the file.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), before);
    // No SQLite journal or shared-memory file may appear beside the library, so no command started
    // writing to it.
    for (const char* beside : {"-wal", "-shm", "-journal"})
      EXPECT_FALSE(QFile::exists(file + QLatin1String(beside))) << beside;
  }
}

// The help says what each command does and what each option means, not the syntax alone.
// Asked anywhere on the line, after a command too, and whatever else the line holds.
TEST(DmsimTool, HelpSaysWhatEachCommandAndOptionDoes) {
  // Help is asked alone, after a command, and after words that are otherwise refused
  // ("add-documents 3 4"). Each time it exits 0 with nothing on standard error. Every command and
  // option appears indented by two spaces with two spaces after it, and the document limit is
  // stated.
  const QStringList asked[] = {
      {"--help"}, {"-h"}, {"tree", "--help"}, {"init", "-h"}, {"add-documents", "3", "4", "--help"}};
  for (const QStringList& args : asked) {
    SCOPED_TRACE(args.join(u' ').toStdString());
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, QString());
    for (const char* line : {"  init  ", "  setup  ", "  add-documents  ", "  tree  ", "  sql  ", "  dump  ",
                             "  check  ", "  --session FILE  ", "  --library NAME  ", "  --user USERID  ",
                             "  --replace  ", "  --seed N  ", "(0 to 100000 in one command)"})
      EXPECT_TRUE(run.Out.contains(QLatin1String(line))) << line << "\n" << run.Out.toStdString();
  }
}

}  // namespace
}  // namespace amb::dmsim::test
