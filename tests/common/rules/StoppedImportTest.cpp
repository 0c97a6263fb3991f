// A rules import killed half-way by another copy of the program: its rows written aside stay while
// nobody can tell that copy gone, and go with the next import of its own station.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

#include "LibraryFixture.h"
#include "common/library/LibraryConnection.h"
#include "common/library/SettingsTable.h"
#include "common/rules/RulesExchangeFile.h"
#include "platform/dmsim/LibraryCheck.h"
#include "platform/host/StationClaim.h"

using namespace amb;
using amb::test::Engine;

namespace {

const QString kMain = QStringLiteral("MAINLIB");
const QString kHeader = QStringLiteral(
    "\"SECTION_KEY\",\"SUB_KEY\",\"KEY_TYPE\",\"INT_VAL\",\"DATE_VAL\",\"BOOLEAN_VAL\", \"CHAR_VAL\"\r\n");

class StoppedImportTest : public test::LibraryFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    StartSession({{kMain, GetParam()}});
    sim->Session()->LibraryChooser = [](const QStringList&) { return kMain; };
    ASSERT_TRUE(ConnectLibrary(state, kMain));
    ASSERT_TRUE(SetupSettingsTable(state));
    state.Program.AppTitle = QStringLiteral("Ambrellis");
    state.Claims = &claims;
  }

  // A rules file of `count` rows of one rule named `rule`.
  QString RulesFile(const QString& rule, int count) {
    const QString path = TempPath(rule + QStringLiteral(".csv"));
    QString text = kHeader;
    for (int i = 1; i <= count; ++i)
      text += QStringLiteral("\"RULE_VALUES\",\"%1%2\",\"1\",\"%2\",\"\",\"0\",\"%DOCNAME% = '%2'\"\r\n")
                  .arg(rule, QString::number(i));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    return path;
  }

  // This copy imports a file of one row as station `machine`.
  void ImportAs(const QString& machine, const QString& rule) {
    state.Program.MachineName = machine;
    dialogs.ExpectText(RulesFile(rule, 1));
    dialogs.Expect(BoxAnswer::Yes);
    dialogs.Expect(BoxAnswer::Ok);
    MNAmbrellisImportFromFile_Click(state);
    EXPECT_EQ(Scalar(kMain, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.TREL_SETTINGS "
                                           "WHERE MASTER_KEY = 'AMBRELLIS' AND SUB_KEY = '%1'")
                                .arg(rule + u'1')),
              QStringLiteral("1"))
        << "the import of " << rule.toStdString() << " as " << machine.toStdString() << " took its place";
  }

  int RowsAside() {
    return Scalar(kMain, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.TREL_SETTINGS "
                                        "WHERE MASTER_KEY LIKE 'AMBRELLIS_IMPORT_%' "
                                        "OR MASTER_KEY LIKE 'AMBRELLIS_REPLACED_%' "
                                        "OR MASTER_KEY = 'AMBRELLIS_ASIDE'"))
        .toInt();
  }

  host::StationClaims claims{TempPath(QStringLiteral("claims"))};
};

// Another copy on this machine, station WS1, imports 3,000 rows and is killed with SIGKILL half-way.
// While it lives, neither this station's import nor another station's touches its rows; killed,
// another station still cannot tell it gone and leaves them; WS1's next import removes them.
TEST_P(StoppedImportTest, AKilledImportsRowsGoWithTheNextImportOfItsStationOnly) {
  const QString ready = TempPath(QStringLiteral("ready"));
  QProcess other;
  other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  other.start(QStringLiteral(RULES_IMPORT_WORKER),
              {sim->Config().Path, kMain, QStringLiteral("WS1"), claims.Folder(),
               RulesFile(QStringLiteral("BIG"), 3000), QStringLiteral("50"), ready});
  QDeadlineTimer deadline(60000);
  while (!QFile::exists(ready) && !other.waitForFinished(5) && !deadline.hasExpired()) {
  }
  QFile log(ready + QStringLiteral(".LOG"));
  ASSERT_TRUE(QFile::exists(ready)) << "the other copy never wrote its rows aside (exit " << other.exitCode()
                                    << "): "
                                    << (log.open(QIODevice::ReadOnly) ? log.readAll().toStdString()
                                                                      : "no log");
  const int aside = RowsAside();
  ASSERT_GE(aside, 51) << "its rows and its holder";

  ImportAs(QStringLiteral("WS1"), QStringLiteral("LIVE"));
  ImportAs(QStringLiteral("WS2"), QStringLiteral("OTHER"));
  EXPECT_EQ(RowsAside(), aside) << "a living copy's rows were touched";

  ASSERT_EQ(::kill(static_cast<pid_t>(other.processId()), SIGKILL), 0);
  ASSERT_TRUE(other.waitForFinished(30000));
  ASSERT_EQ(other.exitStatus(), QProcess::CrashExit);

  ImportAs(QStringLiteral("WS2"), QStringLiteral("SECOND"));
  EXPECT_EQ(RowsAside(), aside) << "another station's rows were taken for a stopped copy's";
  ImportAs(QStringLiteral("WS1"), QStringLiteral("THIRD"));
  EXPECT_EQ(RowsAside(), 0);
  EXPECT_EQ(Scalar(kMain, QStringLiteral(
                              "SELECT COUNT(*) FROM DOCSADM.TREL_SETTINGS WHERE MASTER_KEY = 'AMBRELLIS'")),
            QStringLiteral("1"));
  EXPECT_EQ(dmsim::CheckLibrary(*sim->Session(), kMain), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Engines, StoppedImportTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return dmsim::EngineName(info.param).toStdString();
                         });

}  // namespace
