#include "mainwindow/AboutWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include "common/Log.h"
#include "common/SharedState.h"
#include "mainwindow/SplashWindow.h"

namespace amb {

void HelpAbout(QWidget& owner, SharedState& state) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  MonitorHeartbeat(state);
  // A fresh window each time, so that the product name starts from its design text.
  QPointer<SplashWindow> about = new SplashWindow(&owner);
  about->FillVersionTexts(state, QStringLiteral(" "));
  about->LabelStatus->setText(QString::fromLatin1(kAboutPrompt));
  QApplication::restoreOverrideCursor();
  MonitorHeartbeat(state);
  if (!about) return;
  // Shown without waiting for it: a run in progress goes on while the box is open.
  about->setAttribute(Qt::WA_DeleteOnClose);
  about->setWindowModality(Qt::ApplicationModal);
  about->show();
  about->activateWindow();
  about->setFocus();
}

void MNAmbrellisHelp_Click(QWidget& owner, SharedState& state) {
  try {
    HelpAbout(owner, state);
  } catch (...) {
    // The About box is a courtesy: nothing the user does depends on it.
  }
}

}  // namespace amb
