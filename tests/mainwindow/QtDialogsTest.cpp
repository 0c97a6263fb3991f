// The on-screen boxes give the program the answer of the button the user pressed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "mainwindow/QtDialogs.h"

using namespace amb;

namespace {

// Presses the given button of the next message box, or closes the box with Esc when button is
// NoButton.
void AnswerNextBox(QMessageBox::StandardButton button, QString* seenTitle, QString* seenText) {
  QTimer::singleShot(0, [=] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    *seenTitle = box->windowTitle();
    *seenText = box->text();
    if (button == QMessageBox::NoButton) {
      box->reject();
    } else if (QAbstractButton* b = box->button(button)) {
      b->click();
    }
  });
}

}  // namespace

TEST(QtDialogs, MessageBoxAnswers) {
  const struct {
    BoxButtons buttons;
    QMessageBox::StandardButton pressed;
    BoxAnswer answer;
  } cases[] = {
      {BoxButtons::Ok, QMessageBox::Ok, BoxAnswer::Ok},
      {BoxButtons::YesNo, QMessageBox::Yes, BoxAnswer::Yes},
      {BoxButtons::YesNo, QMessageBox::No, BoxAnswer::No},
      {BoxButtons::YesNoCancel, QMessageBox::Cancel, BoxAnswer::Cancel},
      {BoxButtons::OkCancel, QMessageBox::Cancel, BoxAnswer::Cancel},
      {BoxButtons::RetryCancel, QMessageBox::Retry, BoxAnswer::Retry},
      // Closed without a button.
      {BoxButtons::Ok, QMessageBox::NoButton, BoxAnswer::Ok},
      {BoxButtons::YesNo, QMessageBox::NoButton, BoxAnswer::No},
      {BoxButtons::OkCancel, QMessageBox::NoButton, BoxAnswer::Cancel},
  };
  QtDialogs dialogs;
  for (const auto& c : cases) {
    QString title, text;
    AnswerNextBox(c.pressed, &title, &text);
    const BoxAnswer answer = dialogs.MessageBox(
        {QStringLiteral("Loop Delay exited"), QStringLiteral("Title"), c.buttons, BoxIcon::Information});
    EXPECT_EQ(answer, c.answer) << static_cast<int>(c.buttons) << " " << c.pressed;
    EXPECT_EQ(title, QStringLiteral("Title"));
    EXPECT_EQ(text, QStringLiteral("Loop Delay exited"));
  }
}

// A notice stays on screen while the caller goes on, pumping events as a run does; nothing waits
// for its OK.
TEST(QtDialogs, NoticeDoesNotWaitForItsAnswer) {
  QWidget owner;
  QtDialogs dialogs(&owner);
  bool answeredBeforeReturn = false;
  QTimer::singleShot(0, [&] { answeredBeforeReturn = true; });
  dialogs.Notify({QStringLiteral("Warning: Export Rules is not available"), QStringLiteral("Title"),
                  BoxButtons::Ok, BoxIcon::Information});
  EXPECT_FALSE(answeredBeforeReturn) << "the notice ran an event loop of its own";
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  QMessageBox* shown = nullptr;
  for (QMessageBox* box : owner.findChildren<QMessageBox*>())
    if (box->isVisible() && box->text() == QStringLiteral("Warning: Export Rules is not available"))
      shown = box;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->windowTitle(), QStringLiteral("Title"));
  QPointer<QMessageBox> gone(shown);
  shown->button(QMessageBox::Ok)->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull()) << "an answered notice is let go";
}

// A library's or a user's name that reads like markup is shown as typed in every box that shows
// text: the message box, the notice and the input boxes' prompts.
TEST(QtDialogs, ATextThatReadsLikeMarkupIsShownAsTyped) {
  const QString text = QStringLiteral("Library <b>LIB</b> holds the rule <i>Matters</i>");
  QWidget owner;
  QtDialogs dialogs(&owner);
  QStringList formats;
  const auto noteFormat = [&formats] {
    QTimer::singleShot(0, [&formats] {
      auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!box) return;
      for (const QLabel* label : box->findChildren<QLabel*>())
        if (label->text().contains(QStringLiteral("<b>")))
          formats << QString::number(static_cast<int>(label->textFormat()));
      box->reject();
    });
  };
  noteFormat();
  dialogs.MessageBox({text, QStringLiteral("Title"), BoxButtons::Ok, BoxIcon::Information});
  noteFormat();
  dialogs.InputBox(text, QStringLiteral("Title"), QString());
  noteFormat();
  dialogs.PasswordBox(text, QStringLiteral("Title"), QString());
  dialogs.Notify({text, QStringLiteral("Title"), BoxButtons::Ok, BoxIcon::Information});
  for (const QMessageBox* notice : owner.findChildren<QMessageBox*>())
    formats << QString::number(static_cast<int>(notice->textFormat()));
  const QString plain = QString::number(static_cast<int>(Qt::PlainText));
  EXPECT_EQ(formats, QStringList({plain, plain, plain, plain}));
}

// A file to write chosen where one exists already comes back without a question of the dialog's
// own: the export asks its own before it replaces the file, and the log is appended to.
TEST(QtDialogs, TheSaveDialogAsksNothingOfAFileThatExists) {
  QTemporaryDir dir;
  const QString existing = dir.filePath(QStringLiteral("Ambrellis.csv"));
  QFile file(existing);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  QStringList asked;
  // Chooses the file in the dialog, and answers Yes to whatever asks.
  QTimer answers;
  answers.setInterval(10);
  bool chosen = false;
  QObject::connect(&answers, &QTimer::timeout, [&] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(window);
      if (!box || !box->isVisible()) continue;
      asked << box->text();
      if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
      return;
    }
    auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!files || chosen) return;
    chosen = true;
    files->selectFile(existing);
    static_cast<QDialog*>(files)->accept();  // as the Save button does, with its checks
  });
  answers.start();
  QtDialogs dialogs;
  FileDialogRequest request;
  request.title = QStringLiteral("Select an export file into which rules will be saved:");
  request.initialPath = existing;
  request.filter = QStringLiteral("CSV files (*.csv)");
  EXPECT_EQ(dialogs.SaveFile(request), std::optional<QString>(existing));
  EXPECT_EQ(asked, QStringList());
}
