#include "mainwindow/startup/DisplayCheck.h"

#include "files/UserFile.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QSet>
#include <QWindow>
#include <cerrno>
#include <cstring>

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

// The window-system plugins the toolkit can load, by the keys it chooses them by (lower case): the
// plugins' own metadata, read from the folders the toolkit looks in, without loading them.
QSet<QString> AvailablePlatforms() {
  QStringList folders;
  for (const QString& path : Variable("QT_QPA_PLATFORM_PLUGIN_PATH").split(u':', Qt::SkipEmptyParts))
    folders << path;
  for (const QString& path : QCoreApplication::libraryPaths()) folders << path + QStringLiteral("/platforms");
  QSet<QString> keys;
  for (const QString& folder : folders) {
    const QDir dir(folder);
    for (const QString& file : dir.entryList(QDir::Files)) {
      const QJsonObject meta =
          QPluginLoader(dir.filePath(file)).metaData().value(QLatin1String("MetaData")).toObject();
      for (const QJsonValue key : meta.value(QLatin1String("Keys")).toArray())
        keys << key.toString().toLower();
    }
  }
  return keys;
}

// Whether the X display `display` accepts a connection, as the toolkit's X plugin makes it (the
// server's own answer, its authorisation included); empty when it does.
QString WhyNoX(const QString& display) {
  if (display.isEmpty()) return QStringLiteral("DISPLAY is not set");
  void* library = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!library)
    return QStringLiteral("the X client library cannot be loaded (%1)")
        .arg(QString::fromLocal8Bit(::dlerror()));
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  const auto connect = reinterpret_cast<Connect>(::dlsym(library, "xcb_connect"));
  const auto hasError = reinterpret_cast<HasError>(::dlsym(library, "xcb_connection_has_error"));
  const auto disconnect = reinterpret_cast<Disconnect>(::dlsym(library, "xcb_disconnect"));
  QString why;
  if (!connect || !hasError || !disconnect) {
    why = QStringLiteral("the X client library lacks its connection functions");
  } else {
    void* connection = connect(QFile::encodeName(display).constData(), nullptr);
    if (hasError(connection) != 0) why = QStringLiteral("the X display \"%1\" cannot be opened").arg(display);
    disconnect(connection);
  }
  ::dlclose(library);
  return why;
}

// Whether the Wayland compositor's socket accepts a connection, found as its client library finds
// it; empty when it does.
QString WhyNoWayland() {
  if (!Variable("WAYLAND_SOCKET").isEmpty()) return {};  // handed over open by whoever started us
  const QString name = Variable("WAYLAND_DISPLAY");
  if (name.isEmpty()) return QStringLiteral("WAYLAND_DISPLAY is not set");
  QString path = name;
  if (!name.startsWith(u'/')) {
    const QString runtime = Variable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
      return QStringLiteral("XDG_RUNTIME_DIR is not set for WAYLAND_DISPLAY \"%1\"").arg(name);
    path = runtime + u'/' + name;
  }
  const QByteArray encoded = QFile::encodeName(path);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (static_cast<size_t>(encoded.size()) >= sizeof(address.sun_path))
    return QStringLiteral("the Wayland socket path %1 is too long").arg(path);
  std::memcpy(address.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return QString::fromLocal8Bit(std::strerror(errno));
  const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  const int number = errno;
  ::close(fd);
  if (connected) return {};
  return QStringLiteral("the Wayland socket %1 cannot be reached (%2)")
      .arg(path, QString::fromLocal8Bit(std::strerror(number)));
}

// The warnings of the toolkit while the probe window is made, and the handler they are kept from;
// null at other times.
QStringList* probeWarnings = nullptr;
QtMessageHandler heldFrom = nullptr;

void HoldWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // A fatal message ends the process: the program's own handler says why first.
  if (type == QtFatalMsg && heldFrom) heldFrom(type, context, message);
  if (probeWarnings && type != QtDebugMsg && type != QtInfoMsg) *probeWarnings << message.trimmed();
}

// Why the platform `name` (a plugin name, options after ":" dropped) cannot open a window, or empty.
// Why the screen file a window system's options name ("offscreen:configfile=<file>") cannot be read:
// the toolkit opens it to read before anything of the program's runs, and a named pipe there would
// keep the start waiting for good, deaf to a stop. Empty where none is named, or the file can be read.
QString WhyNoScreenFile(const QString& candidate) {
  for (const QString& option : candidate.section(u':', 1).split(u',', Qt::SkipEmptyParts)) {
    if (!option.startsWith(QLatin1String("configfile="))) continue;
    const QString file = option.section(u'=', 1);
    FileRefusal refusal;
    if (!OpenToRead(file, &refusal).IsOpen() && !refusal.missing)
      return QStringLiteral("its screen file %1 cannot be used (%2)").arg(file, refusal.Said());
  }
  return {};
}

QString WhyNot(const QString& name, const QString& display, const QSet<QString>& available) {
  if (!available.contains(name.toLower())) {
    QStringList known = available.values();
    known.sort();
    return QStringLiteral("no window system plugin \"%1\" is installed (installed: %2)")
        .arg(name, known.join(QStringLiteral(", ")));
  }
  if (name.startsWith(QLatin1String("xcb"))) return WhyNoX(display);
  if (name.startsWith(QLatin1String("wayland"))) return WhyNoWayland();
  return {};  // offscreen, minimal, a frame buffer: nothing to connect to
}

// The window systems the toolkit tries, in its order, when none is chosen: Wayland's in a Wayland
// session, then X's where a display is named.
QStringList DefaultPlatforms(const QString& display) {
  QStringList platforms;
  if (!Variable("WAYLAND_DISPLAY").isEmpty() || Variable("XDG_SESSION_TYPE") == QLatin1String("wayland"))
    platforms << QStringLiteral("wayland");
  if (!display.isEmpty()) platforms << QStringLiteral("xcb");
  return platforms;
}

}  // namespace

QString MissingDisplay(const QStringList& arguments) {
  QString platform = OptionValue(arguments, QStringLiteral("platform"));
  if (platform.isEmpty()) platform = Variable("QT_QPA_PLATFORM");
  QString display = OptionValue(arguments, QStringLiteral("display"));
  if (display.isEmpty()) display = Variable("DISPLAY");
  const QStringList candidates =
      platform.isEmpty() ? DefaultPlatforms(display) : platform.split(u';', Qt::SkipEmptyParts);
  if (candidates.isEmpty()) return QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
  // A list is tried in its order; one that can open is enough.
  const QSet<QString> available = AvailablePlatforms();
  QStringList reasons;
  for (const QString& candidate : candidates) {
    QString why = WhyNot(candidate.section(u':', 0, 0).trimmed(), display, available);
    if (why.isEmpty()) why = WhyNoScreenFile(candidate);
    if (why.isEmpty()) return {};
    reasons << QStringLiteral("%1 (window system \"%2\")").arg(why, candidate);
  }
  return reasons.join(QStringLiteral("; "));
}

QString MissingDisplayText(const QString& reason) {
  return QStringLiteral(
             "no display to open the window on: %1 - start an unattended run with "
             "QT_QPA_PLATFORM=offscreen (and /G /X, as nobody can answer a box), or start the program "
             "under xvfb-run")
      .arg(reason);
}

QString ChosenPlatform(const QStringList& arguments) {
  QString platform = OptionValue(arguments, QStringLiteral("platform"));
  if (platform.isEmpty()) platform = Variable("QT_QPA_PLATFORM");
  if (!platform.isEmpty()) return platform;
  QString display = OptionValue(arguments, QStringLiteral("display"));
  if (display.isEmpty()) display = Variable("DISPLAY");
  return DefaultPlatforms(display).join(u';');
}

// The window systems known to show the program's windows: a warning of theirs while the probe
// window is made (a font, a keyboard map, an extension the server lacks) does not keep the program
// from its desktop.
bool PaintsWidgetWindows(const QString& platform) {
  static const QStringList known = {QStringLiteral("xcb"), QStringLiteral("wayland"),
                                    QStringLiteral("offscreen"), QStringLiteral("minimal"),
                                    QStringLiteral("vnc")};
  return std::any_of(known.begin(), known.end(),
                     [&](const QString& name) { return platform.startsWith(name, Qt::CaseInsensitive); });
}

QString WhyNoWindow() {
  if (QGuiApplication::screens().isEmpty()) return QStringLiteral("it found no screen to show the window on");
  // A window of the kind the program's widgets are painted into, made while the toolkit's warnings
  // are held: a window system that makes only other kinds (a graphics device's) says so, or gives
  // none, and whatever it would show is seen by nobody.
  QStringList warnings;
  probeWarnings = &warnings;
  heldFrom = qInstallMessageHandler(HoldWarning);
  QWindow probe;
  probe.setSurfaceType(QSurface::RasterSurface);
  probe.create();
  const bool made = probe.handle() != nullptr;
  probe.destroy();
  qInstallMessageHandler(heldFrom);
  heldFrom = nullptr;
  probeWarnings = nullptr;
  if (!made) return QStringLiteral("it cannot make a window of the kind the program shows");
  if (!warnings.isEmpty() && !PaintsWidgetWindows(QGuiApplication::platformName()))
    return warnings.join(QStringLiteral("; "));
  return {};
}

QString PlatformFailure(const QString& platform, const QString& toolkitText) {
  const QString words = toolkitText.section(u'\n', 0, 0).trimmed();
  return QStringLiteral("the toolkit could not start it: %1 (window system \"%2\")").arg(words, platform);
}

}  // namespace amb
