// Builds every top-level window and dialog over a simulated library and writes a picture of each
// into the folder named by AMBRELLIS_SHOTS_DIR, with an index of their captions, sizes and title-bar
// boxes. The pictures are for the eye, so this is a program, not a test: scripts/screenshots names
// the folder and runs it; without the folder every case is skipped. What a broken window would
// show is checked in tests/look.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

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
  return qEnvironmentVariable("AMBRELLIS_SHOTS_DIR");
}

QString FlagsText(Qt::WindowFlags flags) {
  QStringList parts;
  if (flags & Qt::WindowMinimizeButtonHint) parts << QStringLiteral("minimise");
  if (flags & Qt::WindowMaximizeButtonHint) parts << QStringLiteral("maximise");
  if (flags & Qt::WindowCloseButtonHint) parts << QStringLiteral("close");
  if (flags & Qt::WindowSystemMenuHint) parts << QStringLiteral("control-box");
  return parts.isEmpty() ? QStringLiteral("no boxes") : parts.join(u' ');
}

// AMBRELLIS_SHOTS_TEXT_SCALE=1.25 enlarges every text of a window by that much, once, as a desktop
// set to larger text does, while the window keeps its designed size.
void EnlargeText(QWidget& window) {
  const double scale = qEnvironmentVariable("AMBRELLIS_SHOTS_TEXT_SCALE").toDouble();
  if (scale <= 0 || window.property("textEnlarged").toBool()) return;
  window.setProperty("textEnlarged", true);
  QList<QWidget*> widgets = window.findChildren<QWidget*>();
  widgets.prepend(&window);
  for (QWidget* widget : widgets) {
    if (widget != &window && !widget->testAttribute(Qt::WA_SetFont)) continue;
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    widget->setFont(font);
  }
}

// Shows the window, writes its picture and a line of the index (caption, size, title-bar boxes),
// and hides it again.
void Shoot(QWidget& window, const QString& name) {
  EnlargeText(window);
  window.show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  const QImage picture = window.grab().toImage();
  const QString path = ShotsFolder() + u'/' + name + QStringLiteral(".png");
  EXPECT_TRUE(picture.save(path)) << path.toStdString();
  QFile index(ShotsFolder() + QStringLiteral("/index.txt"));
  EXPECT_TRUE(index.open(QIODevice::Append | QIODevice::Text));
  QTextStream(&index) << name << ".png\t\"" << window.windowTitle() << "\"\t" << window.width() << 'x'
                      << window.height() << '\t' << FlagsText(window.windowFlags()) << '\n';
  window.hide();
}

// Pictures a box that opens modally: `open` opens it, the picture is taken once it shows, and the
// box is closed.
void ShootModal(const QString& name, const std::function<void()>& open) {
  bool shown = false;
  OnModalWindow(QString(), [&](QDialog& box) {
    shown = true;
    Shoot(box, name);
    box.reject();
  });
  open();
  EXPECT_TRUE(shown) << name.toStdString();
}

class WindowShotsTest : public AdminFixture {
 protected:
  void SetUp() override {
    if (ShotsFolder().isEmpty()) GTEST_SKIP() << "AMBRELLIS_SHOTS_DIR names no folder for the pictures";
    QDir().mkpath(ShotsFolder());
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
  Shoot(main, QStringLiteral("main-window"));
  SplashWindow splash(&main);
  Shoot(splash, QStringLiteral("splash"));
  TimerWindow timer(&main);
  Shoot(timer, QStringLiteral("timer"));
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
  ShootModal(QStringLiteral("input-box-search-character"), askForCharacter);
  const auto tellTheCount = [&] {
    boxes.MessageBox({QStringLiteral("25 document(s) and 23 folder(s) added with 0 error(s)"),
                      QStringLiteral("Ambrellis"), BoxButtons::Ok, BoxIcon::Information});
  };
  ShootModal(QStringLiteral("message-box"), tellTheCount);
}

TEST_F(WindowShotsTest, Pickers) {
  LookupRequest request;
  request.LookupTable = QStringLiteral("PEOPLE");
  request.LookupMultiSelect = true;
  TrelLookup lookup(state, request);
  lookup.FormLoad();
  Shoot(lookup, QStringLiteral("lookup"));
  ReportOptions options;
  TrelDBReport report(state, options);
  report.setWindowTitle(
      QStringLiteral("Options for adding documents to Ambrellis queue in library MAINLIB for AUTHOR"));
  Shoot(report, QStringLiteral("date-range"));
}

TEST_F(WindowShotsTest, AdministrationWindows) {
  AmbrellisSummary summary(state);
  summary.RefreshMe();
  Shoot(summary, QStringLiteral("pending-rows"));
  AmbrellisProxy proxy(state, WindowLookupPicker(state, nullptr));
  proxy.FormLoad();
  Shoot(proxy, QStringLiteral("proxy-users"));
  AmbrellisSubscription subscription(state, WindowLookupPicker(state, nullptr));
  subscription.FormLoad();
  Shoot(subscription, QStringLiteral("subscription-forms"));
  TrelOptions options(state);
  options.FormLoad();
  Shoot(options, QStringLiteral("user-properties"));
  DMRuleDisplay rules(state);
  rules.FormLoad();
  Shoot(rules, QStringLiteral("rule-display"));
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
  Shoot(editor, QStringLiteral("rules-editor"));
  // The rule pages, each with the help its box gives: the templates with a level longer than its box.
  editor.TabStripMain->setCurrentIndex(1);
  editor.TabStripMain_Click(2);
  new QTreeWidgetItem(editor.TreeFolderTemplate,
                      QStringList{QStringLiteral("%DOCUMENTTYPE.TYPE_ID% - %CLIENT.CLIENT_ID.CLIENT_NAME% - "
                                                 "%MATTER.MATTER_ID.MATTER_NAME%")});
  const std::pair<int, QWidget*> pages[] = {
      {2, editor.TextFolderRule}, {3, editor.TreeFolderTemplate}, {4, editor.TextFolderSecurity}};
  for (const auto& [tab, box] : pages) {
    editor.findChild<QAbstractButton*>(QStringLiteral("TabStripRulesTab%1").arg(tab))->click();
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(box, &in);
    Shoot(editor, QStringLiteral("rules-editor-tab%1").arg(tab));
  }
  FormHelpText help(state);
  help.Form_Load();
  Shoot(help, QStringLiteral("rules-editor-help"));
  editor.Button_Columns_Click();
  ASSERT_TRUE(editor.Columns());
  Shoot(*editor.Columns(), QStringLiteral("rules-editor-columns"));
}

TEST_F(WindowShotsTest, PlatformWindows) {
  Profile(kMain, 7, "Lease for Smith");
  dmsim::LibraryChooserWindow chooser({kMain, kOther}, kMain, nullptr);
  Shoot(chooser, QStringLiteral("platform-library-chooser"));
  dmsim::DocumentPickerWindow picker(*sim->Session(),
                                     QStringLiteral("Select documents to add to Ambrellis queue:"), nullptr);
  picker.Search();
  Shoot(picker, QStringLiteral("platform-document-picker"));
  const QString number = Scalar(kMain, QStringLiteral("SELECT MIN(DOCNUMBER) FROM DOCSADM.PROFILE"));
  dmsim::ProfileWindow profile(*sim->Session(), kMain, number.toInt(), nullptr);
  Shoot(profile, QStringLiteral("platform-profile"));
}

}  // namespace
