#include "mainwindow/startup/DisplayCheck.h"

namespace amb {

namespace {

// The value of a toolkit option ("-platform offscreen", "--platform=offscreen"); empty when absent.
QString OptionValue(const QStringList& arguments, const QString& option) {
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    QString name = arguments[i];
    while (name.startsWith(u'-')) name.remove(0, 1);
    if (name == option && i + 1 < arguments.size()) return arguments[i + 1];
    if (name.startsWith(option + u'=')) return name.mid(option.size() + 1);
  }
  return {};
}

QString Variable(const char* name) {
  return qEnvironmentVariable(name);
}

// Why the platform `name` (a plugin name, options after ":" dropped) cannot open a window, or empty.
QString WhyNot(const QString& name, const QString& display) {
  if (name.startsWith(QLatin1String("xcb")))
    return display.isEmpty() ? QStringLiteral("DISPLAY is not set") : QString();
  if (name.startsWith(QLatin1String("wayland")))
    return Variable("WAYLAND_DISPLAY").isEmpty() ? QStringLiteral("WAYLAND_DISPLAY is not set") : QString();
  return {};  // offscreen, minimal, a frame buffer: nothing to connect to
}

}  // namespace

QString MissingDisplay(const QStringList& arguments) {
  QString platform = OptionValue(arguments, QStringLiteral("platform"));
  if (platform.isEmpty()) platform = Variable("QT_QPA_PLATFORM");
  QString display = OptionValue(arguments, QStringLiteral("display"));
  if (display.isEmpty()) display = Variable("DISPLAY");
  // Without a choice the toolkit takes the desktop session's window system, X11 or Wayland.
  if (platform.isEmpty()) {
    if (!display.isEmpty() || !Variable("WAYLAND_DISPLAY").isEmpty()) return {};
    return QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
  }
  // A list is tried in its order; one that can open is enough.
  QStringList reasons;
  for (const QString& candidate : platform.split(u';', Qt::SkipEmptyParts)) {
    const QString why = WhyNot(candidate.section(u':', 0, 0).trimmed(), display);
    if (why.isEmpty()) return {};
    reasons << QStringLiteral("%1 (window system \"%2\")").arg(why, candidate);
  }
  return reasons.join(QStringLiteral("; "));
}

QString MissingDisplayText(const QString& reason) {
  return QStringLiteral(
             "ambrellis: no display to open the window on: %1 - start an unattended run with "
             "QT_QPA_PLATFORM=offscreen (and /G /X, as nobody can answer a box), or start the program "
             "under xvfb-run\n")
      .arg(reason);
}

}  // namespace amb
