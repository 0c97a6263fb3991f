// Metadata synchronisation between a folder and an item filed in it: which pass copies which
// column, for a document, a sub-folder and a queued folder item.
#include "FolderFixture.h"
#include "filing/SyncData.h"

namespace amb::test {
namespace {

// Fixture for the tests below: it seeds the same three profiles into both libraries and reads four
// profile columns back, so each case can compare a whole row as one string.
class SyncDataTest : public FolderFixture {
 protected:
  // Every test in this suite runs its libraries on the SQL Server engine.
  void SetUp() override { StartLibraries(Engine::SqlServer); }

  // The parent folder 100, its sub-folder 110 and the document 200, in `library`.
  void Seed(const QString& library) {
    // Rows for 100, 110 and 200 are deleted before they are added again. Each case can then call
    // Seed afresh and start from the same values, not from what the previous case's SyncData
    // wrote.
    for (const char* table : {"PROFILE", "FOLDER"})
      Exec(library, QStringLiteral("DELETE FROM DOCSADM.%1 WHERE DOCNUMBER IN (100, 110, 200)")
                        .arg(QLatin1String(table)));
    AddFolder(library, 100, QStringLiteral("Clients"));
    AddFolder(library, 110, QStringLiteral("Acme"));
    AddDocument(library, 200, QStringLiteral("Memo"));
    // Only the parent and the document get values. Sub-folder 110 keeps empty columns, so anything
    // seen in 110 afterwards was copied into it.
    Set(library, 100,
        QStringLiteral("CUSTOM1 = 'Folder one', CUSTOM2 = 'Folder two', ABSTRACT = 'Folder note'"));
    Set(library, 200, QStringLiteral("CUSTOM1 = 'Memo one', PD_ADDRESSEE = 'Ann', ABSTRACT = 'Memo note'"));
  }
  // `assignments` is placed into the statement as given, so it must be a ready SET list such as
  // "AUTHOR = 22".
  void Set(const QString& library, int docnumber, const QString& assignments) {
    Exec(library, QStringLiteral("UPDATE DOCSADM.PROFILE SET %1 WHERE DOCNUMBER = %2")
                      .arg(assignments, QString::number(docnumber)));
  }
  // CUSTOM1|CUSTOM2|PD_ADDRESSEE|ABSTRACT of a profile.
  QString Values(const QString& library, int docnumber) {
    // The four values are joined with '|' and an empty column leaves an empty field. For example,
    // "Memo one||Ann|Memo note" means CUSTOM2 is empty.
    const Rows rows = Query(library, QStringLiteral("SELECT CUSTOM1, CUSTOM2, PD_ADDRESSEE, ABSTRACT "
                                                    "FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1")
                                         .arg(docnumber));
    return QStringList{rows.Value(0, 0), rows.Value(0, 1), rows.Value(0, 2), rows.Value(0, 3)}.join(u'|');
  }
};

// Each case reseeds both libraries, sets the process state, then runs SyncData with parent folder
// 100 in the main library. Both the folder and the item are then compared column by column.
TEST_F(SyncDataTest, PassesCopyWhatTheirRulesAllow) {
  const struct {
    const char* Title;
    int Docnumber;
    QString DocumentLibrary;
    const char* DocType;
    int Rule;
    int InProcess;  // the document in process, in DOCLIB when the item is there, else in MAINLIB
    const char* Client;
    const char* Excluded;
    QString Folder;  // the parent folder's values afterwards
    QString Item;    // the item's values afterwards
  } cases[] = {
      {"a document the pipeline files: nothing copied", 200, kMainLib, "P", 1, 200, "", "",
       QStringLiteral("Folder one|Folder two||Folder note"), QStringLiteral("Memo one||Ann|Memo note")},
      {"the same for the HOLDAR client, whose folder takes the document's empty values", 200, kMainLib, "P",
       1, 200, "HOLDAR LLP", "", QStringLiteral("Folder one|Folder two|Ann|Folder note"),
       QStringLiteral("Memo one||Ann|Memo note")},
      {"a sub-folder: the document first, then the parent, never the abstract", 110, kMainLib, "F", 1, 200,
       "", "", QStringLiteral("Folder one|Folder two||Folder note"),
       QStringLiteral("Memo one|Folder two|Ann|")},
      {"an excluded column is left alone", 110, kMainLib, "F", 1, 200, "", "CUSTOM1",
       QStringLiteral("Folder one|Folder two||Folder note"), QStringLiteral("|Folder two|Ann|")},
      {"a queued folder item: the document fills the folder, the folder's values win", 200, kMainLib, "FI", 0,
       0, "", "", QStringLiteral("Folder one|Folder two|Ann|Folder note"),
       QStringLiteral("Folder one|Folder two|Ann|Memo note")},
      // The document in process has the item's number in another library: it is not the item.
      {"an item of another library with the document's number", 200, kDocLib, "P", 1, 200, "", "",
       QStringLiteral("Folder one|Folder two||Folder note"),
       QStringLiteral("Memo one|Folder two|Ann|Memo note")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    // Both libraries are seeded because the item may live in kDocLib while its parent stays in
    // kMainLib.
    Seed(kMainLib);
    Seed(kDocLib);
    state.Pipeline.CurrentDocNumber = c.InProcess;
    // The document in process is always placed in the main library. In the last case the item's
    // number matches it, but its library does not.
    state.Pipeline.CurrentDocLibrary = kMainLib;
    state.Program.ClientName = QString::fromUtf8(c.Client);
    // The list holds an empty entry ahead of the excluded column's name.
    state.Caches.ExcludeList = QStringList{QString(), QString::fromUtf8(c.Excluded)};
    // The count is 1 only when a name is given, because an empty Excluded string begins with its
    // terminating zero.
    state.Caches.ExcludeListCount = *c.Excluded ? 1 : 0;
    EXPECT_TRUE(
        SyncData(state, 100, c.Docnumber, kMainLib, c.DocumentLibrary, QString::fromUtf8(c.DocType), c.Rule));
    EXPECT_EQ(Values(kMainLib, 100), c.Folder);
    EXPECT_EQ(Values(c.DocumentLibrary, c.Docnumber), c.Item);
    // After every case, including the one that opens kDocLib, the connection is back on the main
    // library.
    EXPECT_EQ(ConnectedLibraryName(), kMainLib);
  }
}

TEST_F(SyncDataTest, SourcesDecideAuthorAndType) {
  Seed(kMainLib);
  Set(kMainLib, 100, QStringLiteral("AUTHOR = 22"));  // MJONES
  Set(kMainLib, 110, QStringLiteral("AUTHOR = 21"));  // JSMITH
  Set(kMainLib, 200, QStringLiteral("AUTHOR = 21, TYPIST = 23"));
  state.Pipeline.CurrentDocNumber = 200;
  state.Pipeline.CurrentDocLibrary = kMainLib;
  // Rule 1 is the rule passed to SyncData below, so only that rule's author source changes.
  state.Rules.RulesArray[1][RuleAuthorSource] = QStringLiteral("Typist");
  // The document in process takes its typist as author; the sub-folder takes the parent's author.
  EXPECT_TRUE(SyncData(state, 100, 200, kMainLib, kMainLib, QStringLiteral("P"), 1));
  // Document 200 had author 21 and typist 23. It now has 23, because it is the document in
  // process.
  EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT AUTHOR FROM DOCSADM.PROFILE WHERE DOCNUMBER = 200")),
            QStringLiteral("23"));
  EXPECT_TRUE(SyncData(state, 100, 110, kMainLib, kMainLib, QStringLiteral("F"), 1));
  // The sub-folder takes the parent's 22, not document 200's 21.
  EXPECT_EQ(Scalar(kMainLib, QStringLiteral("SELECT AUTHOR FROM DOCSADM.PROFILE WHERE DOCNUMBER = 110")),
            QStringLiteral("22"));
  EXPECT_TRUE(Logged(QStringLiteral("Author source is TYPIST")));
  // No type source was set, so the log reports the default.
  EXPECT_TRUE(Logged(QStringLiteral("DocumentType source is DEFAULT")));
}

TEST_F(SyncDataTest, FailuresEndWithFalse) {
  Seed(kMainLib);
  state.Pipeline.CurrentDocNumber = 200;
  state.Pipeline.CurrentDocLibrary = kMainLib;
  const struct {
    const char* Title;
    int Parent;
    int Docnumber;
    // Inject runs just before SyncData, so a forced save failure hits that call only.
    std::function<void()> Inject;
    QString Line;
  } cases[] = {
      {"the parent folder is missing", 150, 110, [] {},
       QStringLiteral("Error: Unable to open parent folder object #150 for SyncData in library MAINLIB")},
      {"the sub-folder is missing", 100, 120, [] {},
       QStringLiteral("Error: Unable to open child folder object #120 for SyncData in library MAINLIB")},
      {"the save fails", 100, 110, [&] { Hooks().FailNextSave(77, QStringLiteral("locked")); },
       QStringLiteral("Error: Unable to save profile object for child profile")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    // The log is cleared so that Logged finds only this case's line.
    ClearLog();
    c.Inject();
    EXPECT_FALSE(SyncData(state, c.Parent, c.Docnumber, kMainLib, kMainLib, QStringLiteral("F"), 1));
    EXPECT_TRUE(Logged(c.Line)) << LogText().toStdString();
    // Sub-folder 110 stays empty in all three failures, including when the failure comes at the
    // save.
    EXPECT_EQ(Values(kMainLib, 110), QStringLiteral("|||"));
  }
}

}  // namespace
}  // namespace amb::test
