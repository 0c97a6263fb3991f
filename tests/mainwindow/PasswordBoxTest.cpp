// The on-screen password box masks what it is given and what is typed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>

#include "mainwindow/QtDialogs.h"

using namespace amb;

// The box is opened twice, accepted and then rejected, and one queued callback checks it from
// inside the dialog's own modal loop each time.
TEST(QtDialogs, PasswordBoxMasksItsText) {
  QtDialogs dialogs;
  for (const bool accept : {true, false}) {
    QLineEdit::EchoMode mode = QLineEdit::Normal;
    QString shown;
    // A zero-delay single shot fires only once PasswordBox has started its modal loop, so the
    // lambda can find the box while the call still blocks; mode and shown are captured by
    // reference and read after it returns.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (!box) return;
      if (auto* edit = box->findChild<QLineEdit*>()) {
        mode = edit->echoMode();
        shown = edit->displayText();
        // The text is replaced only after displayText has been read, so the answer checked below
        // is what was typed and not the preset value.
        edit->setText(QStringLiteral("typed"));
      }
      accept ? box->accept() : box->reject();
    });
    const std::optional<QString> answer =
        dialogs.PasswordBox(QStringLiteral("Enter the SQL password for DOCSADM:"), QStringLiteral("Title"),
                            QStringLiteral("secret"));
    EXPECT_EQ(mode, QLineEdit::Password);
    // In Password echo mode displayText holds mask characters, so the preset text must not appear
    // in it.
    EXPECT_FALSE(shown.contains(QStringLiteral("secret")));
    // Rejecting must give nullopt, not an empty string.
    EXPECT_EQ(answer, accept ? std::optional<QString>(QStringLiteral("typed")) : std::nullopt);
  }
}
