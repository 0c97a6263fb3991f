/*
 * Runs UpdateFolderProfile on a folder profile, document 900, that sits beside document 1, and
 * reads the folder's columns back after each call. One test builds the e-mail address from
 * EmailTemplatePieces. It checks that the address is written only at the e-mail level, is kept
 * once set, and is refused with a log line when another profile already holds it. The other test
 * walks a case table in which the client name and FolderFound decide whether the folder takes the
 * document's type and language.
 */
#include <gtest/gtest.h>

#include "PipelineFixture.h"
#include "engine/pipeline/DocumentRun.h"
#include "engine/pipeline/FolderProfileUpdates.h"

namespace amb::test {
namespace {

// Document 1 (type LETTER, matter 0001 of client 1001, language ENGLISH) is filed under folder 900.
class FolderProfileUpdatesTest : public PipelineFixture {
 protected:
  void SetUp() override {
    // SQL Server only. The folder row is written straight into PROFILE with type 40 and status 0,
    // so tests can compare against those starting values.
    StartPipeline(Engine::SqlServer);
    Document(1, QStringLiteral("Letter"));
    Exec(kMain,
         QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, DOCUMENTTYPE, STATUS) "
                        "VALUES (900, 900, 'Folder', 40, 0)"));
    doc.Docnumber = 1;
    doc.Document_Library = doc.Folder_Library = doc.LevelItemLibrary = kMain;
    // Document and folder both live in the main library, and the level points at row 900, so every
    // update lands on the folder inserted above.
    doc.LevelFolderNumber = 900;
  }
  QString Folder(const QString& column) {
    // The column name is pasted into the statement unquoted; only the fixed column names of these
    // tests are passed.
    return Scalar(kMain, QStringLiteral("SELECT %1 FROM DOCSADM.PROFILE WHERE DOCNUMBER = 900").arg(column));
  }

  DocumentRun doc;
};

TEST_F(FolderProfileUpdatesTest, TheEmailAddressIsSetOnceAndNeverTaken) {
  // With EmailLevel 2, only the call for level 2 writes the address, and the level-1 call below
  // leaves it empty.
  doc.EmailLevel = 2;
  doc.EmailTemplatePieces = {QStringLiteral("acme "), QStringLiteral("0001"),
                             QStringLiteral(" @firm.example")};
  UpdateFolderProfile(state, doc, 1);
  EXPECT_EQ(Folder(QStringLiteral("PD_ADDRESSEE")), QString());
  UpdateFolderProfile(state, doc, 2);
  // 'acme ' + '0001' + ' @firm.example' is expected as 'acme0001 @firm.example': the first piece
  // loses its trailing blank while the last keeps its leading one.
  EXPECT_EQ(Folder(QStringLiteral("PD_ADDRESSEE")), QStringLiteral("acme0001 @firm.example"));

  // A folder with an address keeps it; an address another profile carries is not set twice.
  doc.EmailTemplatePieces = {QStringLiteral("other")};
  // A different template at the e-mail level does not replace an address the folder already has.
  UpdateFolderProfile(state, doc, 2);
  EXPECT_EQ(Folder(QStringLiteral("PD_ADDRESSEE")), QStringLiteral("acme0001 @firm.example"));
  Exec(kMain, QStringLiteral("UPDATE DOCSADM.PROFILE SET PD_ADDRESSEE = NULL WHERE DOCNUMBER = 900"));
  // The folder is emptied, and document 1 gets the very address the template will build, with its
  // apostrophe doubled for SQL, so the next update finds the address taken.
  Exec(kMain, QStringLiteral("UPDATE DOCSADM.PROFILE SET PD_ADDRESSEE = 'o''neil' WHERE DOCNUMBER = 1"));
  doc.EmailTemplatePieces = {QStringLiteral("o'neil")};
  UpdateFolderProfile(state, doc, 2);
  // The refusal leaves the folder without an address, and the log line names the library of the
  // item that holds it.
  EXPECT_EQ(Folder(QStringLiteral("PD_ADDRESSEE")), QString());
  EXPECT_TRUE(
      Logged(QStringLiteral("Cannot set the eMail address for this folder to \"o'neil\" - the address is "
                            "currently assigned to another item in library MAINLIB")));
}

TEST_F(FolderProfileUpdatesTest, TheClientsNewFolderTakesTheMattersTypeAndLanguage) {
  struct Case {
    const char* Title;
    QString Client;
    bool Found;
    QString Change;  // made to the library first
    QString Type;
    QString Language;
  } cases[] = {
      {"a new folder of the client", "Holdar & Partners", false, "", "41", "ENGLISH"},
      {"an existing folder keeps its values", "HOLDAR", true, "", "40", ""},
      {"another client", "Acme", false, "", "40", ""},
      {"a type found twice is not written", "holdar", false,
       "INSERT INTO DOCSADM.DOCUMENTTYPES (SYSTEM_ID, TYPE_ID) VALUES (49, 'LETTER')", "40", "ENGLISH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    // Reset before each case, or a type 41 or a language written by one case would carry into the
    // next.
    Exec(kMain, QStringLiteral(
                    "UPDATE DOCSADM.PROFILE SET DOCUMENTTYPE = 40, FMD_LANG = NULL WHERE DOCNUMBER = 900"));
    // The last case adds a second LETTER row, so the type is found twice: the type stays 40 while
    // the language is still written.
    if (!c.Change.isEmpty()) Exec(kMain, c.Change);
    state.Program.ClientName = c.Client;
    // In the table, only a folder not already found for the Holdar names takes new values; an
    // existing folder and the Acme client keep type 40 and no language.
    doc.FolderFound = c.Found;
    UpdateFolderProfile(state, doc, 1);
    EXPECT_EQ(Folder(QStringLiteral("DOCUMENTTYPE")), c.Type);
    EXPECT_EQ(Folder(QStringLiteral("FMD_LANG")), c.Language);
  }
}

}  // namespace
}  // namespace amb::test
