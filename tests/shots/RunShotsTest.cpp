// The main window and its timer window in the middle of a run, after half of a batch, the window
// brought up by the program's start: the counters, the status line and the progress bar as the run
// leaves them for the eye. The progress bar's count is checked on every run; the pictures are
// written when a folder is named, beside the idle windows' pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>

#include "../engine/runloop/RunLoopFixture.h"
#include "ShotTaking.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/TimerWindow.h"

using namespace amb;
using namespace amb::test;

namespace {

class RunShotsTest : public RunLoopFixture {};

TEST_F(RunShotsTest, MainWindowMidRun) {
  constexpr int kDocuments = 40;
  StartLibraries({{kMain, Engine::SqlServer}});
  Profiles(kMain, 1, kDocuments);
  for (int sid = 1; sid <= kDocuments; ++sid) Queue(kMain, sid);

  DMMain main(state);
  state.Ui = &main;
  ASSERT_TRUE(StartAsAUserDoes(main, state, settings, dir.path()));
  main.SetText(QStringLiteral("TextRetryCount"), QStringLiteral("3"));
  main.SetText(QStringLiteral("TextBatchSize"), QStringLiteral("0"));
  main.SetText(QStringLiteral("TextLoopDelay"), QStringLiteral("1"));
  main.SetMenuChecked(QStringLiteral("MNAmbrellisShowTimer"), true);

  pipeline.defaults.FilingSeconds = 0.25;
  bool halfWay = false;
  pipeline.during = [&](SharedState&, int number) {
    if (number != kDocuments / 2) return;
    halfWay = true;
    QApplication::processEvents();
    EXPECT_EQ(main.PBar->maximum(), kDocuments);
    EXPECT_EQ(main.PBar->value(), kDocuments / 2 - 1);  // the rows before this one
    EXPECT_TRUE(main.Ambrellis_Timer->isVisible());
    Shoot(main, QStringLiteral("main-window-mid-run"), true, QStringLiteral("mid-run"));
    Shoot(*main.Ambrellis_Timer, QStringLiteral("timer-mid-run"), true, QStringLiteral("mid-run"));
  };
  Go();
  EXPECT_TRUE(halfWay);
  EXPECT_EQ(pipeline.calls.size(), static_cast<size_t>(kDocuments));
}

}  // namespace
