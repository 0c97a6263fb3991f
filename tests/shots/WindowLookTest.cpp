// What the pictures of the windows showed: the boxes of each title bar, headers and captions that
// fit, prompts that wrap.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QTableView>
#include <QTimer>

#include "admin/AdminFixture.h"
#include "admin/windows/AdminControls.h"
#include "admin/windows/AmbrellisProxy.h"
#include "admin/windows/AmbrellisSubscription.h"
#include "admin/windows/AmbrellisSummary.h"
#include "admin/windows/TrelOptions.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/QtDialogs.h"
#include "mainwindow/SplashWindow.h"
#include "pickers/windows/TrelDBReport.h"
#include "pickers/windows/TrelLookup.h"

using namespace amb;
using namespace amb::test;

namespace {

// Adds nothing to AdminFixture; the tests use its Start, Queue and state.
class WindowLookTest : public AdminFixture {};

// Each window's flags decide the boxes of its title bar. The table gives the expected boxes: the
// main window has minimise and the control box but no maximise, and the splash, lookup, report and
// options windows have none at all.
TEST_F(WindowLookTest, TitleBarBoxes) {
  Start({{kMain, {}}});
  DMMain main(state);
  SplashWindow splash(&main);
  LookupRequest request;
  TrelLookup lookup(state, request);
  ReportOptions options;
  TrelDBReport report(state, options);
  AmbrellisProxy proxy(state, WindowLookupPicker(state, nullptr));
  AmbrellisSubscription subscription(state, WindowLookupPicker(state, nullptr));
  TrelOptions properties(state);
  const struct {
    QWidget* window;
    bool minimise, maximise, controlBox;
  } cases[] = {
      {&main, true, false, true},         {&splash, false, false, false}, {&lookup, false, false, false},
      {&report, false, false, false},     {&proxy, false, false, true},   {&subscription, false, false, true},
      {&properties, false, false, false},
  };
  for (const auto& c : cases) {
    const Qt::WindowFlags flags = c.window->windowFlags();
    SCOPED_TRACE(c.window->objectName().toStdString());
    // Without the customise hint the window system adds its default boxes.
    EXPECT_TRUE(flags & (Qt::CustomizeWindowHint | Qt::FramelessWindowHint));
    EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), c.minimise);
    EXPECT_EQ(bool(flags & Qt::WindowMaximizeButtonHint), c.maximise);
    // A close button or a system menu counts as the control box; either bit is enough to pass.
    EXPECT_EQ(bool(flags & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)), c.controlBox);
  }
}

// A row is queued before the refresh, so the list has headings to measure. Each section must be at
// least its size hint, and a failure names the heading.
TEST_F(WindowLookTest, PendingRowsHeadersReadWhole) {
  Start({{kMain, {}}});
  Queue(kMain, 1, "PROFILE", 0, QString());
  AmbrellisSummary window(state);
  window.RefreshMe();
  QHeaderView* header = window.ListResults->horizontalHeader();
  for (int c = 0; c < header->count(); ++c)
    EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c))
        << window.ListResults->model()->headerData(c, Qt::Horizontal).toString().toStdString();
}

// The long title makes the dialog wider than the caption's bold text. The controls move by half of
// that widening: with a designed width of 400 and a new width of 560, the start date's centre is
// 80 to the right of where a fresh dialog places it.
TEST_F(WindowLookTest, ALongCaptionWidensTheDateRangeDialog) {
  Start({{kMain, {}}});
  ReportOptions options;
  TrelDBReport report(state, options);
  const int designed = report.width();
  const QString caption =
      QStringLiteral("Options for adding documents to Ambrellis queue in library MAINLIB for AUTHOR");
  report.setWindowTitle(caption);
  QFont titleFont = QApplication::font();
  titleFont.setBold(true);
  EXPECT_GT(report.width(), QFontMetrics(titleFont).horizontalAdvance(caption));
  // The controls keep their place in the middle.
  EXPECT_EQ(report.TextStartDate->geometry().center().x() - (report.width() - designed) / 2,
            TrelDBReport(state, options).TextStartDate->geometry().center().x());
}

// A plain test, since no library is needed. The zero-delay timer runs inside the input box's modal
// loop, so the box is the active modal widget when it runs.
TEST(WindowLook, ALongPromptWrapsInAnInputBoxOfTheUsualWidth) {
  QtDialogs dialogs;
  int width = 0;
  bool whole = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (!box) return;
    width = box->width();
    auto* label = box->findChild<QLabel*>();
    // The prompt counts as whole only if the label wraps and is at least as tall as its width
    // needs.
    whole = label && label->wordWrap() && label->height() >= label->heightForWidth(label->width());
    // Rejecting ends the modal loop, so InputBox returns and the checks below can run.
    box->reject();
  });
  // Every ten x's are replaced, so the 600 characters become sixty copies of "word word ", a long
  // prompt with places to break.
  dialogs.InputBox(QString(600, u'x').replace(QStringLiteral("xxxxxxxxxx"), QStringLiteral("word word ")),
                   QStringLiteral("Enter any search character"), QString());
  // A width above zero shows that the timer found the box.
  EXPECT_GT(width, 0);
  EXPECT_LE(width, 480);
  EXPECT_TRUE(whole);
}

}  // namespace
