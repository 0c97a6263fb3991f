#pragma once
// Simulated libraries fit for the rules editor (settings and queue tables in place), with rules
// stored in the first one, and the editor's state over the rules loaded from it.
#include "LibraryFixture.h"
#include "common/library/LibraryConnection.h"
#include "common/library/SettingsTable.h"
#include "editor/EditorOwner.h"
#include "editor/RuleBinding.h"
#include "editor/RulesSave.h"
#include "editor/SelectionMarks.h"

namespace amb::test {

inline const QString kLibA = QStringLiteral("LIBA");
inline const QString kLibB = QStringLiteral("LIBB");

// The main window as the editor sees it, counting what it is asked.
class RecordingOwner : public EditorOwner {
 public:
  void ShowMainWindow() override { ++shown; }
  void RebuildMainLibraryTree() override { ++rebuilt; }
  int shown = 0;
  int rebuilt = 0;
};

class EditorFixture : public LibraryFixture {
 protected:
  // Libraries A (SQL Server) and B (Oracle) with both tables; A holds two rules and its settings.
  // Libraries listed after those two are left without the system's tables.
  void StartLibraries(const std::function<void(dmsim::SessionConfig&)>& adjust = {},
                      std::vector<std::pair<QString, Engine>> libraries = {{kLibA, Engine::SqlServer},
                                                                           {kLibB, Engine::Oracle}}) {
    StartSession(libraries, adjust);
    SharedState setup;
    setup.Ui = &ui;
    setup.Settings = &settings;
    setup.Program.LogFilePath = state.Program.LogFilePath;
    LogOn(setup);
    for (const auto& library : libraries) {
      if (library.first != kLibA && library.first != kLibB) continue;
      ASSERT_TRUE(ConnectLibrary(setup, library.first));
      ASSERT_TRUE(SetupSettingsTable(setup));
      Exec(library.first, QStringLiteral("CREATE TABLE DOCSADM.NEEDS_FOLDERING (DOCNUMBER INT NULL)"));
    }
    StoreRule(kLibA, QStringLiteral("DEFAULT"), 1, QStringLiteral("%APPLICATION.APPLICATION% <> 'FOLDER'"),
              QStringLiteral("%LIBRARY% %\\% %AUTHOR.USER_ID%"));
    StoreRule(kLibA, QStringLiteral("TAX"), 2, QStringLiteral("%DOCUMENTTYPE.TYPE_ID% = 'TAX'"),
              QStringLiteral("TAX %\\% %CLIENT.CLIENT_ID%"));
    Exec(kLibA,
         QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL, "
                        "INT_VAL, KEY_TYPE) VALUES ('AMBRELLIS', 'SETTINGS', 'EMAIL_SERVER', "
                        "'mail.firm', NULL, 1)"));
    ASSERT_TRUE(ConnectLibrary(state, kLibA));
    for (int k = 1; k <= state.Rules.RuleCount; ++k) editor.RuleList << state.Rules.RulesArray[k][RuleName];
    editor.ShownRule = state.Rules.RuleCount > 0 ? 1 : 0;
    ClearLog();
  }

  void StoreRule(const QString& library, const QString& name, int position, const QString& criteria,
                 const QString& templ) {
    const QString insert = QStringLiteral(
        "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, CHAR_VAL, INT_VAL, KEY_TYPE) "
        "VALUES ('AMBRELLIS', '%1', '%2', '%3', %4, 1)");
    Exec(library, insert.arg(QStringLiteral("RULE_VALUES"), name, QString(criteria).replace(u'\'', "''"),
                             QString::number(position)));
    Exec(library, insert.arg(QStringLiteral("RULE_TEMPLATE"), name, templ, QString::number(position)));
  }

  // A library's 'AMBRELLIS' rows, in one order.
  std::vector<std::vector<QString>> SystemRowValues(const QString& library) {
    return Query(library, QStringLiteral("SELECT SECTION_KEY, SUB_KEY, CHAR_VAL, INT_VAL, KEY_TYPE "
                                         "FROM DOCSADM.TREL_SETTINGS WHERE MASTER_KEY = 'AMBRELLIS' ORDER "
                                         "BY SECTION_KEY, SUB_KEY"))
        .Values;
  }

  QStringList SystemRows(const QString& library) {
    QStringList lines;
    for (const auto& row : SystemRowValues(library)) lines << QStringList(row.begin(), row.end()).join(u'|');
    return lines;
  }

  // The tree as the editor lists it: every library with every rule in memory.
  std::vector<SaveLibraryNode> Selection(bool bChecked) {
    std::vector<SaveLibraryNode> nodes{{kLibA, true, {}}, {kLibB, bChecked, {}}};
    for (SaveLibraryNode& node : nodes)
      for (const QString& rule : ListedRuleNames(state)) node.Rules.push_back({rule, true});
    return nodes;
  }

  GeneralSettingsForm General() {
    GeneralSettingsForm form;
    form.ProfileExcludeColumn = QStringLiteral("***NONE***");
    form.DefaultWorkspace = QStringLiteral("O'Brien's cases");
    form.EmailServer = QStringLiteral("mail.firm");
    form.DefaultFolderLibrary = QStringLiteral("***NONE***");
    form.MaxItemsToSort = QStringLiteral("250 items");
    form.ContinueOnMove = 1;
    form.PeopleWsColumn = QStringLiteral("***NONE***");
    form.PeopleWsValue = QStringLiteral("ignored");
    return form;
  }

  RuleEditorState editor;
};

}  // namespace amb::test
