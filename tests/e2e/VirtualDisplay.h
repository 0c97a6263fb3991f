#pragma once
// A virtual X display of the test's own (Xvfb), worked as a person works a window: keys pressed on
// the keyboard (through the X test extension) reach the window under the pointer, and the windows
// on screen can be counted by their titles.
#include <QList>
#include <QProcess>
#include <QString>
#include <memory>

namespace amb::test {

class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // Starts the server and connects to it; empty when it works, else why not.
  QString Start();
  // ":N", for DISPLAY.
  QString Name() const { return name_; }

  // Presses and lets go a key by its X name ("Return", "F7", "t", "Up"), with a modifier key held
  // down meanwhile ("Alt_L"; none when empty).
  void Press(const char* key, const char* modifier = nullptr);
  // Moves the pointer to the middle of the screen, where a box over the main window shows.
  void PointAtTheMiddle();
  // The windows shown now whose title holds `title` (all of them, menus too, for an empty title), by
  // their X ids.
  QList<quint64> WindowsTitled(const QString& title) const;
  // Until a window titled `title` is shown that is none of `seen` (a box that follows another of the
  // same title is a window of its own); false after `milliseconds`.
  bool WaitForAnother(const QString& title, const QList<quint64>& seen, int milliseconds = 120000) const;
  // Gives the keyboard to the topmost window shown whose title holds `title` (a box over the main
  // window), as a window manager would to the window clicked (there is none here); false when none
  // is shown.
  bool Focus(const QString& title);
  // Until `count` windows titled `title` are shown; false after `milliseconds`.
  bool WaitForWindows(const QString& title, int count, int milliseconds = 60000) const;

 private:
  struct Connection;
  QProcess server_;
  QString name_;
  std::unique_ptr<Connection> connection_;
};

}  // namespace amb::test
