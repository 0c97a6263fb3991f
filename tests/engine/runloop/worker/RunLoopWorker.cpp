// One workstation of the multi-process queue tests: the real run (looping, unattended) over a library
// of a simulated session that other workstations work at the same time. A pipeline stand-in
// writes every item it is handed to the output file, after checking that the item's rows are held
// by this workstation alone; each line reaches the file before the item is disposed of, so the
// record holds even when the process is killed. The run is ended from the loop delay once three
// passes found nothing.
//
//   runloop_worker SESSION LIBRARY MACHINE BATCH OUTPUT STARTFILE
//
// Exit code 0: every item handed over was this workstation's; 9: an item handed over was not held
// by this workstation only; other codes: the set-up failed.
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QThread>

#include "FakeUi.h"
#include "SimulatedLogOn.h"
#include "common/SettingsStore.h"
#include "common/SharedState.h"
#include "common/library/LibraryConnection.h"
#include "engine/runloop/RunLoop.h"
#include "engine/runloop/RunLoopServices.h"
#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/Simulator.h"

namespace {

class RecordingPipeline : public amb::RunLoopServices {
 public:
  RecordingPipeline(amb::dmsim::LibraryDatabase& db, QString machine, QTextStream& out)
      : db_(db), machine_(std::move(machine)), out_(out) {}

  bool ProcessDocument(amb::SharedState& state, int Docnumber, int, const QString&,
                       const QVariant&) override {
    return Take(state, QStringLiteral("PROFILE"), Docnumber);
  }
  bool ProcessFolderItem(amb::SharedState& state, int SID, const QString&) override {
    return Take(state, QStringLiteral("FOLDER_ITEM"), SID);
  }
  bool MoveDoc(amb::SharedState&, int, int, const QString&, const QString&, int) override { return false; }

  int handed = 0;
  bool trespassed = false;

 private:
  bool Take(amb::SharedState& state, const QString& table, int sid) {
    state.Run.CurrentDocStatus = 0;
    // Every row of the item must be locked in this workstation's batch, and no other's.
    const amb::dmsim::RawResult rows = db_.Run(
        QStringLiteral("SELECT LOCKED_BY, STATUS FROM NEEDS_FOLDERING WHERE SID = ?1 AND TABLE_NAME = ?2"),
        {sid, table});
    if (!rows.Ok || rows.Rows.empty()) trespassed = true;
    for (const auto& row : rows.Rows)
      if (row[0].toString() != machine_ || row[1].toInt() != -1) trespassed = true;
    out_ << (table == QLatin1String("PROFILE") ? "D " : "F ") << sid << '\n';
    out_.flush();
    ++handed;
    QThread::usleep(50);  // a moment of work, so the two stations interleave
    return true;
  }

  amb::dmsim::LibraryDatabase& db_;
  QString machine_;
  QTextStream& out_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 7) return 2;
  const QString library = args[2];
  const QString machine = args[3];

  QString error;
  auto sim = amb::dmsim::Simulator::Open(args[1], &error);
  if (!sim) return 3;
  sim->Hooks().LogStatements = false;
  auto db = sim->Session()->Database(library);
  if (!db) return 3;

  amb::test::FakeUi ui;
  amb::SettingsStore settings(args[5] + QStringLiteral(".settings"));
  amb::SharedState state;
  state.Ui = &ui;
  state.Settings = &settings;
  state.Program.LogFilePath = args[5] + QStringLiteral(".LOG");
  state.Program.MachineName = machine;
  state.Program.CommandLine = QStringLiteral("/G");
  amb::test::LogOnToSimulator(state, *sim);
  if (!amb::ConnectLibrary(state, library)) return 4;

  ui.texts[QStringLiteral("TextBatchSize")] = args[4];
  ui.texts[QStringLiteral("TextRetryCount")] = QStringLiteral("3");
  ui.texts[QStringLiteral("TextLoopDelay")] = QStringLiteral("1");
  ui.checks[QStringLiteral("CheckProcessFolderItems")] = 1;
  ui.checks[QStringLiteral("CheckLoop")] = 1;
  ui.trees[QStringLiteral("TVRules")].push_back({library, true, true});

  QFile output(args[5]);
  if (!output.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered))
    return 5;
  QTextStream out(&output);
  RecordingPipeline pipeline(*db, machine, out);

  int idlePasses = 0;
  int handedBefore = 0;
  amb::RunLoopHooks hooks;
  hooks.Sleep = [&](int) {
    idlePasses = pipeline.handed == handedBefore ? idlePasses + 1 : 0;
    handedBefore = pipeline.handed;
    if (idlePasses >= 3) state.Run.CancelFlag = true;  // the queue holds nothing more for this station
    QThread::msleep(2);
  };
  amb::RunLoop run(state, pipeline, hooks);

  for (int waited = 0; !QFile::exists(args[6]); ++waited) {
    if (waited > 10000) return 6;
    QThread::msleep(1);
  }
  run.Button_Go_Click();
  out.flush();
  return pipeline.trespassed ? 9 : 0;
}
