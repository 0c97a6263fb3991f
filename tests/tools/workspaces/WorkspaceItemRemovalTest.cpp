// Taking single items out of a registry workspace, by link or by name, in the connected or the
// user's primary library, in each of the three ways a library keeps REGISTRY.DATA.
#include "RegistryFixture.h"
#include "tools/workspaces/WorkspaceItemRemoval.h"

namespace amb::test {
namespace {

struct RemovalCase {
  const char* name;
  const char* workspace;
  const char* item;
  int linkId;
  bool usePrimary;
  bool sortAfter;
  bool result;
  std::vector<int> removedInMain;
  std::vector<int> removedInDoc;
  int itemNode = 0;  // the item's node, found already in the connected library
};

const char* kOddName = "Smith [old] O'Neil";

const RemovalCase kCases[] = {
    {"ByLink", "Clients", "", 200, false, false, true, {2100}, {}},
    {"LinkWinsOverName", "Clients", "Dock", 300, false, false, true, {2200}, {}},
    {"ByNameWithBracketAndQuote", "Clients", kOddName, 0, false, false, true, {2200}, {}},
    {"WorkspaceNameInOtherCaseWithBlanks", "  cLIENTS ", "", 100, false, false, true, {2000}, {}},
    {"MissingItemIsNoFailure", "Clients", "Nowhere", 999, false, false, true, {}, {}},
    {"NoItemNoLink", "Clients", "", 0, false, false, false, {}, {}},
    {"UnknownWorkspace", "Elsewhere", "", 100, false, false, false, {}, {}},
    {"PrimaryLibraryOnly", "Clients", "", 100, true, false, true, {}, {2000}},
    {"PrimaryLibrarySortedAfter", "Clients", "", 100, true, true, true, {}, {2000}},
    // The node given wins over the link and the primary library.
    {"KnownNodeInConnectedLibrary", "Clients", "Dock", 100, true, false, true, {2100}, {}, 2100},
};

class ItemRemoval : public RegistryModeTest<std::tuple<RegistryMode, RemovalCase>> {};

TEST_P(ItemRemoval, TakesOnlyTheNamedItem) {
  const RemovalCase& c = std::get<1>(GetParam());
  for (const QString& library : {kMainLib, kDocLib}) {
    Workspace(library, 1000, 1100, QStringLiteral("Clients"));
    Item(library, 1100, 2000, QStringLiteral("North Yard"), QStringLiteral("100"), kMainLib,
         QStringLiteral("FOLDER"), 3);
    Item(library, 1100, 2100, QStringLiteral("Dock"), QStringLiteral("200"), kMainLib,
         QStringLiteral("FOLDER"), 1);
    Item(library, 1100, 2200, QString::fromUtf8(kOddName), QStringLiteral("300"), kMainLib,
         QStringLiteral("FOLDER"), 2);
    // A name that the bracket would match as a pattern.
    Item(library, 1100, 2300, QStringLiteral("Smith o O'Neil"), QStringLiteral("400"), kMainLib,
         QStringLiteral("FOLDER"), 4);
  }
  Exec(kMainLib, QStringLiteral("UPDATE DOCSADM.PEOPLE SET PRIMARY_LIB = %1 WHERE SYSTEM_ID = %2")
                     .arg(QString::number(RemoteId(kMainLib, kDocLib)), QString::number(kJsmith)));
  const QSet<QString> mainBefore = Registry(kMainLib);
  const QSet<QString> docBefore = Registry(kDocLib);
  ui.status = QStringLiteral("Ready");

  amb::WorkspaceItemRemoval request;
  request.User_ID = QStringLiteral("JSMITH");
  request.Workspace_Name = QString::fromUtf8(c.workspace);
  request.Workspace_Item = QString::fromUtf8(c.item);
  request.LinkID = c.linkId;
  request.Item_Library = QStringLiteral("ignored");
  request.UsePrimaryLibrary = c.usePrimary;
  request.SortAfter = c.sortAfter;
  request.ItemNode = c.itemNode;
  EXPECT_EQ(RemoveFromWorkspace(state, request), c.result);

  QSet<QString> mainAfter = mainBefore;
  for (int node : c.removedInMain) mainAfter -= ItemRows(mainBefore, node);
  QSet<QString> docAfter = docBefore;
  for (int node : c.removedInDoc) docAfter -= ItemRows(docBefore, node);
  EXPECT_EQ(Sorted(Registry(kMainLib)), Sorted(mainAfter));
  if (c.sortAfter) {
    // The three items left are numbered 1, 2, 3 by name; nothing else changes.
    EXPECT_EQ(Sorted(Without(Registry(kDocLib), "ORDERNUMBER")), Sorted(Without(docAfter, "ORDERNUMBER")));
    EXPECT_EQ(Property(kDocLib, 2100, "ORDERNUMBER"), "1");
    EXPECT_EQ(QSet<QString>({Property(kDocLib, 2200, "ORDERNUMBER"), Property(kDocLib, 2300, "ORDERNUMBER")}),
              QSet<QString>({"2", "3"}));
  } else {
    EXPECT_EQ(Sorted(Registry(kDocLib)), Sorted(docAfter));
  }
  EXPECT_EQ(ConnectedLibraryName(), kMainLib);
  EXPECT_EQ(ui.status, "Ready");
}

INSTANTIATE_TEST_SUITE_P(Cases, ItemRemoval, EveryModeWith(kCases), ModeCaseTestName);

}  // namespace
}  // namespace amb::test
