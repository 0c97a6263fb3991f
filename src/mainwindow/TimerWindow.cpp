#include "mainwindow/TimerWindow.h"

#include "common/TextSemantics.h"

namespace amb {

namespace {
// Wide enough for a caption such as "12.34 seconds/document"; the window has no controls.
constexpr int kWidthTwips = 4200;
constexpr int kHeightTwips = 300;
}  // namespace

TimerWindow::TimerWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("Ambrellis_Timer"));
  setWindowTitle(QString::fromLatin1(kInitialCaption));
  setFixedSize(TwipsToPixels(kWidthTwips), TwipsToPixels(kHeightTwips));
}

}  // namespace amb
