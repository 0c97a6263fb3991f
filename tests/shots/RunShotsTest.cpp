// Pictures the main window and its timer window in the middle of a run, after half of a batch: the
// counters, the status line and the progress bar as the run leaves them for the eye. Written into
// the folder named by AMBRELLIS_SHOTS_DIR, beside the idle windows' pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QProgressBar>
#include <QTextStream>
#include <QTreeWidget>

#include "../engine/runloop/RunLoopFixture.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/TimerWindow.h"

using namespace amb;
using namespace amb::test;

namespace {

void Save(QWidget& window, const QString& folder, const QString& name) {
  const QString path = folder + u'/' + name + QStringLiteral(".png");
  EXPECT_TRUE(window.grab().toImage().save(path)) << path.toStdString();
  QFile index(folder + QStringLiteral("/index.txt"));
  EXPECT_TRUE(index.open(QIODevice::Append | QIODevice::Text));
  QTextStream(&index) << name << ".png\t\"" << window.windowTitle() << "\"\t" << window.width() << 'x'
                      << window.height() << "\tmid-run\n";
}

class RunShotsTest : public RunLoopFixture {};

TEST_F(RunShotsTest, MainWindowMidRun) {
  const QString folder = qEnvironmentVariable("AMBRELLIS_SHOTS_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "AMBRELLIS_SHOTS_DIR names no folder for the pictures";
  constexpr int kDocuments = 40;
  StartLibraries({{kMain, Engine::SqlServer}});
  Connect(kMain);
  Profiles(kMain, 1, kDocuments);
  for (int sid = 1; sid <= kDocuments; ++sid) Queue(kMain, sid);

  DMMain main(state);
  state.Ui = &main;
  main.SetText(QStringLiteral("TextRetryCount"), QStringLiteral("3"));
  main.SetText(QStringLiteral("TextBatchSize"), QStringLiteral("0"));
  main.SetText(QStringLiteral("TextLoopDelay"), QStringLiteral("1"));
  main.SetMenuChecked(QStringLiteral("MNAmbrellisShowTimer"), true);
  auto* library = new QTreeWidgetItem(main.TVRules, QStringList{kMain});
  library->setCheckState(0, Qt::Checked);
  main.show();
  QApplication::processEvents();

  pipeline.defaults.FilingSeconds = 0.25;
  pipeline.during = [&](SharedState&, int number) {
    if (number != kDocuments / 2) return;
    QApplication::processEvents();
    Save(main, folder, QStringLiteral("main-window-mid-run"));
    if (main.Ambrellis_Timer->isVisible())
      Save(*main.Ambrellis_Timer, folder, QStringLiteral("timer-mid-run"));
    EXPECT_EQ(main.PBar->maximum(), kDocuments);
    EXPECT_EQ(main.PBar->value(), kDocuments / 2 - 1);  // the rows before this one
  };
  Go();
  EXPECT_EQ(pipeline.calls.size(), static_cast<size_t>(kDocuments));
}

}  // namespace
