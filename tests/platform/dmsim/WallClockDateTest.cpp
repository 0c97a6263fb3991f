// Date literals and date arithmetic keep the wall clock as written, also on a machine whose zone
// skips that hour in spring.
#include "DaylightSavingZone.h"
#include "SimFixture.h"

namespace amb::dmsim::test {
namespace {

// No state of its own. Each test opens its own session.
class WallClockDateTest : public SimFixture {};

TEST_F(WallClockDateTest, DatesInADaylightSavingGapReadAsWritten) {
  // The zone object sets the process zone for the test. That zone skips the spring hour that
  // 2026-03-29 02:30 falls in.
  const amb::test::DaylightSavingZone zone;
  // If the zone could not be set, no case here would fall in a gap, so the test stops.
  ASSERT_TRUE(zone.InEffect());
  StartSession({{QStringLiteral("MAINLIB"), Engine::SqlServer}, {QStringLiteral("ORALIB"), Engine::Oracle}});
  const Engine SS = Engine::SqlServer;
  const Engine ORA = Engine::Oracle;
  // Each case runs on the engine named in Db. Traced: 2:30 PM reads 14:30. The .250 fraction is
  // dropped from the text. +1 adds a day at the same wall time, so 03-28 02:30 becomes 03-29
  // 02:30. +0.5 adds 12 hours.
  struct Case {
    Engine Db;
    const char* Statement;
    const char* Expected;
  } cases[] = {
      {SS, "SELECT CAST('2026-03-29 02:30:00' AS DATETIME)", "2026-03-29 02:30:00"},
      {SS, "SELECT CAST('2026-03-29 02:30:00.250' AS DATETIME)", "2026-03-29 02:30:00"},
      {SS, "SELECT CAST('2026-03-29 02:30' AS DATETIME)", "2026-03-29 02:30:00"},
      {SS, "SELECT CAST('2026-03-29T02:30:00' AS DATETIME)", "2026-03-29 02:30:00"},
      {SS, "SELECT CAST('2026-03-29 02:30:00 AM' AS DATETIME)", "2026-03-29 02:30:00"},
      {SS, "SELECT CAST('03/29/2026 02:30:00' AS DATETIME)", "2026-03-29 02:30:00"},
      {SS, "SELECT CAST('3/29/2026 2:30:00 AM' AS DATETIME)", "2026-03-29 02:30:00"},
      {SS, "SELECT CAST('3/29/2026 2:30:00 PM' AS DATETIME)", "2026-03-29 14:30:00"},
      {SS, "SELECT CAST('2026-03-28 02:30:00' AS DATETIME)", "2026-03-28 02:30:00"},
      {SS, "SELECT CAST('03/29/2026' AS DATETIME)", "2026-03-29 00:00:00"},
      {SS, "SELECT CAST('20260329' AS DATETIME)", "2026-03-29 00:00:00"},
      {SS, "SELECT CAST('2026-03-28 02:30:00' AS DATETIME) + 1", "2026-03-29 02:30:00"},
      {SS, "SELECT CAST('2026-03-29 02:30:00' AS DATETIME) - 1", "2026-03-28 02:30:00"},
      {SS, "SELECT CAST('2026-03-29' AS DATETIME) + 0.5", "2026-03-29 12:00:00"},
      {ORA, "SELECT TO_DATE('2026-03-29 02:30:00', 'YYYY-MM-DD HH24:MI:SS') FROM DUAL",
       "2026-03-29 02:30:00"},
      {ORA, "SELECT TO_DATE('2026-03-29 02:30:00 AM', 'YYYY-MM-DD HH:MI:SS AM') FROM DUAL",
       "2026-03-29 02:30:00"},
      {ORA, "SELECT TO_DATE('2026-03-29', 'YYYY-MM-DD') + 0.5 FROM DUAL", "2026-03-29 12:00:00"},
      {ORA,
       "SELECT TO_DATE('2026-03-29 13:30', 'YYYY-MM-DD HH24:MI') - TO_DATE('2026-03-29 01:30', "
       "'YYYY-MM-DD HH24:MI') FROM DUAL",
       "0.5"},
  };
  // The library is switched per case, so cases of both engines can be mixed in one list.
  for (const Case& c : cases) {
    UseLibrary(c.Db == ORA ? QStringLiteral("ORALIB") : QStringLiteral("MAINLIB"));
    EXPECT_EQ(Scalar(QString::fromUtf8(c.Statement)), QString::fromUtf8(c.Expected)) << c.Statement;
  }
}

// The machine's clock, unpinned: GETDATE and SYSDATE give the local time and GETUTCDATE universal
// time, also once the process is put in another zone. Read twice around each statement, the clock
// may have turned a second meanwhile; the zone's offset never lets the texts differ by an hour.
TEST_F(WallClockDateTest, TheMachinesClockReadsAsTheProcesssZoneSays) {
  StartSession({{QStringLiteral("MAINLIB"), Engine::SqlServer}, {QStringLiteral("ORALIB"), Engine::Oracle}});
  const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
  // The clock is read before and after the statement at whole-second precision. The engine's text
  // must equal one of the two readings.
  const auto expectAround = [&](const QString& statement, bool utc) {
    const QDateTime before = utc ? QDateTime::currentDateTimeUtc() : QDateTime::currentDateTime();
    const QString text = Scalar(statement);
    const QDateTime after = utc ? QDateTime::currentDateTimeUtc() : QDateTime::currentDateTime();
    EXPECT_TRUE(text == before.toString(format) || text == after.toString(format))
        << statement.toStdString() << ": " << text.toStdString() << " between "
        << before.toString(format).toStdString() << " and " << after.toString(format).toStdString();
  };
  // Kathmandu's +05:45 offset is not a whole number of hours.
  for (const char* zone : {"Asia/Kathmandu", "America/Santiago"}) {
    SCOPED_TRACE(zone);
    // The zone object is made inside the loop body, so it lasts for one pass.
    const amb::test::DaylightSavingZone inZone(zone);
    UseLibrary(QStringLiteral("MAINLIB"));
    expectAround(QStringLiteral("SELECT GETDATE()"), false);
    // GETUTCDATE is checked against the UTC clock, and GETDATE and SYSDATE against the local one.
    expectAround(QStringLiteral("SELECT GETUTCDATE()"), true);
    UseLibrary(QStringLiteral("ORALIB"));
    expectAround(QStringLiteral("SELECT SYSDATE FROM DUAL"), false);
  }
}

}  // namespace
}  // namespace amb::dmsim::test
