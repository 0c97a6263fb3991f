// The move marker on folder links, and the two diagnostics filing calls: the library object check
// and the item existence check.
#include "FolderFixture.h"
#include "filing/ItemExistence.h"
#include "filing/LibraryObjectCheck.h"
#include "filing/MoveMarker.h"

namespace amb::test {
namespace {

// Fixture with MAINLIB and DOCLIB on the SQL Server engine; Marker reads a link row's HAS_PROPS
// value straight from the given library.
class MarkerAndChecks : public FolderFixture {
 protected:
  void SetUp() override { StartLibraries(Engine::SqlServer); }

  QString Marker(const QString& library, int id) {
    return Scalar(library,
                  QStringLiteral("SELECT HAS_PROPS FROM DOCSADM.FOLDER_ITEM WHERE SYSTEM_ID = %1").arg(id));
  }
};

TEST_F(MarkerAndChecks, MoveMarkerOnTheLinkAndItsMirror) {
  // Link 1001 in MAINLIB and its mirror 2001 in DOCLIB point at each other through RemoteId; link
  // 1002 is local and has no remote id.
  AddLink(kMainLib, 1001, 100, 300, QStringLiteral("Memo"), 0, QStringLiteral("Y"), 0,
          RemoteId(kMainLib, kDocLib));
  AddLink(kDocLib, 2001, 100, 300, QStringLiteral("Memo"), 0, QStringLiteral("Y"),
          RemoteId(kDocLib, kMainLib), 0);
  AddLink(kMainLib, 1002, 100, 301, QStringLiteral("Local"), 0, QStringLiteral("N"));
  const struct {
    const char* Title;
    const char* MoveOk;
    const char* DocType;
    int Docnumber;
    QString DocumentLibrary;
    int Updates;
  } cases[] = {
      {"no move option", "0", "D", 300, kDocLib, 0},
      {"empty move option", "", "D", 300, kDocLib, 0},
      {"a sub-folder is never marked", "1", "F", 300, kDocLib, 0},
      {"same library: one update", "1", "D", 301, kMainLib, 1},
      // The document's library written in another case still marks the mirror row.
      {"across libraries: the link and its mirror", "1", "D", 300, QStringLiteral("doclib"), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    // The move option is read from rule row 1; both "0" and the empty string leave every row
    // unmarked.
    state.Rules.RulesArray[1][RuleMoveOk] = QString::fromUtf8(c.MoveOk);
    // The mark makes CountSent count only the statements sent by this call.
    const size_t mark = StatementMark();
    EXPECT_TRUE(
        SetHasProps(state, c.Docnumber, 100, c.DocumentLibrary, kMainLib, 1, QString::fromUtf8(c.DocType)));
    // Across libraries the count is two: one update for the link and one for its mirror row.
    EXPECT_EQ(CountSent(mark, QStringLiteral("UPDATE [OWNER].FOLDER_ITEM SET HAS_PROPS = 'X'")), c.Updates);
    // Even after writing in DOCLIB, the call must leave the session connected to MAINLIB.
    EXPECT_EQ(ConnectedLibraryName(), kMainLib);
  }
  // Markers are never cleared between cases, so they are checked once after the loop; 1002 was
  // marked by the same-library case (document 301).
  EXPECT_EQ(Marker(kMainLib, 1001), QStringLiteral("X"));
  EXPECT_EQ(Marker(kDocLib, 2001), QStringLiteral("X"));
  EXPECT_EQ(Marker(kMainLib, 1002), QStringLiteral("X"));
  // A folder library that cannot be reached makes the call fail.
  EXPECT_FALSE(SetHasProps(state, 300, 100, kDocLib, QStringLiteral("NOSUCHLIB"), 1, QStringLiteral("D")));
}

TEST_F(MarkerAndChecks, LibraryObjectCheckNotesAnotherLibrary) {
  const struct {
    const char* Title;
    int DisplayErrors;
    QString Expected;
    bool Noted;
  } cases[] = {
      {"option off", 0, kDocLib, false},
      {"same library in another case", 1, QStringLiteral("mainlib"), false},
      {"another library", 1, kDocLib, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    ClearLog();
    ui.checks[QStringLiteral("CheckDisplayErrors")] = c.DisplayErrors;
    // The expected library is compared without regard to case, so "mainlib" raises no note.
    CDoc(state, c.Expected);
    EXPECT_EQ(Logged(QStringLiteral("NOTE: Object library is: DOCLIB and current library is: MAINLIB")),
              c.Noted);
  }
}

TEST_F(MarkerAndChecks, ExistenceCheckLooksTwiceThenWarns) {
  AddFolder(kMainLib, 100, QStringLiteral("ACME"));
  AddDocument(kMainLib, 200, QStringLiteral("Memo"));
  std::vector<int> pauses;
  // Requested pauses are recorded instead of slept, so the test can count them.
  const auto pause = [&](int ms) { pauses.push_back(ms); };
  const struct {
    const char* Title;
    int DisplayErrors;
    int Docnumber;
    const char* DocType;
    bool Result;
    int Pauses;
  } cases[] = {
      {"option off: no check", 0, 999, "F", true, 0},
      {"a folder", 1, 100, "F", true, 0},
      {"a document", 1, 200, "D", true, 0},
      {"a document is no folder", 1, 200, "F", false, 1},
      {"lower-case f looks for a document", 1, 100, "f", false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    pauses.clear();
    ClearLog();
    ui.checks[QStringLiteral("CheckDisplayErrors")] = c.DisplayErrors;
    const size_t mark = StatementMark();
    // A lower-case "f" is not taken as a folder, so folder 100 is looked up as a document and is
    // not found.
    EXPECT_EQ(VDoc(state, kMainLib, c.Docnumber, QString::fromUtf8(c.DocType), pause), c.Result);
    // A failed lookup pauses once between its two attempts; a found item needs no pause.
    EXPECT_EQ(static_cast<int>(pauses.size()), c.Pauses);
    if (c.DisplayErrors == 0) {
      // With the option off, the check sends no statement at all.
      EXPECT_TRUE(StatementsSince(mark).isEmpty());
    }
    EXPECT_EQ(Logged(QStringLiteral("Warning: The profile for item #%1 does not exist in library MAINLIB!")
                         .arg(c.Docnumber)),
              !c.Result);
  }
  // Two libraries reachable: the connection is verified and names its database's own library.
  EXPECT_TRUE(Logged(QStringLiteral("Verifying the library connection")));
  // With both libraries reachable, the connection check logs no wrong-library complaint.
  EXPECT_FALSE(LogText().contains(QLatin1String("is not the folder library")));
}

}  // namespace
}  // namespace amb::test
