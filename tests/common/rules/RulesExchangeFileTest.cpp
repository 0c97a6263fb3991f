// Export and import of a library's rules and settings through a rules exchange file, on simulated
// libraries of both engines.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include "DeviceNode.h"
#include "FakeViewers.h"
#include "FileFacts.h"
#include "LibraryFixture.h"
#include "ReadAsUser.h"
#include "SocketFile.h"
#include "common/library/LibraryConnection.h"
#include "common/library/SettingsTable.h"
#include "common/rules/RuleIndexes.h"
#include "common/rules/RulesExchangeCsv.h"
#include "common/rules/RulesExchangeFile.h"
#include "platform/dmsim/LibraryCheck.h"

using namespace amb;
using amb::test::Engine;

namespace {

// The two simulated libraries of every test. SetUp gives the first the engine of the parameter's
// first member and the second the engine of its second member.
const QString kMain = QStringLiteral("MAINLIB");
const QString kOther = QStringLiteral("OTHER");
// Reads every settings row with its columns in a fixed order, MASTER_KEY at index 0 up to CHAR_VAL
// at 7, which AllRows and AsCarried index by number. The ORDER BY makes the rows of two libraries
// line up however they were inserted.
const QString kAllColumns = QStringLiteral(
    "SELECT MASTER_KEY, SECTION_KEY, SUB_KEY, KEY_TYPE, INT_VAL, DATE_VAL, BOOLEAN_VAL, CHAR_VAL "
    "FROM DOCSADM.TREL_SETTINGS ORDER BY MASTER_KEY, SUB_KEY, SECTION_KEY, CHAR_VAL");
// The exact first line an export writes, including the blank before the last name. Tests compare a
// file's first bytes to it and build import files on it, so any change here must match what the
// exporter writes byte for byte.
const QString kHeader = QStringLiteral(
    "\"SECTION_KEY\",\"SUB_KEY\",\"KEY_TYPE\",\"INT_VAL\",\"DATE_VAL\",\"BOOLEAN_VAL\", \"CHAR_VAL\"\r\n");

// Renders a value as an SQL literal with single quotes doubled, so O'Brien becomes 'O''Brien'. An
// absent value becomes NULL, while an empty text becomes '' and so stays a text.
QString Sql(const std::optional<QString>& value) {
  if (!value) return QStringLiteral("NULL");
  QString text = *value;
  return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Spells an absent value at the call sites of Row, where several optional texts stand side by
// side.
std::optional<QString> Null() {
  return std::nullopt;
}

// A text whose every stretch differs, so that a lost or doubled slice shows.
QString LongText(int length) {
  QString text;
  // Each piece carries its own index, as "%PROFILE.C0% = 'v0', " and then "%PROFILE.C1% = 'v1', ",
  // and pieces are added until the length is reached. left() then cuts to exactly length
  // characters, so LongText(1024) fills CHAR_VAL to the 1024 that the import still takes.
  for (int i = 0; text.size() < length; ++i) text += QStringLiteral("%PROFILE.C%1% = 'v%1', ").arg(i);
  return text.left(length);
}

// Fixture for one pair of engines: MAINLIB gets the first and OTHER the second. Tests export from
// one library and import into the other through the two menu commands, answering their dialogs
// with answers queued beforehand.
class RulesExchangeTest : public test::LibraryFixture,
                          public ::testing::WithParamInterface<std::pair<Engine, Engine>> {
 protected:
  void SetUp() override {
    StartSession({{kMain, GetParam().first}, {kOther, GetParam().second}});
    // The commands ask which library to work on, and the chooser returns chosen. A test therefore
    // picks the library by setting chosen before each click.
    sim->Session()->LibraryChooser = [this](const QStringList&) { return chosen; };
    // OTHER is connected and set up first and MAINLIB last, so MAINLIB is the connected library
    // when a test begins. The round-trip check that the earlier library is connected again after
    // an import relies on this.
    ASSERT_TRUE(ConnectLibrary(state, kOther));
    ASSERT_TRUE(SetupSettingsTable(state));
    ASSERT_TRUE(ConnectLibrary(state, kMain));
    ASSERT_TRUE(SetupSettingsTable(state));
    // A known title and status, so tests can see that a command puts the status caption back to
    // "Ready" when it ends.
    state.Program.AppTitle = QStringLiteral("Ambrellis");
    ui.status = QStringLiteral("Ready");
  }

  // Inserts one settings row. keyType and number go into the statement unquoted, so they must be
  // numeric text or absent; every other value passes through Sql. Date and flag default to NULL.
  void Row(const QString& library, const QString& master, const QString& section,
           const std::optional<QString>& sub, const std::optional<QString>& keyType,
           const std::optional<QString>& number, const std::optional<QString>& text,
           const std::optional<QString>& date = std::nullopt,
           const std::optional<QString>& flag = std::nullopt) {
    // This column list names CHAR_VAL before DATE_VAL, unlike kAllColumns, and the arguments
    // follow this list.
    Exec(library,
         QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, KEY_TYPE, "
                        "INT_VAL, CHAR_VAL, DATE_VAL, BOOLEAN_VAL) VALUES (%1, %2, %3, %4, %5, %6, %7, %8)")
             .arg(Sql(master), Sql(section), Sql(sub), keyType.value_or(QStringLiteral("NULL")),
                  number.value_or(QStringLiteral("NULL")), Sql(text), Sql(date), Sql(flag)));
  }

  // Rules and settings as the rules editor and the other windows leave them, with texts that a
  // comma-separated file must carry through.
  void SeedRules(const QString& library) {
    // A rule row has KEY_TYPE 1, its position in INT_VAL and its text in CHAR_VAL. A number row
    // has KEY_TYPE 2, the value in INT_VAL and no text.
    const auto rule = [&](const char* section, const QString& name, const QString& text, int position) {
      Row(library, QStringLiteral("AMBRELLIS"), QLatin1String(section), name, QStringLiteral("1"),
          QString::number(position), text);
    };
    const auto number = [&](const char* section, const QString& name, int value) {
      Row(library, QStringLiteral("AMBRELLIS"), QLatin1String(section), name, QStringLiteral("2"),
          QString::number(value), Null());
    };
    // The texts below hold commas, doubled quotes, apostrophes, a backslash, CRLF and lone LF
    // breaks, blanks at either end and characters beyond Latin-1. A comma-separated file must
    // carry each of them through unchanged.
    rule("RULE_VALUES", QStringLiteral("Client Files"),
         QStringLiteral("%PROFILE.TYPE_ID% = 'LETTER, \"FINAL\"'"), 1);
    rule("RULE_TEMPLATE", QStringLiteral("Client Files"),
         QStringLiteral("  %CLIENT.CLIENT_NAME% %\\% O'Brien, \"Matters\"\r\nsecond line\nthird line  "), 1);
    rule("RULE_AUTOBUILDER_TEXT", QStringLiteral("Client Files"),
         QStringLiteral("[OWNER].MATTER M|M.CLIENT_ID = %PROFILE.CLIENT_ID%"), 1);
    rule("RULE_SECURITY", QStringLiteral("Client Files"),
         QStringLiteral("GROUP:DOCS_USERS = 45; Ünïcødé € 日本"), 1);
    number("RULE_MOVE_INTO", QStringLiteral("Client Files"), 1);
    // The second rule, "Long", has a text of exactly 1024 characters, so an export must write it
    // whole and an import must take it whole.
    rule("RULE_VALUES", QStringLiteral("Long"), LongText(1024), 2);
    number("RULE_WORKSPACE_AUTHOR", QStringLiteral("Long"), 3);
    // Blanks around a setting's text are kept. The round trip reads "  LIB2  " back from the rules
    // loaded in memory.
    Row(library, QStringLiteral("AMBRELLIS"), QStringLiteral("SETTINGS"),
        QStringLiteral("DEFAULT_FOLDER_LIBRARY"), QStringLiteral("1"), Null(), QStringLiteral("  LIB2  "));
    Row(library, QStringLiteral("AMBRELLIS"), QStringLiteral("SETTINGS"), QStringLiteral("EMAIL_SERVER"),
        QStringLiteral("1"), Null(), QStringLiteral("mail,example;com"));
    Row(library, QStringLiteral("AMBRELLIS"), QStringLiteral("SETTINGS"),
        QStringLiteral("PROFILE_EXCLUDE_COLUMN"), QStringLiteral("1"), Null(), QStringLiteral("NO_FILE"));
    // A negative number, which comes back as MaxItemsToSort -500 after the round trip, with an
    // empty text beside it.
    Row(library, QStringLiteral("AMBRELLIS"), QStringLiteral("SETTINGS"), QStringLiteral("MAXITEMSTOSORT"),
        QStringLiteral("2"), QStringLiteral("-500"), QString());
    // KEY_TYPE is left NULL here, and a file carries that as 0 (see AsCarried). The text holds
    // quotes and line breaks in a section other than the rules'.
    Row(library, QStringLiteral("AMBRELLIS"), QStringLiteral("SUBSCRIPTION"), QStringLiteral("SEARCH_FORMS"),
        Null(), QStringLiteral("10"), QStringLiteral("DEF_PROF, \"A\"\r\nsecond line\nthird line  "));
    // Rows with a date and a flag. STAMP's date carries a time of day and its text is empty.
    Row(library, QStringLiteral("AMBRELLIS"), QStringLiteral("MAINTENANCE"), QStringLiteral("MACHINE"),
        Null(), Null(), QStringLiteral("WS01"), QStringLiteral("2024-03-05"), QStringLiteral("1"));
    Row(library, QStringLiteral("AMBRELLIS"), QStringLiteral("MAINTENANCE"), QStringLiteral("STAMP"), Null(),
        Null(), QStringLiteral(""), QStringLiteral("2024-03-05 10:11:12"), QStringLiteral("0"));
    // A row under another MASTER_KEY, named after the library. An export must leave it out, and an
    // import must leave the target's own such row in place. With it, SeedRules writes 14 AMBRELLIS
    // rows, the count that SqlInATextIsStoredAsText checks.
    Row(library, QStringLiteral("TRELMONITOR"), QStringLiteral("SQL_LOGIN"), library, QStringLiteral("1"),
        Null(), QStringLiteral("monitor-of-") + library);
  }

  // Every row, each value as text; NULL and the empty text read alike where either library is an
  // Oracle one, which keeps no empty texts.
  std::vector<std::vector<QString>> AllRows(const QString& library,
                                            const QString& master = QStringLiteral("AMBRELLIS")) {
    std::vector<std::vector<QString>> rows;
    // The flag follows both engines of the parameter, so rows of either library compare alike. A
    // null becomes a null QString, which QString compares equal to an empty one. Otherwise the
    // marker "<NULL>" keeps NULL and empty apart.
    const bool emptyIsNull = GetParam().first == Engine::Oracle || GetParam().second == Engine::Oracle;
    // Each row is taken by value, so mapping its values changes only the copy. Rows of other
    // MASTER_KEYs are skipped.
    for (auto row : Query(library, kAllColumns).Values) {
      if (row[0] != master) continue;
      for (QString& v : row) v = v.isNull() ? (emptyIsNull ? QString() : QStringLiteral("<NULL>")) : v;
      rows.push_back(row);
    }
    return rows;
  }

  // Rows as a file carries them: a NULL number comes back as 0, a NULL key or text as the empty
  // text; a NULL date stays NULL.
  static std::vector<std::vector<QString>> AsCarried(std::vector<std::vector<QString>> rows) {
    // Indices 3, 4 and 6 are KEY_TYPE, INT_VAL and BOOLEAN_VAL; indices 2 and 7 are SUB_KEY and
    // CHAR_VAL; index 5, DATE_VAL, is left alone. The isEmpty test catches a NULL that AllRows
    // already mapped to an empty text.
    for (auto& row : rows) {
      for (const int number : {3, 4, 6})
        if (row[number] == QLatin1String("<NULL>") || row[number].isEmpty())
          row[number] = QStringLiteral("0");
      for (const int text : {2, 7})
        if (row[text] == QLatin1String("<NULL>")) row[text] = QString();
    }
    return rows;
  }

  // Queues the answers an export asks for in turn: the file name, Yes to the overwrite question
  // when exists is set, and Ok to the closing box. It then runs the export command on library.
  void Export(const QString& library, const QString& file, bool exists = false) {
    chosen = library;
    dialogs.ExpectText(file);
    if (exists) dialogs.Expect(BoxAnswer::Yes);
    dialogs.Expect(BoxAnswer::Ok);
    MNAmbrellisExportToFile_Click(state);
  }

  // Imports `file` into `library`, answering the question with `answer` when one comes.
  void Import(const QString& library, const QString& file, std::optional<BoxAnswer> answer = BoxAnswer::Yes) {
    // Tests pass nullopt where the file is refused or holds no data lines, so that no question is
    // expected.
    chosen = library;
    dialogs.ExpectText(file);
    if (answer) dialogs.Expect(*answer);
    dialogs.Expect(BoxAnswer::Ok);
    MNAmbrellisImportFromFile_Click(state);
  }

  void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // A file that cannot be opened reads as an empty array, so a missing file compares equal to an
  // empty one.
  QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // The last message box shown. Tests clear dialogs.boxes before a command whenever they count
  // that command's boxes.
  const MessageBoxRequest& LastBox() const { return dialogs.boxes.back(); }
  // The seeded rules of the main library in a file; the other library holds one rule of its own.
  QString ExportMainBesideAnOldRule() {
    // The old rule goes into OTHER after the export, so the file does not hold it and an import
    // into OTHER has to replace it.
    SeedRules(kMain);
    const QString file = TempPath(QStringLiteral("Ambrellis.csv"));
    Export(kMain, file);
    Row(kOther, QStringLiteral("AMBRELLIS"), QStringLiteral("RULE_VALUES"), QStringLiteral("OLD RULE"),
        QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("%PROFILE.X% = 1"));
    return file;
  }

  // The summary of an import that took every data line of a file with its header.
  static QString WholeFileImported(int rows, const QString& file) {
    // The header counts as a line, so 14 rows come "from 15 lines".
    return QStringLiteral("%1 Ambrellis Settings imported from %2 lines in %3")
        .arg(QString::number(rows), QString::number(rows + 1), file);
  }

  // True when a statement run since mark wrote to the settings table, meaning its upper-cased text
  // names TREL_SETTINGS and begins with INSERT, UPDATE or DELETE. Reads and statements on other
  // tables don't count.
  bool RanChange(size_t mark) {
    for (const QString& text : StatementsSince(mark)) {
      const QString upper = text.toUpper();
      if (upper.contains(QLatin1String("TREL_SETTINGS")) &&
          (upper.startsWith(QLatin1String("INSERT")) || upper.startsWith(QLatin1String("UPDATE")) ||
           upper.startsWith(QLatin1String("DELETE"))))
        return true;
    }
    return false;
  }

  // The library the chooser returns. Each helper that runs a command sets it first.
  QString chosen = kMain;
};

TEST_P(RulesExchangeTest, ExportThenImportCarriesEveryRuleAndSettingExactly) {
  SeedRules(kMain);
  Row(kOther, QStringLiteral("AMBRELLIS"), QStringLiteral("RULE_VALUES"), QStringLiteral("OLD RULE"),
      QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("%PROFILE.X% = 1"));
  Row(kOther, QStringLiteral("TRELMONITOR"), QStringLiteral("SQL_LOGIN"), kOther, QStringLiteral("1"), Null(),
      QStringLiteral("kept"));
  const QString file = TempPath(QStringLiteral("Ambrellis.csv"));

  Export(kMain, file);
  // Counted after the export, which leaves MAINLIB's rows as they were, so this is the number the
  // box must report.
  const int exported = static_cast<int>(AllRows(kMain).size());
  EXPECT_EQ(LastBox().text,
            QStringLiteral("%1 Ambrellis Settings exported to %2").arg(QString::number(exported), file));
  EXPECT_EQ(LastBox().icon, BoxIcon::Information);
  EXPECT_TRUE(ReadFile(file).startsWith(kHeader.toUtf8())) << "no byte-order mark before the header";
  EXPECT_FALSE(ReadFile(file).contains("monitor-of-")) << "the monitor's rows stay in their library";
  // The chosen file is remembered in the program's settings under General/ExportFile.
  EXPECT_EQ(settings.GetSetting(kProductName, QStringLiteral("General"), QStringLiteral("ExportFile")), file);

  // Yes answers the question about replacing the existing rules.
  Import(kOther, file);
  EXPECT_EQ(LastBox().text, WholeFileImported(exported, file));
  // OTHER's rows equal MAINLIB's as a file carries them, which shows that the old rule is gone and
  // every text came through.
  EXPECT_EQ(AllRows(kOther), AsCarried(AllRows(kMain)));
  EXPECT_EQ(
      Scalar(kOther,
             QStringLiteral("SELECT CHAR_VAL FROM DOCSADM.TREL_SETTINGS WHERE MASTER_KEY = 'TRELMONITOR'")),
      QStringLiteral("kept"));
  // No row is left under any other MASTER_KEY, such as rows the import wrote aside before they
  // took the place of the old ones.
  EXPECT_EQ(Scalar(kOther, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.TREL_SETTINGS "
                                          "WHERE MASTER_KEY NOT IN ('AMBRELLIS', 'TRELMONITOR')")),
            QStringLiteral("0"))
      << "nothing is left aside";

  // Closing: the library connected before is connected again, the status caption is back.
  EXPECT_EQ(state.Session.LibraryObject->Name(), kMain);
  EXPECT_EQ(ui.status, QStringLiteral("Ready"));

  // The two libraries now load the same rules and settings.
  ASSERT_TRUE(ConnectLibrary(state, kOther));
  const std::vector<RuleRecord> imported = state.Rules.RulesArray;
  const int importedCount = state.Rules.RuleCount;
  const QString importedFolderLibrary = state.Rules.DefaultFolderLibrary;
  const QString importedMailServer = state.Rules.EmailServer;
  const int importedMaxItems = state.Rules.MaxItemsToSort;
  ASSERT_TRUE(ConnectLibrary(state, kMain));
  // Two rules, "Client Files" and "Long", each built from rows of several sections.
  ASSERT_EQ(importedCount, 2);
  ASSERT_EQ(importedCount, state.Rules.RuleCount);
  // RulesArray is read from index 1 up to RuleCount, and for each rule the fields from 2 up to
  // kRuleFieldCount are compared.
  for (int r = 1; r <= importedCount; ++r)
    for (int f = 2; f < kRuleFieldCount; ++f)
      EXPECT_EQ(imported[r][f], state.Rules.RulesArray[r][f]) << "rule " << r << " field " << f;
  EXPECT_EQ(importedFolderLibrary, QStringLiteral("  LIB2  "));
  EXPECT_EQ(importedMailServer, QStringLiteral("mail,example;com"));
  EXPECT_EQ(importedMaxItems, -500);

  // A second export of the imported rows gives the same file, where both libraries keep empty texts.
  if (GetParam().first == GetParam().second) {
    const QString again = TempPath(QStringLiteral("again.csv"));
    Export(kOther, again);
    EXPECT_EQ(ReadFile(again), ReadFile(file));
  }
}

// Three pairs: both libraries on SQL Server, and each direction between SQL Server and Oracle. The
// lambda names each instance "<first>To<second>".
INSTANTIATE_TEST_SUITE_P(Engines, RulesExchangeTest,
                         ::testing::Values(std::pair{Engine::SqlServer, Engine::SqlServer},
                                           std::pair{Engine::SqlServer, Engine::Oracle},
                                           std::pair{Engine::Oracle, Engine::SqlServer}),
                         [](const auto& info) {
                           return (dmsim::EngineName(info.param.first) + QStringLiteral("To") +
                                   dmsim::EngineName(info.param.second))
                               .toStdString();
                         });

// The same fixture, instantiated below with both libraries on one engine, so each import test runs
// once per engine.
class RulesImportTest : public RulesExchangeTest {};

// For each malformed file, the command must refuse before asking anything. It shows a single
// exclamation box that names the file, gives the reason and says MAINLIB is unchanged, and it logs
// the same text. It runs no write on the settings table, and the rows stay as seeded.
TEST_P(RulesImportTest, RefusesAMalformedOrHostileFileBeforeTouchingTheLibrary) {
  SeedRules(kMain);
  const auto before = AllRows(kMain);
  const QByteArray line = "\"RULE_VALUES\",\"A\",\"1\",\"1\",\"\",\"0\",\"x\"\r\n";
  const struct {
    const char* name;
    QByteArray text;
    QString reason;
  } cases[] = {
      {"unknown column", "\"SECTION\",\"SUB_KEY\"\r\n",
       QStringLiteral("line 1 names the column \"SECTION\", which is not one of")},
      {"SQL as a column name",
       "\"SECTION_KEY\",\"SUB_KEY\",\"INT_VAL) VALUES(1); DROP TABLE DOCSADM.PROFILE; "
       "--\"\r\n\"A\",\"B\",\"1\"\r\n",
       QStringLiteral("names the column \"INT_VAL) VALUES(1); DROP TABLE")},
      {"column twice", "\"SECTION_KEY\",\"SUB_KEY\",\"sub_key\"\r\n",
       QStringLiteral("line 1 names the column SUB_KEY twice")},
      {"no SUB_KEY", "\"SECTION_KEY\",\"CHAR_VAL\"\r\n",
       QStringLiteral("line 1 does not name the column SUB_KEY")},
      {"extra field",
       kHeader.toUtf8() + line + "\"RULE_VALUES\",\"B\",\"1\",\"1\",\"\",\"0\",\"x\",\"y\"\r\n",
       QStringLiteral("line 3 holds 8 values where the first line names 7 columns")},
      {"missing field", kHeader.toUtf8() + "\"RULE_VALUES\",\"B\",\"1\"\r\n",
       QStringLiteral("line 2 holds 3 values where the first line names 7 columns")},
      {"double quote left single",
       kHeader.toUtf8() + "\"RULE_VALUES\",\"B\",\"1\",\"1\",\"\",\"0\",\"say \"hi\"\"\r\n",
       QStringLiteral("line 2 has text after the closing double quote of a value")},
      {"SQL as a number",
       kHeader.toUtf8() + line +
           "\"RULE_VALUES\",\"B\",\"1\",\"1); DELETE FROM DOCSADM.TREL_SETTINGS; --\",\"\",\"0\",\"x\"\r\n",
       QStringLiteral("line 3 gives INT_VAL the value \"1); DELETE FROM")},
      {"lines inside a value count",
       kHeader.toUtf8() + "\"RULE_VALUES\",\"A\",\"1\",\"1\",\"\",\"0\",\"a\r\nb\nc\"\r\n" +
           "\"RULE_VALUES\",\"B\",\"one\",\"1\",\"\",\"0\",\"x\"\r\n",
       QStringLiteral("line 5 gives KEY_TYPE the value \"one\", which is not a whole number")},
      {"long value cut on a whole character",
       kHeader.toUtf8() + "\"RULE_VALUES\",\"B\",\"" + QByteArray(39, '7') +
           QStringLiteral("\U0001F600").toUtf8() + "7\",\"1\",\"\",\"0\",\"x\"\r\n",
       QStringLiteral("line 2 gives KEY_TYPE the value \"%1\U0001F600...\", which is not a whole number")
           .arg(QString(39, u'7'))},
      {"fraction", kHeader.toUtf8() + "\"RULE_VALUES\",\"B\",\"1.5\",\"1\",\"\",\"0\",\"x\"\r\n",
       QStringLiteral("line 2 gives KEY_TYPE the value \"1.5\", which is not a whole number")},
      {"flag of two characters", kHeader.toUtf8() + "\"RULE_VALUES\",\"B\",\"1\",\"1\",\"\",\"-1\",\"x\"\r\n",
       QStringLiteral("line 2 gives BOOLEAN_VAL the value \"-1\", which is not a single digit")},
      {"flag of a digit of another script",
       kHeader.toUtf8() + "\"RULE_VALUES\",\"B\",\"1\",\"1\",\"\",\"\u0663\",\"x\"\r\n",
       QStringLiteral("line 2 gives BOOLEAN_VAL the value \"\u0663\", which is not a single digit")},
      {"number of digits of another script",
       kHeader.toUtf8() + "\"RULE_VALUES\",\"B\",\"1\",\"\u0661\u0662\",\"\",\"0\",\"x\"\r\n",
       QStringLiteral("line 2 gives INT_VAL the value \"\u0661\u0662\", which is not a whole number")},
      {"no such day", kHeader.toUtf8() + "\"RULE_VALUES\",\"B\",\"1\",\"1\",\"2024-02-30\",\"0\",\"x\"\r\n",
       QStringLiteral("line 2 gives DATE_VAL the value \"2024-02-30\", which is not a date (YYYY-MM-DD)")},
      {"SQL as a date",
       kHeader.toUtf8() + "\"RULE_VALUES\",\"B\",\"1\",\"1\",\"'); DROP TABLE X; --\",\"0\",\"x\"\r\n",
       QStringLiteral("which is not a date")},
      {"blank section", kHeader.toUtf8() + "\"  \",\"B\",\"1\",\"1\",\"\",\"0\",\"x\"\r\n",
       QStringLiteral("line 2 has no SECTION_KEY")},
      {"key too long",
       kHeader.toUtf8() + "\"RULE_VALUES\",\"" + QByteArray(65, 'K') + "\",\"1\",\"1\",\"\",\"0\",\"x\"\r\n",
       QStringLiteral("line 2 gives SUB_KEY a text longer than 64 characters")},
      {"text too long",
       kHeader.toUtf8() + "\"RULE_VALUES\",\"B\",\"1\",\"1\",\"\",\"0\",\"" + QByteArray(1025, 'x') +
           "\"\r\n",
       QStringLiteral("line 2 gives CHAR_VAL a text longer than 1024 characters")},
      {"value never closed",
       kHeader.toUtf8() + line + "\"RULE_VALUES\",\"B\",\"1\",\"1\",\"\",\"0\",\"x\r\nmore\r\n",
       QStringLiteral("the value opened by a double quote on line 3 is never closed")},
      {"quote inside a bare value", kHeader.toUtf8() + "RULE_VALUES,B\"C,1,1,,0,x\r\n",
       QStringLiteral("line 2 has a double quote inside a value that does not begin with one")},
  };
  // One path serves every case, each case writing its bytes over the last.
  const QString file = TempPath(QStringLiteral("bad.csv"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(file, c.text);
    // Cleared so that the count below holds only this import's boxes.
    dialogs.boxes.clear();
    // RanChange checks the statements run from here on.
    const size_t mark = StatementMark();
    Import(kMain, file, std::nullopt);
    ASSERT_EQ(dialogs.boxes.size(), 1u) << "no question before the refusal";
    EXPECT_EQ(LastBox().icon, BoxIcon::Exclamation);
    EXPECT_TRUE(LastBox().text.startsWith(QStringLiteral("Error: %1 cannot be imported - ").arg(file)))
        << LastBox().text.toStdString();
    EXPECT_TRUE(LastBox().text.contains(c.reason)) << LastBox().text.toStdString();
    EXPECT_TRUE(LastBox().text.endsWith(QStringLiteral("Nothing was changed in library MAINLIB.")));
    EXPECT_TRUE(Logged(LastBox().text));
    EXPECT_FALSE(RanChange(mark));
    EXPECT_EQ(AllRows(kMain), before);
  }
}

// What is no regular file, or a file this user may not read, in the place of the exchange file:
// Import and Export end at once with the file, the reason and what to do, the file stays what it was
// and the library's rules stay as they were.
TEST_P(RulesImportTest, AnOddExchangeFileIsRefusedEitherWayAndLeftAsItWas) {
  SeedRules(kMain);
  const auto before = AllRows(kMain);
  // Each kind makes something at the path and returns whether it could. The link to a device
  // points at a node made as "null" in the temporary folder, the link loop points at itself, and
  // the link to nothing points at a file never made. reason is the part of the message the refusal
  // must hold.
  const struct {
    const char* name;
    std::function<bool(const QString&)> make;
    const char* reason;
    // Read as the user nobody, who may not: an export as this user may replace it, and does.
    bool asNobody = false;
  } kinds[] = {
      {"a named pipe", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
       "named pipe"},
      {"a device", [](const QString& p) { return test::MakeDeviceNode(p); }, "character device"},
      {"a link to a device",
       [this](const QString& p) { return test::MakeLinkToDeviceNode(p, TempPath(QStringLiteral("null"))); },
       "character device"},
      {"a socket", [](const QString& p) { return test::MakeSocket(p); }, "socket"},
      {"a folder", [](const QString& p) { return QDir().mkdir(p); }, "Is a directory"},
      {"a link loop", [](const QString& p) { return QFile::link(p, p); }, "cannot be reached"},
      {"a link to nothing",
       [this](const QString& p) { return QFile::link(TempPath(QStringLiteral("gone.csv")), p); },
       "cannot be reached"},
      {"unreadable",
       [this](const QString& p) {
         // The file loses every permission and the folder gains search rights for others, so the
         // user nobody can reach the file but not read it.
         WriteFile(p, kHeader.toUtf8());
         return QFile::setPermissions(p, {}) &&
                QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther);
       },
       "Permission denied", true},
  };
  // A kind this environment cannot make is reported on the output and skipped rather than failed.
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const QString file = TempPath(QStringLiteral("odd.csv"));
    if (!kind.make(file)) {
      std::printf("skipped \"%s\": it cannot be made here\n", kind.name);
      continue;
    }
    // The path's facts before either command; both commands must leave them equal.
    const QByteArray facts = test::FileFacts(file);
    const size_t mark = StatementMark();
    dialogs.boxes.clear();
    {
      // Only the unreadable kind runs its import with files read as nobody. The braces end that
      // before the checks and the export. When no other user can be taken, the file is removed and
      // the kind skipped.
      std::optional<test::FilesAsNobody> nobody;
      if (kind.asNobody && !nobody.emplace().Taken()) {
        std::printf("skipped \"%s\": no other user can be taken here\n", kind.name);
        QFile::remove(file);
        continue;
      }
      Import(kMain, file, std::nullopt);
    }
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(LastBox().text.startsWith(QStringLiteral("Error: %1 cannot be imported - ").arg(file)))
        << LastBox().text.toStdString();
    EXPECT_TRUE(LastBox().text.contains(QLatin1String(kind.reason))) << LastBox().text.toStdString();
    EXPECT_TRUE(LastBox().text.contains(QRegularExpression(QStringLiteral("(Remove|remove|Let this user)"))));
    EXPECT_FALSE(RanChange(mark));
    EXPECT_EQ(test::FileFacts(file), facts) << "left as it was";
    // The unreadable kind is not exported, for the reason given in the struct's note.
    if (kind.asNobody) {
      QFile::remove(file);
      continue;
    }
    dialogs.boxes.clear();
    chosen = kMain;
    // The export runs on the same path. QFileInfo::exists follows links, so the link loop and the
    // link to nothing raise no overwrite question, while the other kinds get Yes.
    dialogs.ExpectText(file);
    if (QFileInfo::exists(file)) dialogs.Expect(BoxAnswer::Yes);
    dialogs.Expect(BoxAnswer::Ok);
    MNAmbrellisExportToFile_Click(state);
    EXPECT_TRUE(Logged(QStringLiteral("Error: Unable to complete the export to file function")));
    // The log's error line gives the reason and what to do.
    EXPECT_FALSE(LogLines()
                     .filter(QStringLiteral("was generated by MNAmbrellisExportToFile_Click"))
                     .filter(QRegularExpression(QStringLiteral("(%1).*(Remove|remove)").arg(kind.reason)))
                     .isEmpty())
        << LogLines().join(u'\n').toStdString();
    EXPECT_EQ(AllRows(kMain), before);
    EXPECT_EQ(test::FileFacts(file), facts) << "nothing took its place";
    // A folder is removed with its contents. Links, even a link to a folder, and other nodes go
    // through QFile::remove, which removes the link and not its target.
    if (QFileInfo(file).isDir() && !QFileInfo(file).isSymLink())
      QDir(file).removeRecursively();
    else
      QFile::remove(file);
  }
}

// An exchange file on a read-only mount is read by Import as it is, and kept by Export, which says why
// and what to do.
TEST_P(RulesImportTest, AnExchangeFileOnAReadOnlyMountIsReadAndKept) {
  // The file holds MAINLIB's export, and OTHER holds an old rule that the import must replace.
  const QString file = ExportMainBesideAnOldRule();
  const QByteArray bytes = ReadFile(file);
  // Binding the file onto itself gives it a mount of its own that can then be remounted read-only.
  // Where mounting is not allowed, the test is skipped.
  if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), file, file}) != 0)
    GTEST_SKIP() << "no read-only mount can be made here";
  // The guard detaches the mount lazily however the test leaves.
  const auto unmount = qScopeGuard([&] {
    QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), file});
  });
  ASSERT_EQ(QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), file}),
            0);
  Import(kOther, file);
  // Both sides go through AsCarried, since OTHER's rows are themselves ones a file carried.
  EXPECT_EQ(AsCarried(AllRows(kOther)), AsCarried(AllRows(kMain)));
  // exists = true answers Yes to the overwrite question, so the export goes on to the write that
  // the read-only mount refuses.
  Export(kMain, file, true);
  EXPECT_FALSE(
      LogLines()
          .filter(QStringLiteral("was generated by MNAmbrellisExportToFile_Click [the file is read-only - "
                                 "Mount its file system read-write"))
          .isEmpty())
      << LogLines().join(u'\n').toStdString();
  EXPECT_EQ(ReadFile(file), bytes);
}

TEST_P(RulesImportTest, AnImportThatFailsHalfWayLeavesTheRulesAsTheyWere) {
  const QString file = ExportMainBesideAnOldRule();
  // An old setting in OTHER, so the rows that failing imports must leave include more than the old
  // rule.
  Row(kOther, QStringLiteral("AMBRELLIS"), QStringLiteral("SETTINGS"), QStringLiteral("EMAIL_SERVER"),
      QStringLiteral("1"), Null(), QStringLiteral("old.mail"));
  const auto before = AllRows(kOther);
  // Texts the SQL runner's dialect rewrites where they stand in code; in a literal they are values.
  const QString rewritten = TempPath(QStringLiteral("rewritten.csv"));
  // Under Oracle this is a doubled apostrophe, elsewhere a CAST with a lone apostrophe. Both
  // libraries of this suite share one engine, so the choice made for MAINLIB holds for OTHER too.
  const QByteArray changedText = GetParam().first == Engine::Oracle ? "a '' b" : "CAST(' AS INT)";
  // The date and flag fields are bare and empty. The first row has a plain text, and the second
  // row has the text that must survive.
  WriteFile(rewritten, kHeader.toUtf8() + "\"RULE_VALUES\",\"A\",\"1\",\"1\",,,\"ok\"\r\n" +
                           "\"RULE_TEMPLATE\",\"A\",\"1\",\"1\",,,\"" + changedText + "\"\r\n");

  // Each case gives a pattern for the statement the hooks make fail and a part of the reason the
  // box must hold. One case fails the insert of a row for RULE_WORKSPACE_AUTHOR; the other fails
  // the update that sets MASTER_KEY on the settings table.
  const struct {
    const char* name;
    QString file;
    QString failing;  // the statement made to fail; empty for none
    QString reason;
  } cases[] = {
      {"an insert fails", file, QStringLiteral("^INSERT .*'RULE_WORKSPACE_AUTHOR'"),
       QStringLiteral("could not be written (disk full)")},
      {"the switch fails", file, QStringLiteral("^UPDATE .*TREL_SETTINGS SET MASTER_KEY"),
       QStringLiteral("the new rows could not take the place of the old ones (disk full)")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The failing statement reports error 1105 with the text "disk full", which the reasons quote
    // in brackets.
    if (!c.failing.isEmpty()) Hooks().FailStatement(c.failing, 1105, QStringLiteral("disk full"));
    dialogs.boxes.clear();
    chosen = kOther;
    dialogs.ExpectText(c.file);
    // Yes at the replace question, so the import goes on to write.
    dialogs.Expect(BoxAnswer::Yes);
    dialogs.Expect(BoxAnswer::Ok);
    MNAmbrellisImportFromFile_Click(state);
    EXPECT_EQ(LastBox().icon, BoxIcon::Exclamation);
    EXPECT_TRUE(LastBox().text.contains(c.reason)) << LastBox().text.toStdString();
    EXPECT_TRUE(LastBox().text.endsWith(QStringLiteral("The library's rules were left as they were.")));
    // Rows as before, including the old rule and old.mail.
    EXPECT_EQ(AllRows(kOther), before);
    EXPECT_EQ(Scalar(kOther, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.TREL_SETTINGS "
                                            "WHERE MASTER_KEY NOT IN ('AMBRELLIS', 'TRELMONITOR')")),
              QStringLiteral("0"))
        << "the rows written aside are gone";
    // The command leaves RunFlag cleared after the failure.
    EXPECT_FALSE(state.Run.RunFlag);
  }

  // The rewritten file imports in full, 2 rows from 3 lines, and its template text reads back as
  // written. Comparing std::string values makes a failure print both texts.
  Import(kOther, rewritten);
  EXPECT_EQ(LastBox().text.toStdString(), WholeFileImported(2, rewritten).toStdString());
  EXPECT_EQ(Scalar(kOther, QStringLiteral("SELECT CHAR_VAL FROM DOCSADM.TREL_SETTINGS "
                                          "WHERE SECTION_KEY = 'RULE_TEMPLATE' AND SUB_KEY = 'A'"))
                .toStdString(),
            changedText.toStdString());
}

// A rule named by 33 emoji takes 66 of SUB_KEY's 64 places on SQL Server and 33 on Oracle: the file
// is refused or taken as the chosen library's engine counts.
TEST_P(RulesImportTest, AKeyIsMeasuredAsTheChosenLibrarysEngineCounts) {
  // Each emoji is one character beyond the first plane and two UTF-16 units, so the 33 of them
  // count as 33 on Oracle and 66 on SQL Server.
  const QString name = QStringLiteral("\U0001F600").repeated(33);
  const QString file = TempPath(QStringLiteral("emoji.csv"));
  WriteFile(file,
            kHeader.toUtf8() + "\"RULE_VALUES\",\"" + name.toUtf8() + "\",\"1\",\"1\",\"\",\"0\",\"x\"\r\n");
  // Each library is measured by its own engine. In this suite both libraries share one engine, so
  // both take the file or both refuse it.
  for (const auto& [library, engine] :
       {std::pair{kMain, GetParam().first}, std::pair{kOther, GetParam().second}}) {
    SCOPED_TRACE(library.toStdString());
    if (engine == Engine::Oracle) {
      Import(library, file);
      EXPECT_EQ(LastBox().text, WholeFileImported(1, file));
      EXPECT_EQ(Scalar(library, QStringLiteral("SELECT SUB_KEY FROM DOCSADM.TREL_SETTINGS "
                                               "WHERE SECTION_KEY = 'RULE_VALUES'")),
                name);
    } else {
      Import(library, file, std::nullopt);
      EXPECT_TRUE(LastBox().text.contains(
          QStringLiteral("line 2 gives SUB_KEY a text longer than 64 places: its 33 characters take 66, as a "
                         "character beyond the first plane (such as an emoji) takes two")))
          << LastBox().text.toStdString();
    }
  }
}

// Rule texts that hold the owner placeholders, in any letter case, come back as written.
TEST_P(RulesImportTest, OwnerPlaceholdersInATextComeBackAsWritten) {
  // Owner placeholders in brackets or braces, in several letter cases, nested, and one with its
  // bracket never closed.
  const char* const texts[] = {
      "[owner].MATTER M|M.CLIENT_ID = %PROFILE.CLIENT_ID%",
      "{OWNER}.TABLE",
      "{owner} and {Owner}",
      "[OWNER].FOLDER",
      "[Owner].WG_TABLE",
      "it's [[OWNER]] {[owner]}",
      "[OWNER",
  };
  // Each text becomes a RULE_TEMPLATE row named "RULE n" at position n. position ends as the
  // count, 7, which the summary quotes.
  int position = 0;
  for (const char* text : texts) {
    ++position;
    Row(kMain, QStringLiteral("AMBRELLIS"), QStringLiteral("RULE_TEMPLATE"),
        QStringLiteral("RULE %1").arg(position), QStringLiteral("1"), QString::number(position),
        QString::fromUtf8(text));
  }
  const QString file = TempPath(QStringLiteral("owner.csv"));
  Export(kMain, file);

  Import(kOther, file);
  EXPECT_EQ(LastBox().text, WholeFileImported(position, file));
  EXPECT_EQ(AllRows(kOther), AsCarried(AllRows(kMain)));
}

// Exit while the rows are written: the import stops, leaves the rules as they were, and the program
// is idle again with Exit usable, so that the next Exit ends it.
// A NUL character inside a text reaches the file and comes back into the other library whole.
TEST_P(RulesImportTest, ANulCharacterInsideATextComesBackWhole) {
  const QString text = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
  Row(kMain, QStringLiteral("AMBRELLIS"), QStringLiteral("RULE_TEMPLATE"), QStringLiteral("R"),
      QStringLiteral("1"), QStringLiteral("1"), Null());
  // The NUL comes from char(0) inside the statement rather than through Row. The update sets every
  // row of MAINLIB's table, which here is only the row above.
  Exec(kMain, QStringLiteral("UPDATE DOCSADM.TREL_SETTINGS SET CHAR_VAL = 'a' || char(0) || 'b'"));
  const QString file = TempPath(QStringLiteral("nul.csv"));
  Export(kMain, file);
  // The length 8 is given because the literal holds a NUL, where a plain char pointer would end:
  // comma, quote, a, NUL, b, quote, CR, LF.
  EXPECT_TRUE(ReadFile(file).contains(QByteArray(",\"a\0b\"\r\n", 8))) << ReadFile(file).toStdString();

  Import(kOther, file);
  EXPECT_EQ(LastBox().text, WholeFileImported(1, file));
  EXPECT_EQ(Scalar(kOther, QStringLiteral(
                               "SELECT CHAR_VAL FROM DOCSADM.TREL_SETTINGS WHERE MASTER_KEY = 'AMBRELLIS'")),
            text);
  // The library check lists no problem in OTHER after the NUL came in.
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kOther), QStringList());
}

TEST_P(RulesImportTest, ExitDuringTheImportStopsItAndLeavesExitUsable) {
  const QString file = ExportMainBesideAnOldRule();
  const auto before = AllRows(kOther);
  ui.onPump = [&] {
    // What the Exit button does while work is under way.
    if (ui.status.endsWith(QStringLiteral(" line 3")) && state.Run.RunFlag && !state.Run.CancelFlag) {
      state.Run.RunFlag = false;
      state.Run.CancelFlag = true;
      ui.SetControlEnabled(QStringLiteral("Button_Exit"), false);
    }
  };
  dialogs.boxes.clear();
  Import(kOther, file);
  // Reset so that no later command meets the hook.
  ui.onPump = nullptr;

  EXPECT_TRUE(LastBox().text.contains(QStringLiteral("the import was canceled")))
      << LastBox().text.toStdString();
  EXPECT_EQ(AllRows(kOther), before);
  EXPECT_FALSE(state.Run.RunFlag);
  EXPECT_FALSE(state.Run.CancelFlag);
  EXPECT_TRUE(ui.controlEnabled.value(QStringLiteral("Button_Exit"), false));
}

TEST_P(RulesImportTest, SqlInATextIsStoredAsText) {
  SeedRules(kMain);
  // A text that closes a quoted literal and adds a DELETE naming the owner placeholder.
  const QString hostile = QStringLiteral("x'); DELETE FROM [OWNER].TREL_SETTINGS; --");
  const QString file = TempPath(QStringLiteral("hostile.csv"));
  // QuotedField writes the text as a file field.
  WriteFile(file, kHeader.toUtf8() + "\"RULE_VALUES\",\"A\",\"1\",\"1\",\"\",\"0\"," +
                      QuotedField(hostile).toUtf8() + "\r\n");
  Import(kOther, file);
  EXPECT_EQ(LastBox().text, QStringLiteral("1 Ambrellis Settings imported from 2 lines in %1").arg(file));
  EXPECT_EQ(Scalar(kOther, QStringLiteral(
                               "SELECT CHAR_VAL FROM DOCSADM.TREL_SETTINGS WHERE MASTER_KEY = 'AMBRELLIS'")),
            hostile);
  // MAINLIB, which was not imported into, still holds its 14 seeded rows.
  EXPECT_EQ(AllRows(kMain).size(), 14u) << "the other library is untouched";
}

// The import makes the index on PROFILE that the imported rule needs, from the columns its texts name
// that the library's dictionary holds as plain names, and the next import drops it for its own. A
// name that is no column, or that a damaged dictionary holds but is no plain name, never reaches the
// statement; an index of another maker is never dropped.
TEST_P(RulesImportTest, MakesTheIndexesItsRulesNeedFromTheLibrarysColumnsOnly) {
  // A dictionary entry for PROFILE whose COLNAME is no plain name. The template below names it,
  // and it must stay out of any index.
  Exec(kOther, QStringLiteral("INSERT INTO DOCSADM.DOCSCOLUMN (SYSTEM_ID, TBNAME, COLNAME, CMSTYPE, "
                              "COL_LENGTH) VALUES (99999, 'PROFILE', 'C1);DROP', 0, 10)"));
  // An index the library's owner made under a name like the program's stays through every import.
  Exec(kOther, QStringLiteral("CREATE INDEX DOCSADM.PROFILE_TREL_MINE ON PROFILE (CUSTOM2)"));
  // Lists OTHER's indexes whose names start with PROFILE_TREL_, with the ESCAPE making the
  // underscores literal. Each entry is the index name followed by the column list from the first
  // bracket of its SQL. The owner's index must be on the list and is then taken off it.
  const auto ruleIndexes = [&] {
    QStringList indexes;
    for (const auto& row : Query(kOther, QStringLiteral("SELECT name, sql FROM DOCSADM.sqlite_master WHERE "
                                                        "type = 'index' AND name LIKE 'PROFILE!_TREL!_%' "
                                                        "ESCAPE '!'"))
                               .Values)
      indexes << row[0] + u' ' + row[1].mid(row[1].indexOf(u'('));
    EXPECT_TRUE(indexes.removeOne(QStringLiteral("PROFILE_TREL_MINE (CUSTOM2)")))
        << indexes.join(u';').toStdString();
    return indexes;
  };
  // Writes a rule named "A" made of a criteria row and a template row, imports it into OTHER and
  // returns the CREATE INDEX statements the import ran.
  const auto importRule = [&](const QString& folderTemplate, const QString& criteria) {
    const QString file = TempPath(QStringLiteral("indexed.csv"));
    WriteFile(file, kHeader.toUtf8() + "\"RULE_VALUES\",\"A\",\"1\",\"1\",\"\",\"0\"," +
                        QuotedField(criteria).toUtf8() +
                        "\r\n\"RULE_TEMPLATE\",\"A\",\"1\",\"0\",\"\",\"0\"," +
                        QuotedField(folderTemplate).toUtf8() + "\r\n");
    const size_t mark = StatementMark();
    Import(kOther, file);
    QStringList made;
    for (const QString& statement : StatementsSince(mark))
      if (statement.startsWith(QLatin1String("CREATE INDEX"))) made << statement;
    return made;
  };
  // Of the names in the two texts, CUSTOM1 and DOCUMENTTYPE are taken; NOT_A_COLUMN and the
  // damaged name are not. One index covers both columns.
  const QStringList first = {QStringLiteral("CUSTOM1"), QStringLiteral("DOCUMENTTYPE")};
  // The expected statement is RuleIndexStatement's text with [OWNER] replaced by DOCSADM.
  EXPECT_EQ(
      importRule(QStringLiteral("CUSTOM %\\% %CUSTOM1% %NOT_A_COLUMN% %C1);DROP TABLE X%"),
                 QStringLiteral("%DOCSADM.DOCUMENTTYPE.TYPE_ID% = 'TAX'")),
      QStringList{RuleIndexStatement(first).replace(QStringLiteral("[OWNER]"), QStringLiteral("DOCSADM"))});
  EXPECT_EQ(ruleIndexes(), QStringList{RuleIndexName(first) + QStringLiteral(" (CUSTOM1, DOCUMENTTYPE)")});
  // A custom link's reported column counts as the rule's; the first rule's index is no longer needed.
  importRule(QStringLiteral("CUSTOM %\\% [PROFILE.CUSTOM2|[OWNER].PROFILE|]"),
             QStringLiteral("%CUSTOM2% <> ''"));
  EXPECT_EQ(ruleIndexes(),
            QStringList{RuleIndexName({QStringLiteral("CUSTOM2")}) + QStringLiteral(" (CUSTOM2)")});
  EXPECT_TRUE(dmsim::CheckLibrary(*sim->Session(), kOther).isEmpty());
}

TEST_P(RulesImportTest, FilesWithoutDataLinesAndTheQuestion) {
  SeedRules(kMain);
  const auto before = AllRows(kMain);
  const QString file = TempPath(QStringLiteral("Ambrellis.csv"));

  // Nothing to read: no question, the rules reloaded, nothing changed.
  WriteFile(file, "\r\n\r\n");
  Import(kMain, file, std::nullopt);
  EXPECT_EQ(LastBox().text, QStringLiteral("0 Ambrellis Settings imported from 0 lines in %1").arg(file));
  EXPECT_EQ(AllRows(kMain), before);

  // No at the question: nothing is changed, and the reading stopped after the first line.
  WriteFile(file, kHeader.toUtf8() + "\"RULE_VALUES\",\"A\",\"1\",\"1\",,,\"x\"\r\n");
  const size_t mark = StatementMark();
  Import(kMain, file, BoxAnswer::No);
  // The question is the second-to-last box and the summary is the last. "from 1 lines", though the
  // file has 2, shows the reading stopped after the header.
  EXPECT_EQ(
      dialogs.boxes[dialogs.boxes.size() - 2].text,
      QStringLiteral("Are you sure you wish to replace your existing rules with the rules in %1?").arg(file));
  EXPECT_EQ(LastBox().text, QStringLiteral("0 Ambrellis Settings imported from 1 lines in %1").arg(file));
  EXPECT_FALSE(RanChange(mark));

  // The first line alone, and Yes: the library keeps no rules, the monitor's row stays.
  WriteFile(file, kHeader.toUtf8());
  Import(kMain, file);
  EXPECT_EQ(LastBox().text, QStringLiteral("0 Ambrellis Settings imported from 1 lines in %1").arg(file));
  EXPECT_TRUE(AllRows(kMain).empty());
  // The monitor's row is counted with AllRows for MASTER_KEY TRELMONITOR.
  EXPECT_EQ(AllRows(kMain, QStringLiteral("TRELMONITOR")).size(), 1u);

  // A file that is not there: a plain box.
  chosen = kMain;
  const QString missing = TempPath(QStringLiteral("missing.csv"));
  dialogs.ExpectText(missing);
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisImportFromFile_Click(state);
  EXPECT_EQ(LastBox().text, missing + QStringLiteral(" not found - cannot continue"));
  EXPECT_EQ(LastBox().icon, BoxIcon::None);
  EXPECT_TRUE(LastBox().title.isEmpty());
}

TEST_P(RulesImportTest, ReadsAFileOfTheEarlierLayout) {
  // Every field quoted, nothing doubled, numbers for NULLs, a line break inside a value, and the
  // workstation's code page.
  const QString file = TempPath(QStringLiteral("legacy.csv"));
  // The header is written as Latin-1 and the names in the workstation's code page, not UTF-8.
  // Every field is quoted, empty dates included.
  WriteFile(file, kHeader.toLatin1() +
                      "\"RULE_VALUES\",\"Caf\xE9\",\"1\",\"1\",\"\",\"0\",\"%A% = 'x, y'\"\r\n" +
                      "\"RULE_TEMPLATE\",\"Caf\xE9\",\"1\",\"1\",\"\",\"0\",\"A %\\% B C\"\r\n" +
                      "\"MAINTENANCE\",\"NOTE\",\"1\",\"0\",\"\",\"0\",\"A\r\nB\"\r\n");
  Import(kMain, file);
  EXPECT_EQ(LastBox().text, QStringLiteral("3 Ambrellis Settings imported from 4 lines in %1").arg(file));
  EXPECT_EQ(Scalar(kMain, QStringLiteral("SELECT CHAR_VAL FROM DOCSADM.TREL_SETTINGS "
                                         "WHERE SECTION_KEY = 'MAINTENANCE' AND SUB_KEY = 'NOTE'")),
            QStringLiteral("A\r\nB"));
  EXPECT_EQ(
      Scalar(kMain, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.TREL_SETTINGS WHERE DATE_VAL IS NULL")),
      QStringLiteral("3"))
      << "an empty date is no date";
  // The import reloads the rules of the connected library, MAINLIB. Its RULE_VALUES and
  // RULE_TEMPLATE rows share one key and make a single rule, whose field 2 reads the name in
  // capitals.
  ASSERT_EQ(state.Rules.RuleCount, 1) << "the rules in memory are the connected library's";
  EXPECT_EQ(state.Rules.RulesArray[1][2], QStringLiteral("CAFÉ"));
}

// A file written the earlier way: a byte-order mark, NULLs as empty fields without quotes.
TEST_P(RulesImportTest, ReadsAFileWithAByteOrderMarkAndBareEmptyFields) {
  // This time the name is in UTF-8, after the byte-order mark.
  const QString file = TempPath(QStringLiteral("marked.csv"));
  WriteFile(file, QByteArray("\xEF\xBB\xBF") + kHeader.toUtf8() +
                      "\"RULE_VALUES\",\"Caf\xC3\xA9\",,\"1\",,,\"x\"\r\n");
  Import(kMain, file);
  EXPECT_EQ(LastBox().text, QStringLiteral("1 Ambrellis Settings imported from 2 lines in %1").arg(file));
  EXPECT_EQ(Scalar(kMain, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.TREL_SETTINGS "
                                         "WHERE SUB_KEY = 'Café' AND KEY_TYPE IS NULL AND DATE_VAL IS NULL "
                                         "AND BOOLEAN_VAL IS NULL AND CHAR_VAL = 'x'")),
            QStringLiteral("1"));
}

TEST_P(RulesImportTest, KeysComeInWithoutBlanksAroundThemUnderTheHourglass) {
  const QString file = TempPath(QStringLiteral("padded.csv"));
  // Blanks surround the section, the key and the text of the first row. The second row's key is a
  // single tab.
  WriteFile(file, kHeader.toUtf8() +
                      "\"  RULE_VALUES \",\"  Padded  \",\"1\",\"1\",\"\",\"0\",\"  x  \"\r\n"
                      "\"RULE_VALUES\",\"\t\",\"1\",\"1\",\"\",\"0\",\"y\"\r\n");
  bool busyWhileReading = false;
  // Keeps the state of the busy pointer at pumps whose status starts with "Reading ". The last
  // such pump decides the value checked below.
  ui.onPump = [&] {
    if (ui.status.startsWith(QStringLiteral("Reading "))) busyWhileReading = ui.busyPointer;
  };
  Import(kMain, file);
  EXPECT_EQ(Scalar(kMain, QStringLiteral("SELECT CHAR_VAL FROM DOCSADM.TREL_SETTINGS "
                                         "WHERE MASTER_KEY = 'AMBRELLIS' AND SECTION_KEY = 'RULE_VALUES' "
                                         "AND SUB_KEY = 'Padded'")),
            QStringLiteral("  x  "))
      << "the keys are trimmed, the rule text is kept whole";
  // A tab is no blank: the rule it names keeps its name.
  EXPECT_EQ(Scalar(kMain, QStringLiteral("SELECT CHAR_VAL FROM DOCSADM.TREL_SETTINGS "
                                         "WHERE MASTER_KEY = 'AMBRELLIS' AND SECTION_KEY = 'RULE_VALUES' "
                                         "AND SUB_KEY = '\t'")),
            QStringLiteral("y"));
  EXPECT_TRUE(busyWhileReading);
  EXPECT_FALSE(ui.busyPointer) << "the closing steps put the pointer back";
}

INSTANTIATE_TEST_SUITE_P(Engines, RulesImportTest,
                         ::testing::Values(std::pair{Engine::SqlServer, Engine::SqlServer},
                                           std::pair{Engine::Oracle, Engine::Oracle}),
                         [](const auto& info) { return dmsim::EngineName(info.param.first).toStdString(); });

TEST_P(RulesExchangeTest, ExportWritesKeysWithoutBlanksAroundThemUnderTheHourglass) {
  // Padded section and key in MAINLIB, checked across all three engine pairs of this suite.
  Row(kMain, QStringLiteral("AMBRELLIS"), QStringLiteral("  RULE_VALUES"), QStringLiteral("  Padded  "),
      QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("  x  "));
  const QString file = TempPath(QStringLiteral("padded.csv"));
  bool busyWhileWriting = false;
  ui.onPump = [&] {
    if (ui.status.startsWith(QStringLiteral("Writing to "))) busyWhileWriting = ui.busyPointer;
  };
  Export(kMain, file);
  // The whole line is expected: keys trimmed, the text kept, the NULL date as an empty field and
  // the NULL flag as 0.
  EXPECT_TRUE(ReadFile(file).contains("\"RULE_VALUES\",\"Padded\",\"1\",\"1\",\"\",\"0\",\"  x  \"\r\n"))
      << ReadFile(file).toStdString();
  EXPECT_TRUE(busyWhileWriting);
  EXPECT_FALSE(ui.busyPointer) << "the closing steps put the pointer back";
}

// The fields of a line as a reader takes them that looks for each quoted text in turn.
QStringList QuotedTexts(const QString& line) {
  QStringList fields;
  // Each opening quote pairs with the next one. For example, "A","","B" gives A, an empty field
  // and B. A bare empty field has no quotes and would be skipped, which is why the test also
  // checks for ",,".
  for (int open = line.indexOf(u'"'); open >= 0; open = line.indexOf(u'"', open)) {
    const int close = line.indexOf(u'"', open + 1);
    if (close < 0) break;
    fields << line.mid(open + 1, close - open - 1);
    open = close + 1;
  }
  return fields;
}

// Every field is quoted, NULLs too, so that such a reader finds each column in its place.
TEST_P(RulesExchangeTest, ExportQuotesEveryFieldNullsIncluded) {
  Row(kMain, QStringLiteral("AMBRELLIS"), QStringLiteral("SETTINGS"), QStringLiteral("EMAIL_SERVER"),
      QStringLiteral("1"), Null(), QStringLiteral("mail.example.com"));
  Row(kMain, QStringLiteral("AMBRELLIS"), QStringLiteral("MAINTENANCE"), QStringLiteral("STAMP"), Null(),
      Null(), Null(), QStringLiteral("2024-03-05"), QStringLiteral("1"));
  const QString file = TempPath(QStringLiteral("quoted.csv"));
  Export(kMain, file);
  // Split on CRLF with empty parts skipped, giving the header and the two rows.
  const QStringList lines =
      QString::fromUtf8(ReadFile(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(QuotedTexts(lines[0]), (QStringList{"SECTION_KEY", "SUB_KEY", "KEY_TYPE", "INT_VAL", "DATE_VAL",
                                                "BOOLEAN_VAL", "CHAR_VAL"}));
  // The NULL INT_VAL comes out as "0" and the NULL DATE_VAL and BOOLEAN_VAL as "" and "0".
  EXPECT_EQ(QuotedTexts(lines[1]),
            (QStringList{"SETTINGS", "EMAIL_SERVER", "1", "0", "", "0", "mail.example.com"}));
  // The NULL KEY_TYPE and INT_VAL come out as "0", and the NULL CHAR_VAL as "".
  EXPECT_EQ(QuotedTexts(lines[2]), (QStringList{"MAINTENANCE", "STAMP", "0", "0", "2024-03-05", "1", ""}));
  EXPECT_FALSE(lines[1].contains(QStringLiteral(",,"))) << lines[1].toStdString();
}

// Before anything was chosen, both commands offer the exchange file in the folder that TEMP names
// when they run, else in the system's temporary folder.
TEST_P(RulesExchangeTest, FileDialogStartsInTheTemporaryFolder) {
  // The program folder and a temporary folder recorded at start-up are set to other paths, so
  // neither may appear in the offered path.
  test::ViewerEnvironment environment;
  environment.programFolder = QStringLiteral("/opt/ambrellis");
  state.Environment = &environment;
  state.Program.ProgramFolder = environment.programFolder;
  state.Program.TempFolder = QStringLiteral("/tmp/from-start-up");
  const struct {
    const char* temp;
    QString offered;
  } cases[] = {
      {"/var/tmp/admin", QStringLiteral("/var/tmp/admin/Ambrellis.csv")},
      // Never the program's folder, which an installation keeps read-only.
      {"", QDir::tempPath() + QStringLiteral("/Ambrellis.csv")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.temp);
    // An empty TEMP falls back to QDir::tempPath().
    environment.variables[QStringLiteral("TEMP")] = QLatin1String(c.temp);
    for (void (*command)(SharedState&) : {&MNAmbrellisExportToFile_Click, &MNAmbrellisImportFromFile_Click}) {
      dialogs.initialPaths.clear();
      // nullopt cancels the file dialog. Only the export then shows a box, which Ok answers.
      dialogs.ExpectText(std::nullopt);
      if (command == &MNAmbrellisExportToFile_Click) dialogs.Expect(BoxAnswer::Ok);
      command(state);
      // One initial path is recorded per command.
      ASSERT_EQ(dialogs.initialPaths.size(), 1u);
      EXPECT_EQ(dialogs.initialPaths[0], c.offered);
    }
  }
}

TEST_P(RulesExchangeTest, ExportEdges) {
  const QString file = TempPath(QStringLiteral("out.csv"));
  // A library without rules writes no file.
  Export(kMain, file);
  EXPECT_EQ(LastBox().text, QStringLiteral("Error: Ambrellis Settings not exported to ") + file);
  EXPECT_FALSE(QFile::exists(file));

  // An existing file is kept unless the user agrees.
  SeedRules(kMain);
  // The existing file gets No at the overwrite question.
  WriteFile(file, "keep me");
  chosen = kMain;
  dialogs.ExpectText(file);
  dialogs.Expect(BoxAnswer::No);
  MNAmbrellisExportToFile_Click(state);
  EXPECT_EQ(LastBox().text,
            QStringLiteral("Are you sure you wish to overwrite the contents of %1?").arg(file));
  EXPECT_EQ(ReadFile(file), QByteArray("keep me"));

  // The last file is offered again; cancel ends the command on its error path.
  chosen = kMain;
  // The file dialog is cancelled.
  dialogs.ExpectText(std::nullopt);
  dialogs.Expect(BoxAnswer::Ok);
  MNAmbrellisExportToFile_Click(state);
  EXPECT_EQ(LastBox().text, QStringLiteral("Error: Unable to complete the export to file function"));
  EXPECT_EQ(LastBox().icon, BoxIcon::Exclamation);
  EXPECT_TRUE(Logged(
      QStringLiteral("Error: #32755 was generated by MNAmbrellisExportToFile_Click [Cancel was selected.]")));
  EXPECT_EQ(dialogs.prompts.back(), QStringLiteral("Select an export file into which rules will be saved:"));

  // A name without an extension gets ".csv".
  Export(kMain, TempPath(QStringLiteral("plain")));
  EXPECT_TRUE(QFile::exists(TempPath(QStringLiteral("plain.csv"))));
}

}  // namespace
