// Brings up every top-level window and dialog over a simulated library, the main window and its
// splash by the program's own start, and checks that none cuts a text; scripts/screenshots names a
// folder (AMBRELLIS_SHOTS_DIR) and the pictures of them, with an index of their captions, sizes and
// title-bar boxes, are written there in the order a user meets them.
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
#include "ShotTaking.h"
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
#include "editor/window/DMTemplateText.h"
#include "editor/window/FormHelpText.h"
#include "mainwindow/AboutWindow.h"
#include "mainwindow/DMMain.h"
#include "mainwindow/QtDialogs.h"
#include "mainwindow/SplashWindow.h"
#include "mainwindow/TimerWindow.h"
#include "pickers/windows/TrelDBReport.h"
#include "pickers/windows/TrelLookup.h"
#include "platform/dmsim/windows/DocumentPickerWindow.h"
#include "platform/dmsim/windows/LibraryChooserWindow.h"
#include "platform/dmsim/windows/ProfileWindow.h"
#include "widgets/PlainTexts.h"
#include "widgets/ScreenFit.h"

using namespace amb;
using namespace amb::test;

namespace {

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
    if (!ShotsFolder().isEmpty()) QDir().mkpath(ShotsFolder());
    // The windows opened here without the main window fit the screen as the main window has every
    // window of the program fit it.
    FitWindowsToScreen(windows_);
    ShowLabelsAsTyped(windows_);
    Start({{kMain, {}}, {kOther, {}}});
    for (int i = 1; i <= 3; ++i)
      SqlExec(kMain,
              QStringLiteral("INSERT INTO DOCSADM.NEEDS_FOLDERING (SID, STATUS, RETRY_COUNT, LOCKED_BY, "
                             "TABLE_NAME, MACHINE_NAME) VALUES (%1, 0, %2, NULL, 'PROFILE', NULL)")
                  .arg(QString::number(100 + i), QString::number(i - 1)));
  }

  QObject windows_;
};

// The splash while the start runs, then the main window as the start leaves it, the timer window
// beside it and the About box over it.
TEST_F(WindowShotsTest, TheStartsWindowsAsAUserMeetsThem) {
  DMMain main(state);
  state.Ui = &main;
  ASSERT_TRUE(StartAsAUserDoes(main, state, settings, dir.path(), QStringLiteral("splash")));
  Shoot(main, QStringLiteral("main-window"), true);
  Shoot(*main.Ambrellis_Timer, QStringLiteral("timer"));
  // The About box, as Help opens it over the main window.
  HelpAbout(main, state);
  SplashWindow* about = nullptr;
  for (SplashWindow* window : main.findChildren<SplashWindow*>())
    if (window->isVisible()) about = window;
  ASSERT_NE(about, nullptr);
  Shoot(*about, QStringLiteral("about"));
  about->close();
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
  const auto askForPassword = [&] {
    boxes.PasswordBox(QStringLiteral("Enter the SQL password for ambrellis_monitor:"),
                      QStringLiteral("Ambrellis"), QString());
  };
  ShootModal(QStringLiteral("password-box"), askForPassword);
  const auto tellTheCount = [&] {
    boxes.MessageBox({QStringLiteral("25 document(s) and 23 folder(s) added with 0 error(s)"),
                      QStringLiteral("Ambrellis"), BoxButtons::Ok, BoxIcon::Information});
  };
  ShootModal(QStringLiteral("message-box"), tellTheCount);
  const auto tellTheFault = [&] {
    boxes.MessageBox(
        {QStringLiteral("Error: Library MAINLIB cannot be written - its file /srv/lib/MAINLIB.sqlite is on a "
                        "full disk (No space left on device); Remove Duplicate Spaces did no more in that "
                        "library: free room on that disk, or move the library to a disk with room, and run "
                        "again"),
         QStringLiteral("Ambrellis"), BoxButtons::Ok, BoxIcon::Critical});
  };
  ShootModal(QStringLiteral("library-fault-box"), tellTheFault);
  // A command that met eleven libraries at fault: a paragraph each, more than the screen holds.
  const auto tellElevenFaults = [&] {
    QStringList faults;
    for (int library = 1; library <= 11; ++library)
      faults << QStringLiteral(
                    "Error: Library LIB%1 cannot be written - its file /srv/lib/LIB%1.sqlite is on a "
                    "full disk (No space left on device); Remove Duplicate Spaces did no more in "
                    "that library: free room on that disk, or move the library to a disk with "
                    "room, and run again")
                    .arg(library);
    boxes.MessageBox({faults.join(QStringLiteral("\n\n")), QStringLiteral("Ambrellis"), BoxButtons::Ok,
                      BoxIcon::Critical});
  };
  ShootModal(QStringLiteral("library-faults-box"), tellElevenFaults);
  // The same faults with breaks that read like markup, and a library's name that does: shown as typed.
  const auto tellFaultsAsTyped = [&] {
    QStringList faults;
    for (int library = 1; library <= 11; ++library)
      faults << QStringLiteral(
                    "Error: Library <b>LIB%1</b> cannot be written - its file /srv/lib/LIB%1.sqlite is on a "
                    "full disk (No space left on device); free room on that disk and run again")
                    .arg(library);
    boxes.MessageBox({faults.join(QStringLiteral("<br><br>")), QStringLiteral("Ambrellis"), BoxButtons::Ok,
                      BoxIcon::Critical});
  };
  ShootModal(QStringLiteral("library-faults-markup-box"), tellFaultsAsTyped);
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
  // A level opened from the tree, as a double click opens it.
  editor.TreeFolderTemplate->setCurrentItem(editor.TreeFolderTemplate->topLevelItem(0));
  ShootModal(QStringLiteral("rules-editor-template-level"), [&] { editor.TreeFolderTemplate_DblClick(); });
  FormHelpText help(state);
  help.Form_Load();
  Shoot(help, QStringLiteral("rules-editor-help"));
  help.Form_KeyDown(Qt::Key_PageDown);
  Shoot(help, QStringLiteral("rules-editor-help-page2"));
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
