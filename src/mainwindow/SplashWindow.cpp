#include "mainwindow/SplashWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "mainwindow/DMMainLook.h"

namespace amb {

namespace {

using look::Twips;

constexpr int kInnerWidthTwips = 7305;
constexpr int kInnerHeightTwips = 4200;
// The build and copyright labels size themselves leftwards: their right edge stays where the
// design puts it.
constexpr int kRightEdgeTwips = 6255 + 720;

const QColor kWindowBlue{128, 128, 255};
const QColor kNoticeGreen{192, 255, 192};
const QString kRelease = QStringLiteral("(Release)");

const QString kNotice = QStringLiteral(
    "Warning: this program is protected by copyright law and international treaties. Copying or "
    "distributing it, or any part of it, without permission may result in civil and criminal "
    "penalties.");
const QString kCopyright = QStringLiteral("Copyright \u00A9 Ambrellis. All rights reserved.");

QFont Arial(double points) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(points);
  return font;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& twips, const QString& text = {}) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(Twips(twips));
  return label;
}

// The program's emblem, drawn rather than shipped as a picture.
QPixmap Logo() {
  QPixmap picture(256, 200);
  picture.fill(kWindowBlue);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(look::kDarkBlue);
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QRectF(48, 20, 160, 160));
  painter.setPen(Qt::white);
  QFont font = Arial(72);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("A"));
  return picture;
}

}  // namespace

QString DmClientText(const QString& version, const QString& patchLevel) {
  QString text = version;
  if (!patchLevel.isEmpty()) text += QStringLiteral(" build ") + patchLevel;
  if (!text.isEmpty()) text = QStringLiteral("\n(eDOCS ") + text + u')';
  const int release = text.indexOf(kRelease);
  if (release >= 0) text = Trim(text.left(release)) + Trim(text.mid(release + kRelease.size()));
  return text;
}

bool IsClosingKey(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
      return true;
    case Qt::Key_Delete:  // some systems report a DEL character for it, yet it types nothing
      return false;
    default:
      return !key.text().isEmpty();
  }
}

void SplashFrame::mousePressEvent(QMouseEvent* event) {
  event->accept();  // so that the release comes here too
}

void SplashFrame::mouseReleaseEvent(QMouseEvent* event) {
  // The labels and the logo have no handlers of their own: a release over them does nothing.
  if (childAt(event->position().toPoint()) == nullptr && rect().contains(event->position().toPoint()))
    emit MouseUp();
}

SplashWindow::SplashWindow(QWidget* owner) : QDialog(owner, Qt::Tool | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("TrelSplash"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(Arial(8.25));
  look::SetBackground(this, kWindowBlue);
  setFixedSize(TwipsToPixels(kInnerWidthTwips), TwipsToPixels(kInnerHeightTwips));
  BuildControls();
  connect(TrelSplashFrame, &SplashFrame::MouseUp, this, &SplashWindow::TrelSplashFrame_MouseUp);
}

void SplashWindow::BuildControls() {
  TrelSplashFrame = new SplashFrame(this);
  TrelSplashFrame->setObjectName(QStringLiteral("TrelSplashFrame"));
  TrelSplashFrame->setFrameShape(QFrame::NoFrame);
  TrelSplashFrame->setGeometry(Twips({120, 60, 7080, 4050}));
  look::SetBackground(TrelSplashFrame, look::kFrameGrey);

  TrelLogo = MakeLabel(TrelSplashFrame, "TrelLogo", {120, 60, 2565, 1995});
  TrelLogo->setFrameShape(QFrame::Box);
  TrelLogo->setScaledContents(true);
  TrelLogo->setPixmap(Logo());

  ProductName = MakeLabel(TrelSplashFrame, "ProductName", {120, 2100, 4800, 660},
                          QString::fromLatin1(kProductNameDesign));
  ProductName->setFont(Arial(14.25));
  ProductName->setWordWrap(true);
  ProductName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  look::SetTextColour(ProductName, look::kDarkBlue);

  TrelVersion =
      MakeLabel(TrelSplashFrame, "TrelVersion", {6255, 840, 720, 195}, QStringLiteral("Build Date"));
  TrelVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  Copyright = MakeLabel(TrelSplashFrame, "Copyright", {4920, 1080, 2055, 195}, kCopyright);
  Copyright->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  LabelNotice = MakeLabel(TrelSplashFrame, "LabelNotice", {4920, 1440, 2055, 1695}, kNotice);
  LabelNotice->setFont(Arial(6.75));
  LabelNotice->setWordWrap(true);
  LabelNotice->setAlignment(Qt::AlignRight | Qt::AlignTop);
  LabelNotice->setFrameShape(QFrame::Box);
  look::SetBackground(LabelNotice, kNoticeGreen);

  LabelStatus = MakeLabel(TrelSplashFrame, "LabelStatus", {120, 3360, 6855, 615});
  LabelStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelStatus->setWordWrap(true);
  look::SetTextColour(LabelStatus, look::kDarkRed);

  PlaceVersionLabels();
}

void SplashWindow::FillVersionTexts(const SharedState& state, const QString& separator) {
  ProductName->setText(QString::fromLatin1(kProductNameDesign) + separator +
                       DmClientText(state.Program.DmClientVersion, state.Program.DmClientPatchLevel));
  TrelVersion->setText(QStringLiteral("Build ") + state.Program.BuildNumber + QStringLiteral(" - ") +
                       state.Program.BuildDateText);
  PlaceVersionLabels();
  FitProductName();
}

// The name and the notice grow downwards from their places (the notice's below the copyright line),
// as wide as designed; the status line stands below both, and the window grows to hold it.
void SplashWindow::FitProductName() {
  ProductName->setFixedHeight(
      std::max(ProductName->heightForWidth(ProductName->width()), TwipsToPixels(660)));
  LabelNotice->setFixedHeight(
      std::max(LabelNotice->heightForWidth(LabelNotice->width()), TwipsToPixels(1695)));
  const int gap = TwipsToPixels(60);
  const int statusTop = std::max({TwipsToPixels(3360), ProductName->geometry().bottom() + 1 + gap,
                                  LabelNotice->geometry().bottom() + 1 + gap});
  LabelStatus->move(LabelStatus->x(), statusTop);
  LabelStatus->setFixedHeight(
      std::max(LabelStatus->heightForWidth(LabelStatus->width()), TwipsToPixels(615)));
  const int frameHeight =
      std::max(TwipsToPixels(4050), LabelStatus->geometry().bottom() + 1 + TwipsToPixels(75));
  TrelSplashFrame->setFixedHeight(frameHeight);
  setFixedHeight(std::max(TwipsToPixels(kInnerHeightTwips),
                          TrelSplashFrame->geometry().bottom() + 1 + TwipsToPixels(90)));
}

// The texts are fitted again as the window comes up, in the text size the desktop gives them then.
void SplashWindow::showEvent(QShowEvent* event) {
  PlaceVersionLabels();
  FitProductName();
  QDialog::showEvent(event);
}

// The build and copyright lines keep their right edge where the design puts it and stand right of
// the logo: a line wider than the room there wraps onto lines of that width, and what stands below
// it (the copyright line, the notice) moves down to keep clear of it.
void SplashWindow::PlaceVersionLabels() {
  const int right = TwipsToPixels(kRightEdgeTwips);
  const int room = right - (TrelLogo->geometry().right() + 1 + TwipsToPixels(120));
  const int gap = TwipsToPixels(45);
  int below = 0;
  for (QLabel* label : {TrelVersion, Copyright}) {
    label->setWordWrap(false);
    label->adjustSize();
    if (label->width() > room) {
      label->setWordWrap(true);
      label->resize(room, label->heightForWidth(room));
    }
    const int designedTop = label == TrelVersion ? TwipsToPixels(840) : TwipsToPixels(1080);
    label->move(right - label->width(), std::max(designedTop, below));
    below = label->geometry().bottom() + 1 + gap;
  }
  LabelNotice->move(LabelNotice->x(), std::max(TwipsToPixels(1440), below));
}

void SplashWindow::keyPressEvent(QKeyEvent* event) {
  if (!IsClosingKey(*event)) {
    event->ignore();
    return;
  }
  Form_KeyPress();
}

void SplashWindow::Form_KeyPress() {
  hide();
  ReturnToOwner();
  close();
}

void SplashWindow::TrelSplashFrame_MouseUp() {
  ReturnToOwner();
  close();
}

void SplashWindow::ReturnToOwner() {
  QWidget* owner = parentWidget();
  if (!owner) return;
  owner->setEnabled(true);
  // A main window that is still hidden cannot take the focus; it gets it when it is shown.
  if (owner->isVisible()) {
    owner->activateWindow();
    owner->setFocus();
  }
}

}  // namespace amb
