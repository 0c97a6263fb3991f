/*
 * Builds a fixed-size help tool window and switches between its two help pages. The constructor
 * lays out a title, a framed monospace text and a prompt. Form_Load places the window from the
 * shared state and shows the template page. Each PgUp or PgDn that reaches keyPressEvent toggles
 * between the template and security pages. Closing stores the window's place back into the shared
 * state, once. Places pass through the shared state in twips and are turned into pixels only to
 * move the window.
 */
#include "editor/window/FormHelpText.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "common/TextSemantics.h"
#include "editor/HelpPages.h"
#include "widgets/TextScaledForm.h"

namespace amb {

namespace {

// The designed size in twips, turned into pixels for the fixed size.
constexpr int kWidthTwips = 5865;
constexpr int kHeightTwips = 6990;

QLabel* Line(const QString& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setAlignment(Qt::AlignCenter);
  label->setFrameShape(QFrame::Box);
  label->setStyleSheet(QStringLiteral("color: #000080;"));
  return label;
}

}  // namespace

FormHelpText::FormHelpText(SharedState& state)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      state_(state) {
  setObjectName(QStringLiteral("FormHelpText"));
  // The window is deleted once it is closed, so closeEvent must store its place before then.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Folder Template Assistance"));
  setFixedSize(TwipsToPixels(kWidthTwips), TwipsToPixels(kHeightTwips));
  setStyleSheet(QStringLiteral("#FormHelpText { background: rgb(224, 224, 224); }"));
  LabelTitle = Line(kTemplatePageTitle, "LabelTitle", this);
  FrameHelpText = new QGroupBox(this);
  FrameHelpText->setObjectName(QStringLiteral("FrameHelpText"));
  LabelHelpText = new QLabel(FrameHelpText);
  LabelHelpText->setObjectName(QStringLiteral("LabelHelpText"));
  LabelHelpText->setFrameShape(QFrame::Box);
  LabelHelpText->setWordWrap(true);
  LabelHelpText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  QFont courier(QStringLiteral("Courier New"));
  courier.setStyleHint(QFont::Monospace);
  courier.setPointSizeF(8.25);
  LabelHelpText->setFont(courier);
  // Narrow margins: the longer page needs all the height the fixed window has.
  auto* frame = new QVBoxLayout(FrameHelpText);
  frame->setContentsMargins(2, 2, 2, 2);
  frame->addWidget(LabelHelpText);
  LabelPrompt = Line(QStringLiteral("Press PgUp or PgDn to scroll"), "LabelPrompt", this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);
  layout->addWidget(LabelTitle);
  layout->addWidget(FrameHelpText, 1);
  layout->addWidget(LabelPrompt);
  // The longer page needs the whole designed window at the designed text size, and as much more as
  // a larger text takes.
  new TextScaledForm(*this);
}

void FormHelpText::Form_Load() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With no primary screen, an invalid empty QSize goes to HelpWindowPlace.
  const QSize screenTwips =
      screen ? QSize(PixelsToTwips(screen->geometry().width()), PixelsToTwips(screen->geometry().height()))
             : QSize();
  const QPoint place =
      HelpWindowPlace(state_, screenTwips, QSize(PixelsToTwips(width()), PixelsToTwips(height())));
  move(TwipsToPixels(place.x()), TwipsToPixels(place.y()));
  // Passes back the frame's top-left in twips, taken after the move.
  TakeHelpWindowPlaceAsShown(
      state_, QPoint(PixelsToTwips(frameGeometry().left()), PixelsToTwips(frameGeometry().top())));
  LabelHelpText->setText(TemplatePageText());
  showingTemplatePage_ = true;
}

void FormHelpText::Form_KeyDown(int key) {
  if (key != Qt::Key_PageUp && key != Qt::Key_PageDown) return;
  // Either page key flips the page, so PgUp and PgDn act alike: with two pages, each one reaches
  // the other.
  showingTemplatePage_ = !showingTemplatePage_;
  LabelTitle->setText(showingTemplatePage_ ? kTemplatePageTitle : kSecurityPageTitle);
  LabelHelpText->setText(showingTemplatePage_ ? TemplatePageText() : SecurityPageText());
}

void FormHelpText::Form_Unload() {
  // The guard makes a second call, such as an explicit unload followed by closeEvent, store the
  // place only once.
  if (unloaded_) return;
  unloaded_ = true;
  StoreHelpWindowPlace(state_,
                       QPoint(PixelsToTwips(frameGeometry().left()), PixelsToTwips(frameGeometry().top())));
}

void FormHelpText::keyPressEvent(QKeyEvent* event) {
  Form_KeyDown(event->key());
  // Every key, a page key or not, still goes on to QWidget's default handling.
  QWidget::keyPressEvent(event);
}

void FormHelpText::closeEvent(QCloseEvent* event) {
  Form_Unload();
  event->accept();
}

}  // namespace amb
