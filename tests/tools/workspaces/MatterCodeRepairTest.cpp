// The matter-code repair: folders whose name's client and matter code disagrees with their matter
// are relinked, with their direct sub-folders; the running user's folders on the holding matter
// move to their client's first matter. On either engine.
#include "FolderFixture.h"
#include "platform/dmsim/LibraryCheck.h"
#include "tools/workspaces/MatterCodeRepair.h"

namespace amb::test {
namespace {

class MatterCodeRepair : public FolderFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    StartLibraries(GetParam());
    Exec(kMainLib,
         QStringLiteral("INSERT INTO DOCSADM.CLIENT (SYSTEM_ID, CLIENT_ID) VALUES (90, '1234567')"));
    Exec(kMainLib, QStringLiteral("INSERT INTO DOCSADM.CLIENT (SYSTEM_ID, CLIENT_ID) VALUES (93, '123')"));
    Matter(91, "000000001", 90);
    Matter(92, "000000002", 90);
    Matter(94, "000000005", 93);
    Matter(95, "730517992", 50);
    Matter(96, "0000007", 90);
  }
  void Matter(int id, const char* matterId, int client) {
    Exec(kMainLib,
         QStringLiteral("INSERT INTO DOCSADM.MATTER (SYSTEM_ID, MATTER_ID, CLIENT_ID) VALUES (%1, '%2', %3)")
             .arg(QString::number(id), QLatin1String(matterId), QString::number(client)));
  }
  // A folder on a matter, typed by a person (20 is the user running the program).
  void Folder(int number, const QString& name, int matter, int typist = 20) {
    AddFolder(kMainLib, number, QString(name).replace(u'\'', QStringLiteral("''")));
    Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.PROFILE SET MATTER = %1, TYPIST = %2 WHERE DOCNUMBER = %3")
                       .arg(QString::number(matter), QString::number(typist), QString::number(number)));
  }
  QString MatterOf(int number) {
    return Scalar(kMainLib,
                  QStringLiteral("SELECT MATTER FROM DOCSADM.PROFILE WHERE DOCNUMBER = %1").arg(number));
  }
};

TEST_P(MatterCodeRepair, RelinksFoldersToTheMatterTheirCodeNames) {
  Folder(100, QStringLiteral("1234567.000000002 Smith"), 91);
  Folder(101, QStringLiteral("Correspondence"), 60);
  Folder(102, QStringLiteral("Drafts"), 60);
  Folder(103, QStringLiteral("Unrelated"), 60);
  AddLink(kMainLib, 1, 100, 101, QStringLiteral("Correspondence"), 3, QStringLiteral("Y"), 0, 0,
          QStringLiteral("F"));
  AddLink(kMainLib, 2, 101, 102, QStringLiteral("Drafts"), 0, QStringLiteral("Y"), 0, 0, QStringLiteral("F"));
  // A sub-folder kept in the other library, whose number is folder 103's here.
  AddFolder(kDocLib, 103, QStringLiteral("Elsewhere"));
  AddLink(kMainLib, 3, 100, 103, QStringLiteral("Elsewhere"), 0, QStringLiteral("N"), 0,
          RemoteId(kMainLib, kDocLib), QStringLiteral("F"));
  Folder(110, QStringLiteral("7654321.000000009 Nobody"), 60);
  Folder(111, QStringLiteral("Child of nobody"), 60);
  AddLink(kMainLib, 4, 110, 111, QStringLiteral("Child of nobody"), 0, QStringLiteral("Y"), 0, 0,
          QStringLiteral("F"));
  Folder(120, QStringLiteral("1234567.000000002 Already right"), 92);
  Folder(121, QStringLiteral("0000000.000000002 Zero client"), 91);
  Folder(130, QStringLiteral("Lease (123.000000005)"), 60);
  Folder(140, QStringLiteral("Holding (1002)"), 95);
  Folder(141, QStringLiteral("Holding (12.34)"), 95);
  Folder(142, QStringLiteral("Holding (abc)"), 95);
  Folder(143, QStringLiteral("Holding (1002)"), 95, 22);
  Folder(144, QStringLiteral("Holding (1002' OR '1'='1)"), 95);
  // The code's place holds " 0000007 ": no matter carries that code.
  Folder(150, QStringLiteral("1234567. 0000007 Spaced"), 91);
  // A name shorter than the tail a pattern reads is read whole.
  Folder(160, QStringLiteral("(123.000000005"), 60);
  dialogs.Expect(BoxAnswer::Ok);

  NorvickMatterCleanup(state);

  const struct {
    int folder;
    const char* matter;
  } expected[] = {
      {100, "92"}, {101, "92"}, {102, "60"}, {103, "60"}, {110, "60"}, {111, "60"}, {120, "92"}, {121, "91"},
      {130, "94"}, {140, "62"}, {141, "95"}, {142, "95"}, {143, "95"}, {144, "95"}, {150, "91"}, {160, "94"},
  };
  for (const auto& e : expected) EXPECT_EQ(MatterOf(e.folder), QLatin1String(e.matter)) << e.folder;
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, "5 profile(s) updated");
  EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Information);
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMainLib), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Engines, MatterCodeRepair, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return dmsim::EngineName(info.param).toStdString();
                         });

}  // namespace
}  // namespace amb::test
