// The virtual X display of the end-to-end tests: the server, and the X library's keyboard and window
// tree on it.
#include "VirtualDisplay.h"

#include <dlfcn.h>
#include <QDeadlineTimer>
#include <QThread>
#include <vector>

// After Qt's headers: the X library's names (None, Bool, Status) are macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace amb::test {

// Start fills the four fields one by one and hands the object over only once all are set, so an
// early return frees whatever was opened so far through this destructor; the destructor releases
// each field only when it is set.
struct VirtualDisplay::Connection {
  Display* display = nullptr;
  void* xtest = nullptr;
  // Both pointers come from dlsym in Start; the int argument is true for a press and false for a
  // release, and the last argument is a delay, always CurrentTime here.
  int (*FakeKeyEvent)(Display*, unsigned int, int, unsigned long) = nullptr;
  int (*FakeMotionEvent)(Display*, int, int, int, unsigned long) = nullptr;

  ~Connection() {
    if (display) XCloseDisplay(display);
    if (xtest) ::dlclose(xtest);
  }
};

namespace {

// A window may go between the listing of the tree and a question about it: not an error here.
int IgnoreErrors(Display*, XErrorEvent*) {
  // Returning 0 lets Xlib carry on instead of running its default handler, which ends the process.
  return 0;
}

}  // namespace

VirtualDisplay::VirtualDisplay() = default;

VirtualDisplay::~VirtualDisplay() {
  // The X connection is closed first, while the server it talks to is still running.
  connection_.reset();
  if (server_.state() != QProcess::NotRunning) {
    // Waiting after kill lets the server process end before server_ itself is destroyed.
    server_.kill();
    server_.waitForFinished();
  }
}

QString VirtualDisplay::Start() {
  // The server picks a free display and writes its number once it accepts connections.
  server_.start(
      QStringLiteral("Xvfb"),
      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
       QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
  if (!server_.waitForStarted()) return QStringLiteral("no Xvfb here");
  // The display number may take up to 30 s to appear; output is read in 100 ms polls until a whole
  // line has arrived, e.g. "7\n" gives the name ":7".
  QDeadlineTimer deadline(30000);
  QByteArray number;
  while (!number.endsWith('\n') && !deadline.hasExpired()) {
    server_.waitForReadyRead(100);
    number += server_.readAllStandardOutput();
  }
  if (!number.endsWith('\n')) return QStringLiteral("Xvfb gave no display number");
  name_ = u':' + QString::fromLatin1(number.trimmed());
  // The handler is process-wide, so errors on every X connection of the test process are ignored
  // from here on.
  XSetErrorHandler(IgnoreErrors);
  auto connection = std::make_unique<Connection>();
  connection->display = XOpenDisplay(name_.toLatin1().constData());
  if (!connection->display) return QStringLiteral("display %1 cannot be opened").arg(name_);
  // The library is loaded at run time, so its absence becomes a reason string rather than a
  // failure to start the test binary.
  connection->xtest = ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!connection->xtest) return QStringLiteral("no X test extension library here");
  connection->FakeKeyEvent =
      reinterpret_cast<decltype(connection->FakeKeyEvent)>(::dlsym(connection->xtest, "XTestFakeKeyEvent"));
  connection->FakeMotionEvent = reinterpret_cast<decltype(connection->FakeMotionEvent)>(
      ::dlsym(connection->xtest, "XTestFakeMotionEvent"));
  if (!connection->FakeKeyEvent || !connection->FakeMotionEvent)
    return QStringLiteral("the X test extension library lacks its functions");
  connection_ = std::move(connection);
  // PointAtTheMiddle reads connection_, so it can only run once connection_ is set; Press, Focus
  // and the window queries likewise need a Start that returned empty.
  PointAtTheMiddle();
  return {};
}

void VirtualDisplay::Press(const char* key, const char* modifier) {
  Display* display = connection_->display;
  // A name the keyboard has no key for maps to keycode 0.
  const auto code = [display](const char* name) { return XKeysymToKeycode(display, XStringToKeysym(name)); };
  // Events go in the order modifier down, key down, key up, modifier up, so the key is seen with
  // the modifier held.
  if (modifier) connection_->FakeKeyEvent(display, code(modifier), True, CurrentTime);
  connection_->FakeKeyEvent(display, code(key), True, CurrentTime);
  connection_->FakeKeyEvent(display, code(key), False, CurrentTime);
  if (modifier) connection_->FakeKeyEvent(display, code(modifier), False, CurrentTime);
  // XSync waits until the server has handled the fake events, so the next check runs after they
  // have been delivered.
  XSync(display, False);
}

void VirtualDisplay::PointAtTheMiddle() {
  Display* display = connection_->display;
  // On the 1280x1024 screen that Start asks for, this puts the pointer at (640, 512).
  connection_->FakeMotionEvent(display, 0, DisplayWidth(display, 0) / 2, DisplayHeight(display, 0) / 2,
                               CurrentTime);
  XSync(display, False);
}

namespace {

// The windows shown on `display` whose title holds `title` (every one, a menu too, for an empty
// title), in the server's stacking order.
std::vector<Window> ShownWindows(Display* display, const QString& title) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> shown;
  // Only the root's direct children are listed, and a failed query gives an empty list.
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return shown;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    // A window that has gone away fails here (its error is ignored) and is skipped, as is one not
    // mapped.
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
      continue;
    if (title.isEmpty()) {
      shown.push_back(children[i]);
      continue;
    }
    XTextProperty name{};
    // With a title given, a window without a name is never counted.
    if (!XGetWMName(display, children[i], &name) || !name.value) continue;
    char** list = nullptr;
    int pieces = 0;
    // Only the first text piece is compared, as a case-sensitive substring.
    if (Xutf8TextPropertyToTextList(display, &name, &list, &pieces) == Success && pieces > 0 &&
        QString::fromUtf8(list[0]).contains(title))
      shown.push_back(children[i]);
    if (list) XFreeStringList(list);
    XFree(name.value);
  }
  // XQueryTree lists children from bottom to top, so the last entry of the result is the topmost.
  if (children) XFree(children);
  return shown;
}

}  // namespace

QList<quint64> VirtualDisplay::WindowsTitled(const QString& title) const {
  QList<quint64> ids;
  for (const Window window : ShownWindows(connection_->display, title)) ids << window;
  return ids;
}

bool VirtualDisplay::Focus(const QString& title) {
  const std::vector<Window> shown = ShownWindows(connection_->display, title);
  if (shown.empty()) return false;
  // Should the focused window go away, focus falls back to the pointer root.
  XSetInputFocus(connection_->display, shown.back(), RevertToPointerRoot, CurrentTime);
  XSync(connection_->display, False);
  return true;
}

bool VirtualDisplay::WaitForWindows(const QString& title, int count, int milliseconds) const {
  QDeadlineTimer deadline(milliseconds);
  // The count must match exactly, so more windows than `count` keep it waiting too; the list is
  // polled every 20 ms.
  while (WindowsTitled(title).size() != count) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(20);
  }
  return true;
}

bool VirtualDisplay::WaitForAnother(const QString& title, const QList<quint64>& seen,
                                    int milliseconds) const {
  QDeadlineTimer deadline(milliseconds);
  for (;;) {
    // With `seen` holding {A} and A and B now shown, B makes this return true at once.
    for (const quint64 id : WindowsTitled(title))
      if (!seen.contains(id)) return true;
    if (deadline.hasExpired()) return false;
    QThread::msleep(20);
  }
}

}  // namespace amb::test
