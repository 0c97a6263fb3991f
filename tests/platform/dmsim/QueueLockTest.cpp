// Two workstations (real processes) lock queue rows of one library at the same time with the
// engine's batch-lock statement; no row may be taken by both, and every row is taken.
#include <QFile>
#include <QSet>

#include "SimFixture.h"
#include "Workstations.h"

namespace amb::dmsim::test {
namespace {

constexpr int kRows = 400;

class QueueLock : public SimFixture, public ::testing::WithParamInterface<Engine> {};

// Reads one trimmed SID per non-blank line and returns the distinct SIDs, while *lines counts
// every non-blank line, so a count above the set size means a repeated SID; an unreadable file
// gives an empty set and a count of 0.
QSet<QString> ReadSids(const QString& path, int* lines) {
  QSet<QString> sids;
  QFile file(path);
  *lines = 0;
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return sids;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty()) continue;
    ++*lines;
    sids.insert(line);
  }
  return sids;
}

// Runs once per engine; Oracle gets its own library name and Oracle column types.
TEST_P(QueueLock, TwoWorkstationsNeverTakeTheSameRow) {
  const bool oracle = GetParam() == Engine::Oracle;
  const QString library = oracle ? QStringLiteral("ORALIB") : QStringLiteral("MAINLIB");
  StartSession({{library, GetParam()}});
  ASSERT_EQ(
      Run(oracle ? QStringLiteral(
                       "CREATE TABLE DOCSADM.NEEDS_FOLDERING (LOCKED_BY Varchar2(32) NULL, TABLE_NAME "
                       "Varchar2(32) NULL, "
                       "SID Number NULL, RETRY_COUNT Number NULL, STATUS Number NULL, LOCK_TIME Date NULL)")
                 : QStringLiteral(
                       "CREATE TABLE DOCSADM.NEEDS_FOLDERING (LOCKED_BY Varchar(32) NULL, TABLE_NAME "
                       "Varchar(32) NULL, "
                       "SID Int NULL, RETRY_COUNT Int NULL, STATUS Int NULL, LOCK_TIME DATETIME NULL)"))
          .Execute,
      0);
  // Many rows at once: seeded straight into the library file.
  auto db = sim->Session()->Database(library);
  ASSERT_TRUE(db);
  // The recursive CTE seeds kRows profiles, DOCNUMBER 1 to 400 with SYSTEM_ID 5001 to 5400, in one
  // statement instead of one insert per row.
  ASSERT_TRUE(
      db->Exec(QStringLiteral("WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < %1) "
                              "INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, STATUS, "
                              "ITEM_TYPE) SELECT 5000 + v, v, 'Doc', 0, 'D' FROM n")
                   .arg(kRows)));
  // One queue row per profile, so the SIDs are exactly 1 to kRows, each unlocked: LOCKED_BY is
  // NULL on Oracle and an empty string elsewhere.
  ASSERT_TRUE(db->Exec(
      QStringLiteral("INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, TABLE_NAME, STATUS, LOCKED_BY, RETRY_COUNT) "
                     "SELECT DOCNUMBER, 'PROFILE', 0, %1, 0 FROM DOCSADM.PROFILE WHERE DOCNUMBER <= %2")
          .arg(oracle ? QStringLiteral("NULL") : QStringLiteral("''"), QString::number(kRows))));

  // Starts one worker process per machine name and returns their output paths in that order, so
  // outputs[0] belongs to WS1; each worker gets the session, library, machine, the value 7, its
  // output path and the start file.
  const QStringList outputs = amb::test::RunWorkstationsTogether(
      QStringLiteral(DMSIM_LOCK_WORKER), dir.path(), {QStringLiteral("WS1"), QStringLiteral("WS2")},
      [&](const QString& machine, const QString& output, const QString& startFile) {
        return QStringList{sessionPath, library, machine, QStringLiteral("7"), output, startFile};
      });
  // A failed launch leaves no outputs worth reading, so the test stops here.
  ASSERT_FALSE(HasFailure());
  int lines1 = 0;
  int lines2 = 0;
  const QSet<QString> first = ReadSids(outputs[0], &lines1);
  const QSet<QString> second = ReadSids(outputs[1], &lines2);
  EXPECT_EQ(lines1, first.size()) << "a workstation took a row twice";
  EXPECT_EQ(lines2, second.size()) << "a workstation took a row twice";
  // Intersects a copy, since intersect changes the set it is called on.
  EXPECT_TRUE(QSet<QString>(first).intersect(second).isEmpty()) << "both workstations took the same row";
  // With no overlap, a total of 400 means every seeded row was taken.
  EXPECT_EQ(first.size() + second.size(), kRows);
  EXPECT_GT(first.size(), 0);
  EXPECT_GT(second.size(), 0);
  // Every queue row must also be gone from the table once both workers finish.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING")), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Engines, QueueLock, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           // Names each instance after its engine.
                           return EngineName(info.param).toStdString();
                         });

}  // namespace
}  // namespace amb::dmsim::test
