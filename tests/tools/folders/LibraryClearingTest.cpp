// Clearing a library of the system's folders: what goes and what stays, the refusals that change
// nothing, and the folders the DM API refuses to save or delete.
#include "FolderFixture.h"
#include "common/sql/TableProbes.h"
#include "platform/dmsim/SessionConfig.h"
#include "tools/folders/LibraryClearing.h"
#include "tools/workspaces/ClearedFolderLinks.h"

namespace amb::test {
namespace {

class LibraryClearing : public FolderFixture {
 protected:
  // MAINLIB, chosen in the library dialog; `createFolder` is the user's "User.CreateFolder" right.
  void Start(bool createFolder = true, bool settingsTable = true) {
    StartSession({{kMainLib, Engine::SqlServer}, {kDocLib, Engine::SqlServer}}, [&](dmsim::SessionConfig&
                                                                                        config) {
      config.ChooseLibrary = kMainLib;
      for (auto& library : config.Libraries) {
        std::erase_if(library.UserProperties,
                      [](const auto& property) { return property.first.startsWith(QLatin1String("User.")); });
        library.UserProperties.push_back({QStringLiteral("User.ManageRootFolders"), QStringLiteral("True")});
        library.UserProperties.push_back({QStringLiteral("User.CreateFolder"),
                                          createFolder ? QStringLiteral("True") : QStringLiteral("False")});
      }
    });
    if (settingsTable)
      Exec(kMainLib, QStringLiteral("CREATE TABLE DOCSADM.TREL_SETTINGS (MASTER_KEY VARCHAR(20))"));
    ASSERT_TRUE(ConnectLibrary(state, kDocLib));
    ASSERT_TRUE(ConnectLibrary(state, kMainLib));
  }

  // System folders 100 and 120 (120 filed in 100), migration folder 110, user folder 130;
  // documents 901 in 100 and 902 in 110 and 130.
  void LayFolders() {
    AddFolder(kMainLib, 100, QStringLiteral("Clients"), QStringLiteral("AMBRELLIS CLIENTS"));
    AddFolder(kMainLib, 110, QStringLiteral("Old"), QStringLiteral("Ambrellis Migration OLD"));
    AddFolder(kMainLib, 120, QStringLiteral("Smith"), QStringLiteral("AMBRELLIS CLIENTS SMITH"));
    AddFolder(kMainLib, 130, QStringLiteral("Mine"));
    AddDocument(kMainLib, 901, QStringLiteral("Memo"));
    AddDocument(kMainLib, 902, QStringLiteral("Letter"));
    AddLink(kMainLib, 1, 100, 901, QStringLiteral("Memo"), 2, QStringLiteral("Y"));
    AddLink(kMainLib, 2, 100, 120, QStringLiteral("Smith"), 0, QStringLiteral("N"), 0, 0,
            QStringLiteral("F"));
    AddLink(kMainLib, 3, 110, 902, QStringLiteral("Letter"), 0, QStringLiteral("Y"));
    AddLink(kMainLib, 4, 130, 902, QStringLiteral("Letter"), 0, QStringLiteral("Y"));
    // DOCLIB files its document 950 in folders 100 and 110 of MAINLIB, and folder 120 in its own 500.
    const int mainInDoc = RemoteId(kDocLib, kMainLib);
    AddDocument(kDocLib, 950, QStringLiteral("Brief"));
    AddFolder(kDocLib, 500, QStringLiteral("Theirs"));
    AddLink(kDocLib, 21, 100, 950, QStringLiteral("Brief"), 0, QStringLiteral("Y"), mainInDoc);
    AddLink(kDocLib, 22, 110, 950, QStringLiteral("Brief"), 0, QStringLiteral("Y"), mainInDoc);
    AddLink(kDocLib, 23, 500, 120, QStringLiteral("Smith"), 0, QStringLiteral("Y"), 0, mainInDoc,
            QStringLiteral("F"));
  }

  ClearServices Services() {
    ClearServices services;
    services.RemoveLinks = RemoveClearedFolderLinks;
    return services;
  }
  QStringList LinksIn(const QString& library) {
    QStringList ids;
    for (const auto& row :
         Query(library, QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.FOLDER_ITEM ORDER BY SYSTEM_ID"))
             .Values)
      ids << row[0];
    return ids;
  }

  QStringList Numbers(const QString& sql) {
    QStringList numbers;
    for (const auto& row : Query(kMainLib, sql).Values) numbers << row[0];
    return numbers;
  }

  // Every row of the tables the command may change.
  QStringList Snapshot() {
    QStringList rows;
    for (const char* table : {"PROFILE", "FOLDER", "FOLDER_ITEM"})
      for (const auto& row :
           Query(kMainLib,
                 QStringLiteral("SELECT * FROM DOCSADM.%1 ORDER BY SYSTEM_ID").arg(QLatin1String(table)))
               .Values)
        rows << QLatin1String(table) + u':' + QStringList(row.begin(), row.end()).join(u'|');
    return rows;
  }
};

TEST_F(LibraryClearing, RemovesTheSystemFoldersAndKeepsMigrationFoldersWhenAsked) {
  Start();
  LayFolders();
  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok})
    dialogs.Expect(answer);
  EXPECT_TRUE(ClearLibraryFolders(state, Services()));

  EXPECT_EQ(Numbers(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.PROFILE ORDER BY DOCNUMBER")),
            (QStringList{"110", "130", "901", "902"}));
  // The other library keeps only its link into the migration folder that stayed.
  EXPECT_EQ(LinksIn(kDocLib), (QStringList{"22"}));
  EXPECT_EQ(Numbers(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.FOLDER ORDER BY DOCNUMBER")),
            (QStringList{"110", "130"}));
  EXPECT_EQ(Numbers(QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.FOLDER_ITEM ORDER BY SYSTEM_ID")),
            (QStringList{"3", "4"}));
  ASSERT_EQ(dialogs.boxes.size(), 4u);
  EXPECT_EQ(dialogs.boxes[2].text,
            QStringLiteral("Do you want to remove the 1 folder(s) created with Ambrellis Migration?"));
  EXPECT_TRUE(dialogs.boxes[3].text.startsWith(QStringLiteral(
      "Library MAINLIB folder information has been cleared. A total of 2 row(s) were removed or updated. ")));
  EXPECT_EQ(ui.texts.value(QStringLiteral("LabelTotal")), QString());
  EXPECT_FALSE(state.Run.RunFlag);
}

struct Refusal {
  const char* name;
  bool createFolder;
  bool settingsTable;
  std::vector<BoxAnswer> answers;
  const char* lastBox;  // empty: no box after the answered ones
};

class LibraryClearingRefusal : public LibraryClearing, public ::testing::WithParamInterface<Refusal> {};

TEST_P(LibraryClearingRefusal, LeavesTheTablesUnchanged) {
  const Refusal& c = GetParam();
  Start(c.createFolder, c.settingsTable);
  LayFolders();
  AddLink(kMainLib, 9, 0, 901, QStringLiteral("Stray"), 0, QStringLiteral("Y"));
  const QStringList before = Snapshot();
  for (BoxAnswer answer : c.answers) dialogs.Expect(answer);
  EXPECT_FALSE(ClearLibraryFolders(state, {}));
  EXPECT_EQ(Snapshot(), before);
  if (*c.lastBox) {
    EXPECT_EQ(dialogs.boxes.back().text, QString::fromLatin1(c.lastBox));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, LibraryClearingRefusal,
    ::testing::Values(
        Refusal{"FirstQuestionDeclined", true, true, {BoxAnswer::No}, ""},
        Refusal{"NoFolderRights",
                false,
                true,
                {BoxAnswer::Yes, BoxAnswer::Ok},
                "Error: DMADMIN does not have rights to manage folders in library MAINLIB"},
        Refusal{
            "NoSettingsTable",
            true,
            false,
            {BoxAnswer::Yes, BoxAnswer::Ok},
            "You must create the TREL_SETTINGS table in library MAINLIB before you can clear folders in that "
            "library."},
        Refusal{"LastChanceDeclined",
                true,
                true,
                {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Ok},
                "Wise choice!"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(LibraryClearing, RefusedDeletesFallBackToSqlAndFailedSavesKeepTheFolder) {
  Start();
  AddFolder(kMainLib, 200, QStringLiteral("Kept"), QStringLiteral("AMBRELLIS KEPT"));
  AddFolder(kMainLib, 100, QStringLiteral("Gone"), QStringLiteral("AMBRELLIS GONE"));
  AddDocument(kMainLib, 901, QStringLiteral("Memo"));
  AddLink(kMainLib, 1, 200, 901, QStringLiteral("Memo"), 0, QStringLiteral("Y"));
  AddLink(kMainLib, 2, 100, 901, QStringLiteral("Memo"), 0, QStringLiteral("Y"));
  const int mainInDoc = RemoteId(kDocLib, kMainLib);
  AddDocument(kDocLib, 950, QStringLiteral("Brief"));
  AddLink(kDocLib, 21, 200, 950, QStringLiteral("Brief"), 0, QStringLiteral("Y"), mainInDoc);
  AddLink(kDocLib, 22, 100, 950, QStringLiteral("Brief"), 0, QStringLiteral("Y"), mainInDoc);
  Hooks().FailNextSave(4711, QStringLiteral("save refused"));    // folder 200, handled first
  Hooks().FailNextDelete(77, QStringLiteral("delete refused"));  // folder 100
  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok}) dialogs.Expect(answer);
  EXPECT_TRUE(ClearLibraryFolders(state, Services()));

  EXPECT_EQ(Numbers(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.PROFILE ORDER BY DOCNUMBER")),
            (QStringList{"200", "901"}));
  EXPECT_EQ(Numbers(QStringLiteral("SELECT DOCNUMBER FROM DOCSADM.FOLDER ORDER BY DOCNUMBER")),
            (QStringList{"200"}));
  EXPECT_TRUE(Logged(QStringLiteral("Error: (4711) - save refused")));
  EXPECT_TRUE(Logged(QStringLiteral("Error #77 - delete refused: cannot delete profiled item  #100")));
  EXPECT_TRUE(dialogs.boxes.back().text.contains(QStringLiteral("A total of 1 row(s)")));
  // The folder that stayed keeps its links elsewhere.
  EXPECT_EQ(LinksIn(kDocLib), (QStringList{"21"}));
}

}  // namespace
}  // namespace amb::test
