// "Set folder doctypes": in the folder library, folders named as a document type get that type for
// their matter's practice code, else the 'DEFAULT' one; only for the client it was built for and
// after the administrator agrees. The library connected before stays connected.
#include "FolderFixture.h"
#include "tools/workspaces/FolderDocTypes.h"

namespace amb::test {
namespace {

// One run of the command: the client name the program reports, whether the confirmation box is
// expected and the answer given to it, and whether the folders' types are expected to change.
struct DocTypeCase {
  const char* name;
  const char* client;
  bool asked;
  BoxAnswer answer;
  bool changed;
};

class FolderDocTypes : public FolderFixture, public ::testing::WithParamInterface<DocTypeCase> {
 protected:
  void SetUp() override {
    StartSession({{kMainLib, Engine::SqlServer}, {kDocTypeLibrary, Engine::SqlServer}});
    // The type library is connected first and the main library last, so the main library is the
    // one connected before the command; the final check expects it still connected.
    ASSERT_TRUE(ConnectLibrary(state, kDocTypeLibrary));
    ASSERT_TRUE(ConnectLibrary(state, kMainLib));
    state.Rules.KeepLoadedRules = true;
    // Practice code 72 is 'DEFAULT', so CONTRACT and _GENERAL are the fallback types, while
    // PLEADING belongs to practice code 70.
    Exec(kDocTypeLibrary,
         QStringLiteral(
             "INSERT INTO DOCSADM.PRACTICECODE (SYSTEM_ID, PRACTICECODE_ID) VALUES (72, 'DEFAULT')"));
    Type(200, "PLEADING", 70);
    Type(201, "CONTRACT", 72);
    Type(203, "_GENERAL", 72);
    // Matter 62 has the practice code LIT (70); the types 40 to 44 have none.
    Folder(300, "PLEADING", "62", 40);
    Folder(301, "CONTRACT", "62", 40);
    Folder(302, "EMAIL", "62", 40);
    Folder(303, "memo", "62", 40);
    Folder(304, "PLEADING", "62", 0);
    Folder(305, "CONTRACT", "NULL", 40);
    Folder(306, "_GENERAL", "62", 40);
    // Profile 307 is named PLEADING but is inserted directly rather than through AddFolder; both
    // outcomes expect it to keep type 40.
    Exec(kDocTypeLibrary,
         QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, "
                        "DOCUMENTTYPE, MATTER) VALUES (307, 307, 'PLEADING', 1, 40, 62)"));
  }
  void Type(int id, const char* code, int practice) {
    Exec(kDocTypeLibrary,
         QStringLiteral(
             "INSERT INTO DOCSADM.DOCUMENTTYPES (SYSTEM_ID, TYPE_ID, PC_LINK) VALUES (%1, '%2', %3)")
             .arg(QString::number(id), QLatin1String(code), QString::number(practice)));
  }
  // A type of 0 is written as NULL; the matter text goes into the SQL as it stands, so "NULL"
  // leaves the folder without a matter.
  void Folder(int number, const char* name, const char* matter, int type) {
    AddFolder(kDocTypeLibrary, number, QLatin1String(name));
    Exec(kDocTypeLibrary,
         QStringLiteral("UPDATE DOCSADM.PROFILE SET MATTER = %1, DOCUMENTTYPE = %2 WHERE DOCNUMBER = %3")
             .arg(QLatin1String(matter), type ? QString::number(type) : QStringLiteral("NULL"),
                  QString::number(number)));
  }
  QString TypeOf(int number) {
    return Scalar(
        kDocTypeLibrary,
        QStringLiteral("SELECT DOCUMENTTYPE FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1").arg(number));
  }
};

TEST_P(FolderDocTypes, FoldersNamedAsATypeGetItForTheirPracticeCodeOrTheDefault) {
  const DocTypeCase& c = GetParam();
  state.Program.ClientName = QLatin1String(c.client);
  // Answers are queued in order: first the reply to the confirmation, then Ok for the closing
  // summary.
  if (c.asked) dialogs.Expect(c.answer);
  if (c.changed) dialogs.Expect(BoxAnswer::Ok);

  MNSetFolderDocTypes_Click(state);

  const struct {
    int folder;
    const char* changed;
  } types[] = {{300, "200"}, {301, "201"}, {302, "40"}, {303, "40"},
               {304, ""},    {305, "201"}, {306, "40"}, {307, "40"}};
  const QString unchanged[] = {"40", "40", "40", "40", "", "40", "40", "40"};
  for (size_t i = 0; i < std::size(types); ++i)
    EXPECT_EQ(TypeOf(types[i].folder), c.changed ? QLatin1String(types[i].changed) : unchanged[i])
        << types[i].folder;
  // The expected box count is 2 for Agreed, 1 for Declined and 0 for OtherClient.
  ASSERT_EQ(dialogs.boxes.size(), (c.asked ? 1u : 0u) + (c.changed ? 1u : 0u));
  if (c.changed) {
    // The three changed profiles are 300, 301 and 305.
    EXPECT_EQ(dialogs.boxes.back().text, "5 profile(s) processed with 3 profile(s) changed");
  }
  EXPECT_EQ(ConnectedLibraryName(), kMainLib);
}

// Only the third client name gets no confirmation box and leaves every type as laid.
const DocTypeCase kCases[] = {
    {"Agreed", "Garroden Volk Partners", true, BoxAnswer::Yes, true},
    {"Declined", "GARRODEN VOLK", true, BoxAnswer::No, false},
    {"OtherClient", "The Garroden Volk firm", false, BoxAnswer::No, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, FolderDocTypes, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace amb::test
