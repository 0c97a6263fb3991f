#include "mainwindow/DMMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <cmath>
#include <exception>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "mainwindow/DMMainLook.h"
#include "mainwindow/OptionValues.h"
#include "mainwindow/TimerWindow.h"
#include "widgets/PlainTexts.h"
#include "widgets/ScreenFit.h"
#include "widgets/TextScaledForm.h"
#include "widgets/TypedLine.h"

namespace amb {

namespace {

// Where a tab puts its frames: this far right of and below the tab strip's corner.
constexpr int kTabFrameLeftTwips = 60;
constexpr int kTabFrameTopTwips = 360;

// The font keys stop at these sizes (points).
constexpr double kLargestFontToEnlarge = 16.0;
constexpr double kSmallestFontToReduce = 8.0;
constexpr double kFontStep = 2.0;

}  // namespace

void DMMainLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  emit MouseUp(event->button(), event->globalPosition().toPoint());
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Clicked();
}

DMMain::DMMain(SharedState& state, QWidget* parent) : QMainWindow(parent), state_(state) {
  setObjectName(QStringLiteral("DMMain"));
  // Fixed single border: no maximise button and no resizing by the user.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  look::SetBackground(this, look::kFormGrey);
  look::SetDisabledTextColour(this);

  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("DMMainClient"));
  client_->setFont(look::FormFont());
  setCentralWidget(client_);

  BuildLayout();
  BuildMenus();
  Ambrellis_Timer = new TimerWindow(this);
  WireHandlers();

  designClient_ =
      QSize(TwipsToPixels(kDesignClientTwips.width()), TwipsToPixels(kDesignClientTwips.height()));
  textScale_ = new TextScaledForm(*client_, [this] { FitToText(); });
  designMenuHeight_ = static_cast<int>(std::lround(menuBar()->sizeHint().height() / textScale_->Scale()));
  FitToText();
  // Lay the hidden window out now, so that its parts have their sizes before it is first shown.
  layout()->activate();
  // The window sees every key before its controls do.
  qApp->installEventFilter(this);
  // Every window of the program, this one first, stands within the screen it shows on.
  FitWindowsToScreen(*this);
  // Names and values from libraries and users are shown as typed in every window.
  ShowLabelsAsTyped(*this);
}

DMMain::~DMMain() {
  if (qApp) qApp->removeEventFilter(this);
}

void DMMain::WireHandlers() {
  connect(TabStrip, &QTabWidget::tabBarClicked, this, &DMMain::TabStrip_Click);
  connect(TabStrip, &QTabWidget::currentChanged, this, &DMMain::TabStrip_Click);
  connect(LabelLoopDelay, &DMMainLabel::Clicked, this, &DMMain::LabelLoopDelay_Click);
  connect(LabelRetryCount, &DMMainLabel::Clicked, this, &DMMain::LabelRetryCount_Click);
  connect(LabelLibraryName, &DMMainLabel::MouseUp, this, &DMMain::LabelLibraryNameMouseUp);
  connect(ListResults->header(), &QHeaderView::sectionClicked, this, &DMMain::ListResults_ColumnClick);
}

// ---- Tabs ---------------------------------------------------------------------------------------

int DMMain::CurrentTab() const {
  return currentTab_;
}

void DMMain::TabStrip_Click(int index) {
  if (index < TabGeneral || index > TabPause) return;
  currentTab_ = index;
  if (TabStrip->currentIndex() != index) TabStrip->setCurrentIndex(index);
  const QPoint place = TabStrip->pos() + textScale_->Scaled(QPoint(TwipsToPixels(kTabFrameLeftTwips),
                                                                   TwipsToPixels(kTabFrameTopTwips)));
  switch (index) {
    case TabGeneral:
      FrameOptions->move(place);
      FrameListResults->move(place.x(), FrameListResults->y());
      FrameOptions->show();
      FrameListResults->show();
      FrameRules->hide();
      FramePause->hide();
      break;
    case TabLibraries:
      FrameRules->move(place);
      FrameRules->show();
      FrameOptions->hide();
      FrameListResults->hide();
      FramePause->hide();
      break;
    case TabPause:
      FramePause->move(place);
      FramePause->show();
      FrameRules->hide();
      FrameListResults->hide();
      FrameOptions->hide();
      break;
  }
}

// ---- Typed values -------------------------------------------------------------------------------

void DMMain::TextLoopDelay_LostFocus() {
  TextLoopDelay->setText(NormaliseCount(TextLoopDelay->text()));
}

void DMMain::TextRetryCount_LostFocus() {
  TextRetryCount->setText(NormaliseCount(TextRetryCount->text(), TypedLimit(TextRetryCount)));
}

void DMMain::TextPauseStart_LostFocus() {
  TextPauseStart->setText(NormalisePauseTime(TextPauseStart->text()));
}

void DMMain::TextPauseEnd_LostFocus() {
  TextPauseEnd->setText(NormalisePauseTime(TextPauseEnd->text()));
}

void DMMain::LabelLoopDelay_Click() {
  TextLoopDelay->setFocus(Qt::MouseFocusReason);
}

void DMMain::LabelRetryCount_Click() {
  TextRetryCount->setFocus(Qt::MouseFocusReason);
}

// ---- Results list -------------------------------------------------------------------------------

void DMMain::ListResults_ColumnClick(int column) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  paced_.Apply();  // the rows a run added are sorted too
  try {
    MonitorHeartbeat(state_);
    const QString header = ListResults->headerItem()->text(column);
    const int order = (header != LastSortColumn || LastSortOrder == 1) ? 0 : 1;
    LastSortOrder = order;
    LastSortColumn = header;
    // Sorting stays on, so the list keeps this order for new and changed rows too. The header shows
    // no sort arrow and never turns the order by itself: the order is the one decided here.
    ListResults->sortItems(column, order == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    if (!ListResults->isSortingEnabled()) ListResults->setSortingEnabled(true);
    ListResults->header()->setSortIndicatorShown(false);
    ListResults->header()->setSectionsClickable(true);
  } catch (const std::exception& e) {
    LogError(state_, 0, QStringLiteral("ListResults_ColumnClick"), QString::fromLocal8Bit(e.what()));
  } catch (...) {
    LogError(state_, 0, QStringLiteral("ListResults_ColumnClick"), QString());
  }
  QApplication::restoreOverrideCursor();
}

void DMMain::StopResultsSort() {
  ListResults->setSortingEnabled(false);
  ListResults->header()->setSortIndicatorShown(false);
  ListResults->header()->setSectionsClickable(true);
}

void DMMain::RemoveLibraryColumn() {
  paced_.Apply();  // the rows a run added lose the column too
  QTreeWidgetItem* header = ListResults->headerItem();
  int library = -1;
  for (int i = 0; i < ListResults->columnCount(); ++i)
    if (header->text(i) == QLatin1String("Library")) library = i;
  if (library <= 0) return;

  QStringList headers;
  QList<int> widths;
  for (int i = 0; i < ListResults->columnCount(); ++i) {
    if (i == library) continue;
    headers << header->text(i);
    widths << ListResults->columnWidth(i);
  }
  widths[0] += ListResults->columnWidth(library);
  for (int r = 0; r < ListResults->topLevelItemCount(); ++r) {
    QTreeWidgetItem* item = ListResults->topLevelItem(r);
    for (int c = library; c + 1 < ListResults->columnCount(); ++c) item->setText(c, item->text(c + 1));
  }
  ListResults->setColumnCount(static_cast<int>(headers.size()));
  ListResults->setHeaderLabels(headers);
  for (int i = 0; i < widths.size(); ++i) ListResults->setColumnWidth(i, widths[i]);
}

void DMMain::Form_KeyPress(const QString& typed) {
  QFont font = ListResults->font();
  const double size = font.pointSizeF();
  if (typed == QLatin1String("+") && size <= kLargestFontToEnlarge) {
    font.setPointSizeF(size + kFontStep);
  } else if (typed == QLatin1String("-") && size >= kSmallestFontToReduce) {
    font.setPointSizeF(size - kFontStep);
  } else {
    return;
  }
  ListResults->setFont(font);
}

// ---- Screen lock --------------------------------------------------------------------------------

void DMMain::ApplyScreenLock() {
  const bool locked = state_.Run.ScreenLocked;
  LabelLocked->setVisible(locked);
  TabStrip->setEnabled(!locked);
  FrameOptions->setEnabled(!locked);
  FramePauseTime->setEnabled(!locked);
  FrameTVRules->setEnabled(!locked);
}

// ---- Keys, focus and closing --------------------------------------------------------------------

void DMMain::SetKeyDownHandler(std::function<bool(QKeyEvent&)> handler) {
  keyDownHandler_ = std::move(handler);
}

void DMMain::SetUnloadHandler(std::function<bool()> handler) {
  unloadHandler_ = std::move(handler);
}

bool DMMain::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::FocusOut) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this) return false;

  if (type == QEvent::FocusOut) {
    // Leaving a box by switching to another window or opening a menu is not leaving it.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
    if (watched == TextLoopDelay) TextLoopDelay_LostFocus();
    if (watched == TextRetryCount) TextRetryCount_LostFocus();
    if (watched == TextPauseStart) TextPauseStart_LostFocus();
    if (watched == TextPauseEnd) TextPauseEnd_LostFocus();
    return false;
  }

  auto* key = static_cast<QKeyEvent*>(event);
  if (type == QEvent::ShortcutOverride) {
    // The menu shortcuts win over what a control would make of the same keys (Ctrl+X, Shift+Del).
    if (!IsOwnShortcut(*key)) return false;
    key->ignore();
    return true;
  }

  // A key the focused control ignores travels up through its parents; it is previewed once.
  auto* firstReceiver = qobject_cast<QWidget*>(lastKeyReceiver_.data());
  if (event == lastKey_ && firstReceiver && widget != firstReceiver && widget->isAncestorOf(firstReceiver))
    return false;
  lastKey_ = event;
  lastKeyReceiver_ = watched;
  return PreviewKey(*key);
}

bool DMMain::PreviewKey(QKeyEvent& key) {
  if (keyDownHandler_ && keyDownHandler_(key)) return true;
  if (!key.text().isEmpty()) Form_KeyPress(key.text());

  const int code = key.key();
  if (code == Qt::Key_Return || code == Qt::Key_Enter) {
    // Enter presses the focused button, or else the default button Go.
    QPushButton* target = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (!target || target->window() != this) target = Button_Go;
    if (target->isEnabled() && target->isVisibleTo(this)) target->click();
    return true;
  }
  if (code == Qt::Key_Escape) {
    if (Button_Exit->isEnabled()) Button_Exit->click();
    return true;
  }
  return false;
}

void DMMain::closeEvent(QCloseEvent* event) {
  if (unloadHandler_ && unloadHandler_()) {
    event->ignore();
    return;
  }
  event->accept();
}

// ---- Placement ----------------------------------------------------------------------------------

QRect DMMain::OuterGeometryTwips() const {
  const QRect outer = frameGeometry();
  const QSize designed = designClient_ + QSize(0, designMenuHeight_) + outer.size() - geometry().size();
  return {PixelsToTwips(outer.x()), PixelsToTwips(outer.y()), PixelsToTwips(designed.width()),
          PixelsToTwips(designed.height())};
}

std::optional<QPoint> DMMain::WindowTopLeftTwips() const {
  return OuterGeometryTwips().topLeft();
}

void DMMain::SetOuterGeometryTwips(const QRect& outer) {
  const QSize frame = frameGeometry().size() - geometry().size();
  const int width = std::max(1, TwipsToPixels(outer.width()) - frame.width());
  const int height = std::max(1, TwipsToPixels(outer.height()) - frame.height() - designMenuHeight_);
  designClient_ = QSize(width, height);
  FitToText();
  move(TwipsToPixels(outer.x()), TwipsToPixels(outer.y()));
  layout()->activate();
}

void DMMain::FitToText() {
  SetNaturalSize(*this, textScale_->Scaled(designClient_) + QSize(0, menuBar()->sizeHint().height()));
}

void DMMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The menu bar's text is the window's own.
  if (event->type() == QEvent::FontChange && textScale_) FitToText();
}

}  // namespace amb
