// Every statement the program sends is one the engine accepts: on a library of each engine, with the
// statement log kept, the demo's road (the library set up, documents saved, a run) and then every menu
// command that writes, each built as the menu builds it and given the rows real use leaves for it to
// work on; a statement the engine refused fails the test unless it is a probe that asks whether
// something exists, and so does a step whose own work is not found done afterwards.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "../setup/CommandFixture.h"
#include "BoxesOnlyDialogs.h"
#include "FakeUi.h"
#include "RefusedStatements.h"
#include "SimulatedLogOn.h"
#include "admin/ProxyUsers.h"
#include "admin/SubscriptionForms.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/rules/RulesExchangeFile.h"
#include "editor/RuleNames.h"
#include "engine/pipeline/DocumentPipeline.h"
#include "engine/pipeline/FilingStages.h"
#include "engine/runloop/RunLoop.h"
#include "filing/FolderLookup.h"
#include "platform/dm/EngineText.h"
#include "platform/dmsim/LibraryCheck.h"
#include "platform/dmsim/SimHooks.h"
#include "platform/dmsim/Simulator.h"
#include "setup/AddDocuments.h"
#include "setup/EmptyQueue.h"
#include "setup/FolderItemIndexes.h"
#include "setup/LibraryRemoval.h"
#include "setup/LibrarySetup.h"
#include "setup/PrimaryLibraries.h"
#include "setup/QueryDocuments.h"
#include "setup/RulesRemoval.h"
#include "setup/TriggerCommands.h"
#include "setup/TriggerTexts.h"
#include "tools/folders/DoubleSpacesCommand.h"
#include "tools/folders/DuplicateMerge.h"
#include "tools/folders/LibraryClearing.h"
#include "tools/folders/SortAndFix.h"
#include "tools/workspaces/ClientFunctions.h"
#include "tools/workspaces/DuplicateWorkspaceItems.h"
#include "tools/workspaces/FolderCommandServices.h"
#include "tools/workspaces/FolderDocTypes.h"
#include "tools/workspaces/WorkspaceCleanup.h"

namespace amb::test {
namespace {

using dmsim::Engine;

const QString kLibrary = QStringLiteral("MAINLIB");
const QDateTime kNow(QDate(2024, 5, 15), QTime(10, 0));
const QString kMovedFolder = QStringLiteral("[1001] Acme Holdings");
const QStringList kFolderItemIndexes = {QStringLiteral("FOLDER_ITEM_TREL01"),
                                        QStringLiteral("FOLDER_ITEM_TREL02")};

// An administrator who goes on wherever asked and takes every offered text as it stands.
class GoingOnAdministrator : public BoxesOnlyDialogs {
 public:
  BoxAnswer MessageBox(const MessageBoxRequest& request) override {
    boxes << request.text;
    if (request.buttons == BoxButtons::Ok || request.buttons == BoxButtons::OkCancel) return BoxAnswer::Ok;
    if (request.buttons == BoxButtons::RetryCancel) return BoxAnswer::Cancel;
    return BoxAnswer::Yes;
  }
  std::optional<QString> InputBox(const QString& prompt, const QString&,
                                  const QString& defaultText) override {
    return answers.value(prompt, defaultText);
  }
  // The rules are exported to and imported from this file.
  std::optional<QString> SaveFile(const FileDialogRequest&) override { return rulesFile; }
  std::optional<QString> OpenFile(const FileDialogRequest&) override { return rulesFile; }
  QStringList boxes;
  QString rulesFile;
  QMap<QString, QString> answers;  // by prompt, in place of the offered text
};

// What a hostile text's template holds after its top level: the document's value below it.
const QString kTemplateAfterTop = QStringLiteral(" %\\% %ABSTRACT%");
// The rules table keeps a template in 1024 characters.
constexpr int kMaxTemplateLength = 1024;

// Texts users type that the program's own forms could mistake: a "%" before a digit, apostrophes, a
// backslash, a tab, a combining mark and a character beyond the first plane where a name is cut (at
// its 128th and its 240th character), letters that upper-case to two. Each names a rule (where a rule
// may have so long a name), a workspace and, unless it holds a "%" (the template's own sign), the top
// folder of its rule's template, and is the value that names the sub-folder below it: `Folder` is that
// sub-folder's (and the top folder's) name as the level's text makes it, before it is cut to its
// columns.
struct HostileText {
  QString Written;
  QString Folder;
};

// `piece` from character `at` on, among `filler`s.
QString At(int at, const QString& piece, char16_t filler) {
  return QString(at - 1, filler) + piece + QString(4, filler);
}

const std::vector<HostileText>& HostileTexts() {
  const auto same = [](const QString& text) { return HostileText{text, text}; };
  static const std::vector<HostileText> texts = {
      {QStringLiteral("Rule %1 at 50%"), QStringLiteral("Rule pct. 1 at 50 pct.")},
      {QStringLiteral("%2%"), QStringLiteral("pct. 2 pct.")},
      {QStringLiteral("50%2"), QStringLiteral("50 pct. 2")},
      same(QStringLiteral("'")),
      same(QStringLiteral("''")),
      same(QStringLiteral("\\")),
      // A value of a tab alone is an empty level, which the rule files in "Catchall".
      {QStringLiteral("\t"), QStringLiteral("Catchall")},
      same(At(127, QStringLiteral("ae\u0301"), u'c')),
      same(At(127, QStringLiteral("a\U0001F600b"), u'd')),
      same(At(239, QStringLiteral("ae\u0301"), u'f')),
      same(At(239, QStringLiteral("a\U0001F600b"), u'g')),
      same(QString(130, u'\u00DF')),
      // The longest texts the editor takes: a rule's name, and a workspace name and a template's
      // top level that fill the rule's template to its 1024 characters.
      same(QString(kMaxRuleNameLength, u'h')),
      same(QString(kMaxTemplateLength - kTemplateAfterTop.size(), u'k')),
  };
  return texts;
}

// The rule of hostile text `i`: named by it where the editor takes a name that long.
QString HostileRule(size_t i) {
  const QString& text = HostileTexts()[i].Written;
  return text.size() <= kMaxRuleNameLength ? text : QStringLiteral("Long value %1").arg(i);
}

// The top folder's text in the template of hostile text `i`'s rule.
QString HostileTop(size_t i) {
  const QString& text = HostileTexts()[i].Written;
  return text.contains(u'%') ? QStringLiteral("Top %1").arg(i) : text;
}

// The name of that top folder.
QString HostileTopFolder(size_t i) {
  return HostileTexts()[i].Written.contains(u'%') ? HostileTop(i) : HostileTexts()[i].Folder;
}

// Every other rule makes its top folder public, found through its root entry.
bool HostilePublic(size_t i) {
  return i % 2 == 0;
}

QString HostileTemplate(size_t i) {
  return HostileTop(i) + kTemplateAfterTop;
}

QString HostileDocument(size_t i) {
  return QStringLiteral("Hostile %1").arg(i);
}

QString SqlText(const QString& text) {
  return QString(text).replace(u'\'', QStringLiteral("''"));
}

struct Step {
  const char* Name;
  std::function<void()> Run;
  // Whether the rows the step works on are as its work leaves them.
  std::function<bool()> Worked;
};

// A statement the engine took that changed rows or the library's shape.
bool IsTakenWrite(const dmsim::StatementRecord& statement) {
  static const QRegularExpression ddl(QStringLiteral("^\\s*(CREATE|DROP|ALTER|TRUNCATE)\\b"),
                                      QRegularExpression::CaseInsensitiveOption);
  return statement.ErrorNumber == 0 && (statement.RowsAffected > 0 || ddl.match(statement.Text).hasMatch());
}

class AcceptedStatements : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    dmsim::InitOptions options;
    options.Directory = dir.path() + QStringLiteral("/session");
    // The second library is the one whose folders "Set folder doctypes" retypes.
    options.Libraries = {{kLibrary, GetParam()}, {kDocTypeLibrary, GetParam()}};
    QString error;
    const QString path = dmsim::InitSession(options, &error);
    sessionPath = path;
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    auto config = dmsim::SessionConfig::Load(path, &error);
    ASSERT_TRUE(config) << error.toStdString();
    sim = std::make_unique<dmsim::Simulator>(*config);
    sim->Hooks().Clock = [] { return kNow; };
    sim->Hooks().LogStatements = true;
    sim->Session()->LibraryChooser = [](const QStringList&) { return kLibrary; };
    settings = std::make_unique<SettingsStore>(dir.path() + QStringLiteral("/settings"));
    state.Ui = &ui;
    state.Dialog = &admin;
    admin.rulesFile = dir.path() + QStringLiteral("/rules.csv");
    state.Settings = settings.get();
    state.Clock = [] { return kNow; };
    state.Program.LogFilePath = dir.path() + QStringLiteral("/Ambrellis.LOG");
    state.Program.MachineName = QStringLiteral("WS1");
    state.Program.CommandLine = QStringLiteral("/G");
    TickForRun(ui, kLibrary);
    LogOnToSimulator(state, *sim);
    ASSERT_TRUE(ConnectLibrary(state, kLibrary));
    ui.SetStatusText(QStringLiteral("Ready"));
    rulesWindow.ClearRulesTree = [] {};
    rulesWindow.Unload = [] { return true; };
    // The client workspace builder works on this library.
    admin.answers[QStringLiteral("Enter the name of the folder library")] = kLibrary;
  }

  // Users save documents, as the demo adds them: the library's triggers queue them.
  void SaveDocuments(int count) {
    for (int i = 0; i < count; ++i)
      ASSERT_NO_FATAL_FAILURE(SaveDocument(QStringLiteral("Memo %1").arg(i + 1), i));
  }

  // The `i`th document of a user's day, named `name`, with `abstract`.
  void SaveDocument(const QString& name, int i, const QString& abstract = QString()) {
    auto profile = state.Session.LibsObject->Item(1)->NewProfile(QStringLiteral("DEF_PROF"));
    auto columns = profile->Columns();
    columns->Item(QStringLiteral("DOCNAME"))->SetValue(name);
    columns->Item(QStringLiteral("AUTHOR_ID"))->SetValue(QStringLiteral("JSMITH"));
    columns->Item(QStringLiteral("TYPIST_ID"))->SetValue(QStringLiteral("MJONES"));
    columns->Item(QStringLiteral("APP_ID"))->SetValue(QStringLiteral("WORDPROC"));
    columns->Item(QStringLiteral("TYPE_ID"))
        ->SetValue(i % 2 ? QStringLiteral("MEMO") : QStringLiteral("LETTER"));
    columns->Item(QStringLiteral("CLIENT_ID"))
        ->SetValue(i % 3 ? QStringLiteral("1001") : QStringLiteral("1002"));
    columns->Item(QStringLiteral("MATTER_ID"))->SetValue(QStringLiteral("0001"));
    if (!abstract.isEmpty()) columns->Item(QStringLiteral("ABSTRACT"))->SetValue(abstract);
    ASSERT_TRUE(profile->Save(3)) << profile->ErrorInfo().Text.toStdString();
  }

  void Go() {
    FilingStages stages;
    DocumentPipeline pipeline(&stages);
    RunLoop(state, pipeline, RunLoopHooks{{}, {}, {}, [](int) {}, dir.path(), {}, {}, {}}).Button_Go_Click();
  }

  // The statements of `step` the engine refused, but for the probes meant to fail.
  QStringList Refused(const Step& step) {
    stepStart = sim->Hooks().Statements.size();
    step.Run();
    EXPECT_TRUE(step.Worked()) << "the step did not do its work; the last boxes shown: "
                               << admin.boxes.mid(admin.boxes.size() - 3).join(u'|').toStdString();
    return RefusedStatements(sim->Hooks(), stepStart);
  }

  // Whether the step in hand sent a write the engine took.
  bool Wrote() const {
    const auto& sent = sim->Hooks().Statements;
    return std::any_of(sent.begin() + stepStart, sent.end(), IsTakenWrite);
  }

  bool Told(const QString& text) const {
    return std::any_of(admin.boxes.begin(), admin.boxes.end(),
                       [&](const QString& box) { return box.contains(text); });
  }

  // The demo's road: the library set up, documents saved and filed by a run.
  void Road() {
    MNAmbrellisSetup_Click(state);
    // The run is a new start of the program, which learns the set-up library's facts afresh.
    state.Library.LibraryCache.clear();
    state.Library.LibraryCacheCount = 0;
    state.Library.ConnectIncomplete = true;
    ASSERT_TRUE(ConnectLibrary(state, kLibrary));
    ASSERT_NO_FATAL_FAILURE(SaveDocuments(6));
    Go();
    ASSERT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING")), QStringLiteral("0"));
    ASSERT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM WHERE NODE_TYPE <> 'F'")),
              QStringLiteral("6"));
  }

  QString Scalar(const QString& sql, const QString& library = kLibrary) {
    const auto result = sim->Session()->Database(library)->Run(sql);
    EXPECT_TRUE(result.Ok) << sql.toStdString() << " -> " << result.Message.toStdString();
    return result.Ok && !result.Rows.empty() ? result.Rows[0][0].toString() : QString();
  }

  QString PersonId(const char* user) {
    return Scalar(
        QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.PEOPLE WHERE USER_ID = '%1'").arg(QLatin1String(user)));
  }
  // `user`'s workspace `workspace` (its registry rows numbered from `base`) holding `copies` links to
  // folder `linkId` named `folder` of `library`. The Vardo clean-up takes out the items of another
  // library, more than one is a duplicate, and Cleanup Workspaces points an item at the folder its
  // name gives.
  void LayWorkspace(int base, const char* user, const QString& workspace, int copies,
                    const QString& folder = "Smith", const QString& library = "OTHERLIB",
                    const QString& linkId = "500") {
    const auto row = [this](int id, const char* scope, int owner, const QString& name, const QString& data,
                            const char* type) {
      Scalar(
          QStringLiteral("INSERT INTO DOCSADM.REGISTRY (SYSTEM_ID, TYPE, ENTITYSCOPE, ENTITYID, NAME, DATA, "
                         "DATATYPE) VALUES (%1, 'PROPERTY', '%2', %3, '%4', '%5', '%6')")
              .arg(QString::number(id), QLatin1String(scope), QString::number(owner), name, data,
                   QLatin1String(type)));
    };
    // Under the user's control record, made when the user has none yet.
    const QString person = PersonId(user);
    QString control = Scalar(
        QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.REGISTRY WHERE ENTITYID = %1 AND NAME = 'WORKSPACES'")
            .arg(person));
    if (control.isEmpty()) {
      row(base, "USER", person.toInt(), QStringLiteral("WORKSPACES"), QLatin1String(user) + u' ', "SubTree");
      control = QString::number(base);
    }
    row(base + 10, "REGISTRY", control.toInt(), QStringLiteral("WS-") + workspace.left(13), workspace,
        "SubTree");
    const QStringList nodeNames = {"NAME", "DESCRIPTION", "DATE"};
    const QStringList nodeValues = {workspace, workspace, QStringLiteral("2024-05-15")};
    for (int i = 0; i < nodeNames.size(); ++i)
      row(base + 11 + i, "REGISTRY", base + 10, nodeNames[i], nodeValues[i], "String");
    const QStringList names = {"NAME", "DESCRIPTION", "LINKNAME", "ORDERNUMBER", "TYPE", "LINKID", "LIBRARY"};
    const QStringList values = {folder, folder + u'-' + library, folder, "1", "FOLDER", linkId, library};
    for (int copy = 0; copy < copies; ++copy) {
      const int item = base + 20 + 10 * copy;
      row(item, "REGISTRY", base + 10, QStringLiteral("WMItem%1").arg(copy), folder, "SubTree");
      for (int i = 0; i < names.size(); ++i)
        row(item + 1 + i, "REGISTRY", item, names[i], values[i], "String");
    }
  }

  // A folder of the doctype library named MEMO but typed LETTER, of a matter whose practice code has
  // its own MEMO type; gives the folder's number.
  int LayMistypedFolder() {
    Scalar(QStringLiteral("UPDATE DOCSADM.DOCUMENTTYPES SET PC_LINK = 71 WHERE TYPE_ID = 'MEMO'"),
           kDocTypeLibrary);
    Scalar(QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, "
                          "DOCUMENTTYPE, MATTER) VALUES (990300, 990300, 'MEMO', "
                          "(SELECT SYSTEM_ID FROM DOCSADM.APPS WHERE APPLICATION = 'FOLDER'), "
                          "(SELECT SYSTEM_ID FROM DOCSADM.DOCUMENTTYPES WHERE TYPE_ID = 'LETTER'), 60)"),
           kDocTypeLibrary);
    return 990300;
  }

  // A folder whose name codes client 0001002's matter 000000042 but that is filed on matter 60; gives
  // the folder's number.
  int LayMiscodedFolder() {
    Scalar(
        QStringLiteral("INSERT INTO DOCSADM.CLIENT (SYSTEM_ID, CLIENT_ID, CLIENT_NAME) "
                       "VALUES (990500, '0001002', 'Birch Estates')"));
    Scalar(
        QStringLiteral("INSERT INTO DOCSADM.MATTER (SYSTEM_ID, MATTER_ID, MATTER_NAME, CLIENT_ID, PC_LINK) "
                       "VALUES (990501, '000000042', 'Lease', 990500, 70)"));
    Scalar(
        QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, MATTER) "
                       "VALUES (990510, 990510, '0001002.000000042 Lease', "
                       "(SELECT SYSTEM_ID FROM DOCSADM.APPS WHERE APPLICATION = 'FOLDER'), 60)"));
    return 990510;
  }

  // The rule "CLIENTS" as the editor stores it: each document filed under its client's name.
  void LayRule() {
    const auto field = [this](const char* section, const char* text, int number) {
      Scalar(QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, KEY_TYPE, "
                            "CHAR_VAL, INT_VAL) VALUES ('AMBRELLIS', '%1', 'CLIENTS', 1, '%2', %3)")
                 .arg(QLatin1String(section), QLatin1String(text), QString::number(number)));
    };
    field("RULE_VALUES", "%APPLICATION.APPLICATION% <> ''FOLDER''", 1);
    field("RULE_TEMPLATE", "%MATTER.CLIENT_ID.CLIENT_NAME%", 0);
  }

  // Every user last logged in to the doctype library, a day after logging in to this one.
  void LayLogins() {
    const auto at = [&](const char* moment) {
      return GetParam() == Engine::Oracle
                 ? QStringLiteral("TO_DATE('%1', 'YYYY-MM-DD HH24:MI:SS')").arg(QLatin1String(moment))
                 : QStringLiteral("'%1'").arg(QLatin1String(moment));
    };
    Scalar(QStringLiteral("UPDATE DOCSADM.PEOPLE SET LAST_LOGIN_DATE = ") + at("2024-05-13 09:00:00"));
    Scalar(QStringLiteral("UPDATE DOCSADM.PEOPLE SET LAST_LOGIN_DATE = ") + at("2024-05-14 09:00:00"),
           kDocTypeLibrary);
  }

  // A folder's name with the doubled spaces users type.
  void LayDoubleSpacedFolder() {
    Scalar(
        QStringLiteral("UPDATE DOCSADM.PROFILE SET DOCNAME = 'Smith  and  Jones' "
                       "WHERE DOCNUMBER = (SELECT MIN(DOCNUMBER) FROM DOCSADM.FOLDER)"));
  }

  QString GroupId(const char* group) {
    return Scalar(QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.GROUPS WHERE GROUP_ID = '%1'")
                      .arg(QLatin1String(group)));
  }

  std::vector<std::vector<QString>> Rows(const QString& sql) {
    const auto result = sim->Session()->Database(kLibrary)->Run(sql);
    EXPECT_TRUE(result.Ok) << sql.toStdString() << " -> " << result.Message.toStdString();
    std::vector<std::vector<QString>> rows;
    for (const auto& row : result.Rows) {
      rows.emplace_back();
      for (const auto& value : row) rows.back().push_back(value.toString());
    }
    return rows;
  }

  // A row of the rules table as the editor writes it.
  void LayRuleField(const QString& rule, const char* section, const QString& text, int number) {
    Scalar(QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, KEY_TYPE, "
                          "CHAR_VAL, INT_VAL) VALUES ('AMBRELLIS', '%1', '%2', 1, '%3', %4)")
               .arg(QLatin1String(section), SqlText(rule), SqlText(text), QString::number(number)));
  }

  // A rule per hostile text, and the document it files: the template's top folder, the document's
  // value below it (an empty one in "Catchall"), and a workspace of the author's.
  void LayHostileRulesAndDocuments() {
    for (size_t i = 0; i < HostileTexts().size(); ++i) {
      const QString rule = HostileRule(i);
      LayRuleField(rule, "RULE_VALUES", QStringLiteral("%DOCNAME% = '%1'").arg(HostileDocument(i)),
                   static_cast<int>(i) + 1);
      LayRuleField(rule, "RULE_TEMPLATE", HostileTemplate(i), 0);
      LayRuleField(rule, "RULE_EMPTY_FOLDERS", QString(), 1);
      LayRuleField(rule, "RULE_CREATE_PUBLIC_FOLDERS", QString(), HostilePublic(i) ? 1 : 0);
      LayRuleField(rule, "RULE_WORKSPACE_NAME", HostileTexts()[i].Written, 0);
      LayRuleField(rule, "RULE_WORKSPACE_AUTHOR", QString(), 1);
      ASSERT_NO_FATAL_FAILURE(
          SaveDocument(HostileDocument(i), static_cast<int>(i), HostileTexts()[i].Written));
    }
  }

  // The program itself runs the queue unattended on this session, as the demo starts it: its exit
  // code; what it wrote to its log in `log`.
  int RunProgram(QString* log) {
    const QString settings = dir.path() + QStringLiteral("/settings");
    QSettings trel(settings + QStringLiteral("/TREL.ini"), QSettings::IniFormat);
    trel.setValue(QStringLiteral("General/RegisterTrelClasses"), QStringLiteral("-1"));
    trel.sync();
    const QString home = dir.path() + QStringLiteral("/program");
    QDir().mkpath(home);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("AMBRELLIS_SETTINGS_DIR"), settings);
    environment.insert(QStringLiteral("TEMP"), home);
    environment.insert(QStringLiteral("AMBRELLIS_CLAIM_DIR"), home + QStringLiteral("/claims"));
    environment.insert(QStringLiteral("AMBRELLIS_MONITOR_CHANNEL"), home + QStringLiteral("/monitor"));
    environment.insert(QStringLiteral("AMBRELLIS_DM"), sessionPath);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(AMBRELLIS_BINARY), {QStringLiteral("/G"), QStringLiteral("/X")});
    if (!program.waitForFinished(240000)) {
      program.kill();
      program.waitForFinished();
      return -1;
    }
    *log = QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError());
    for (const QString& name :
         QDir(home).entryList({QStringLiteral("Ambrellis_Maintenance_*.LOG")}, QDir::Files)) {
      QFile file(home + u'/' + name);
      if (file.open(QIODevice::ReadOnly)) *log += QString::fromUtf8(file.readAll());
    }
    return program.exitCode();
  }

  // Each hostile text as it was written, or cut to its column's places as the engine counts them: its
  // rule's rows; its document in one folder stamped with the rule's name, named by the value, under
  // the top folder of its template; the author's one workspace of that name. `filedOnce`: the
  // document is in no other folder either (as before a rule of the menu's steps files every document).
  void ExpectHostileTextsAsWritten(bool filedOnce) {
    const auto settings = Rows(QStringLiteral(
        "SELECT SUB_KEY, SECTION_KEY, CHAR_VAL FROM DOCSADM.TREL_SETTINGS WHERE MASTER_KEY = 'AMBRELLIS'"));
    const QString control = Scalar(
        QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.REGISTRY WHERE ENTITYID = %1 AND NAME = 'WORKSPACES'")
            .arg(PersonId("JSMITH")));
    const auto workspaces = Rows(QStringLiteral("SELECT SYSTEM_ID, NAME, DATA FROM DOCSADM.REGISTRY "
                                                "WHERE ENTITYID = %1 AND DATATYPE = 'SubTree'")
                                     .arg(control.isEmpty() ? QStringLiteral("0") : control));
    const dm::ColumnUnits units =
        GetParam() == Engine::Oracle ? dm::ColumnUnits::Characters : dm::ColumnUnits::Utf16;
    for (size_t i = 0; i < HostileTexts().size(); ++i) {
      const HostileText& text = HostileTexts()[i];
      SCOPED_TRACE(HostileDocument(i).toStdString() + ": " + text.Written.toStdString());
      const QString rule = HostileRule(i);
      QStringList templates;
      QStringList workspaceNames;
      for (const auto& row : settings) {
        if (row[0] != rule) continue;
        if (row[1] == QLatin1String("RULE_TEMPLATE")) templates << row[2];
        if (row[1] == QLatin1String("RULE_WORKSPACE_NAME")) workspaceNames << row[2];
      }
      EXPECT_EQ(templates, QStringList{HostileTemplate(i)});
      EXPECT_EQ(workspaceNames, QStringList{text.Written});

      const QString path = QStringLiteral("AMBRELLIS ") + rule.toUpper();
      const auto links =
          Rows(QStringLiteral("SELECT F.DOCNUMBER, FP.DOCNAME, F.PATH FROM DOCSADM.FOLDER_ITEM FI "
                              "JOIN DOCSADM.PROFILE P ON P.DOCNUMBER = FI.DOCNUMBER "
                              "JOIN DOCSADM.FOLDER F ON F.DOCNUMBER = FI.PARENT "
                              "JOIN DOCSADM.PROFILE FP ON FP.DOCNUMBER = F.DOCNUMBER "
                              "WHERE P.DOCNAME = '%1' AND FI.NODE_TYPE <> 'F'")
                   .arg(HostileDocument(i)));
      std::vector<std::vector<QString>> filed;
      std::copy_if(links.begin(), links.end(), std::back_inserter(filed),
                   [&](const auto& row) { return row[2] == path; });
      ASSERT_EQ(filed.size(), 1u) << "links: " << links.size();
      if (filedOnce) {
        EXPECT_EQ(links.size(), 1u);
      }
      EXPECT_EQ(filed[0][1], dm::LeftInColumn(text.Folder, kProfileNameLength, units));
      const auto parents = Rows(
          QStringLiteral("SELECT FI.DISPLAYNAME, FP.DOCNAME, F.PATH, F.DOCNUMBER FROM DOCSADM.FOLDER_ITEM FI "
                         "JOIN DOCSADM.FOLDER F ON F.DOCNUMBER = FI.PARENT "
                         "JOIN DOCSADM.PROFILE FP ON FP.DOCNUMBER = F.DOCNUMBER "
                         "WHERE FI.DOCNUMBER = %1 AND FI.NODE_TYPE = 'F'")
              .arg(filed[0][0]));
      ASSERT_EQ(parents.size(), 1u);
      EXPECT_EQ(parents[0][0], dm::LeftInColumn(text.Folder, kDisplayNameLength, units));
      EXPECT_EQ(parents[0][1], dm::LeftInColumn(HostileTopFolder(i), kProfileNameLength, units));
      EXPECT_EQ(parents[0][2], path);
      // A public top folder's root entry keeps the name as its link would.
      QStringList roots;
      for (const auto& row :
           Rows(QStringLiteral("SELECT DISPLAYNAME FROM DOCSADM.ROOT_OBJECT WHERE DOCNUMBER = %1")
                    .arg(parents[0][3])))
        roots << row[0];
      EXPECT_EQ(roots, HostilePublic(i)
                           ? QStringList{dm::LeftInColumn(HostileTopFolder(i), kDisplayNameLength, units)}
                           : QStringList());

      std::vector<std::vector<QString>> named;
      std::copy_if(workspaces.begin(), workspaces.end(), std::back_inserter(named),
                   [&](const auto& row) { return row[2] == text.Written; });
      ASSERT_EQ(named.size(), 1u);
      // The node is named by the name's first 13 characters, and so is the one property row that
      // marks it a workspace for the workspace tools, which holds nothing.
      const QString node = QStringLiteral("WS-") + LeftCharacters(text.Written, 13);
      EXPECT_EQ(named[0][1], node);
      QStringList names;
      QStringList marks;
      for (const auto& row :
           Rows(QStringLiteral("SELECT NAME, DATA FROM DOCSADM.REGISTRY WHERE ENTITYID = %1")
                    .arg(named[0][0]))) {
        if (row[0] == QLatin1String("NAME")) names << row[1];
        if (row[0] == node) marks << row[1];
      }
      EXPECT_EQ(names, QStringList{text.Written});
      EXPECT_EQ(marks, QStringList{QString()});
    }
  }

  // "Custom" runs the clean-up its client's name calls for, and nothing for an unnamed client.
  void Custom(const char* client) {
    state.Program.ClientName = QLatin1String(client);
    MNCustom_Click(state, ClientCleanupServices());
    state.Program.ClientName.clear();
  }

  // The menu commands that write, after the road, up to the run over the documents they queued
  // again: each given the rows real use leaves for it to work on, and judged by what it made of them.
  std::vector<Step> CommandSteps() {
    return {
        {"Export Rules and Settings",
         [&] {
           LayRule();
           MNAmbrellisExportToFile_Click(state);
         },
         [&] { return QFileInfo(admin.rulesFile).size() > 0; }},
        {"Import Rules and Settings",
         [&] {
           Scalar(QStringLiteral("DELETE FROM DOCSADM.TREL_SETTINGS WHERE SUB_KEY = 'CLIENTS'"));
           MNAmbrellisImportFromFile_Click(state);
         },
         [&] {
           return Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.TREL_SETTINGS "
                                       "WHERE SUB_KEY = 'CLIENTS' AND SECTION_KEY = 'RULE_TEMPLATE' "
                                       "AND CHAR_VAL = '%MATTER.CLIENT_ID.CLIENT_NAME%'")) == 1;
         }},
        {"Set Proxy Users (save, delete)",
         [&] {
           ProxyUsers proxies(state);
           const ProxyPair pair{QStringLiteral("JSMITH"), QStringLiteral("MJONES"), PersonId("JSMITH"),
                                PersonId("MJONES"), 2};
           EXPECT_TRUE(proxies.Save(pair, proxies.Load()));
           EXPECT_TRUE(proxies.Delete(pair));
           EXPECT_TRUE(proxies.Save(pair, {}));
         },
         [&] {
           return Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.TREL_PROXY "
                                       "WHERE PROXY_SOURCE = %1 AND PROXY_TARGET = %2")
                            .arg(PersonId("JSMITH"), PersonId("MJONES"))) > 0;
         }},
        {"Set Subscription Forms (save, delete)",
         [&] {
           SubscriptionForms forms(state);
           const SubscriptionPair pair{QStringLiteral("DOCS_USERS"), GroupId("DOCS_USERS"),
                                       QStringLiteral("DEF_PROF")};
           EXPECT_TRUE(forms.Save(pair, forms.Load()));
           EXPECT_TRUE(forms.Delete(pair));
           EXPECT_TRUE(forms.Save(pair, {}));
         },
         [&] {
           return Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.TREL_SETTINGS "
                                       "WHERE SECTION_KEY = 'SUBSCRIPTION' AND CHAR_VAL = 'DEF_PROF' "
                                       "AND INT_VAL = %1")
                            .arg(GroupId("DOCS_USERS"))) == 1;
         }},
        {"Sort & Fix Folders",
         [&] {
           brokenFolder = LayChainWithoutAHead();
           MNAmbrellisSortAndFix_Click(state);
         },
         [&] {
           return Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM "
                                       "WHERE PARENT = %1 AND ISFIRST = 'Y'")
                            .arg(brokenFolder)) == 1;
         }},
        {"Remove Duplicate Folders",
         [&] {
           duplicate = LayDuplicateFolder();
           MNAmbrellisCheckForDups_Click(state, FolderMergeServices());
         },
         [&] {
           // One folder of the name is left under the parent, holding both documents.
           const QString folders =
               QStringLiteral(
                   "SELECT FI.DOCNUMBER FROM DOCSADM.FOLDER_ITEM FI JOIN DOCSADM.PROFILE P "
                   "ON P.DOCNUMBER = FI.DOCNUMBER WHERE FI.PARENT = %1 AND P.DOCNAME = '%2'")
                   .arg(duplicate.Parent, SqlText(duplicate.Name));
           return Told(QStringLiteral(" 1 folder(s) removed")) &&
                  Count(QStringLiteral("SELECT COUNT(*) FROM (%1) F").arg(folders)) == 1 &&
                  Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM "
                                       "WHERE PARENT IN (%1) AND DOCNUMBER IN (%2, %3)")
                            .arg(folders, duplicate.Document, duplicate.Moved)) == 2;
         }},
        {"Remove Duplicate Spaces",
         [&] {
           LayDoubleSpacedFolder();
           MNRemoveDupSpaces_Click(state);
         },
         [&] {
           return Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROFILE WHERE DOCNAME LIKE '%  %'")) ==
                      0 &&
                  Count(QStringLiteral(
                      "SELECT COUNT(*) FROM DOCSADM.PROFILE WHERE DOCNAME = 'Smith and Jones'")) == 1;
         }},
        {"Set folder doctypes",
         [&] {
           mistyped = LayMistypedFolder();
           state.Program.ClientName = QStringLiteral("Garroden Volk");
           MNSetFolderDocTypes_Click(state);
           state.Program.ClientName.clear();
         },
         [&] {
           return Scalar(
                      QStringLiteral("SELECT T.TYPE_ID FROM DOCSADM.PROFILE P JOIN DOCSADM.DOCUMENTTYPES T "
                                     "ON T.SYSTEM_ID = P.DOCUMENTTYPE WHERE P.DOCNUMBER = %1")
                          .arg(mistyped),
                      kDocTypeLibrary) == QLatin1String("MEMO");
         }},
        {"Cleanup Workspaces",
         [&] {
           // An item that names its client's folder, as it was before the folder was filed anew.
           LayWorkspace(990400, "ALEE", QStringLiteral("**Moved Matters"), 1, kMovedFolder, kLibrary,
                        QStringLiteral("1"));
           MNCleanupWorkspaces_Click(state);
         },
         [&] {
           return Scalar(QStringLiteral("SELECT DATA FROM DOCSADM.REGISTRY WHERE SYSTEM_ID = 990426")) ==
                  Scalar(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.PROFILE WHERE DOCNAME = '%1'")
                             .arg(kMovedFolder));
         }},
        {"Remove Duplicate Workspaces",
         [&] {
           LayWorkspace(990200, "MJONES", QStringLiteral("**Twice Linked"), 2);
           MNRemoveDupWorkspaces_Click(state);
         },
         [&] {
           return Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.REGISTRY WHERE SYSTEM_ID IN (990220, "
                                       "990230)")) == 1;
         }},
        {"Custom: Vardo Workspace Cleanup",
         [&] {
           LayWorkspace(990100, "JSMITH", QStringLiteral("**Local Matters"), 1);
           Custom("Vardo LLP");
         },
         [&] {
           return Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.REGISTRY WHERE SYSTEM_ID = 990120")) ==
                  0;
         }},
        {"Custom: Morvel Kestrin Workspace Cleanup",
         [&] {
           admin.answers[QStringLiteral("Enter the name of the workspace to process")] =
               QStringLiteral("Client Matters");
           Custom("Morvel Kestrin");
         },
         [&] {
           return Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.REGISTRY "
                                       "WHERE NAME = 'NAME' AND DATA = 'Client Matters'")) > 0;
         }},
        {"Custom: Norvick Matter Cleanup",
         [&] {
           miscoded = LayMiscodedFolder();
           Custom("Norvick & Co");
         },
         [&] {
           const bool repointed =
               Scalar(
                   QStringLiteral("SELECT MATTER FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1").arg(miscoded)) ==
               QLatin1String("990501");
           Scalar(QStringLiteral("DELETE FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1").arg(miscoded));
           return repointed;
         }},
        {"Re-install Triggers",
         [&] {
           Scalar(QStringLiteral("UPDATE DOCSADM.DMSIM_TRIGGERS SET ENABLED = 0"));
           MNAmbrellisReInstallTriggers_Click(state);
         },
         [&] { return ProfileTriggerOn(); }},
        {"Toggle Trigger (off)", [&] { MNAmbrellisToggleTrigger_Click(state); },
         [&] { return !ProfileTriggerOn(); }},
        {"Toggle Trigger (on)", [&] { MNAmbrellisToggleTrigger_Click(state); },
         [&] { return ProfileTriggerOn(); }},
        {"Create Folder_Item Indexes",
         [&] {
           // Without the indexes the set-up made (on SQL Server): only the command can make them.
           for (const QString& index : kFolderItemIndexes)
             Scalar(QStringLiteral("DROP INDEX IF EXISTS DOCSADM.%1").arg(index));
           MNAmbrellisCreateIndexes_Click(state);
         },
         [&] {
           if (GetParam() == Engine::Oracle)
             return Told(QStringLiteral("not available for an Oracle database")) &&
                    FolderItemIndexes().isEmpty();
           const QStringList made = FolderItemIndexes();
           const QStringList wanted = {
               QStringLiteral("FOLDER_ITEM_TREL01 (DOCNUMBER, LIBRARY, PARENT, PARENT_LIBRARY)"),
               QStringLiteral("FOLDER_ITEM_TREL02 (PARENT, PARENT_LIBRARY, NEXT, LIBRARY)")};
           EXPECT_EQ(made, wanted);
           return made == wanted;
         }},
        {"Set Primary Libraries",
         [&] {
           LayLogins();
           pickers.lookups.push_back({QStringLiteral("DOCS_USERS")});
           MNAmbrellisSetPrimaryLib_Click(state, pickers);
         },
         [&] {
           return Count(
                      QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PEOPLE P JOIN DOCSADM.REMOTE_LIBRARIES R "
                                     "ON R.SYSTEM_ID = P.PRIMARY_LIB WHERE R.LIBRARY_NAME = '%1'")
                          .arg(kDocTypeLibrary)) > 0;
         }},
        {"Add Query documents to queue",
         [&] {
           memo = Scalar(
               QStringLiteral("SELECT MIN(DOCNUMBER) FROM DOCSADM.PROFILE WHERE DOCNAME LIKE 'Memo%'"));
           sim->Hooks().PickedDocuments = {{kLibrary, memo.toInt()}};
           MNAmbrellisAddQueryDocuments_Click(state);
         },
         [&] {
           return Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING WHERE SID = %1")
                            .arg(memo)) == 1;
         }},
        {"Add documents by Author",
         [&] {
           pickers.lookups.push_back({QStringLiteral("JSMITH")});
           pickers.dateRanges.push_back(Range("", ""));
           AddDocumentsToQueue(state, pickers, PeopleColumn::Author);
         },
         [&] {
           const int left = Unqueued(QStringLiteral(" AND P.AUTHOR = %1").arg(PersonId("JSMITH")));
           EXPECT_EQ(left, 0) << "documents of JSMITH not queued";
           return left == 0 && Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING")) > 1;
         }},
        {"Go! again", [&] { Go(); },
         [&] {
           const auto left = Rows(QStringLiteral("SELECT SID, STATUS FROM DOCSADM.NEEDS_FOLDERING"));
           EXPECT_EQ(left, (std::vector<std::vector<QString>>{})) << "documents left queued";
           return left.empty();
         }},
    };
  }

  // The commands that take the library's work apart, and its set-up again.
  std::vector<Step> ClosingSteps() {
    return {
        {"Add All documents to queue",
         [&] {
           pickers.dateRanges.push_back(Range("", ""));
           AddDocumentsToQueue(state, pickers, PeopleColumn::None);
         },
         [&] { return Unqueued() == 0; }},
        {"Remove all documents from queue", [&] { MNAmbrellisRemoveAllDocs_Click(state); },
         [&] { return Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING")) == 0; }},
        {"Clear Folders from Library", [&] { MNAmbrellisClearLibrary_Click(state, LibraryClearServices()); },
         [&] {
           return Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER WHERE PATH LIKE 'AMBRELLIS%'")) ==
                  0;
         }},
        {"Remove Rules and Settings", [&] { MNAmbrellisRemoveRules_Click(state, rulesWindow); },
         [&] {
           return Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.TREL_SETTINGS "
                                       "WHERE SECTION_KEY LIKE 'RULE%'")) == 0;
         }},
        {"Remove a Library", [&] { MNAmbrellisRemove_Click(state); }, [&] { return !QueueTableExists(); }},
        {"Setup a Library again", [&] { MNAmbrellisSetup_Click(state); }, [&] { return QueueTableExists(); }},
    };
  }

  int Count(const QString& sql) { return Scalar(sql).toInt(); }

  // The documents (not folders) that are not queued, of those the condition on P leaves.
  int Unqueued(const QString& condition = QString()) {
    return Count(QStringLiteral(
                     "SELECT COUNT(*) FROM DOCSADM.PROFILE P JOIN DOCSADM.APPS A "
                     "ON A.SYSTEM_ID = P.APPLICATION WHERE A.APPLICATION <> 'FOLDER'%1 "
                     "AND P.DOCNUMBER NOT IN (SELECT SID FROM DOCSADM.NEEDS_FOLDERING WHERE SID IS NOT NULL)")
                     .arg(condition));
  }

  bool QueueTableExists() {
    return sim->Session()
        ->Database(kLibrary)
        ->Run(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING"))
        .Ok;
  }

  // The folder-link indexes of FOLDER_ITEM that the library holds, each with its columns in order:
  // "FOLDER_ITEM_TREL01 (DOCNUMBER, LIBRARY, PARENT, PARENT_LIBRARY)".
  QStringList FolderItemIndexes() {
    QStringList indexes;
    for (const QString& index : kFolderItemIndexes) {
      const auto columns = sim->Session()->Database(kLibrary)->Run(
          QStringLiteral("SELECT name FROM pragma_index_info('%1', 'DOCSADM') ORDER BY seqno").arg(index));
      EXPECT_TRUE(columns.Ok) << columns.Message.toStdString();
      QStringList names;
      for (const auto& row : columns.Rows) names << row[0].toString();
      if (!names.isEmpty()) indexes << index + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + u')';
    }
    return indexes;
  }

  // Whether the trigger that queues the documents saved is there and enabled.
  bool ProfileTriggerOn() {
    return Count(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.DMSIM_TRIGGERS "
                                "WHERE UPPER(NAME) = '%1' AND ENABLED = 1")
                     .arg(kProfileTrigger)) == 1;
  }

  // A folder of two documents whose links have lost the mark of the chain's head; gives the folder.
  QString LayChainWithoutAHead() {
    const QString folder = Scalar(QStringLiteral(
        "SELECT MIN(PARENT) "
        "FROM (SELECT PARENT FROM DOCSADM.FOLDER_ITEM WHERE NODE_TYPE <> 'F' GROUP BY PARENT HAVING COUNT(*) > 1) "
        "F"));
    Scalar(QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET ISFIRST = 'N' WHERE PARENT = %1").arg(folder));
    return folder;
  }

  // A second folder of the name of a filed document's folder, of the same rule, beside it in its
  // parent's chain, holding a document of its own.
  struct Duplicate {
    QString Parent;
    QString Name;
    QString Document;  // filed in the first folder
    QString Moved;     // filed in the second
  };
  Duplicate LayDuplicateFolder() {
    Duplicate d;
    const auto filed = Rows(QStringLiteral(
        "SELECT MIN(FI.DOCNUMBER), FF.PARENT, P.DOCNAME, F.PATH FROM DOCSADM.FOLDER_ITEM FI "
        "JOIN DOCSADM.FOLDER_ITEM FF ON FF.DOCNUMBER = FI.PARENT AND FF.NODE_TYPE = 'F' "
        "JOIN DOCSADM.PROFILE P ON P.DOCNUMBER = FI.PARENT JOIN DOCSADM.FOLDER F ON F.DOCNUMBER = FI.PARENT "
        "WHERE FI.NODE_TYPE <> 'F' GROUP BY FF.PARENT, P.DOCNAME, F.PATH"));
    EXPECT_FALSE(filed.empty());
    if (filed.empty()) return d;
    // The folder is the first one's twin; its document one a user saved, with the same values.
    SaveDocument(QStringLiteral("Moved memo"), 1);
    d = {filed[0][1], filed[0][2], filed[0][0],
         Scalar(QStringLiteral("SELECT MAX(DOCNUMBER) FROM DOCSADM.PROFILE WHERE DOCNAME = 'Moved memo'"))};
    Scalar(QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, "
                          "ITEM_TYPE) VALUES (990700, 990700, '%1', "
                          "(SELECT SYSTEM_ID FROM DOCSADM.APPS WHERE APPLICATION = 'FOLDER'), 'F')")
               .arg(SqlText(d.Name)));
    Scalar(QStringLiteral(
               "INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER, PATH) VALUES (990700, 990700, '%1')")
               .arg(SqlText(filed[0][3])));
    Scalar(
        QStringLiteral("INSERT INTO DOCSADM.SECURITY (THING, PERSONORGROUP, ACCESSRIGHTS) SELECT %1, "
                       "PERSONORGROUP, ACCESSRIGHTS FROM DOCSADM.SECURITY WHERE THING = %2")
            .arg(QStringLiteral("990700"), Scalar(QStringLiteral("SELECT PARENT FROM DOCSADM.FOLDER_ITEM "
                                                                 "WHERE DOCNUMBER = %1 AND NODE_TYPE <> 'F'")
                                                      .arg(d.Document))));
    // The new folder's link at the end of the parent's chain, and the document as its one item.
    const QString tail = Scalar(QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.FOLDER_ITEM "
                                               "WHERE PARENT = %1 AND (\"NEXT\" = 0 OR \"NEXT\" IS NULL)")
                                    .arg(d.Parent));
    Scalar(QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET \"NEXT\" = 990701 WHERE SYSTEM_ID = %1").arg(tail));
    Scalar(QStringLiteral("INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, "
                          "LIBRARY, DISPLAYNAME, NODE_TYPE, \"NEXT\", ISFIRST) SELECT 990701, PARENT, "
                          "PARENT_LIBRARY, 990700, LIBRARY, '%1', 'F', 0, 'N' FROM DOCSADM.FOLDER_ITEM "
                          "WHERE SYSTEM_ID = %2")
               .arg(SqlText(d.Name), tail));
    Scalar(QStringLiteral("INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, DOCNUMBER, "
                          "LIBRARY, DISPLAYNAME, NODE_TYPE, \"NEXT\", ISFIRST) SELECT 990711, 990700, "
                          "PARENT_LIBRARY, %2, LIBRARY, 'Moved memo', 'D', 0, 'Y' FROM DOCSADM.FOLDER_ITEM "
                          "WHERE SYSTEM_ID = %1")
               .arg(tail, d.Moved));
    return d;
  }

  // Each step run in turn: none sends a statement the engine refused.
  void RunSteps(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      SCOPED_TRACE(step.Name);
      EXPECT_EQ(Refused(step), QStringList());
    }
  }

  QTemporaryDir dir;
  size_t stepStart = 0;
  // What the steps laid, for their checks.
  QString brokenFolder;
  Duplicate duplicate;
  int mistyped = 0;
  int miscoded = 0;
  QString memo;
  QString sessionPath;
  std::unique_ptr<dmsim::Simulator> sim;
  std::unique_ptr<SettingsStore> settings;
  SharedState state;
  FakeUi ui;
  GoingOnAdministrator admin;
  ScriptedPickers pickers;
  RulesRemovalWindow rulesWindow;
};

TEST_P(AcceptedStatements, EveryMenuCommandThatWritesSendsOnlyStatementsTheEngineTakes) {
  RunSteps(
      {{"the demo's road: Setup a Library, documents saved, Go!", [&] { Road(); }, [&] { return Wrote(); }}});
  RunSteps(CommandSteps());
  RunSteps(ClosingSteps());
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kLibrary), QStringList());
}

// Names and values users type, each a text the program's own forms could mistake, stored as they were
// written through a run of the program itself and every menu command after it, on either engine.
TEST_P(AcceptedStatements, HostileNamesAndValuesAreStoredAsWrittenByTheRunAndTheMenuCommands) {
  ASSERT_NO_FATAL_FAILURE(Road());
  ASSERT_NO_FATAL_FAILURE(LayHostileRulesAndDocuments());
  // The run leaves out the library that is never set up.
  settings->SaveSetting(kProductName, QStringLiteral("Libraries"), kDocTypeLibrary, FlagText(false));
  ASSERT_TRUE(settings->Sync());
  QString log;
  ASSERT_EQ(RunProgram(&log), 0) << log.toStdString();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING")), QStringLiteral("0"));
  EXPECT_TRUE(log.contains(QStringLiteral("folder(s) added with 0 error(s).")));
  // The log names each rule and workspace as written, a backslash and a tab escaped.
  const auto shown = [](const QString& text) {
    return QString(text).replace(u'\\', QStringLiteral("\\\\")).replace(u'\t', QStringLiteral("\\t"));
  };
  for (size_t i = 0; i < HostileTexts().size(); ++i) {
    EXPECT_TRUE(log.contains(QStringLiteral("for rule \"") + shown(HostileRule(i).toUpper()) + u'"'))
        << HostileRule(i).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Workspace \"") + shown(HostileTexts()[i].Written) +
                             QStringLiteral("\" successfully created for user ")))
        << HostileTexts()[i].Written.toStdString();
  }
  {
    SCOPED_TRACE("after the run");
    ExpectHostileTextsAsWritten(true);
  }
  RunSteps(CommandSteps());
  {
    SCOPED_TRACE("after the menu commands and the run over the documents they queued again");
    ExpectHostileTextsAsWritten(false);
  }
  RunSteps(ClosingSteps());
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kLibrary), QStringList());
}

// "Remove Duplicate Folders" on a library the road left: its folder repair names the root objects and
// the unnamed folder links after their profiles, and each folder's profile after its first link, on
// either engine, and the command ends without errors every time.
TEST_P(AcceptedStatements, RemoveDuplicateFoldersRepairsAFiledLibraryWithoutErrors) {
  ASSERT_NO_FATAL_FAILURE(Road());
  const QString folder = Scalar(QStringLiteral(
      "SELECT MIN(F.DOCNUMBER) FROM DOCSADM.FOLDER F JOIN DOCSADM.FOLDER_ITEM FI ON FI.DOCNUMBER = F.DOCNUMBER "
      "WHERE F.PATH LIKE 'AMBRELLIS%'"));
  const QString named = Scalar(QStringLiteral(
      "SELECT MAX(F.DOCNUMBER) FROM DOCSADM.FOLDER F JOIN DOCSADM.FOLDER_ITEM FI ON FI.DOCNUMBER = F.DOCNUMBER "
      "WHERE F.PATH LIKE 'AMBRELLIS%'"));
  ASSERT_FALSE(folder.isEmpty());
  ASSERT_NE(folder, named);
  const auto exec = [&](const QString& sql) {
    EXPECT_TRUE(sim->Session()->Database(kLibrary)->Run(sql).Ok) << sql.toStdString();
  };
  exec(QStringLiteral(
           "INSERT INTO DOCSADM.ROOT_OBJECT (SYSTEM_ID, DOCNUMBER, DISPLAYNAME, NODE_TYPE, LIBRARY) "
           "VALUES (990001, %1, 'stale', 'F', 0)")
           .arg(folder));
  exec(QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET DISPLAYNAME = NULL WHERE DOCNUMBER = %1").arg(folder));
  exec(QStringLiteral("UPDATE DOCSADM.FOLDER_ITEM SET DISPLAYNAME = 'Renamed' WHERE DOCNUMBER = %1")
           .arg(named));
  const QString name =
      Scalar(QStringLiteral("SELECT DOCNAME FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1").arg(folder));

  for (const char* pass : {"first", "again"}) {
    SCOPED_TRACE(pass);
    admin.boxes.clear();
    MNAmbrellisCheckForDups_Click(state, FolderMergeServices());
    ASSERT_FALSE(admin.boxes.isEmpty());
    EXPECT_TRUE(
        admin.boxes.back().startsWith(QLatin1String("Finished processing duplicate folder item(s)")) &&
        admin.boxes.back().endsWith(QLatin1String(" 0 error(s).")))
        << admin.boxes.back().toStdString();
  }
  EXPECT_EQ(Scalar(QStringLiteral("SELECT DISPLAYNAME FROM DOCSADM.ROOT_OBJECT WHERE SYSTEM_ID = 990001")),
            name);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT MIN(DISPLAYNAME) FROM DOCSADM.FOLDER_ITEM WHERE DOCNUMBER = %1")
                       .arg(folder)),
            name);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT DOCNAME FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1").arg(named)),
            QStringLiteral("Renamed"));
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kLibrary), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Engines, AcceptedStatements, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           return std::string(info.param == Engine::Oracle ? "Oracle" : "SqlServer");
                         });

}  // namespace
}  // namespace amb::test
