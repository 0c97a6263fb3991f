// Two workstations (real processes) run the real run over one simulated library with a few
// thousand queued rows: every row is handed over exactly once, by one station, while it is held by
// that station. Document numbers and folder-item ids coincide for a part of the queue, so a station
// that addressed rows by number alone would dispose of rows the other one holds.
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include "QueueFixture.h"
#include "Workstations.h"

using namespace amb;
using amb::test::Engine;
using amb::test::kMain;

namespace {

constexpr int kDocuments = 2400;
constexpr int kFolderItems = 600;  // numbered 1..600, like documents 1..600

class TwoStationsTest : public test::QueueFixture, public ::testing::WithParamInterface<Engine> {};

QStringList ReadLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

TEST_P(TwoStationsTest, EveryRowIsHandedOverOnceByTheStationHoldingIt) {
  StartLibraries({{kMain, GetParam()}});
  Profiles(kMain, 1, kDocuments);
  QueueDocuments(kMain, 1, kDocuments);
  Exec(kMain, QStringLiteral("WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < %1) "
                             "INSERT INTO DOCSADM.FOLDER_ITEM (SYSTEM_ID, PARENT, DOCNUMBER, HAS_PROPS) "
                             "SELECT v, 90000, v, 'G' FROM n")
                  .arg(kFolderItems));
  Exec(kMain,
       QStringLiteral("WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < %1) "
                      "INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, STATUS, LOCKED_BY, RETRY_COUNT) "
                      "SELECT v, 'FOLDER_ITEM', 0, NULL, 0 FROM n")
           .arg(kFolderItems));

  const QStringList outputs = amb::test::RunWorkstationsTogether(
      QStringLiteral(RUNLOOP_WORKER), dir.path(), {QStringLiteral("WS1"), QStringLiteral("WS2")},
      [&](const QString& machine, const QString& output, const QString& startFile) {
        return QStringList{sim->Config().Path, kMain, machine, QStringLiteral("50"), output, startFile};
      });
  ASSERT_FALSE(HasFailure());

  QSet<QString> expected;
  for (int i = 1; i <= kDocuments; ++i) expected.insert(QStringLiteral("D %1").arg(i));
  for (int i = 1; i <= kFolderItems; ++i) expected.insert(QStringLiteral("F %1").arg(i));
  QSet<QString> seen;
  int handed = 0;
  for (const QString& output : outputs) {
    const QStringList lines = ReadLines(output);
    EXPECT_GT(lines.size(), 0) << "one station did all the work";
    for (const QString& line : lines) {
      ++handed;
      EXPECT_FALSE(seen.contains(line)) << line.toStdString() << " was handed over twice";
      seen.insert(line);
    }
  }
  EXPECT_EQ(handed, kDocuments + kFolderItems);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(Scalar(kMain, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING")),
            QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Engines, TwoStationsTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return dmsim::EngineName(info.param).toStdString();
                         });

}  // namespace
