// What the pictures of the windows showed: the boxes of each title bar, lists that fill their
// window, headers and captions that fit, prompts that wrap.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QTableView>
#include <QTimer>

#include "ModalWindows.h"
#include "admin/AdminFixture.h"
#include "common/TextSemantics.h"
#include "look/EveryWindow.h"
#include "mainwindow/QtDialogs.h"
#include "mainwindow/SplashWindow.h"
#include "mainwindow/TimerWindow.h"

using namespace amb;
using namespace amb::test;

namespace {

class WindowLookTest : public AdminFixture {};

// The title-bar boxes a window is made with: minimise, maximise, and the close box with its
// control menu.
void ExpectBoxes(const QWidget& window, bool minimise, bool maximise, bool controlBox) {
  const Qt::WindowFlags flags = window.windowFlags();
  EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), minimise);
  EXPECT_EQ(bool(flags & Qt::WindowMaximizeButtonHint), maximise);
  EXPECT_EQ(bool(flags & Qt::WindowCloseButtonHint), controlBox);
  EXPECT_EQ(bool(flags & Qt::WindowSystemMenuHint), controlBox);
}

TEST_F(WindowLookTest, TitleBarBoxes) {
  Start({{kMain, {}}, {kOther, {}}});
  Profile(kMain, 7, "Lease for Smith");
  const QString number = Scalar(kMain, QStringLiteral("SELECT MIN(DOCNUMBER) FROM DOCSADM.PROFILE"));
  EveryWindow w(state, *sim->Session(), kMain, kOther, number.toInt());
  ASSERT_TRUE(w.Connected);
  SplashWindow splash(&w.main);
  TimerWindow timer(&w.main);
  // A window that names its boxes is made with the customise hint: without it the window system
  // adds its default boxes. The pending rows and the rule display are plain dialogs.
  const struct {
    QWidget* window;
    bool minimise, maximise, controlBox, customised;
  } cases[] = {
      {&w.main, true, false, true, true},          {&splash, false, false, false, true},
      {&timer, false, false, false, true},         {&w.lookup, false, false, false, true},
      {&w.report, false, false, false, true},      {&w.proxy, false, false, true, true},
      {&w.subscription, false, false, true, true}, {&w.properties, false, false, false, true},
      {&w.summary, false, false, true, false},     {&w.rules, false, false, true, false},
      {&w.editor, false, false, false, true},      {&w.help, false, false, true, true},
      {&w.columns, false, false, true, true},      {&w.chooser, false, false, true, true},
      {&w.picker, false, false, true, true},       {&w.profile, false, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window->objectName().toStdString());
    if (c.customised) {
      EXPECT_TRUE(c.window->windowFlags() & (Qt::CustomizeWindowHint | Qt::FramelessWindowHint));
    }
    ExpectBoxes(*c.window, c.minimise, c.maximise, c.controlBox);
  }
}

TEST_F(WindowLookTest, TheInputAndMessageBoxesCarryOnlyTheCloseBox) {
  QtDialogs boxes(nullptr);
  int seen = 0;
  const auto check = [&](QDialog& box) {
    ++seen;
    ExpectBoxes(box, false, false, true);
    box.reject();
  };
  OnModalWindow(QString(), check);
  boxes.InputBox(QStringLiteral("Enter a single character"), QStringLiteral("Enter any search character"),
                 QStringLiteral("("));
  OnModalWindow(QString(), check);
  boxes.MessageBox({QStringLiteral("25 document(s) added"), QStringLiteral("Ambrellis"), BoxButtons::Ok,
                    BoxIcon::Information});
  EXPECT_EQ(seen, 2);
}

// The list fills the window but for its frame's margins, so a window of the designed size shows some
// twenty-five rows at once; each header reads whole.
TEST_F(WindowLookTest, PendingRowsListFillsTheWindowAndItsHeadersReadWhole) {
  Start({{kMain, {}}});
  for (int sid = 1; sid <= 40; ++sid) Queue(kMain, sid, "PROFILE", 0, QString());
  AmbrellisSummary window(state);
  window.show();
  QApplication::processEvents();
  window.RefreshMe();
  QTableView& list = *window.ListResults;
  ASSERT_EQ(list.model()->rowCount(), 40);
  EXPECT_GE(list.width(), window.width() - TwipsToPixels(240));
  EXPECT_GE(list.height(), window.height() - TwipsToPixels(800));
  EXPECT_TRUE(window.rect().contains(list.geometry().translated(list.parentWidget()->pos())));
  int wholeRows = 0;
  for (int row = 0; row < list.model()->rowCount(); ++row)
    if (list.viewport()->rect().contains(list.visualRect(list.model()->index(row, 0)))) ++wholeRows;
  EXPECT_GE(wholeRows, 20);
  QHeaderView* header = list.horizontalHeader();
  for (int c = 0; c < header->count(); ++c)
    EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c))
        << list.model()->headerData(c, Qt::Horizontal).toString().toStdString();
}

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

TEST(WindowLook, ALongPromptWrapsInAnInputBoxOfTheUsualWidth) {
  QtDialogs dialogs;
  int width = 0;
  bool whole = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (!box) return;
    width = box->width();
    auto* label = box->findChild<QLabel*>();
    whole = label && label->wordWrap() && label->height() >= label->heightForWidth(label->width());
    box->reject();
  });
  dialogs.InputBox(QString(600, u'x').replace(QStringLiteral("xxxxxxxxxx"), QStringLiteral("word word ")),
                   QStringLiteral("Enter any search character"), QString());
  EXPECT_GT(width, 0);
  EXPECT_LE(width, 480);
  EXPECT_TRUE(whole);
}

}  // namespace
