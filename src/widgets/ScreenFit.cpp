// Fits windows to the free room of their screens, scrolling the page of a window that is too large.
#include "widgets/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "widgets/LongBoxes.h"
#include "widgets/ScrolledPage.h"

namespace amb {

namespace {

// Said of a window whose page scrolls: its size on a screen large enough, and the size it was
// given here.
constexpr char kNaturalSize[] = "screenFitNaturalSize";
constexpr char kFittedSize[] = "screenFitFittedSize";

bool IsFixed(const QWidget& window) {
  return window.minimumSize() == window.maximumSize();
}

// Menus, drop-down lists and tips are placed by the toolkit beside what opened them.
bool PlacedByTheProgram(const QWidget& window) {
  if (!window.isWindow()) return false;
  const Qt::WindowType type = window.windowType();
  return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop && type != Qt::ForeignWindow;
}

QScrollArea* AreaOf(const QWidget& window) {
  return PageArea(window);
}

// The system's frame around the window. Until the window has shown, the system has not said how
// large its frame will be: a title bar and thin edges are allowed for.
QMargins FrameMargins(const QWidget& window) {
  if (window.windowFlags() & Qt::FramelessWindowHint) return {};
  const QRect frame = window.frameGeometry();
  const QRect inner = window.geometry();
  if (frame != inner)
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
  const int edge = window.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &window);
  const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
  return {edge, title + edge, edge, edge};
}

QRect ScreenRoom(const QWidget& window) {
  const QScreen* screen = window.screen();
  return screen ? screen->availableGeometry() : QRect();
}

// The least size at which the window shows all it holds without a scroll bar.
QSize LeastSize(const QWidget& window) {
  if (IsFixed(window) || AreaOf(window)) return NaturalSize(window);
  return window.minimumSize().expandedTo(window.minimumSizeHint());
}

// The window's size with its page scrolling in `room`: a scroll bar across takes height, one down
// takes width, and either may make the other needed.
QSize ScrolledSize(const QWidget& window, const QSize& natural, const QSize& room) {
  const int bar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &window);
  QSize size = natural;
  bool down = false;
  bool across = false;
  for (int i = 0; i < 2; ++i) {
    if (!down && size.height() > room.height()) {
      down = true;
      size.rwidth() += bar;
    }
    if (!across && size.width() > room.width()) {
      across = true;
      size.rheight() += bar;
    }
  }
  return size.boundedTo(room);
}

void SizeScrolledWindow(QWidget& window, const QSize& room) {
  const QSize natural = NaturalSize(window);
  SizeThePage(window, natural);
  const QSize size = ScrolledSize(window, natural, room);
  window.setProperty(kFittedSize, size);
  if (IsFixed(window)) {
    window.setFixedSize(size);
  } else {
    window.setMinimumSize(0, 0);
    window.resize(size);
  }
}

// The window keeps its middle where it can and its whole frame on the screen.
void PlaceOnScreen(QWidget& window, const QSize& before, const QRect& screen, const QMargins& frame) {
  const QSize outer = window.size().grownBy(frame);
  QPoint place =
      window.pos() + QPoint((before.width() - window.width()) / 2, (before.height() - window.height()) / 2);
  place.setX(std::max(screen.left(), std::min(place.x(), screen.right() + 1 - outer.width())));
  place.setY(std::max(screen.top(), std::min(place.y(), screen.bottom() + 1 - outer.height())));
  if (place != window.pos()) window.move(place);
}

class ScreenFitter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Resize) && watched->isWidgetType()) {
      auto& window = static_cast<QWidget&>(*watched);
      if (type == QEvent::Show || Regrown(window)) FitToScreen(window);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // A shown window of fixed size that its owner gave another size (its text grew).
  static bool Regrown(QWidget& window) {
    if (!window.isVisible() || !window.isWindow() || !IsFixed(window)) return false;
    const QVariant fitted = window.property(kFittedSize);
    if (!fitted.isValid()) return true;
    if (fitted.toSize() == window.size()) return false;
    window.setProperty(kNaturalSize, window.size());
    return true;
  }
};

}  // namespace

QSize NaturalSize(const QWidget& window) {
  const QVariant natural = window.property(kNaturalSize);
  return natural.isValid() ? natural.toSize() : window.size();
}

void SetNaturalSize(QWidget& window, const QSize& size) {
  if (!AreaOf(window)) {
    window.setFixedSize(size);
    return;
  }
  window.setProperty(kNaturalSize, size);
  FitToScreen(window);
}

void FitToScreen(QWidget& window) {
  if (!PlacedByTheProgram(window)) return;
  const QRect screen = ScreenRoom(window);
  if (screen.isEmpty()) return;
  // A message box wraps its text and sizes itself as it shows, after the show this fitter sees:
  // moved into a scroll area its own sizing does not know, its text would be cut. Only a text
  // taller than the screen is shortened.
  if (auto* box = qobject_cast<QMessageBox*>(&window)) {
    KeepLongBoxOnScreen(*box, screen.size());
    return;
  }
  const QMargins frame = FrameMargins(window);
  const QSize room = screen.size().shrunkBy(frame);
  const QSize before = window.size();
  const QSize least = LeastSize(window);
  const bool fits = least.width() <= room.width() && least.height() <= room.height();
  if (AreaOf(window)) {
    SizeScrolledWindow(window, room);
  } else if (!fits) {
    window.setProperty(kNaturalSize, window.size());
    ScrollThePage(window, room);
    SizeScrolledWindow(window, room);
  } else if (!IsFixed(window)) {
    window.resize(window.size().boundedTo(room));
  }
  PlaceOnScreen(window, before, screen, frame);
}

void FitWindowsToScreen(QObject& owner) {
  // Found by its name: a class without its own meta-object would match any child.
  const QString name = QStringLiteral("ScreenFitter");
  auto* application = QCoreApplication::instance();
  if (!application || owner.findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
  auto* fitter = new ScreenFitter(&owner);
  fitter->setObjectName(name);
  application->installEventFilter(fitter);
}

}  // namespace amb
