// Builds every top-level window and dialog over a simulated library and writes a picture of each
// into the folder named by AMBRELLIS_SHOTS_DIR (a temporary folder when it is unset), with an index
// of their captions, sizes and window flags. Each picture must show its window (the window's size,
// not a blank surface) and the index the title-bar boxes the window is made with. Run through
// scripts/screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTextStream>
#include <QTimer>

#include "ModalWindows.h"
#include "admin/AdminFixture.h"
#include "admin/windows/AdminControls.h"
#include "admin/windows/AmbrellisProxy.h"
#include "admin/windows/AmbrellisSubscription.h"
#include "admin/windows/AmbrellisSummary.h"
#include "admin/windows/DMRuleDisplay.h"
#include "admin/windows/TrelOptions.h"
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

QString ShotsFolder() {
  static QTemporaryDir fallback;
  const QString named = qEnvironmentVariable("AMBRELLIS_SHOTS_DIR");
  const QString folder = named.isEmpty() ? fallback.path() : named;
  QDir().mkpath(folder);
  return folder;
}

QString FlagsText(Qt::WindowFlags flags) {
  QStringList parts;
  if (flags & Qt::WindowMinimizeButtonHint) parts << QStringLiteral("minimise");
  if (flags & Qt::WindowMaximizeButtonHint) parts << QStringLiteral("maximise");
  if (flags & Qt::WindowCloseButtonHint) parts << QStringLiteral("close");
  if (flags & Qt::WindowSystemMenuHint) parts << QStringLiteral("control-box");
  return parts.isEmpty() ? QStringLiteral("no boxes") : parts.join(u' ');
}

// How many colours a picture holds, counted up to `enough`.
int Colours(const QImage& picture, int enough) {
  QSet<QRgb> seen;
  for (int y = 0; y < picture.height() && seen.size() < enough; ++y)
    for (int x = 0; x < picture.width() && seen.size() < enough; ++x) seen.insert(picture.pixel(x, y));
  return int(seen.size());
}

// What the index records of a window.
struct Shot {
  QString Caption;
  QSize Size;
  QString Boxes;
};

// Shows the window, writes its picture and a line of the index, and hides it again. The picture
// must show the window: its size, and, where the window has controls, more than the one colour of
// an empty surface.
Shot Shoot(QWidget& window, const QString& name) {
  window.show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  const Shot shot{window.windowTitle(), window.size(), FlagsText(window.windowFlags())};
  const QImage picture = window.grab().toImage();
  EXPECT_FALSE(shot.Size.isEmpty()) << name.toStdString();
  EXPECT_EQ(picture.deviceIndependentSize().toSize(), shot.Size) << name.toStdString();
  if (!window.findChildren<QWidget*>().isEmpty())
    EXPECT_GT(Colours(picture, 2), 1) << name.toStdString() << " is blank";
  const QString path = ShotsFolder() + u'/' + name + QStringLiteral(".png");
  EXPECT_TRUE(picture.save(path)) << path.toStdString();
  QFile index(ShotsFolder() + QStringLiteral("/index.txt"));
  EXPECT_TRUE(index.open(QIODevice::Append | QIODevice::Text));
  QTextStream(&index) << name << ".png\t\"" << shot.Caption << "\"\t" << shot.Size.width() << 'x'
                      << shot.Size.height() << '\t' << shot.Boxes << '\n';
  window.hide();
  return shot;
}

// Pictures a box that opens modally: `open` opens it, the picture is taken once it shows, and the
// box is closed. Returns what the index recorded.
Shot ShootModal(const QString& name, const std::function<void()>& open) {
  bool shown = false;
  Shot shot;
  OnModalWindow(QString(), [&](QDialog& box) {
    shown = true;
    shot = Shoot(box, name);
    box.reject();
  });
  open();
  EXPECT_TRUE(shown) << name.toStdString();
  return shot;
}

class WindowShotsTest : public AdminFixture {
 protected:
  void SetUp() override {
    Start({{kMain, {}}, {kOther, {}}});
    for (int i = 1; i <= 3; ++i)
      SqlExec(kMain,
              QStringLiteral("INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, STATUS, RETRY_COUNT, LOCKED_BY, "
                             "TABLE_NAME, MACHINE_NAME) VALUES (%1, 0, %2, NULL, 'PROFILE', NULL)")
                  .arg(100 + i)
                  .arg(i - 1));
  }
};

TEST_F(WindowShotsTest, MainWindowAndItsCompanions) {
  DMMain main(state);
  EXPECT_EQ(Shoot(main, QStringLiteral("main-window")).Boxes, QStringLiteral("minimise close control-box"));
  SplashWindow splash(&main);
  EXPECT_EQ(Shoot(splash, QStringLiteral("splash")).Boxes, QStringLiteral("no boxes"));
  TimerWindow timer(&main);
  EXPECT_EQ(Shoot(timer, QStringLiteral("timer")).Boxes, QStringLiteral("no boxes"));
}

TEST_F(WindowShotsTest, Boxes) {
  QtDialogs boxes(nullptr);
  const auto askForCharacter = [&] {
    boxes.InputBox(
        QStringLiteral("Enter a single character to search for in folder names. The part of the name "
                       "before that character is taken as the key; to take the part after the last "
                       "such character, enter a minus sign before the character (e.g., '-[')"),
        QStringLiteral("Enter any search character"), QStringLiteral("("));
  };
  EXPECT_EQ(ShootModal(QStringLiteral("input-box-search-character"), askForCharacter).Boxes,
            QStringLiteral("close control-box"));
  const auto tellTheCount = [&] {
    boxes.MessageBox({QStringLiteral("25 document(s) and 23 folder(s) added with 0 error(s)"),
                      QStringLiteral("Ambrellis"), BoxButtons::Ok, BoxIcon::Information});
  };
  EXPECT_EQ(ShootModal(QStringLiteral("message-box"), tellTheCount).Boxes,
            QStringLiteral("close control-box"));
}

TEST_F(WindowShotsTest, Pickers) {
  LookupRequest request;
  request.LookupTable = QStringLiteral("PEOPLE");
  request.LookupMultiSelect = true;
  TrelLookup lookup(state, request);
  lookup.FormLoad();
  EXPECT_EQ(Shoot(lookup, QStringLiteral("lookup")).Boxes, QStringLiteral("no boxes"));
  ReportOptions options;
  TrelDBReport report(state, options);
  report.setWindowTitle(
      QStringLiteral("Options for adding documents to Ambrellis queue in library MAINLIB for AUTHOR"));
  EXPECT_EQ(Shoot(report, QStringLiteral("date-range")).Boxes, QStringLiteral("no boxes"));
}

TEST_F(WindowShotsTest, AdministrationWindows) {
  AmbrellisSummary summary(state);
  summary.RefreshMe();
  EXPECT_EQ(Shoot(summary, QStringLiteral("pending-rows")).Boxes, QStringLiteral("close control-box"));
  AmbrellisProxy proxy(state, WindowLookupPicker(state, nullptr));
  proxy.FormLoad();
  EXPECT_EQ(Shoot(proxy, QStringLiteral("proxy-users")).Boxes, QStringLiteral("close control-box"));
  AmbrellisSubscription subscription(state, WindowLookupPicker(state, nullptr));
  subscription.FormLoad();
  EXPECT_EQ(Shoot(subscription, QStringLiteral("subscription-forms")).Boxes,
            QStringLiteral("close control-box"));
  TrelOptions options(state);
  options.FormLoad();
  EXPECT_EQ(Shoot(options, QStringLiteral("user-properties")).Boxes, QStringLiteral("no boxes"));
  DMRuleDisplay rules(state);
  rules.FormLoad();
  EXPECT_EQ(Shoot(rules, QStringLiteral("rule-display")).Boxes, QStringLiteral("close control-box"));
}

class QuietOwner : public EditorOwner {
 public:
  void ShowMainWindow() override {}
  void RebuildMainLibraryTree() override {}
};

TEST_F(WindowShotsTest, RulesEditor) {
  const QString insert = QStringLiteral(
      "INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, KEY_TYPE, CHAR_VAL, INT_VAL) "
      "VALUES ('AMBRELLIS', '%1', 'DEFAULT', 1, '%2', 1)");
  SqlExec(kMain, insert.arg(QStringLiteral("RULE_VALUES"),
                            QStringLiteral("%APPLICATION.APPLICATION% <> ''FOLDER''")));
  SqlExec(kMain,
          insert.arg(QStringLiteral("RULE_TEMPLATE"), QStringLiteral("%LIBRARY% %\\% %AUTHOR.USER_ID%")));
  ASSERT_TRUE(ConnectLibrary(state, kMain));
  QuietOwner owner;
  AmbrellisConfiguration editor(state, owner, nullptr);
  editor.Form_Load();
  EXPECT_EQ(Shoot(editor, QStringLiteral("rules-editor")).Boxes, QStringLiteral("no boxes"));
  FormHelpText help(state);
  help.Form_Load();
  EXPECT_EQ(Shoot(help, QStringLiteral("rules-editor-help")).Boxes, QStringLiteral("close control-box"));
  editor.Button_Columns_Click();
  ASSERT_TRUE(editor.Columns());
  EXPECT_EQ(Shoot(*editor.Columns(), QStringLiteral("rules-editor-columns")).Boxes,
            QStringLiteral("close control-box"));
}

TEST_F(WindowShotsTest, PlatformWindows) {
  Profile(kMain, 7, "Lease for Smith");
  dmsim::LibraryChooserWindow chooser({kMain, kOther}, kMain, nullptr);
  EXPECT_EQ(Shoot(chooser, QStringLiteral("platform-library-chooser")).Boxes,
            QStringLiteral("close control-box"));
  dmsim::DocumentPickerWindow picker(*sim->Session(),
                                     QStringLiteral("Select documents to add to Ambrellis queue:"), nullptr);
  picker.Search();
  EXPECT_EQ(Shoot(picker, QStringLiteral("platform-document-picker")).Boxes,
            QStringLiteral("close control-box"));
  const QString number = Scalar(kMain, QStringLiteral("SELECT MIN(DOCNUMBER) FROM DOCSADM.PROFILE"));
  dmsim::ProfileWindow profile(*sim->Session(), kMain, number.toInt(), nullptr);
  EXPECT_EQ(Shoot(profile, QStringLiteral("platform-profile")).Boxes, QStringLiteral("close control-box"));
}

}  // namespace
