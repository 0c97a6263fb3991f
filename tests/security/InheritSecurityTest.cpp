// A filed item takes its folder's trustees, across libraries by user and group ids.
#include <gtest/gtest.h>

#include "SecurityFixture.h"
#include "security/InheritSecurity.h"

using namespace amb;
using namespace amb::test;

namespace {

// Its key, and the THING of its SECURITY rows, is Key(500) = 100500.
constexpr int kFolder = 500;
constexpr int kDoc = 1001;
// This id belongs to the KWONG user only in kLib1. In kLib2 it names another person, and KWONG
// there is 31.
constexpr int kKwongInLib1 = 30;

class InheritSecurityTest : public SecurityFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  // No audit tables are needed here, so Start runs with its default.
  void SetUp() override { Start(GetParam()); }
  // A folder: item type "F", with kJsmith as both author and typist, and DEFAULT_RIGHTS 1.
  void Folder(const QString& lib) { Document(lib, kFolder, kJsmith, kJsmith, 1, QStringLiteral("F")); }
};

// The folder lives in LIB1, the document in LIB2, where KWONG has another SYSTEM_ID and LIB1's id
// for KWONG belongs to someone else.
TEST_P(InheritSecurityTest, FolderTrusteesCrossLibrariesByTheirIds) {
  Folder(kLib1);
  Trustee(kLib1, kFolder, kKwongInLib1, 45);
  Trustee(kLib1, kFolder, kCorporate, 127);
  Trustee(kLib1, kFolder, kDocsUsers, 45);
  Trustee(kLib1, kFolder, 0, 191);        // everyone: counted, never copied
  Trustee(kLib1, kFolder, kJsmith, 255);  // the item's author keeps 191
  // The document's own rows (24 with 255, everyone with 45) are absent afterwards, so inheritance
  // replaces them rather than merging.
  Document(kLib2, kDoc, kJsmith, kMjones, 0);
  Trustee(kLib2, kDoc, kAlee, 255);
  Trustee(kLib2, kDoc, 0, 45);

  // The target library differs from the folder's, so user ids have to be translated between the
  // two libraries.
  EXPECT_TRUE(InheritSecurity(state, kDoc, kFolder, kLib1, kLib2));
  // The author's 255 becomes 191, the typist is added with 191, and no everyone row is copied.
  EXPECT_EQ(TrusteeRows(kLib2, kDoc), (QStringList{"G:CORPORATE=127", "G:DOCS_USERS=45", "U:JSMITH=191",
                                                   "U:KWONG=45", "U:MJONES=191"}));
  EXPECT_EQ(DefaultRights(kLib2, kDoc), 1);
  // Taken from the folder's DOCS_USERS row, which holds 45.
  EXPECT_EQ(state.Run.DocsUsersRights, 45);
  // After working in kLib2, the session's current library must be kLib1 again.
  EXPECT_EQ(state.Session.LibraryObject->Name(), kLib1);
  // The logged count is 5 because it includes the everyone row and the author row, which are not
  // copied as they stand.
  EXPECT_TRUE(Logged(QStringLiteral("Adding 5 folder trustees to profiled document")));
  // LIB1's number for KWONG names OTHER in LIB2, who gets nothing.
  EXPECT_EQ(RightsOf(kLib2, QStringLiteral("OTHER"), kDoc), 0);
  EXPECT_EQ(RightsOf(kLib2, QStringLiteral("KWONG"), kDoc), 45);
}

TEST_P(InheritSecurityTest, Outcomes) {
  struct Case {
    const char* Name;
    std::vector<std::pair<int, qint64>> FolderRows;  // rights < 0: NULL
    int Author;
    int Typist;
    bool Result;
    QStringList Rows;  // of the document afterwards
    // The document's DEFAULT_RIGHTS expected afterwards.
    int Security;
    // "%1" becomes the document number and "#500" becomes this case's folder number before the log
    // is searched.
    const char* Log;
  };
  const std::vector<Case> cases = {
      // Open to everyone: nothing to inherit, and nothing to retry.
      {"folder without rows",
       {},
       kJsmith,
       kMjones,
       true,
       {"U:ALEE=255"},
       0,
       "No trustees found for parent folder - not setting security for document #%1"},
      {"folder rows without rights",
       {{kCorporate, -1}},
       kJsmith,
       kMjones,
       true,
       {"U:ALEE=255"},
       0,
       "No trustees found for parent folder #500 - not changing security for document #%1"},
      {"only author and typist rows",
       {{kJsmith, 255}, {kMjones, 45}},
       kJsmith,
       kMjones,
       true,
       {"U:JSMITH=191", "U:MJONES=191"},
       1,
       "Adding 2 folder trustees to profiled document"},
      {"author is typist",
       {{kCorporate, 45}},
       kJsmith,
       kJsmith,
       true,
       {"G:CORPORATE=45", "U:JSMITH=191"},
       1,
       "Finished adding 1 folder trustees to profiled document"},
      // What is missing is named.
      {"typist not in PEOPLE",
       {{kCorporate, 45}},
       kJsmith,
       99,
       false,
       {"U:ALEE=255"},
       0,
       "Error: Unable to locate the typist (#99) of document #%1 in PEOPLE - cannot set security"},
      {"author and typist not in PEOPLE",
       {{kCorporate, 45}},
       98,
       99,
       false,
       {"U:ALEE=255"},
       0,
       "Error: Unable to locate the author (#98) and typist (#99) of document #%1 in PEOPLE - cannot set "
       "security"},
  };
  // Each case increments both numbers first, so the cases use folders 501, 502, … and documents
  // 1002, 1003, …, and no case sees another case's rows.
  int folder = kFolder;
  int doc = kDoc;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ++folder;
    ++doc;
    Document(kLib1, folder, kJsmith, kJsmith, 1, QStringLiteral("F"));
    // Written directly because Trustee cannot store a NULL ACCESSRIGHTS.
    for (const auto& [who, rights] : c.FolderRows)
      Exec(kLib1, QStringLiteral(
                      "INSERT INTO DOCSADM.SECURITY (THING, PERSONORGROUP, ACCESSRIGHTS) VALUES (%1, %2, %3)")
                      .arg(QString::number(Key(folder)), QString::number(who),
                           rights < 0 ? QStringLiteral("NULL") : QString::number(rights)));
    // Open (0) with only 24 at 255, so "unchanged" reads as {"U:ALEE=255"} and DEFAULT_RIGHTS 0.
    Document(kLib1, doc, c.Author, c.Typist, 0);
    Trustee(kLib1, doc, kAlee, 255);
    EXPECT_EQ(InheritSecurity(state, doc, folder, kLib1, kLib1), c.Result);
    EXPECT_EQ(TrusteeRows(kLib1, doc), c.Rows);
    EXPECT_EQ(DefaultRights(kLib1, doc), c.Security);
    QString log = QString::fromUtf8(c.Log).replace(QStringLiteral("#500"), u'#' + QString::number(folder));
    log.replace(QStringLiteral("%1"), QString::number(doc));
    EXPECT_TRUE(Logged(log)) << log.toStdString();
  }
}

// A zero document or zero folder must fail before any statement is issued. An unknown target
// library must fail after the connect error, leave the document untouched and restore kLib1 as the
// session's library.
TEST_P(InheritSecurityTest, MissingNumbersAndLibrariesChangeNothing) {
  Folder(kLib1);
  Trustee(kLib1, kFolder, kCorporate, 45);
  Document(kLib1, kDoc, kJsmith, kMjones, 0);
  const size_t mark = StatementMark();
  EXPECT_FALSE(InheritSecurity(state, kDoc, 0, kLib1, kLib1));
  EXPECT_FALSE(InheritSecurity(state, 0, kFolder, kLib1, kLib1));
  EXPECT_TRUE(StatementsSince(mark).isEmpty());
  EXPECT_TRUE(Logged(QStringLiteral(
      "Error: No document number or parent folder id specified - cannot set security inheritance")));
  EXPECT_FALSE(InheritSecurity(state, kDoc, kFolder, kLib1, QStringLiteral("NOWHERE")));
  EXPECT_TRUE(Logged(QStringLiteral("Error: Unable to connect to library NOWHERE")));
  EXPECT_TRUE(TrusteeRows(kLib1, kDoc).isEmpty());
  EXPECT_EQ(DefaultRights(kLib1, kDoc), 0);
  EXPECT_EQ(state.Session.LibraryObject->Name(), kLib1);
}

// With the library flagged as having the link columns, PROFILE's SECURITY_LINK must hold the
// document's own key (101001), and SEC_REASON_LINK must hold 98.
TEST_P(InheritSecurityTest, SecurityLinkIsSetWhereTheLibraryHasIt) {
  Folder(kLib1);
  Trustee(kLib1, kFolder, kCorporate, 45);
  Document(kLib1, kDoc, kJsmith, kMjones, 0);
  state.Library.SecurityLinkColumns = true;
  EXPECT_TRUE(InheritSecurity(state, kDoc, kFolder, kLib1, kLib1));
  EXPECT_EQ(
      Query(kLib1,
            QStringLiteral("SELECT SECURITY_LINK, SEC_REASON_LINK FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1")
                .arg(kDoc))
          .Values,
      (std::vector<std::vector<QString>>{{QString::number(Key(kDoc)), QStringLiteral("98")}}));
}

INSTANTIATE_TEST_SUITE_P(Engines, InheritSecurityTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const auto& info) {
                           return info.param == Engine::Oracle ? "Oracle" : "SqlServer";
                         });

}  // namespace
