// What the rules editor does not change stays as the library holds it: values the controls cannot
// show or list, texts longer than can be typed, the rows of a renamed rule, check marks after the
// rules were read back, and the rows of other families written while the save runs.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTreeWidget>

#include "EditorFixture.h"
#include "common/SettingsStore.h"
#include "common/library/LibraryCache.h"
#include "common/rules/RuleLoader.h"
#include "common/rules/RulesExchangeFile.h"
#include "editor/window/AmbrellisConfiguration.h"
#include "platform/dmsim/LibraryCheck.h"
#include "setup/BuildTable.h"

using namespace amb;
using namespace amb::test;

namespace {

// `text` committed by an input method in one event.
void Commit(QWidget* target, const QString& text) {
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(target, &commit);
}

const QString kInsert = QStringLiteral(
    "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL, INT_VAL, KEY_TYPE) "
    "VALUES ('AMBRELLIS', '%1', '%2', %3, %4, %5)");

class EditorKeepsStoredValues : public EditorFixture {
 protected:
  void SetUp() override {
    StartLibraries();
    state.Program.MailAvailable = true;
  }

  void StoreText(const QString& section, const QString& key, const QString& text) {
    Exec(kLibA, kInsert.arg(section, key, u'\'' + text + u'\'', QStringLiteral("NULL"), QStringLiteral("1")));
  }
  void StoreNumber(const QString& section, const QString& key, int number) {
    Exec(kLibA,
         kInsert.arg(section, key, QStringLiteral("NULL"), QString::number(number), QStringLiteral("2")));
  }

  // The library's rows as a new program run reads them, in a newly loaded editor.
  void Open() {
    RetrieveRules(state);
    window = std::make_unique<AmbrellisConfiguration>(state, owner, nullptr);
    window->Form_Load();
  }

  void Pick(int index) {
    window->ComboFolderRule->setCurrentIndex(index);
    window->ComboFolderRule_Click(index);
  }

  // Save pressed on the Libraries page: no question, the summary.
  QString Save() {
    window->TabStripMain->setCurrentIndex(2);
    dialogs.Expect(BoxAnswer::Ok);
    window->ButtonOK_Click();
    return dialogs.boxes.back().text;
  }

  // CHAR_VAL, or INT_VAL for a number row, of one stored row; "(none)" without one.
  QString StoredValue(const QString& library, const QString& section, const QString& key) {
    const Rows rows =
        Query(library, QStringLiteral("SELECT CHAR_VAL, INT_VAL, KEY_TYPE FROM DOCSADM.TREL_SETTINGS "
                                      "WHERE MASTER_KEY = 'AMBRELLIS' AND SECTION_KEY = '%1' "
                                      "AND SUB_KEY = '%2'")
                           .arg(section, key));
    if (rows.Count() != 1) return QStringLiteral("(%1 rows)").arg(rows.Count());
    return rows.Value(0, 2) == QLatin1String("2") ? rows.Value(0, 1) : rows.Value(0, 0);
  }

  RecordingOwner owner;
  std::unique_ptr<AmbrellisConfiguration> window;
};

struct KeptCase {
  const char* name;
  const char* section;
  const char* key;
  QString text;  // stored as text; empty: the number below
  int number;
  int loadBoxes;  // refusals shown as the editor opens
};

class StoredValueCases : public EditorKeepsStoredValues, public ::testing::WithParamInterface<KeptCase> {};

// Open the editor, look at TAX, save: each stored value comes back as it was.
TEST_P(StoredValueCases, OutlivesOpeningLookingAndSaving) {
  const KeptCase& c = GetParam();
  const QString section = QLatin1String(c.section);
  const QString key = QLatin1String(c.key);
  if (c.text.isEmpty())
    StoreNumber(section, key, c.number);
  else
    StoreText(section, key, c.text);
  for (int i = 0; i < c.loadBoxes; ++i) dialogs.Expect(BoxAnswer::Ok);
  Open();
  Pick(1);
  for (int i = 0; i < c.loadBoxes; ++i) dialogs.Expect(BoxAnswer::Ok);  // DEFAULT refused again
  Pick(0);
  const QString summary = Save();
  EXPECT_TRUE(summary.startsWith(QLatin1String("2 Rule(s)"))) << summary.toStdString();
  EXPECT_EQ(StoredValue(kLibA, section, key), c.text.isEmpty() ? QString::number(c.number) : c.text);
  // The rule the controls could not show keeps its criteria and template as well.
  EXPECT_EQ(StoredValue(kLibA, QStringLiteral("RULE_VALUES"), QStringLiteral("DEFAULT")),
            QStringLiteral("%APPLICATION.APPLICATION% <> 'FOLDER'"));
  EXPECT_EQ(StoredValue(kLibA, QStringLiteral("RULE_TEMPLATE"), QStringLiteral("DEFAULT")),
            QStringLiteral("%LIBRARY% %\\% %AUTHOR.USER_ID%"));
}

INSTANTIATE_TEST_SUITE_P(
    Values, StoredValueCases,
    ::testing::Values(
        // A first rule whose workspace level the level list cannot show.
        KeptCase{"RefusedFirstRule", "RULE_WORKSPACE_AUTHOR", "DEFAULT", {}, 12, 1},
        // Texts longer than the fields let the user type.
        KeptCase{"LongEmailTemplate", "RULE_EMAIL_TEMPLATE", "TAX", QString(300, u'e'), 0, 0},
        KeptCase{"LongWorkspaceName", "RULE_WORKSPACE_NAME", "TAX", QString(300, u'w'), 0, 0},
        // General settings that name what the lists do not hold.
        KeptCase{"RetiredExcludeColumn", "SETTINGS", "PROFILE_EXCLUDE_COLUMN", QStringLiteral("RETIRED_FLAG"),
                 0, 0},
        KeptCase{"UnreachableFolderLibrary", "SETTINGS", "DEFAULT_FOLDER_LIBRARY", QStringLiteral("OLDLIB"),
                 0, 0}),
    [](const ::testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

// Keys as the user types them into the box: each with its character.
void Type(QWidget* box, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QString(c));
    QApplication::sendEvent(box, &press);
  }
}

TEST_F(EditorKeepsStoredValues, TypingStopsAtTheLimitThatShowingIgnores) {
  const struct {
    const char* name;
    const char* section;
    QPlainTextEdit* AmbrellisConfiguration::*box;
    int limit;
    int stored;  // the settings row holds 1,024 characters at most
  } cases[] = {
      {"security", "RULE_SECURITY", &AmbrellisConfiguration::TextFolderSecurity, 1024, 1024},
      {"mail template", "RULE_EMAIL_TEMPLATE", &AmbrellisConfiguration::TextEmailTemplate, 255, 300},
      {"criteria", "RULE_VALUES", &AmbrellisConfiguration::TextFolderRule, 1024, 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString stored(c.stored, u'e');
    // The rule's criteria row exists: its text is replaced.
    Exec(kLibA,
         QStringLiteral("DELETE FROM DOCSADM.TREL_SETTINGS "
                        "WHERE SUB_KEY = 'TAX' AND SECTION_KEY IN ('RULE_SECURITY', 'RULE_EMAIL_TEMPLATE')"));
    if (QLatin1String(c.section) == QLatin1String("RULE_VALUES"))
      Exec(kLibA, QStringLiteral("UPDATE DOCSADM.TREL_SETTINGS SET CHAR_VAL = '%1' "
                                 "WHERE SUB_KEY = 'TAX' AND SECTION_KEY = 'RULE_VALUES'")
                      .arg(stored));
    else
      StoreText(QLatin1String(c.section), QStringLiteral("TAX"), stored);
    Open();
    Pick(1);
    QPlainTextEdit* box = (*window).*c.box;
    EXPECT_EQ(box->toPlainText(), stored);
    box->moveCursor(QTextCursor::End);
    Type(box, QStringLiteral("more"));
    EXPECT_EQ(box->toPlainText(), stored);

    Pick(0);
    box->clear();
    QGuiApplication::clipboard()->setText(QString(c.limit + 45, u'x'));
    box->paste();
    EXPECT_EQ(box->toPlainText(), QString(c.limit, u'x'));
    box->moveCursor(QTextCursor::Start);
    Type(box, QStringLiteral("ab"));
    EXPECT_EQ(box->toPlainText().size(), c.limit);
    // At the limit a typed character may still replace a chosen one.
    box->selectAll();
    Type(box, QStringLiteral("y"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("y"));
  }
}

// A box counts its length in UTF-16 units, as a text box does: what is pasted or committed by an
// input method at the limit is kept to the end of a character as a reader sees it, never a letter
// without its mark, half of a pair or of a flag, part of a family or a Hangul initial alone.
TEST_F(EditorKeepsStoredValues, ATextAddedAtTheLimitKeepsWholeCharactersOnly) {
  Open();
  Pick(0);
  const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7");
  const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
  const QString syllable = QStringLiteral("\u1100\u1161\u11A8");
  const struct {
    const char* name;
    QString added;
    int room;
    QString kept;
  } cases[] = {
      {"a pair into one place", QStringLiteral("😀x"), 1, QString()},
      {"a pair into two places", QStringLiteral("😀x"), 2, QStringLiteral("😀")},
      {"a pair into three places", QStringLiteral("😀xy"), 3, QStringLiteral("😀x")},
      {"a letter without its mark", QStringLiteral("e\u0301x"), 1, QString()},
      {"a letter with its mark", QStringLiteral("e\u0301x"), 2, QStringLiteral("e\u0301")},
      {"half of a flag", flag + u'x', 2, QString()},
      {"a whole flag", flag + u'x', 4, flag},
      {"two of a family's three", family + u'x', 7, QString()},
      {"a whole family", family + u'x', 8, family},
      {"a Hangul initial alone", syllable + u'x', 1, QString()},
      {"a whole Hangul syllable", syllable + u'x', 3, syllable},
  };
  const std::pair<const char*, std::function<void(QWidget*, const QString&)>> ways[] = {
      {"paste",
       [&](QWidget* target, const QString& text) {
         QGuiApplication::clipboard()->setText(text);
         QMetaObject::invokeMethod(target, "paste");
       }},
      {"input method", Commit},
  };
  QPlainTextEdit* box = window->TextEmailTemplate;
  QLineEdit* line = window->TextRuleWorkspaceName;
  for (const auto& [way, add] : ways) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(way) + ": " + c.name);
      const QString before(255 - c.room, u'x');
      box->setPlainText(before);
      box->moveCursor(QTextCursor::End);
      add(box, c.added);
      EXPECT_EQ(box->toPlainText(), before + c.kept);
      // A line of one row, at its end as in its middle.
      for (const int at : {255 - c.room, 3}) {
        SCOPED_TRACE("line at " + std::to_string(at));
        line->setText(before);
        line->setCursorPosition(at);
        add(line, c.added);
        EXPECT_EQ(line->text(), QString(before).insert(at, c.kept));
      }
    }
  }
}

// A character typed in parts, one key or one input-method commit at a time: a part that does not
// fit is refused, and the parts typed before it stay as they were, at the box's end as in its middle.
TEST_F(EditorKeepsStoredValues, ACharacterTypedInPartsKeepsThePartsThatFit) {
  Open();
  Pick(0);
  const QString e = QStringLiteral("e"), acute = QStringLiteral("\u0301"), dot = QStringLiteral("\u0323");
  const QString f = QStringLiteral("\U0001F1EB"), r = QStringLiteral("\U0001F1F7");
  const QString h = QStringLiteral("\u1112"), a = QStringLiteral("\u1161"), n = QStringLiteral("\u11AB");
  const QString smile = QStringLiteral("\u263A"), selector = QStringLiteral("\uFE0F");
  const QString man = QStringLiteral("\U0001F468"), joiner = QStringLiteral("\u200D"),
                woman = QStringLiteral("\U0001F469");
  const struct {
    const char* name;
    QStringList parts;
    int room;
    QString kept;
  } cases[] = {
      {"a second mark beyond the room", {e, acute, dot}, 2, e + acute},
      {"a second mark in the room", {e, acute, dot}, 3, e + acute + dot},
      {"a letter of its own beyond the room", {e, acute, QStringLiteral("x")}, 2, e + acute},
      {"a flag's second half beyond the room", {f, r}, 3, f},
      {"a flag in the room", {f, r}, 4, f + r},
      {"a final jamo beyond the room", {h, a, n}, 2, h + a},
      {"a syllable in the room", {h, a, n}, 3, h + a + n},
      {"an emoji selector beyond the room", {smile, selector}, 1, smile},
      {"an emoji with its selector in the room", {smile, selector}, 2, smile + selector},
      {"a joined second person beyond the room", {man, joiner, woman}, 4, man + joiner},
      {"a joined pair in the room", {man, joiner, woman}, 5, man + joiner + woman},
  };
  const std::pair<const char*, std::function<void(QWidget*, const QString&)>> ways[] = {
      {"key",
       [](QWidget* target, const QString& text) {
         QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
         QApplication::sendEvent(target, &press);
       }},
      {"input method", Commit},
  };
  QPlainTextEdit* box = window->TextEmailTemplate;
  QLineEdit* line = window->TextRuleWorkspaceName;
  for (const auto& [way, add] : ways) {
    for (const auto& c : cases) {
      const QString before(255 - c.room, u'x');
      for (const int at : {255 - c.room, 3}) {
        SCOPED_TRACE(std::string(way) + ": " + c.name + " at " + std::to_string(at));
        box->setPlainText(before);
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(at);
        box->setTextCursor(cursor);
        line->setText(before);
        line->setCursorPosition(at);
        for (const QString& part : c.parts) {
          add(box, part);
          add(line, part);
        }
        EXPECT_EQ(box->toPlainText(), QString(before).insert(at, c.kept));
        EXPECT_EQ(line->text(), QString(before).insert(at, c.kept));
      }
    }
  }
}

// Texts from an earlier version, a DBA's script or a word processor, as a rules file brings them in:
// a line break inside a quoted literal, a no-break space, line and paragraph separators, blanks
// around a workspace name, a template ending in a blank, a default workspace between blanks.
struct ImportedText {
  const char* Section;
  const char* Key;
  QString Text;
  int Position;
};

const ImportedText kImportedTexts[] = {
    {"RULE_VALUES", "DEFAULT", QStringLiteral("%APPLICATION.APPLICATION% <> 'FOLDER'"), 1},
    {"RULE_TEMPLATE", "DEFAULT", QStringLiteral("%LIBRARY% %\\% %AUTHOR.USER_ID%"), 1},
    {"RULE_VALUES", "NEVER OPENED", QStringLiteral("%DOCNAME% <> 'a\r\nb'"), 2},
    {"RULE_TEMPLATE", "NEVER OPENED", QStringLiteral("%LIBRARY% %\\% %AUTHOR.USER_ID% "), 2},
    {"RULE_WORKSPACE_NAME", "NEVER OPENED", QStringLiteral("  Team "), 2},
    {"RULE_SECURITY", "NEVER OPENED", QStringLiteral("GROUP:DOCS_USERS = 45;\u2029GROUP:A = 255"), 2},
    {"RULE_VALUES", "LOOKED AT", QStringLiteral("%DOCUMENTTYPE.TYPE_ID% = 'TAX\u00A0A'"), 3},
    {"RULE_TEMPLATE", "LOOKED AT", QStringLiteral("TAX %\\% %CLIENT.CLIENT_ID%\u2028B "), 3},
    {"RULE_WORKSPACE_NAME", "LOOKED AT", QStringLiteral("Team\u00A0B"), 3},
    {"RULE_EMAIL_TEMPLATE", "LOOKED AT", QStringLiteral(" %AUTHOR%\tfirm\n"), 3},
    {"RULE_AUTOBUILDER_TEXT", "LOOKED AT", QStringLiteral("[OWNER].MATTER M|M.X = 'a\rb'"), 3},
    {"SETTINGS", "DEFAULT_WORKSPACE", QStringLiteral(" Client Files "), 0},
    {"SETTINGS", "PEOPLE_WS_COLUMN", QStringLiteral("ACTIVE"), 0},
    {"SETTINGS", "PEOPLE_WS_VALUE", QStringLiteral("Y\u00A0"), 0},
};

class ImportedTextsOnEngines : public EditorKeepsStoredValues, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    const Engine other = GetParam() == Engine::Oracle ? Engine::SqlServer : Engine::Oracle;
    StartLibraries({}, {{kLibA, GetParam()}, {kLibB, other}});
    // The library set up as the program sets one up, its queue (in the place of the fixture's
    // stand-in) and triggers with it, so that the library check at the end reads it as a library in use.
    Exec(kLibA, QStringLiteral("DROP TABLE DOCSADM.NEEDS_FOLDERING"));
    ASSERT_TRUE(ConnectLibrary(state, kLibA));
    ASSERT_TRUE(QueueTableWentSinceConnect(state));
    dialogs.Expect(BoxAnswer::Yes);  // documents are filed again whenever their profile changes
    ASSERT_TRUE(BuildTable(state)) << LogText().toStdString();
    dialogs.boxes.clear();
    ClearLog();
    state.Program.MailAvailable = true;
    sim->Session()->LibraryChooser = [](const QStringList&) { return kLibA; };
  }

  void ImportFile(const QString& file) {
    dialogs.ExpectText(file);
    dialogs.Expect(BoxAnswer::Yes);
    dialogs.Expect(BoxAnswer::Ok);
    MNAmbrellisImportFromFile_Click(state);
  }
  QByteArray ExportFile(const QString& file) {
    dialogs.ExpectText(file);
    if (QFile::exists(file)) dialogs.Expect(BoxAnswer::Yes);
    dialogs.Expect(BoxAnswer::Ok);
    MNAmbrellisExportToFile_Click(state);
    QFile csv(file);
    return csv.open(QIODevice::ReadOnly) ? csv.readAll() : QByteArray();
  }
  // The stored text of every imported row, as the library holds it.
  QStringList ImportedRowsNow() {
    QStringList rows;
    for (const ImportedText& t : kImportedTexts)
      rows << QStringLiteral("%1 %2 = %3")
                  .arg(QLatin1String(t.Section), QLatin1String(t.Key),
                       StoredValue(kLibA, QLatin1String(t.Section), QLatin1String(t.Key)));
    return rows;
  }
};

// The library takes the file's texts as they are; the editor opens, shows one rule, adds another and
// saves, and every imported text keeps every byte; the library's export then comes back through an
// import to the same file, byte for byte, and the same rows.
TEST_P(ImportedTextsOnEngines, OutliveASaveOfAnotherRuleAndTheRulesFileBothWays) {
  QString csv = QStringLiteral(
      "\"SECTION_KEY\",\"SUB_KEY\",\"KEY_TYPE\",\"INT_VAL\",\"DATE_VAL\",\"BOOLEAN_VAL\", \"CHAR_VAL\"\r\n");
  QStringList expected;
  for (const ImportedText& t : kImportedTexts) {
    csv += QStringLiteral("\"%1\",\"%2\",\"1\",\"%3\",\"\",\"0\",\"%4\"\r\n")
               .arg(QLatin1String(t.Section), QLatin1String(t.Key), QString::number(t.Position), t.Text);
    expected << QStringLiteral("%1 %2 = %3").arg(QLatin1String(t.Section), QLatin1String(t.Key), t.Text);
  }
  const QString file = TempPath(QStringLiteral("rules.csv"));
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(csv.toUtf8());
  }
  ImportFile(file);
  ASSERT_EQ(ImportedRowsNow(), expected) << dialogs.boxes.back().text.toStdString();

  Open();
  Pick(2);
  EXPECT_TRUE(window->TextFolderRule->toPlainText().contains(QStringLiteral("\u27E6NBSP\u27E7")))
      << "a no-break space shows as a mark";
  dialogs.ExpectText(QStringLiteral("Second"));
  window->ButtonRuleAdd_Click();
  const QString summary = Save();
  EXPECT_TRUE(summary.startsWith(QLatin1String("4 Rule(s)"))) << summary.toStdString();
  EXPECT_EQ(ImportedRowsNow(), expected);

  // A file carries a NULL number as 0.
  const auto carried = [this] {
    auto rows = SystemRowValues(kLibA);
    for (auto& row : rows)
      for (const size_t number : {3, 4})
        if (row[number].isNull()) row[number] = QStringLiteral("0");
    return rows;
  };
  const QByteArray first = ExportFile(TempPath(QStringLiteral("first.csv")));
  const auto rows = carried();
  ImportFile(TempPath(QStringLiteral("first.csv")));
  EXPECT_EQ(carried(), rows);
  EXPECT_EQ(ExportFile(TempPath(QStringLiteral("second.csv"))), first);
  EXPECT_EQ(ImportedRowsNow(), expected);
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kLibA), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportedTextsOnEngines,
                         ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) { return dmsim::EngineName(info.param).toStdString(); });

// A box the user changes is stored as the user left it: the characters its marks stand for stay where
// they are, a line break goes to one line as a typed one does, and the marks are never stored.
TEST_F(EditorKeepsStoredValues, AChangedBoxKeepsWhatItsMarksStandFor) {
  const QString criteria = QStringLiteral("%DOCUMENTTYPE.TYPE_ID% = 'TAX\u00A0A' AND %DOCNAME% <> 'x\r\ny'");
  Exec(kLibA, QStringLiteral("UPDATE DOCSADM.TREL_SETTINGS SET CHAR_VAL = '%1' "
                             "WHERE SECTION_KEY = 'RULE_VALUES' AND SUB_KEY = 'TAX'")
                  .arg(QString(criteria).replace(u'\'', QStringLiteral("''"))));
  StoreText(QStringLiteral("RULE_WORKSPACE_NAME"), QStringLiteral("TAX"), QStringLiteral("Team\u2028B"));
  Open();
  Pick(1);
  EXPECT_EQ(window->TextFolderRule->toPlainText(),
            QStringLiteral("%DOCUMENTTYPE.TYPE_ID% = 'TAX\u27E6NBSP\u27E7A' "
                           "AND %DOCNAME% <> 'x\u27E6CR\u27E7\u27E6LF\u27E7y'"));
  EXPECT_EQ(window->TextRuleWorkspaceName->text(), QStringLiteral("Team\u27E6LS\u27E7B"));
  window->TextFolderRule->moveCursor(QTextCursor::End);
  Type(window->TextFolderRule, QStringLiteral(" OR 1 = 1"));
  window->TextRuleWorkspaceName->end(false);
  Type(window->TextRuleWorkspaceName, QStringLiteral("2"));
  Pick(0);
  EXPECT_TRUE(Save().startsWith(QLatin1String("2 Rule(s)")));
  EXPECT_EQ(StoredValue(kLibA, QStringLiteral("RULE_VALUES"), QStringLiteral("TAX")),
            QStringLiteral("%DOCUMENTTYPE.TYPE_ID% = 'TAX\u00A0A' AND %DOCNAME% <> 'x  y' OR 1 = 1"));
  EXPECT_EQ(StoredValue(kLibA, QStringLiteral("RULE_WORKSPACE_NAME"), QStringLiteral("TAX")),
            QStringLiteral("Team\u2028B2"));
}

TEST_F(EditorKeepsStoredValues, ARenamedRuleTakesItsMailRowsAlong) {
  StoreText(QStringLiteral("RULE_EMAIL_NAME"), QStringLiteral("TAX"), QStringLiteral("Tax mail"));
  StoreText(QStringLiteral("RULE_EMAIL_LIBRARY"), QStringLiteral("TAX"), QStringLiteral("LIBA"));
  Open();
  Pick(1);
  dialogs.ExpectText(QStringLiteral("Tax Files"));
  window->ButtonRuleRename_Click();
  // A new rule under the old name is another rule: the mail rows are not its.
  dialogs.ExpectText(QStringLiteral("TAX"));
  window->ButtonRuleAdd_Click();
  EXPECT_TRUE(Save().startsWith(QLatin1String("3 Rule(s)")));
  EXPECT_EQ(StoredValue(kLibA, QStringLiteral("RULE_EMAIL_NAME"), QStringLiteral("Tax Files")),
            QStringLiteral("Tax mail"));
  EXPECT_EQ(StoredValue(kLibA, QStringLiteral("RULE_EMAIL_LIBRARY"), QStringLiteral("Tax Files")),
            QStringLiteral("LIBA"));
  EXPECT_EQ(StoredValue(kLibA, QStringLiteral("RULE_EMAIL_NAME"), QStringLiteral("TAX")),
            QStringLiteral("(0 rows)"));
  EXPECT_EQ(StoredValue(kLibA, QStringLiteral("RULE_EMAIL_LIBRARY"), QStringLiteral("TAX")),
            QStringLiteral("(0 rows)"));
}

// The mail rows follow a rule through renames with saves between them, and a name a removed rule
// had brings none of its rows to the rule renamed to it.
TEST_F(EditorKeepsStoredValues, MailRowsFollowTheirRuleOnlyThroughSavedRenames) {
  StoreText(QStringLiteral("RULE_EMAIL_NAME"), QStringLiteral("TAX"), QStringLiteral("Tax mail"));
  Open();
  Pick(1);
  for (const char* name : {"Tax Files", "Tax Archive"}) {
    dialogs.ExpectText(QLatin1String(name));
    window->ButtonRuleRename_Click();
    EXPECT_TRUE(Save().startsWith(QLatin1String("2 Rule(s)")));
  }
  EXPECT_EQ(StoredValue(kLibA, QStringLiteral("RULE_EMAIL_NAME"), QStringLiteral("Tax Archive")),
            QStringLiteral("Tax mail"));
  for (const char* name : {"TAX", "Tax Files"})
    EXPECT_EQ(StoredValue(kLibA, QStringLiteral("RULE_EMAIL_NAME"), QLatin1String(name)),
              QStringLiteral("(0 rows)"));
}

TEST_F(EditorKeepsStoredValues, ARemovedRulesMailRowsGoWithIt) {
  StoreRule(kLibA, QStringLiteral("WILL"), 3, QStringLiteral("%DOCUMENTTYPE.TYPE_ID% = 'WILL'"),
            QStringLiteral("WILLS %\\% %CLIENT.CLIENT_ID%"));
  StoreText(QStringLiteral("RULE_EMAIL_NAME"), QStringLiteral("TAX"), QStringLiteral("Tax mail"));
  StoreText(QStringLiteral("RULE_EMAIL_NAME"), QStringLiteral("WILL"), QStringLiteral("Will mail"));
  Open();
  Pick(1);
  dialogs.Expect(BoxAnswer::Yes);
  window->ButtonRuleRemove_Click();
  Pick(2);
  dialogs.ExpectText(QStringLiteral("TAX"));
  window->ButtonRuleRename_Click();
  EXPECT_TRUE(Save().startsWith(QLatin1String("2 Rule(s)")));
  EXPECT_EQ(StoredValue(kLibA, QStringLiteral("RULE_EMAIL_NAME"), QStringLiteral("TAX")),
            QStringLiteral("Will mail"));
  EXPECT_EQ(StoredValue(kLibA, QStringLiteral("RULE_VALUES"), QStringLiteral("TAX")),
            QStringLiteral("%DOCUMENTTYPE.TYPE_ID% = 'WILL'"));
  EXPECT_EQ(StoredValue(kLibA, QStringLiteral("RULE_EMAIL_NAME"), QStringLiteral("WILL")),
            QStringLiteral("(0 rows)"));
}

// A rule unchecked under LIBB stays unchecked after the rules were read back from LIBA, where the
// loader gives their names in capitals.
TEST_F(EditorKeepsStoredValues, AnUncheckedRuleStaysUncheckedOnceItsNameIsReadBack) {
  Open();
  dialogs.ExpectText(QStringLiteral("Tax Files"));
  window->ButtonRuleAdd_Click();
  QTreeWidgetItem* libB = window->TVRules->topLevelItem(1);
  libB->setCheckState(0, Qt::Checked);
  window->TVRules_Expand(libB);
  ASSERT_EQ(libB->child(2)->text(0), QStringLiteral("Tax Files"));
  libB->child(2)->setCheckState(0, Qt::Unchecked);
  Save();
  EXPECT_EQ(StoredValue(kLibB, QStringLiteral("RULE_VALUES"), QStringLiteral("Tax Files")),
            QStringLiteral("(0 rows)"));
  dialogs.Expect(BoxAnswer::Ok);  // the restart advice
  window->ButtonCancel_Click();

  Open();
  libB = window->TVRules->topLevelItem(1);
  window->TVRules_Expand(libB);
  ASSERT_EQ(libB->child(2)->text(0), QStringLiteral("TAX FILES"));
  EXPECT_EQ(libB->child(2)->checkState(0), Qt::Unchecked);
  Save();
  EXPECT_EQ(StoredValue(kLibB, QStringLiteral("RULE_VALUES"), QStringLiteral("TAX FILES")),
            QStringLiteral("(0 rows)"));
  EXPECT_EQ(StoredValue(kLibB, QStringLiteral("RULE_VALUES"), QStringLiteral("TAX")),
            QStringLiteral("%DOCUMENTTYPE.TYPE_ID% = 'TAX'"));
}

// Another workstation changes rows of another family while the save writes its own: they stay.
TEST_F(EditorKeepsStoredValues, RowsOfOtherFamiliesChangedDuringTheSaveStay) {
  StoreText(QStringLiteral("SUBSCRIPTION"), QStringLiteral("EMAIL_SERVER"), QStringLiteral("old.firm"));
  Open();
  Hooks().BeforeStatement(QStringLiteral("AMBRELLIS_IMPORT_"), [this] {
    Exec(kLibA, QStringLiteral("UPDATE DOCSADM.TREL_SETTINGS SET CHAR_VAL = 'new.firm' "
                               "WHERE SECTION_KEY = 'SUBSCRIPTION'"));
    StoreText(QStringLiteral("SUBSCRIPTION"), QStringLiteral("DIGEST"), QStringLiteral("weekly"));
  });
  EXPECT_TRUE(Save().startsWith(QLatin1String("2 Rule(s)")));
  EXPECT_EQ(StoredValue(kLibA, QStringLiteral("SUBSCRIPTION"), QStringLiteral("EMAIL_SERVER")),
            QStringLiteral("new.firm"));
  EXPECT_EQ(StoredValue(kLibA, QStringLiteral("SUBSCRIPTION"), QStringLiteral("DIGEST")),
            QStringLiteral("weekly"));
  EXPECT_EQ(StoredValue(kLibA, QStringLiteral("SETTINGS"), QStringLiteral("EMAIL_SERVER")),
            QStringLiteral("mail.firm"));
}

}  // namespace
