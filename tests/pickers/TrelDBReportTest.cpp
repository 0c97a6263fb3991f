/*
 * Drives the report-options dialog against a fixture state whose clock is fixed at 2020-08-05
 * 14:30, whose program title is "Ambrellis" and whose status reads "Connected". Each test builds a
 * TrelDBReport from that state and the fixture's ReportOptions. It then checks what the dialog
 * shows first and what it reads back from the settings store. It also checks how its date boxes
 * reformat or refuse text when left, and what OK, Cancel and Esc write into the options and the
 * store. Because the options and the store outlive each dialog, a second dialog made in the same
 * test sees what the first one left.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "LimitedBoxes.h"
#include "StateFixture.h"
#include "common/SettingsStore.h"
#include "pickers/ReportOptions.h"
#include "pickers/windows/TrelDBReport.h"
#include "widgets/TypedLine.h"

using namespace amb;
using namespace amb::test;

namespace {

// Section of the settings store under which every answer of this dialog is read and written in
// these tests, keyed by the control's object name.
const QString kGeneral = QStringLiteral("General");

class TrelDBReportTest : public StateFixture {
 protected:
  // The fixed clock makes "today" 2020/08/05, which the first-use end date and the restored text
  // of a refused date depend on. The title is what the warning box must carry. "Connected" is the
  // status that Cancel and Esc must put back.
  TrelDBReportTest() {
    state.Program.AppTitle = QStringLiteral("Ambrellis");
    state.Clock = [] { return QDateTime(QDate(2020, 8, 5), QTime(14, 30)); };
    ui.SetStatusText(QStringLiteral("Connected"));
  }
  // Reads an answer the dialog stored, such as "-1" or "0" for the OptionLastEditDate flag or a
  // date box's text.
  QString Stored(const char* key) { return settings.GetSetting(kProductName, kGeneral, QLatin1String(key)); }
  // Seeds an answer before a dialog is built, so that the dialog's constructor finds it.
  void Store(const char* key, const char* value) {
    settings.SaveSetting(kProductName, kGeneral, QLatin1String(key), QLatin1String(value));
  }
  // The user enters a box, types and moves on with Tab.
  static void TypeAndLeave(QLineEdit* box, const QString& text) {
    // Focus-in before setText and focus-out after it give the same order of events as a real
    // visit, so the dialog's handling of a left box runs on the new text; setText alone sends
    // neither event.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(box, &in);
    box->setText(text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
  }
  // Shared by every dialog in a test: one dialog's results and the next dialog's starting values
  // meet here.
  ReportOptions options;
};

// With nothing stored, the dialog offers last-edit dates from 1980/01/01 to the clock's day. Its
// date boxes take at most 10 characters, the length of "1980/01/01". While the dialog is open its
// own text replaces the status.
TEST_F(TrelDBReportTest, FirstUseOffersLastEditFrom1980ToToday) {
  TrelDBReport dialog(state, options);
  EXPECT_TRUE(dialog.OptionLastEditDate->isChecked());
  EXPECT_FALSE(dialog.OptionLastAccessDate->isChecked());
  EXPECT_EQ(dialog.TextStartDate->text(), QStringLiteral("1980/01/01"));
  EXPECT_EQ(dialog.TextEndDate->text(), QStringLiteral("2020/08/05"));
  EXPECT_EQ(TypedLimit(dialog.TextStartDate), 10);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Report Options"));
  EXPECT_EQ(dialog.size(), QSize(274, 158));
  EXPECT_EQ(ui.status, QStringLiteral("Report Option Screen Active"));
  EXPECT_TRUE(dialog.ButtonOK->isDefault());
}

// A key or a commit that does not fit leaves what the date box held as it was.
TEST_F(TrelDBReportTest, ACharacterTypedInPartsKeepsWhatEveryLimitedBoxHeld) {
  // The list of limited boxes must be exactly the two date boxes. For each of them TypingFaults
  // must find nothing, and the box's object name is streamed so that a failure says which box.
  TrelDBReport dialog(state, options);
  const std::vector<LimitedBox> boxes = LimitedBoxesOf(dialog);
  EXPECT_EQ(NamesOf(boxes), QStringList({"TextEndDate", "TextStartDate"}));
  for (const LimitedBox& box : boxes)
    EXPECT_EQ(TypingFaults(box), QStringList()) << box.Box->objectName().toStdString();
}

// "0" under OptionLastEditDate selects last-access. Stored texts come back as they were, even "not
// a date", because a date is checked only when a box is left. Building the dialog also empties the
// report dates an earlier use left in the options.
TEST_F(TrelDBReportTest, StoredAnswersComeBackUnchecked) {
  Store("OptionLastEditDate", "0");
  Store("TextStartDate", "not a date");
  Store("TextEndDate", "2021/02/03");
  options.ReportStartDate = QStringLiteral("old");
  options.ReportEndDate = QStringLiteral("old");
  TrelDBReport dialog(state, options);
  EXPECT_TRUE(dialog.OptionLastAccessDate->isChecked());
  EXPECT_EQ(dialog.TextStartDate->text(), QStringLiteral("not a date"));
  EXPECT_EQ(dialog.TextEndDate->text(), QStringLiteral("2021/02/03"));
  EXPECT_TRUE(options.ReportStartDate.isEmpty());
  EXPECT_TRUE(options.ReportEndDate.isEmpty());
}

// Each accepted form comes out as yyyy/MM/dd, for example "2020-8-1" and "Aug 1 2020" both become
// "2020/08/01". Each case uses a fresh dialog and rejects it before the next one.
TEST_F(TrelDBReportTest, LeavingADateBoxWritesTheDateInOneForm) {
  struct Case {
    const char* Typed;
    const char* Shown;
  };
  for (const Case& c :
       {Case{"2020/08/01", "2020/08/01"}, Case{"2020-8-1", "2020/08/01"}, Case{"1 Aug 2020", "2020/08/01"},
        Case{"Aug 1 2020", "2020/08/01"}, Case{"2020.12.31", "2020/12/31"}}) {
    TrelDBReport dialog(state, options);
    TypeAndLeave(dialog.TextStartDate, QLatin1String(c.Typed));
    EXPECT_EQ(dialog.TextStartDate->text(), QLatin1String(c.Shown)) << c.Typed;
    dialog.reject();
  }
}

// Refused texts include an empty box, 30 February, a day and month out of range, and a full month
// name ("1 August 2020", while "1 Aug 2020" is accepted above). Each refusal shows an exclamation
// box titled with the program title, and the end box goes back to 2020/08/05.
TEST_F(TrelDBReportTest, TextThatIsNoDateIsRefusedAndTheOldTextRestored) {
  for (const char* typed : {"", "abc", "2020/02/30", "32.13.2020", "1 August 2020"}) {
    TrelDBReport dialog(state, options);
    // Queues the answer the fixture gives to the warning box that the refusal raises.
    dialogs.Expect(BoxAnswer::Ok);
    TypeAndLeave(dialog.TextEndDate, QLatin1String(typed));
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("Please enter an appropriate date in this field"));
    EXPECT_EQ(dialogs.boxes.back().icon, BoxIcon::Exclamation);
    EXPECT_EQ(dialogs.boxes.back().title, QStringLiteral("Ambrellis"));
    EXPECT_EQ(dialog.TextEndDate->text(), QStringLiteral("2020/08/05")) << typed;
    dialog.reject();
  }
}

// Choosing last-access hands over LAST_ACCESS_DATE and stores "0"; choosing last-edit hands over
// LAST_EDIT_DATE and stores "-1". After OK the status still reads the dialog's own text.
TEST_F(TrelDBReportTest, OkHandsTheAnswersOverAndStoresThem) {
  struct Case {
    bool Access;
    const char* Column;
    const char* Stored;
  };
  for (const Case& c : {Case{true, "LAST_ACCESS_DATE", "0"}, Case{false, "LAST_EDIT_DATE", "-1"}}) {
    TrelDBReport dialog(state, options);
    (c.Access ? dialog.OptionLastAccessDate : dialog.OptionLastEditDate)->setChecked(true);
    // Set without focus events, so no reformatting or refusal runs; OK takes both texts as they
    // stand, which is how "soon" gets through.
    dialog.TextStartDate->setText(QStringLiteral("2019/01/01"));
    // Enter straight from a box that was never left hands its text over as it stands.
    dialog.TextEndDate->setText(QStringLiteral("soon"));
    dialog.ButtonOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(options.ReportAccepted);
    EXPECT_EQ(options.ReportStartDate, QStringLiteral("2019/01/01"));
    EXPECT_EQ(options.ReportEndDate, QStringLiteral("soon"));
    EXPECT_EQ(options.ReportDateColumn, QLatin1String(c.Column));
    EXPECT_EQ(Stored("OptionLastEditDate"), QLatin1String(c.Stored));
    EXPECT_EQ(Stored("TextStartDate"), QStringLiteral("2019/01/01"));
    EXPECT_EQ(Stored("TextEndDate"), QStringLiteral("soon"));
    EXPECT_EQ(ui.status, QStringLiteral("Report Option Screen Active"));

    // A fresh dialog reads the stored flag back, so the option chosen here comes up checked.
    TrelDBReport next(state, options);
    EXPECT_EQ(next.OptionLastAccessDate->isChecked(), c.Access);
    next.reject();
    // Puts the fixture's starting status back so the next case begins from the same state.
    ui.SetStatusText(QStringLiteral("Connected"));
  }
}

// The options start as an earlier accepted run would leave them. Cancel clears ReportAccepted and
// both dates but keeps ReportDateColumn, and it restores the status. It still stores the typed
// start date and the last-access choice ("0"), so the next dialog opens with them.
TEST_F(TrelDBReportTest, CancelKeepsTheTypedDatesForNextTimeOnly) {
  options.ReportDateColumn = QStringLiteral("LAST_EDIT_DATE");
  options.ReportAccepted = true;
  TrelDBReport dialog(state, options);
  dialog.TextStartDate->setText(QStringLiteral("2001/02/03"));
  dialog.OptionLastAccessDate->setChecked(true);
  dialog.ButtonCancel->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_FALSE(options.ReportAccepted);
  EXPECT_TRUE(options.ReportStartDate.isEmpty());
  EXPECT_TRUE(options.ReportEndDate.isEmpty());
  EXPECT_EQ(options.ReportDateColumn, QStringLiteral("LAST_EDIT_DATE"));
  EXPECT_EQ(ui.status, QStringLiteral("Connected"));
  EXPECT_EQ(Stored("TextStartDate"), QStringLiteral("2001/02/03"));
  EXPECT_EQ(Stored("OptionLastEditDate"), QStringLiteral("0"));

  TrelDBReport next(state, options);
  EXPECT_EQ(next.TextStartDate->text(), QStringLiteral("2001/02/03"));
  EXPECT_TRUE(next.OptionLastAccessDate->isChecked());
  next.reject();
}

// A bare Escape press sent to the dialog rejects it as Cancel does and puts the "Connected" status
// back.
TEST_F(TrelDBReportTest, EscCancels) {
  TrelDBReport dialog(state, options);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&dialog, &esc);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(ui.status, QStringLiteral("Connected"));
}

}  // namespace
