/*
 * Tests the lookup window TrelLookup against a fixture whose libraries are started on the SQL
 * Server engine. Each test uses a request for the PEOPLE table that asks for text results with
 * multi-select. FormLoad fills the window without showing it. The window's buttons, keys and
 * header then write the outcome back into the request. In every expectation here LookupResults
 * begins with an empty entry, followed by one entry per chosen row, and LookupResultCount counts
 * those rows. ShowLookup loads and shows the window in one call, and it must not show a window
 * whose list fails to load.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "PickersFixture.h"
#include "pickers/windows/TrelLookup.h"

using namespace amb;
using namespace amb::test;

namespace {

class TrelLookupTest : public PickersFixture {
 protected:
  // Runs before each test, so each window starts from freshly started libraries and the same
  // request.
  void SetUp() override {
    StartLibraries(Engine::SqlServer);
    request.LookupTable = QStringLiteral("PEOPLE");
    request.LookupReturnText = true;
    request.LookupMultiSelect = true;
  }
  // Each row is added with Select|Rows through setCurrentIndex, so earlier rows stay selected and
  // the last row given becomes current. For example, {3, 1} selects rows 1 and 3 and leaves row 1
  // current.
  static void Select(TrelLookup& window, const std::vector<int>& rows) {
    auto* selection = window.LookupList->selectionModel();
    for (const int r : rows) {
      const QModelIndex index = window.LookupList->model()->index(r, 0);
      selection->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
  // Display text of column 0 for a row as the model orders it now, so it reflects any sort done
  // before the call.
  static QString Text(TrelLookup& window, int row) {
    return window.LookupList->model()->index(row, 0).data().toString();
  }
  // Sends a single key press, with no release, straight to the target widget.
  static void Press(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
  }
  LookupRequest request;
};

// Every control must be found by its object name. Search is the default button, which is why Enter
// in the filter box searches (see the Enter test below).
TEST_F(TrelLookupTest, ControlsCarryTheirNames) {
  TrelLookup window(state, request);
  for (const char* name :
       {"ComboFilterList", "TextFilter", "ButtonSearch", "LookupList", "FrameStatus", "LabelStatus",
        "LabelTotal", "Button_OK", "TextLookupRows", "ButtonCancel", "LabelSelected", "LabelFilter",
        "LabelBy", "LabelTotText", "LabelSelText", "LabelLookupRows"})
    EXPECT_TRUE(window.findChild<QWidget*>(QLatin1String(name))) << name;
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Lookup"));
  EXPECT_EQ(window.size(), QSize(588, 536));
  EXPECT_TRUE(window.ButtonSearch->isDefault());
}

// A load returns true and keeps the window hidden. The title names the table and the library
// MAINLIB, every person is listed and counted in the total label, and the filter column starts at
// FULL_NAME. The fetch message appears in the status history, and the status is "Ready" again
// afterwards. Multi-select gives extended selection, and single gives single selection.
TEST_F(TrelLookupTest, LoadFillsTheListAndPutsTheStatusBack) {
  ui.SetStatusText(QStringLiteral("Ready"));
  TrelLookup window(state, request);
  ASSERT_TRUE(window.FormLoad());
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Lookup PEOPLE in library MAINLIB"));
  EXPECT_EQ(window.LookupList->model()->rowCount(), PeopleCount());
  EXPECT_EQ(window.LabelTotal->text(), QString::number(PeopleCount()));
  EXPECT_EQ(window.ComboFilterList->currentText(), QStringLiteral("FULL_NAME"));
  EXPECT_EQ(window.LookupList->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_TRUE(window.LabelSelected->text().isEmpty());
  EXPECT_TRUE(ui.statusHistory.contains(QStringLiteral("Fetching information from PEOPLE")));
  EXPECT_EQ(ui.status, QStringLiteral("Ready"));

  request.LookupMultiSelect = false;
  TrelLookup single(state, request);
  ASSERT_TRUE(single.FormLoad());
  EXPECT_EQ(single.LookupList->selectionMode(), QAbstractItemView::SingleSelection);
}

// Rows 3 and then 1 are selected, but the results list row 1 before row 3: they follow list order,
// not the order of selection.
TEST_F(TrelLookupTest, OkHandsBackTheSelectionInListOrder) {
  TrelLookup window(state, request);
  ASSERT_TRUE(window.FormLoad());
  // Emitting the header's signal directly runs the window's sort handling without a real mouse
  // click.
  window.LookupList->horizontalHeader()->sectionClicked(0);
  Select(window, {3, 1});
  const QString first = Text(window, 1);
  const QString second = Text(window, 3);
  window.Button_OK->click();
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_EQ(request.LookupResultCount, 2);
  EXPECT_EQ(request.LookupResults, (QStringList{QString(), first, second}));
}

// A header click reorders the rows; the selection stays on the rows the user picked.
TEST_F(TrelLookupTest, SortingKeepsTheSelectionOnItsRows) {
  TrelLookup window(state, request);
  ASSERT_TRUE(window.FormLoad());
  ASSERT_GT(window.LookupList->model()->rowCount(), 2);
  window.LookupList->horizontalHeader()->sectionClicked(0);
  Select(window, {0});
  const QString picked = Text(window, 0);
  window.LookupList->horizontalHeader()->sectionClicked(0);
  ASSERT_NE(Text(window, 0), picked);
  window.Button_OK->click();
  EXPECT_EQ(request.LookupResults, (QStringList{QString(), picked}));
}

// With LookupReturnText false the result is a key, "SYSTEM_ID:21" for JSMITH, rather than the
// row's text. A search on USER_ID is expected to narrow the list to exactly that one row.
TEST_F(TrelLookupTest, KeysWhenTheCallerAsksForThem) {
  request.LookupReturnText = false;
  TrelLookup window(state, request);
  ASSERT_TRUE(window.FormLoad());
  window.ComboFilterList->setCurrentText(QStringLiteral("USER_ID"));
  window.TextFilter->setText(QStringLiteral("JSMITH"));
  window.ButtonSearch->click();
  ASSERT_EQ(window.LookupList->model()->rowCount(), 1);
  Select(window, {0});
  window.Button_OK->click();
  EXPECT_EQ(request.LookupResults, (QStringList{QString(), QStringLiteral("SYSTEM_ID:21")}));
}

// With nothing selected, OK still accepts the window but hands back no rows.
TEST_F(TrelLookupTest, OkWithoutACurrentRowHandsBackNothing) {
  TrelLookup window(state, request);
  ASSERT_TRUE(window.FormLoad());
  window.Button_OK->click();
  EXPECT_EQ(request.LookupResultCount, 0);
  EXPECT_EQ(window.result(), QDialog::Accepted);
}

// A first window accepts two rows. A second window on the same request is then left by Cancel or
// by Esc, and it resets the request to no rows and the lone empty entry, so the earlier answer
// does not survive a cancel.
TEST_F(TrelLookupTest, CancelAndEscHandBackNothing) {
  for (const bool esc : {false, true}) {
    TrelLookup window(state, request);
    ASSERT_TRUE(window.FormLoad());
    Select(window, {0, 1});
    window.Button_OK->click();
    ASSERT_EQ(request.LookupResultCount, 2);
    TrelLookup again(state, request);
    ASSERT_TRUE(again.FormLoad());
    Select(again, {0});
    if (esc)
      Press(&again, Qt::Key_Escape);
    else
      again.ButtonCancel->click();
    EXPECT_EQ(again.result(), QDialog::Rejected) << esc;
    EXPECT_EQ(request.LookupResultCount, 0) << esc;
    EXPECT_EQ(request.LookupResults, QStringList{QString()}) << esc;
  }
}

// The window is shown and the filter box has focus, so Return goes through the default-button
// handling. The search runs and narrows the list to 3 rows, while the window stays open and no
// result is handed back.
TEST_F(TrelLookupTest, EnterRunsTheSearchNotOk) {
  AddPeople(12);
  TrelLookup window(state, request);
  ASSERT_TRUE(window.FormLoad());
  window.show();
  window.ComboFilterList->setCurrentText(QStringLiteral("USER_ID"));
  window.TextFilter->setText(QStringLiteral("USER1"));
  window.TextFilter->setFocus();
  Press(window.TextFilter, Qt::Key_Return);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.LookupList->model()->rowCount(), 3);
  EXPECT_EQ(window.LabelTotal->text(), QStringLiteral("3"));
  EXPECT_EQ(request.LookupResultCount, 0);
  window.reject();
}

// The row-click signal recounts the selection: two selected rows show "2" even though only row 2
// was clicked.
TEST_F(TrelLookupTest, ClickingRowsCountsTheSelection) {
  TrelLookup window(state, request);
  ASSERT_TRUE(window.FormLoad());
  Select(window, {0, 2});
  window.LookupList->clicked(window.LookupList->model()->index(2, 0));
  EXPECT_EQ(window.LabelSelected->text(), QStringLiteral("2"));
}

// A filtered FORMS lookup whose load fails logs the error and returns with no result. The timer
// checks every 50 ms for an active modal widget and closes it, so a window that wrongly opens
// records itself in shown instead of blocking the test.
TEST_F(TrelLookupTest, AListThatCannotLoadNeverShowsTheWindow) {
  request.LookupTable = QStringLiteral("FORMS");
  request.LookupFilter = QStringLiteral("FORM_TYPE = 'Z'");
  dialogs.Expect(BoxAnswer::Ok);
  // Should the window open after all, it closes again instead of waiting for a user.
  bool shown = false;
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      shown = true;
      modal->close();
    }
  });
  guard.start(50);
  ShowLookup(state, request);
  EXPECT_FALSE(shown);
  EXPECT_EQ(request.LookupResultCount, 0);
  EXPECT_TRUE(Logged(QStringLiteral("Error: An unknown error occurred")));

  // With no table named, ShowLookup neither shows anything nor resets the request, so the count of
  // 5 set here survives.
  request.LookupTable.clear();
  request.LookupResultCount = 5;
  ShowLookup(state, request);
  EXPECT_FALSE(shown);
  EXPECT_EQ(request.LookupResultCount, 5);
}

}  // namespace
