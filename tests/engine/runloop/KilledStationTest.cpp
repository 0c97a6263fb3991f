// Workstations (real processes running the real run) share one simulated library with a few
// thousand queued documents; one of them is killed outright at random moments, again and again, and
// started again under its name, as a restarted machine would be. In the end every document was
// handed over and none is left queued. A document is handed over twice only when the killed station
// held it at the moment it died: the one it had in hand, handed over but not yet disposed of, which
// its next stale-lock release frees for another hand-over. So there is at most one such document
// per kill; a document can be in hand at two kills (the restarted station locks it again and dies
// with it once more) and is then handed over three times.
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <memory>
#include <random>

#include "QueueFixture.h"

using namespace amb;
using amb::test::Engine;
using amb::test::kMain;

namespace {

constexpr int kDocuments = 3000;
constexpr int kKills = 12;
const QString kVictim = QStringLiteral("WS3");

class KilledStationTest : public test::QueueFixture, public ::testing::WithParamInterface<Engine> {
 protected:
  // Starts one workstation; each start writes its own output file.
  std::unique_ptr<QProcess> Start(const QString& machine) {
    const QString output =
        dir.path() + QStringLiteral("/%1-%2.txt").arg(machine, QString::number(++starts[machine]));
    outputs << output;
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QStringLiteral(RUNLOOP_WORKER),
                   {sim->Config().Path, kMain, machine, QStringLiteral("40"), output, dir.path() + "/go"});
    EXPECT_TRUE(process->waitForStarted(10000));
    return process;
  }

  // The documents a workstation holds in its batch right now.
  QSet<QString> HeldBy(const QString& machine) {
    QSet<QString> held;
    const test::Rows rows = Query(kMain, QStringLiteral("SELECT SID FROM DOCSADM.NEEDS_FOLDERING "
                                                        "WHERE LOCKED_BY = '%1' AND STATUS = -1")
                                             .arg(machine));
    for (const auto& row : rows.Values) held.insert(QStringLiteral("D ") + row[0]);
    return held;
  }

  QStringList Lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }

  QMap<QString, int> starts;
  QStringList outputs;
};

TEST_P(KilledStationTest, EveryDocumentIsHandedOverAndOnlyTheOneInHandAtAKillTwice) {
  StartLibraries({{kMain, GetParam()}});
  Profiles(kMain, 1, kDocuments);
  QueueDocuments(kMain, 1, kDocuments);
  QFile go(dir.path() + QStringLiteral("/go"));
  ASSERT_TRUE(go.open(QIODevice::WriteOnly));
  go.close();

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE(::testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> moment(20, 250);

  std::vector<std::unique_ptr<QProcess>> steady;
  steady.push_back(Start(QStringLiteral("WS1")));
  steady.push_back(Start(QStringLiteral("WS2")));
  std::unique_ptr<QProcess> victim = Start(kVictim);

  // How many times each document was held by the victim at the moment of its death.
  QMap<QString, int> heldAtDeath;
  int kills = 0;
  int heldRowsAtKills = 0;
  for (; kills < kKills; ++kills) {
    QThread::msleep(static_cast<unsigned long>(moment(random)));
    if (victim->state() != QProcess::Running) break;  // the queue ran dry first
    ASSERT_EQ(::kill(static_cast<pid_t>(victim->processId()), SIGKILL), 0);
    ASSERT_TRUE(victim->waitForFinished(10000));
    const QSet<QString> held = HeldBy(kVictim);
    heldRowsAtKills += static_cast<int>(held.size());
    for (const QString& sid : held) ++heldAtDeath[sid];
    victim = Start(kVictim);
  }
  EXPECT_GE(kills, 3) << "the queue ran dry before the station could be killed a few times";

  steady.push_back(std::move(victim));
  for (auto& process : steady) {
    ASSERT_TRUE(process->waitForFinished(120000));
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0) << "a workstation was handed a document it did not hold";
  }

  QMap<QString, int> handed;
  for (const QString& output : outputs)
    for (const QString& line : Lines(output)) ++handed[line];
  QStringList twice;
  int extraHandOvers = 0;
  for (auto it = handed.cbegin(); it != handed.cend(); ++it) {
    if (it.value() == 1) continue;
    twice << it.key();
    extraHandOvers += it.value() - 1;
    EXPECT_LE(it.value() - 1, heldAtDeath.value(it.key()))
        << it.key().toStdString() << " was handed over " << it.value()
        << " times, more often than a killed station held it";
  }
  for (int sid = 1; sid <= kDocuments; ++sid)
    EXPECT_TRUE(handed.contains(QStringLiteral("D %1").arg(sid)))
        << "document " << sid << " never handed over";
  EXPECT_LE(extraHandOvers, kills) << "more than the document in hand per kill";
  EXPECT_EQ(Scalar(kMain, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING")),
            QStringLiteral("0"));
  RecordProperty("kills", kills);
  RecordProperty("rows_held_at_kills", heldRowsAtKills);
  RecordProperty("handed_over_twice", static_cast<int>(twice.size()));
  std::printf(
      "[ counts   ] %d kills; the killed station held %d rows in all when it died; %lld documents "
      "handed over twice: %s\n",
      kills, heldRowsAtKills, static_cast<long long>(twice.size()), qPrintable(twice.join(u',')));
}

INSTANTIATE_TEST_SUITE_P(Engines, KilledStationTest, ::testing::Values(Engine::SqlServer, Engine::Oracle),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return dmsim::EngineName(info.param).toStdString();
                         });

}  // namespace
