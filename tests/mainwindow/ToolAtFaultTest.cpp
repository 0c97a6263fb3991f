// The folder and workspace tools started from their menu entries on a library whose disk fills while
// they write: each ends at the fault, as a run does, says it in one box, and sends the library nothing
// more; with room again, the library is sound.
#include <QElapsedTimer>
#include <QRegularExpression>
#include <cstdio>
#include <functional>
#include <memory>
#include <tuple>

#include "OwnDisk.h"
#include "WindowSessionFixture.h"
#include "common/library/LibraryConnection.h"
#include "common/library/SettingsTable.h"
#include "mainwindow/ConfigureEntry.h"
#include "mainwindow/FolderToolEntries.h"
#include "mainwindow/WorkspaceToolEntries.h"
#include "platform/dmsim/LibraryCheck.h"

namespace amb::test {
namespace {

const QString kLibrary = QStringLiteral("MAINLIB");

// Goes on wherever asked; every box is kept.
class GoingOn : public ScriptedDialogs {
 public:
  BoxAnswer MessageBox(const MessageBoxRequest& request) override {
    shown.push_back(request);
    return request.buttons == BoxButtons::Ok || request.buttons == BoxButtons::OkCancel ? BoxAnswer::Ok
                                                                                        : BoxAnswer::Yes;
  }
  std::vector<MessageBoxRequest> shown;
};

class ToolAtFault : public WindowSessionFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    disk = std::make_unique<OwnDisk>(dir.path() + QStringLiteral("/session"), false);
    if (!disk->Mounted()) GTEST_SKIP() << "no file system of its own can be mounted here";
    StartSession({{kLibrary, GetParam()}},
                 [](dmsim::SessionConfig& config) { config.ChooseLibrary = kLibrary; });
    ASSERT_TRUE(ConnectLibrary(state, kLibrary));
    ASSERT_TRUE(SetupSettingsTable(state));
    state.Dialog = &user;
    ConnectFolderToolEntries(window, state, ConnectConfigureEntry(window, state));
    ConnectWorkspaceToolEntries(window, state);
  }
  void TearDown() override { state.Dialog = &dialogs; }

  void Folder(int number, const QString& name, const QString& path) {
    Exec(kLibrary, QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, "
                                  "ITEM_TYPE, STATUS) VALUES (%1, %1, '%2', 2, 'F', 0)")
                       .arg(QString::number(number), name));
    Exec(kLibrary,
         QStringLiteral("INSERT INTO DOCSADM.FOLDER (SYSTEM_ID, DOCNUMBER, PATH) VALUES (%1, %1, '%2')")
             .arg(QString::number(number), path));
  }
  void Document(int number) {
    Exec(kLibrary, QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, APPLICATION, "
                                  "ITEM_TYPE, STATUS) VALUES (%1, %1, 'Memo %1', 1, 'D', 0)")
                       .arg(number));
  }
  // Items filed in `parent` in the order given, chained: (item, name, node type).
  void Chain(int parent, const std::vector<std::tuple<int, QString, QString>>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
      const int id = ++linkId;
      Exec(kLibrary,
           QStringLiteral("INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, "
                          "DOCNUMBER, LIBRARY, DISPLAYNAME, NODE_TYPE, \"NEXT\", ISFIRST) "
                          "VALUES (%1, %2, 0, %3, 0, '%4', '%5', %6, '%7')")
               .arg(QString::number(id), QString::number(parent), QString::number(std::get<0>(items[i])),
                    std::get<1>(items[i]), std::get<2>(items[i]),
                    i + 1 < items.size() ? QString::number(id + 1) : QStringLiteral("0"),
                    i == 0 ? QStringLiteral("Y") : QStringLiteral("N")));
    }
  }
  // Client folders of the rule, each holding a matter folder and documents; with `twins`, every client
  // has a duplicate of the same name beside it under one root.
  void LayClients(int clients, bool twins) {
    const QString path = QStringLiteral("AMBRELLIS Rule One");
    Folder(10, QStringLiteral("Clients"), path);
    Exec(kLibrary, QStringLiteral("INSERT INTO DOCSADM.ROOT_OBJECT (SYSTEM_ID, DOCNUMBER, NODE_TYPE) "
                                  "VALUES (10, 10, 'F')"));
    std::vector<std::tuple<int, QString, QString>> top;
    int next = 1000;
    for (int c = 0; c < clients; ++c) {
      for (int copy = 0; copy < (twins ? 2 : 1); ++copy) {
        const int client = next++;
        const QString name = QStringLiteral("Client %1").arg(c, 3, 10, QLatin1Char('0'));
        Folder(client, name, path);
        top.emplace_back(client, name, QStringLiteral("F"));
        const int matter = next++;
        Folder(matter, QStringLiteral("Matter %1").arg(c), path);
        std::vector<std::tuple<int, QString, QString>> held{
            {matter, QStringLiteral("Matter %1").arg(c), QStringLiteral("F")}};
        for (int d = 0; d < 3; ++d) {
          const int doc = next++;
          Document(doc);
          held.emplace_back(doc, QStringLiteral("Memo %1").arg(doc), QStringLiteral("D"));
        }
        Chain(client, held);
      }
    }
    Chain(10, top);
  }

  std::unique_ptr<OwnDisk> disk;
  GoingOn user;
  int linkId = 0;
};

struct ToolCase {
  const char* name;
  const char* entry;
  bool twins;
};

TEST_P(ToolAtFault, EachToolEndsAtAFullDiskWithOneBox) {
  const ToolCase cases[] = {
      {"Clear Folders from Library", "MNAmbrellisClearLibrary", false},
      {"Remove Duplicate Folders", "MNAmbrellisCheckForDups", true},
  };
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    Exec(kLibrary, QStringLiteral("DELETE FROM DOCSADM.FOLDER_ITEM"));
    Exec(kLibrary, QStringLiteral("DELETE FROM DOCSADM.FOLDER"));
    Exec(kLibrary, QStringLiteral("DELETE FROM DOCSADM.ROOT_OBJECT"));
    Exec(kLibrary, QStringLiteral("DELETE FROM DOCSADM.PROFILE"));
    LayClients(60, c.twins);
    user.shown.clear();
    disk->FillLeaving(0);
    QElapsedTimer took;
    took.start();
    window.MenuEntry(QLatin1String(c.entry))->trigger();
    const double seconds = took.elapsed() / 1000.0;
    disk->Unfill();

    const QStringList lines = LogLines();
    const qsizetype fault = lines.indexOf(QRegularExpression(QStringLiteral(".*cannot be written.*")));
    QStringList after;
    for (qsizetype i = fault + 1; fault >= 0 && i < lines.size(); ++i)
      if (lines[i].startsWith(QLatin1String("Error"))) after << lines[i];
    QStringList boxes;
    for (const MessageBoxRequest& box : user.shown) boxes << box.text;
    std::printf("[%s] %.1f s; fault line %s; %d error line(s) after it; boxes:\n  %s\n", c.name, seconds,
                fault >= 0 ? "logged" : "none", static_cast<int>(after.size()),
                qPrintable(boxes.join(QStringLiteral("\n  "))));
    ASSERT_GE(fault, 0) << LogText().toStdString();
    EXPECT_EQ(after, QStringList()) << LogText().toStdString();
    EXPECT_EQ(boxes.filter(QStringLiteral("cannot be written")).size(), 1) << boxes.join(u'\n').toStdString();
    ASSERT_FALSE(user.shown.empty());
    EXPECT_EQ(user.shown.back().icon, BoxIcon::Critical);
    // The disk has room again: the tool run once more finishes the job, and the library is sound.
    user.shown.clear();
    window.MenuEntry(QLatin1String(c.entry))->trigger();
    EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kLibrary), QStringList());
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, ToolAtFault, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return info.param == Engine::Oracle ? std::string("Oracle")
                                                               : std::string("SqlServer");
                         });

}  // namespace
}  // namespace amb::test
