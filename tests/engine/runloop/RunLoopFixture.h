#pragma once
// A program run's worth of run-loop machinery over simulated libraries: the pipeline double, the
// libraries tree as start-up fills it, a clock the waits move on, and the run itself.
#include <memory>

#include "PipelineDouble.h"
#include "QueueFixture.h"
#include "engine/runloop/RunLoop.h"

namespace amb::test {

class RunLoopFixture : public QueueFixture {
 protected:
  RunLoopFixture() {
    state.Clock = [this] { return now; };
    pipeline.clock = &now;
    ui.status = QStringLiteral("Waiting for user input");
    ui.menuChecks.insert(QStringLiteral("MNAmbrellisShowTimer"));
    hooks.ExpandLibraryNode = [this](int node) { expanded << node; };
    hooks.UnloadMainWindow = [this] { ++unloads; };
    hooks.LockWorkStation = [this] { ++screenLocks; };
    hooks.Sleep = [this](int ms) {
      ++sleeps;
      now = now.addMSecs(ms);
      if (onSleep) onSleep(sleeps);
    };
    hooks.ExcludeListFolder = dir.path();
  }

  // The libraries tree: one ticked library node per name, each followed by its rule node.
  void Tree(const QStringList& libraries) {
    auto& nodes = ui.trees[QStringLiteral("TVRules")];
    nodes.clear();
    for (const QString& library : libraries) {
      nodes.push_back({library, true, true});
      nodes.push_back({QStringLiteral("Tax"), true, false});
    }
  }
  // The main library (SQL Server mode), connected and ticked, with documents 1 to `count` queued.
  void MainLibraryWithQueuedDocuments(int count) {
    StartLibraries({{kMain, Engine::SqlServer}});
    Connect(kMain);
    Profiles(kMain, 1, count);
    for (int sid = 1; sid <= count; ++sid) Queue(kMain, sid);
    Tree({kMain});
  }
  bool Ticked(const QString& node) const {
    for (const auto& n : ui.trees.value(QStringLiteral("TVRules")))
      if (n.text == node) return n.checked;
    return false;
  }
  void Tick(const QString& node, bool ticked) {
    for (auto& n : ui.trees[QStringLiteral("TVRules")])
      if (n.text == node) n.checked = ticked;
  }

  // One press of "&Go!" in this program run.
  void Go() {
    if (!run) run = std::make_unique<RunLoop>(state, pipeline, hooks);
    run->Button_Go_Click();
  }

  // The hand-overs as "document 3", "folder item 10", "move 1".
  QStringList Handed() const {
    QStringList list;
    for (const HandOver& h : pipeline.calls)
      list << QStringLiteral("%1 %2").arg(h.What, QString::number(h.Number));
    return list;
  }

  QString Setting(const QString& key) const {
    return settings.GetSetting(kProductName, QStringLiteral("General"), key);
  }

  QDateTime now{QDate(2024, 5, 15), QTime(10, 0)};  // a Wednesday
  PipelineDouble pipeline;
  RunLoopHooks hooks;
  std::unique_ptr<RunLoop> run;
  QList<int> expanded;
  int unloads = 0;
  int screenLocks = 0;
  int sleeps = 0;
  std::function<void(int)> onSleep;
};

}  // namespace amb::test
