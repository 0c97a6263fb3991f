// The main window as the rest of the program reaches it: controls and entries by name.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTreeWidget>
#include <memory>

#include "DMMainFixture.h"
#include "common/Log.h"
#include "mainwindow/TimerWindow.h"

using namespace amb;
using amb::test::DMMainFixture;

TEST_F(DMMainFixture, CheckBoxValuesAreZeroOneAndTwo) {
  UiPort& ui = window;
  const QString name = QStringLiteral("CheckDisplayErrors");
  EXPECT_EQ(ui.CheckValue(name), 0);
  ui.SetCheckValue(name, 1);
  EXPECT_EQ(ui.CheckValue(name), 1);
  EXPECT_EQ(window.CheckDisplayErrors->checkState(), Qt::Checked);
  ui.SetCheckValue(name, 2);
  EXPECT_EQ(ui.CheckValue(name), 2);
  EXPECT_EQ(window.CheckDisplayErrors->checkState(), Qt::PartiallyChecked);
  // Values a check box cannot take leave it as it is.
  ui.SetCheckValue(name, -1);
  ui.SetCheckValue(name, 3);
  EXPECT_EQ(ui.CheckValue(name), 2);
  ui.SetCheckValue(name, 0);
  EXPECT_EQ(ui.CheckValue(name), 0);
  // A grey box cleared by the program toggles between two states again for the user.
  window.CheckDisplayErrors->click();
  EXPECT_EQ(ui.CheckValue(name), 1);
  window.CheckDisplayErrors->click();
  EXPECT_EQ(ui.CheckValue(name), 0);
  // Names that are no check box read 0 and take nothing.
  ui.SetCheckValue(QStringLiteral("TextLoopDelay"), 1);
  EXPECT_EQ(ui.CheckValue(QStringLiteral("TextLoopDelay")), 0);
  EXPECT_EQ(ui.CheckValue(QStringLiteral("NoSuchControl")), 0);
}

// The log's question follows the box, whether the program or the user changed it; grey is not
// ticked.
TEST_F(DMMainFixture, VerboseLoggingFollowsItsBox) {
  UiPort& ui = window;
  const QString name = QStringLiteral("CheckLogMethod");
  for (const int value : {1, 0, 2, 1}) {
    ui.SetCheckValue(name, value);
    EXPECT_EQ(ui.VerboseLoggingTicked(), value == 1) << value;
  }
  window.CheckLogMethod->click();
  EXPECT_FALSE(ui.VerboseLoggingTicked());
  window.CheckLogMethod->click();
  EXPECT_TRUE(ui.VerboseLoggingTicked());
}

TEST_F(DMMainFixture, TextsOfBoxesLabelsButtonsAndEntries) {
  UiPort& ui = window;
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"TextLoopDelay", "15"},
      {"LabelRead", "42"},
      {"LabelAddedDocsCaption", "Total items"},
      {"LabelTrelStatus", "Ambrellis Installed"},
      {"Button_Exit", "&Exit"},
      {"FrameStatus", "Status"},
      {"MNAmbrellisToggleTrigger", "Disable Triggers"},
      {"MNLibList(0)", "DOCSLIB"},
      {"DMMain", "Ambrellis title"},
  };
  for (const auto& c : cases) {
    ui.SetText(QString::fromLatin1(c.name), QString::fromLatin1(c.text));
    EXPECT_EQ(ui.Text(QString::fromLatin1(c.name)), QLatin1String(c.text)) << c.name;
  }
  ui.PumpEvents();
  EXPECT_EQ(window.LabelRead->text(), QStringLiteral("42"));
  EXPECT_EQ(window.MenuEntry(QStringLiteral("MNAmbrellisToggleTrigger"))->text(),
            QStringLiteral("Disable Triggers"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Ambrellis title"));
  EXPECT_EQ(ui.Text(QStringLiteral("NoSuchControl")), QString());
  ui.SetText(QStringLiteral("NoSuchControl"), QStringLiteral("x"));  // ignored
}

// A control is reached by name many times a document, so the window keeps what it found: a control
// renamed, destroyed or made after the first look is still the one the name means now.
TEST_F(DMMainFixture, AControlReachedByNameIsTheOneOfThatNameNow) {
  UiPort& ui = window;
  const QString read = QStringLiteral("LabelRead");
  QWidget* frame = window.LabelRead->parentWidget();
  ui.SetText(read, QStringLiteral("1"));
  ui.PumpEvents();
  EXPECT_EQ(window.LabelRead->text(), QStringLiteral("1"));

  window.LabelRead->setObjectName(QStringLiteral("LabelReadBefore"));
  auto* replacement = new QLabel(frame);
  replacement->setObjectName(read);
  ui.SetText(read, QStringLiteral("2"));
  ui.PumpEvents();
  EXPECT_EQ(replacement->text(), QStringLiteral("2"));
  EXPECT_EQ(window.LabelRead->text(), QStringLiteral("1"));

  delete replacement;
  EXPECT_EQ(ui.Text(read), QString());
  ui.SetText(read, QStringLiteral("3"));  // no control of that name now: ignored

  const QString later = QStringLiteral("LabelMadeLater");
  EXPECT_EQ(ui.Text(later), QString());
  auto* made = new QLabel(QStringLiteral("made"), frame);
  made->setObjectName(later);
  EXPECT_EQ(ui.Text(later), QStringLiteral("made"));

  window.LabelRead->setObjectName(read);
  EXPECT_EQ(ui.Text(read), QStringLiteral("1"));
  // Menu entries alike.
  const QString view = QStringLiteral("MNAmbrellisViewLog");
  QAction* entry = window.MenuEntry(view);
  ASSERT_NE(entry, nullptr);
  entry->setObjectName(QStringLiteral("MNAmbrellisViewLogBefore"));
  EXPECT_EQ(window.MenuEntry(view), nullptr);
  entry->setObjectName(view);
  EXPECT_EQ(window.MenuEntry(view), entry);
}

TEST_F(DMMainFixture, MenuEntriesCheckedEnabledAndVisible) {
  UiPort& ui = window;
  const QString view = QStringLiteral("MNAmbrellisViewLog");
  ui.SetMenuEnabled(view, false);
  EXPECT_FALSE(window.MenuEntry(view)->isEnabled());
  ui.SetMenuEnabled(view, true);
  EXPECT_TRUE(window.MenuEntry(view)->isEnabled());
  ui.SetMenuVisible(QStringLiteral("MNCleanupWorkspaces"), false);
  EXPECT_FALSE(window.MenuEntry(QStringLiteral("MNCleanupWorkspaces"))->isVisible());
  // The trigger toggle is shown and hidden as the trigger status asks.
  const QString toggle = QStringLiteral("MNAmbrellisToggleTrigger");
  ui.SetMenuVisible(toggle, false);
  EXPECT_FALSE(window.MenuEntry(toggle)->isVisible());
  ui.SetMenuVisible(toggle, true);
  EXPECT_TRUE(window.MenuEntry(toggle)->isVisible());
  ui.SetMenuChecked(QStringLiteral("MNTimeStampLogFile"), false);
  EXPECT_FALSE(ui.MenuChecked(QStringLiteral("MNTimeStampLogFile")));
  ui.SetMenuChecked(QStringLiteral("MNTimeStampLogFile"), true);
  EXPECT_TRUE(ui.MenuChecked(QStringLiteral("MNTimeStampLogFile")));
  // A whole menu is reached by its name too.
  ui.SetMenuEnabled(QStringLiteral("MNAmbrellisAddDocuments"), false);
  EXPECT_FALSE(window.MenuEntry(QStringLiteral("MNAmbrellisAddDocuments"))->isEnabled());
  EXPECT_FALSE(ui.MenuChecked(QStringLiteral("NoSuchEntry")));
}

TEST_F(DMMainFixture, LibrariesMenuEntries) {
  EXPECT_EQ(window.AddLibraryEntry(QStringLiteral("DOCSLIB")), 0);
  EXPECT_EQ(window.AddLibraryEntry(QStringLiteral("ARCHIVE")), 1);
  EXPECT_EQ(window.AddLibraryEntry(QStringLiteral("TEST")), 2);
  ASSERT_EQ(window.LibraryEntryCount(), 3);
  EXPECT_EQ(window.MNLibMain->actions().size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(window.LibraryEntry(i)->objectName(), QStringLiteral("MNLibList"));
    EXPECT_EQ(window.LibraryEntry(i)->property("Index").toInt(), i);
  }
  EXPECT_EQ(window.Text(QStringLiteral("MNLibList(2)")), QStringLiteral("TEST"));
  window.SetMenuChecked(QStringLiteral("MNLibList(1)"), true);
  EXPECT_TRUE(window.LibraryEntry(1)->isChecked());
  EXPECT_EQ(window.LibraryEntry(3), nullptr);
  EXPECT_EQ(window.MenuEntry(QStringLiteral("MNLibList(7)")), nullptr);

  window.ClearLibraryEntries();
  ASSERT_EQ(window.LibraryEntryCount(), 1);
  EXPECT_EQ(window.LibraryEntry(0)->text(), QString());
  EXPECT_EQ(window.MNLibMain->actions().size(), 1);
  EXPECT_EQ(window.AddLibraryEntry(QStringLiteral("OTHER")), 0);
}

// A run writes its counters, status, rule, progress and timer caption many times a document: the
// window shows the latest of each once its events are next handled, whether a run pumps them or the
// program is back in its event loop, and every read in between sees the latest write.
TEST_F(DMMainFixture, TextsARunWritesAreShownWhenTheWindowIsNextBroughtUpToDate) {
  UiPort& ui = window;
  ui.SetTimerVisible(true);
  for (int k = 1; k <= 50; ++k) {
    ui.SetText(QStringLiteral("LabelRead"), QString::number(k));
    ui.SetToolTip(QStringLiteral("LabelRuleNameText"), QStringLiteral("rule %1").arg(k));
    ui.SetStatusText(QStringLiteral("Processing document #%1 of 50").arg(k));
    ui.SetProgressValue(k);
    ui.SetTimerCaption(QStringLiteral("%1 seconds/doc.").arg(k));
    EXPECT_EQ(ui.Text(QStringLiteral("LabelRead")), QString::number(k));
    EXPECT_EQ(ui.ToolTip(QStringLiteral("LabelRuleNameText")), QStringLiteral("rule %1").arg(k));
    EXPECT_EQ(ui.StatusText(), QStringLiteral("Processing document #%1 of 50").arg(k));
    EXPECT_EQ(ui.TimerCaption(), QStringLiteral("%1 seconds/doc.").arg(k));
  }
  EXPECT_NE(window.LabelRead->text(), QStringLiteral("50"));

  QCoreApplication::processEvents();  // the event loop, not the run's pump
  EXPECT_EQ(window.LabelRead->text(), QStringLiteral("50"));
  EXPECT_EQ(window.LabelRuleNameText->toolTip(), QStringLiteral("rule 50"));
  EXPECT_EQ(window.LabelStatus->text(), QStringLiteral("Processing document #50 of 50"));
  EXPECT_EQ(window.PBar->value(), 50);
  EXPECT_EQ(window.Ambrellis_Timer->windowTitle(), QStringLiteral("50 seconds/doc."));

  // A document's row shows once the window is brought up to date; the row of a document filed and
  // taken back before then is never shown, and every row counts at once.
  const int filed =
      ui.AddResultRow({QStringLiteral("1"), QStringLiteral("now"), QStringLiteral("Working...")});
  const int failed =
      ui.AddResultRow({QStringLiteral("2"), QStringLiteral("now"), QStringLiteral("Working...")});
  ui.SetResultCell(failed, 2, QStringLiteral("Error"));
  EXPECT_EQ(ui.ResultRowCount(), 2);
  ui.RemoveResultRow(filed);
  EXPECT_EQ(ui.ResultRowCount(), 1);
  EXPECT_EQ(window.ListResults->topLevelItemCount(), 0);
  ui.PumpEvents();
  ASSERT_EQ(window.ListResults->topLevelItemCount(), 1);
  EXPECT_EQ(window.ListResults->topLevelItem(0)->text(0), QStringLiteral("2"));
  EXPECT_EQ(window.ListResults->topLevelItem(0)->text(2), QStringLiteral("Error"));
  ui.AddResultRow({QStringLiteral("3"), QStringLiteral("now"), QStringLiteral("Working...")});
  ui.ClearResults();
  ui.PumpEvents();
  EXPECT_EQ(ui.ResultRowCount(), 0);

  // A label that goes while its text is held takes nothing and stops nothing else.
  auto* passing = new QLabel(window.LabelRead->parentWidget());
  passing->setObjectName(QStringLiteral("LabelPassing"));
  ui.SetText(QStringLiteral("LabelPassing"), QStringLiteral("held"));
  ui.SetText(QStringLiteral("LabelErrors"), QStringLiteral("7"));
  delete passing;
  ui.PumpEvents();
  EXPECT_EQ(window.LabelErrors->text(), QStringLiteral("7"));
  ui.SetTimerVisible(false);
}

TEST_F(DMMainFixture, StatusTextGoesToTheStatusWindow) {
  window.SetStatusText(QStringLiteral("One moment..."));
  window.PumpEvents();
  EXPECT_EQ(window.LabelStatus->text(), QStringLiteral("One moment..."));

  auto splash = std::make_unique<QWidget>();
  auto* splashStatus = new QLabel(splash.get());
  splashStatus->setObjectName(QStringLiteral("LabelStatus"));
  window.SetStatusWindow(splash.get());
  EXPECT_EQ(window.StatusWindow(), splash.get());
  ShowStatus(state, QStringLiteral("Getting Command Line Parameters"));
  EXPECT_EQ(splashStatus->text(), QStringLiteral("Getting Command Line Parameters"));
  EXPECT_EQ(window.StatusText(), QStringLiteral("Getting Command Line Parameters"));
  EXPECT_EQ(window.LabelStatus->text(), QStringLiteral("One moment..."));

  // A status window without a status label drops the text.
  QWidget bare;
  window.SetStatusWindow(&bare);
  window.SetStatusText(QStringLiteral("lost"));
  EXPECT_EQ(window.StatusText(), QString());

  // Once the splash has gone, the main window shows the texts again.
  window.SetStatusWindow(splash.get());
  splash.reset();
  window.SetStatusText(QStringLiteral("Waiting for user input"));
  EXPECT_EQ(window.StatusWindow(), &window);
  window.PumpEvents();
  EXPECT_EQ(window.LabelStatus->text(), QStringLiteral("Waiting for user input"));
  window.SetStatusWindow(nullptr);
  EXPECT_EQ(window.StatusText(), QStringLiteral("Waiting for user input"));
}

TEST_F(DMMainFixture, TimerCaptionOnlyWhileTheTimerIsShown) {
  SetTimerCaption(state, QStringLiteral("1.5 seconds/document"));
  EXPECT_EQ(window.Ambrellis_Timer->windowTitle(), QStringLiteral("Calculating averages..."));
  window.Ambrellis_Timer->show();
  EXPECT_TRUE(window.TimerVisible());
  SetTimerCaption(state, QStringLiteral("1.5 seconds/document"));
  EXPECT_EQ(window.Ambrellis_Timer->windowTitle(), QStringLiteral("1.5 seconds/document"));
  window.Ambrellis_Timer->hide();
  EXPECT_FALSE(window.TimerVisible());
}

TEST_F(DMMainFixture, ResultRows) {
  UiPort& ui = window;
  EXPECT_EQ(ui.ResultRowCount(), 0);
  const int first = ui.AddResultRow({"1001", "DOCSLIB", "20/08/05-14:03:27", "Working..."});
  const int second = ui.AddResultRow({"1002", "DOCSLIB", "20/08/05-14:03:29", "Working..."});
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  ui.SetResultCell(second, 3, QStringLiteral("Error"));
  ui.SetResultCell(first, 3, QStringLiteral("Finished"));
  ui.SetResultCell(5, 3, QStringLiteral("ignored"));
  ui.SetResultCell(first, 9, QStringLiteral("ignored"));
  EXPECT_EQ(ui.ResultRowCount(), 2);
  ui.PumpEvents();
  ASSERT_EQ(window.ListResults->topLevelItemCount(), 2);
  EXPECT_EQ(window.ListResults->topLevelItem(0)->text(3), QStringLiteral("Finished"));
  EXPECT_EQ(window.ListResults->topLevelItem(1)->text(3), QStringLiteral("Error"));
  ui.ClearResults();
  EXPECT_EQ(ui.ResultRowCount(), 0);
  EXPECT_EQ(ui.AddResultRow({"1003"}), 0);
  ui.SetResultCell(1, 3, QStringLiteral("ignored"));  // a row of before the clear
}
