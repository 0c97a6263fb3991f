// The simulated platform's own windows where the administration commands meet them: the profile
// window of "Display Profile" and the library chooser of the table commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

#include "AdminFixture.h"
#include "ModalWindows.h"
#include "admin/AdminLibrary.h"
#include "admin/ManageCommands.h"
#include "admin/PendingRowsCommand.h"
#include "admin/windows/AmbrellisSummary.h"
#include "platform/dmsim/windows/SimWindows.h"

using namespace amb;
using namespace amb::test;

namespace {

// Adds nothing to AdminFixture; each test installs the simulator's windows with InstallSimWindows
// itself, so that the command opens the real simulated dialog instead of only recording the call.
class PlatformWindowsTest : public AdminFixture {};

TEST_F(PlatformWindowsTest, DisplayProfileShowsTheProfileReadOnly) {
  Start({{kMain, {}}});
  Profile(kMain, 7, "Lease for Smith");
  Queue(kMain, 7, "PROFILE", 0, QString());
  dmsim::InstallSimWindows(sim->Session(), nullptr);
  AmbrellisSummary window(state);
  window.RefreshMe();
  window.ListResults->selectRow(0);
  QString title;
  QString name;
  // Starts true so that, if the handler never runs, the read-only check below fails rather than
  // passing by default.
  bool editable = true;
  // The handler runs when the modal window with this object name opens: it reads the title and the
  // DOCNAME row, then rejects the dialog so that trigger() can return.
  OnModalWindow(QStringLiteral("SimProfileWindow"), [&](QDialog& profile) {
    title = profile.windowTitle();
    auto* table = profile.findChild<QTableWidget*>(QStringLiteral("TableProfile"));
    for (int r = 0; r < table->rowCount(); ++r)
      if (table->item(r, 0)->text() == QLatin1String("DOCNAME")) name = table->item(r, 1)->text();
    // Read-only here means the table has no edit triggers at all.
    editable = table->editTriggers() != QAbstractItemView::NoEditTriggers;
    profile.reject();
  });
  window.MNDisplayProfile->trigger();
  EXPECT_EQ(title, QStringLiteral("Profile of document #7 in MAINLIB"));
  EXPECT_EQ(name, QStringLiteral("Lease for Smith"));
  EXPECT_FALSE(editable);
  EXPECT_EQ(Hooks().ShownProfiles, (std::vector<std::pair<QString, int>>{{kMain, 7}}));
}

TEST_F(PlatformWindowsTest, TheLibraryChooserListsTheLibrariesAndCanBeCancelled) {
  Start({{kMain, {}}, {kOther, {}}});
  dmsim::InstallSimWindows(sim->Session(), nullptr);
  // Runs the chooser twice: with true it picks row 1 (kOther) and presses OK, with false it
  // presses Cancel.
  for (const bool choose : {true, false}) {
    QStringList listed;
    OnModalWindow(QStringLiteral("SimLibraryChooser"), [&](QDialog& chooser) {
      auto* list = chooser.findChild<QListWidget*>(QStringLiteral("ListLibraries"));
      for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
      // Its label's access key leads to the list (without a buddy the label shows a bare "&").
      const auto* label = chooser.findChild<QLabel*>();
      ASSERT_TRUE(label);
      EXPECT_EQ(label->buddy(), list);
      list->setCurrentRow(1);
      auto* buttons = chooser.findChild<QDialogButtonBox*>(QStringLiteral("Buttons"));
      buttons->button(choose ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    QString shownFor;
    MNAmbrellisProxy_Click(state, [&] { shownFor = ConnectedLibraryName(state); });
    EXPECT_EQ(listed, (QStringList{kMain, kOther}));
    // On OK the callback runs while kOther is connected; on Cancel it never runs, so shownFor
    // stays empty.
    EXPECT_EQ(shownFor, choose ? kOther : QString());
    // In both cases the main library is connected again afterwards.
    EXPECT_EQ(ConnectedLibraryName(state), kMain);
  }
}

}  // namespace
