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
#include "admin/windows/AdminControls.h"
#include "admin/windows/AmbrellisProxy.h"
#include "admin/windows/AmbrellisSubscription.h"
#include "admin/windows/AmbrellisSummary.h"
#include "admin/windows/DMRuleDisplay.h"
#include "admin/windows/TrelOptions.h"
#include "common/TextSemantics.h"
#include "editor/EditorOwner.h"
#include "editor/window/AmbrellisColumns.h"
#include "editor/window/AmbrellisConfiguration.h"
#include "editor/window/FormHelpText.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/QtDialogs.h"
#include "mainwindow/SplashWindow.h"
#include "mainwindow/TimerWindow.h"
#include "pickers/windows/TrelDBReport.h"
#include "pickers/windows/TrelLookup.h"
#include "platform/dmsim/windows/DocumentPickerWindow.h"
#include "platform/dmsim/windows/LibraryChooserWindow.h"
#include "platform/dmsim/windows/ProfileWindow.h"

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

class QuietOwner : public EditorOwner {
 public:
  void ShowMainWindow() override {}
  void RebuildMainLibraryTree() override {}
};

TEST_F(WindowLookTest, TitleBarBoxes) {
  Start({{kMain, {}}, {kOther, {}}});
  Profile(kMain, 7, "Lease for Smith");
  DMMain main(state);
  SplashWindow splash(&main);
  TimerWindow timer(&main);
  LookupRequest request;
  TrelLookup lookup(state, request);
  ReportOptions options;
  TrelDBReport report(state, options);
  AmbrellisProxy proxy(state, WindowLookupPicker(state, nullptr));
  AmbrellisSubscription subscription(state, WindowLookupPicker(state, nullptr));
  TrelOptions properties(state);
  AmbrellisSummary summary(state);
  DMRuleDisplay rules(state);
  ASSERT_TRUE(ConnectLibrary(state, kMain));
  QuietOwner owner;
  AmbrellisConfiguration editor(state, owner, nullptr);
  editor.Form_Load();
  FormHelpText help(state);
  AmbrellisColumns columns(state, editor);
  dmsim::LibraryChooserWindow chooser({kMain, kOther}, kMain, nullptr);
  dmsim::DocumentPickerWindow picker(*sim->Session(), QStringLiteral("Select documents"), nullptr);
  const QString number = Scalar(kMain, QStringLiteral("SELECT MIN(DOCNUMBER) FROM DOCSADM.PROFILE"));
  dmsim::ProfileWindow profile(*sim->Session(), kMain, number.toInt(), nullptr);
  // A window that names its boxes is made with the customise hint: without it the window system
  // adds its default boxes. The pending rows and the rule display are plain dialogs.
  const struct {
    QWidget* window;
    bool minimise, maximise, controlBox, customised;
  } cases[] = {
      {&main, true, false, true, true},          {&splash, false, false, false, true},
      {&timer, false, false, false, true},       {&lookup, false, false, false, true},
      {&report, false, false, false, true},      {&proxy, false, false, true, true},
      {&subscription, false, false, true, true}, {&properties, false, false, false, true},
      {&summary, false, false, true, false},     {&rules, false, false, true, false},
      {&editor, false, false, false, true},      {&help, false, false, true, true},
      {&columns, false, false, true, true},      {&chooser, false, false, true, true},
      {&picker, false, false, true, true},       {&profile, false, false, true, true},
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
