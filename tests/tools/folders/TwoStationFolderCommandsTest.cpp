// Two workstations (real processes) run the same folder command on one library at the same moment:
// "Remove Duplicate Folders" over twenty pairs of duplicates, and "Clear Folders from Library" over
// twenty system folders that another library links. Both end, the library check finds nothing, and
// each closing box counts only what its own station did: the two counts add up to the work there was.
#include <QFile>
#include <QRegularExpression>

#include "FolderFixture.h"
#include "SecondStation.h"
#include "Workstations.h"
#include "platform/dmsim/LibraryCheck.h"
#include "tools/folders/LibraryClearing.h"
#include "tools/workspaces/FolderCommandServices.h"

namespace amb::test {
namespace {

constexpr int kPairs = 20;
const QString kClearedRows = QStringLiteral("A total of (\\d+) row\\(s\\) were removed");

class TwoStationFolderCommands : public FolderFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    StartLibraries(GetParam());
    Exec(kMainLib, QStringLiteral("CREATE TABLE DOCSADM.TREL_SETTINGS (MASTER_KEY VARCHAR(20))"));
  }

  // The closing boxes of both stations, once both have ended.
  QStringList RunBoth(const char* command) {
    const QStringList outputs = RunWorkstationsTogether(
        QStringLiteral(FOLDER_COMMAND_WORKER), dir.path(), {QStringLiteral("WS1"), QStringLiteral("WS2")},
        [&](const QString& machine, const QString& output, const QString& startFile) {
          return QStringList{sim->Config().Path, machine, QLatin1String(command), output, startFile};
        });
    return ClosingBoxes(outputs);
  }

  // The last box each worker's output file holds.
  static QStringList ClosingBoxes(const QStringList& outputs) {
    QStringList closing;
    for (const QString& output : outputs) {
      QFile file(output);
      EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << output.toStdString();
      const QStringList boxes = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
      closing << (boxes.isEmpty() ? QString() : boxes.last());
    }
    return closing;
  }

  // The number the box's `pattern` captures; -1 when the box does not match.
  static int Captured(const QString& box, const QString& pattern) {
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(box);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
  }

  QString Count(const QString& library, const QString& sql) { return Scalar(library, sql); }

  // System folders 1000 + p, each holding document 3000 + p; DOCLIB files its document 900 in each.
  void LaySystemFolders() {
    const int mainInDoc = RemoteId(kDocLib, kMainLib);
    AddDocument(kDocLib, 900, QStringLiteral("Brief"));
    for (int p = 0; p < kPairs; ++p) {
      AddFolder(kMainLib, 1000 + p, QStringLiteral("Client %1").arg(p), QStringLiteral("AMBRELLIS CLIENTS"));
      AddDocument(kMainLib, 3000 + p, QStringLiteral("Doc %1").arg(p));
      AddLink(kMainLib, 500 + p, 1000 + p, 3000 + p, QStringLiteral("Doc %1").arg(p), 0, QStringLiteral("Y"));
      AddLink(kDocLib, 600 + p, 1000 + p, 900, QStringLiteral("Brief"), 0, QStringLiteral("Y"), mainInDoc);
    }
  }

  // The system folders and every link to them are gone; the documents stay.
  void ExpectCleared() {
    EXPECT_EQ(Count(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER")), "0");
    EXPECT_EQ(Count(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROFILE WHERE DOCNUMBER >= 3000")),
              QString::number(kPairs));
    EXPECT_EQ(Count(kDocLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM")), "0");
    ExpectSound();
  }

  void ExpectSound() {
    for (const QString& library : {kMainLib, kDocLib})
      EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), library), QStringList()) << library.toStdString();
  }
};

TEST_P(TwoStationFolderCommands, TwoMergesCountEachRemovalAndMoveOnce) {
  AddFolder(kMainLib, 10, QStringLiteral("Parent"), QStringLiteral("AMBRELLIS"));
  // Pair p: folders 1000 + p (survivor) and 2000 + p, filed in folder 10 in one chain; 2000 + p holds
  // document 3000 + p.
  for (int p = 0; p < kPairs; ++p) {
    const QString name = QStringLiteral("Client %1").arg(p);
    AddFolder(kMainLib, 1000 + p, name, QStringLiteral("AMBRELLIS"));
    AddFolder(kMainLib, 2000 + p, name, QStringLiteral("AMBRELLIS"));
    AddDocument(kMainLib, 3000 + p, QStringLiteral("Doc %1").arg(p));
    AddLink(kMainLib, 100 + 2 * p, 10, 1000 + p, name, 101 + 2 * p,
            p == 0 ? QStringLiteral("Y") : QStringLiteral("N"), 0, 0, QStringLiteral("F"));
    AddLink(kMainLib, 101 + 2 * p, 10, 2000 + p, name, p + 1 < kPairs ? 102 + 2 * p : 0, QStringLiteral("N"),
            0, 0, QStringLiteral("F"));
    AddLink(kMainLib, 500 + p, 2000 + p, 3000 + p, QStringLiteral("Doc %1").arg(p), 0, QStringLiteral("Y"));
  }

  const QStringList closing = RunBoth("merge");
  ASSERT_FALSE(HasFailure());

  const QString counts =
      QStringLiteral("There were (\\d+) folders\\(s\\) and item\\(s\\) moved, (\\d+) folder");
  int moved = 0;
  int removed = 0;
  for (const QString& box : closing) {
    const QRegularExpressionMatch match = QRegularExpression(counts).match(box);
    ASSERT_TRUE(match.hasMatch()) << box.toStdString();
    moved += match.captured(1).toInt();
    removed += match.captured(2).toInt();
  }
  EXPECT_EQ(removed, kPairs) << closing.join(u'\n').toStdString();
  EXPECT_EQ(moved, kPairs) << closing.join(u'\n').toStdString();
  EXPECT_EQ(Count(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.PROFILE "
                                           "WHERE DOCNUMBER >= 2000 AND DOCNUMBER < 3000")),
            "0");
  EXPECT_EQ(Count(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.FOLDER_ITEM "
                                           "WHERE DOCNUMBER >= 3000 AND PARENT >= 1000 AND PARENT < 2000")),
            QString::number(kPairs));
  ExpectSound();
}

// The clears' closing boxes name no error: a folder the other station removed first is cleared.
TEST_P(TwoStationFolderCommands, TwoClearsCountEachFolderOnce) {
  LaySystemFolders();

  const QStringList closing = RunBoth("clear");
  ASSERT_FALSE(HasFailure());

  int removed = 0;
  for (const QString& box : closing) {
    if (box.startsWith(QLatin1String("No Ambrellis items to remove"))) continue;
    ASSERT_TRUE(box.contains(QLatin1String("folder information has been cleared"))) << box.toStdString();
    removed += Captured(box, kClearedRows);
  }
  EXPECT_EQ(removed, kPairs) << closing.join(u'\n').toStdString();
  ExpectCleared();
}

// This station has read its list of folders and emptied the first one when another station (a real
// process) clears the library: every folder of the list is then gone, which is no error of this run,
// and its box reports the library cleared, counting none of the other station's removals.
TEST_P(TwoStationFolderCommands, AClearWhoseFoldersAnotherStationRemovedReportsTheLibraryCleared) {
  LaySystemFolders();
  // This station connects after the settings table was made, as a station started now does.
  SharedState station;
  FakeUi stationUi;
  SettingsStore settings(dir.path() + QStringLiteral("/station-settings"));
  ASSERT_TRUE(StartSecondStation(station, stationUi, settings, *sim, dir.path(), kMainLib));
  station.Dialog = &dialogs;
  sim->Session()->LibraryChooser = [](const QStringList&) { return kMainLib; };
  QStringList otherClosing;
  Hooks().BeforeStatement(
      QStringLiteral("DELETE FROM .*FOLDER_ITEM WHERE PARENT = %1 AND PARENT_LIBRARY").arg(999 + kPairs),
      [&] {
        const QStringList outputs = RunWorkstationsTogether(
            QStringLiteral(FOLDER_COMMAND_WORKER), dir.path(), {QStringLiteral("WS1")},
            [&](const QString& machine, const QString& output, const QString& startFile) {
              return QStringList{sim->Config().Path, machine, QStringLiteral("clear"), output, startFile};
            });
        otherClosing = ClosingBoxes(outputs);
      });
  for (BoxAnswer answer : {BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok}) dialogs.Expect(answer);

  EXPECT_TRUE(ClearLibraryFolders(station, LibraryClearServices()));

  ASSERT_EQ(otherClosing.size(), 1);
  EXPECT_EQ(Captured(otherClosing.front(), kClearedRows), kPairs) << otherClosing.front().toStdString();
  const QString box = dialogs.boxes.back().text;
  EXPECT_TRUE(
      box.startsWith(QLatin1String("Library MAINLIB folder information has been cleared. A total of 0 "
                                   "row(s)")))
      << box.toStdString();
  ExpectCleared();
}

INSTANTIATE_TEST_SUITE_P(Engines, TwoStationFolderCommands,
                         ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return dmsim::EngineName(info.param).toStdString();
                         });

}  // namespace
}  // namespace amb::test
