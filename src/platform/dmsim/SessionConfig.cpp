// Reading and writing the simulator's session configuration, an INI file.
#include "platform/dmsim/SessionConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <cerrno>
#include <cstring>

#include "platform/dm/DmSqlObject.h"
#include "platform/dmsim/LibraryFileCheck.h"

namespace amb::dmsim {

namespace {

QString LibraryGroup(const QString& name) {
  return QStringLiteral("Library.") + name;
}

bool ReadBool(const QSettings& ini, const QString& key, bool fallback) {
  const QString text = ini.value(key).toString().trimmed().toLower();
  if (text.isEmpty()) return fallback;
  return text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("-1") ||
         text == QLatin1String("yes");
}

// QSettings splits unquoted values at commas into lists; join them back into one text.
QString ReadText(const QSettings& ini, const QString& key, const QString& fallback = QString()) {
  const QVariant value = ini.value(key);
  if (!value.isValid()) return fallback;
  if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QLatin1Char(','));
  return value.toString();
}

// What to do about a session that cannot be used.
QString SessionNextStep() {
  return QStringLiteral(
      " - make a session with \"dmsim init DIR\" and name its session.ini in AMBRELLIS_DM (README, \"The "
      "first hour, by hand\")");
}

// Why a key of [Session] that names a library names none the session lists; nothing when each
// names one of them, or is empty.
std::optional<QString> WhyNamesNoListedLibrary(const SessionConfig& config) {
  QStringList listed;
  for (const auto& lib : config.Libraries) listed << lib.Name;
  const struct {
    const char* Key;
    const QString* Value;
    const char* Empty;  // what the key says when it is empty
  } keys[] = {{"CurrentLibrary", &config.CurrentLibrary, "to start on the primary library"},
              {"ChooseLibrary", &config.ChooseLibrary, "for a library dialog that is cancelled"}};
  for (const auto& key : keys) {
    if (key.Value->isEmpty() || config.Find(*key.Value)) continue;
    return QStringLiteral(
               "session configuration %1: %2=%3 under [Session] is none of the libraries it lists "
               "(Libraries=%4) - name one of them there, or leave it empty %5")
        .arg(config.Path, QLatin1String(key.Key), *key.Value, listed.join(QLatin1Char(',')),
             QLatin1String(key.Empty));
  }
  return std::nullopt;
}

}  // namespace

QString EngineName(Engine engine) {
  return engine == Engine::Oracle ? QStringLiteral("oracle") : QStringLiteral("sqlserver");
}

std::optional<Engine> ParseEngine(const QString& text) {
  const QString t = text.trimmed().toLower();
  if (t == QLatin1String("sqlserver") || t == QLatin1String("mssql")) return Engine::SqlServer;
  if (t == QLatin1String("oracle")) return Engine::Oracle;
  return std::nullopt;
}

LibraryConfig LibraryConfig::WithDefaults(const QString& name, Engine engine) {
  LibraryConfig lib;
  lib.Name = name;
  lib.File = name + QStringLiteral(".sqlite");
  lib.DbEngine = engine;
  lib.VendorCode = engine == Engine::Oracle ? dm::kVendorOracle : 1;
  lib.Description = name + QStringLiteral(" library");
  lib.DatabaseName = name;
  if (engine == Engine::Oracle) {
    lib.Version.clear();
    lib.ProductVersion.clear();
    lib.CompatibilityLevel.clear();
  }
  return lib;
}

namespace {

// The library's section of the session and the section of its user's properties.
std::optional<LibraryConfig> ReadLibrary(QSettings& ini, const QString& name, const QDir& base,
                                         QString* error) {
  ini.beginGroup(LibraryGroup(name));
  const auto engine = ParseEngine(ReadText(ini, QStringLiteral("Engine"), QStringLiteral("sqlserver")));
  if (!engine) {
    if (error) *error = QStringLiteral("library %1: unknown engine").arg(name);
    return std::nullopt;
  }
  LibraryConfig lib = LibraryConfig::WithDefaults(name, *engine);
  lib.File = QDir::cleanPath(base.absoluteFilePath(ReadText(ini, QStringLiteral("File"), lib.File)));
  bool ok = false;
  const int vendor = ReadText(ini, QStringLiteral("VendorCode")).trimmed().toInt(&ok);
  if (ok) lib.VendorCode = vendor;
  lib.Owner = ReadText(ini, QStringLiteral("Owner"), lib.Owner).trimmed();
  lib.UserId = ReadText(ini, QStringLiteral("UserId"), lib.UserId).trimmed();
  lib.PrimaryGroup = ReadText(ini, QStringLiteral("PrimaryGroup"), lib.PrimaryGroup).trimmed();
  lib.Primary = ReadBool(ini, QStringLiteral("Primary"), false);
  lib.SearchLibrary = ReadBool(ini, QStringLiteral("SearchLibrary"), false);
  lib.Description = ReadText(ini, QStringLiteral("Description"), lib.Description);
  lib.DatabaseName = ReadText(ini, QStringLiteral("DatabaseName"), lib.DatabaseName);
  lib.ServerLocation = ReadText(ini, QStringLiteral("ServerLocation"), lib.ServerLocation);
  lib.Version = ReadText(ini, QStringLiteral("Version"), lib.Version);
  lib.ProductVersion = ReadText(ini, QStringLiteral("ProductVersion"), lib.ProductVersion);
  lib.CompatibilityLevel = ReadText(ini, QStringLiteral("CompatibilityLevel"), lib.CompatibilityLevel);
  ini.endGroup();
  ini.beginGroup(LibraryGroup(name) + QStringLiteral(".UserProperties"));
  for (const QString& key : ini.childKeys()) lib.UserProperties.emplace_back(key, ReadText(ini, key));
  ini.endGroup();
  if (lib.Owner.isEmpty()) lib.Owner = QStringLiteral("DOCSADM");
  return lib;
}

}  // namespace

std::optional<SessionConfig> SessionConfig::Load(const QString& path, QString* error) {
  // Looked at before it is read: a named pipe or a device in its place is never opened.
  bool missing = false;
  if (const std::optional<QString> why = WhyFileCannotBeRead(path, &missing)) {
    if (error)
      *error = missing ? QStringLiteral("session configuration not found: %1 (%2)%3")
                             .arg(path, QString::fromLocal8Bit(std::strerror(ENOENT)), SessionNextStep())
                       : QStringLiteral("session configuration cannot be read: %1: %2%3")
                             .arg(path, *why, SessionNextStep());
    return std::nullopt;
  }
  QSettings ini(path, QSettings::IniFormat);
  // A file of other text reads as an empty or broken INI file: a session names its libraries.
  if (ini.status() != QSettings::NoError || !ini.contains(QStringLiteral("Session/Libraries"))) {
    if (error)
      *error =
          QStringLiteral("%1 is not a session configuration: it has no line Libraries= under [Session]%2")
              .arg(path, SessionNextStep());
    return std::nullopt;
  }
  SessionConfig config;
  config.Path = QFileInfo(path).absoluteFilePath();
  const QDir base = QFileInfo(path).absoluteDir();
  config.Logon = ReadText(ini, QStringLiteral("Session/Logon"), QStringLiteral("ok")).trimmed();
  config.CurrentLibrary = ReadText(ini, QStringLiteral("Session/CurrentLibrary")).trimmed();
  config.ChooseLibrary = ReadText(ini, QStringLiteral("Session/ChooseLibrary")).trimmed();
  const QStringList names =
      ReadText(ini, QStringLiteral("Session/Libraries")).split(QLatin1Char(','), Qt::SkipEmptyParts);
  for (const QString& rawName : names) {
    const QString name = rawName.trimmed();
    if (name.isEmpty()) continue;
    std::optional<LibraryConfig> lib = ReadLibrary(ini, name, base, error);
    if (!lib) return std::nullopt;
    config.Libraries.push_back(*lib);
  }
  if (config.Libraries.empty()) {
    if (error) *error = QStringLiteral("session configuration names no library: ") + path + SessionNextStep();
    return std::nullopt;
  }
  if (const std::optional<QString> why = WhyNamesNoListedLibrary(config)) {
    if (error) *error = *why;
    return std::nullopt;
  }
  return config;
}

bool SessionConfig::Save(QString* error) const {
  QSettings ini(Path, QSettings::IniFormat);
  ini.clear();
  QStringList names;
  for (const auto& lib : Libraries) names << lib.Name;
  ini.setValue(QStringLiteral("Session/Logon"), Logon);
  ini.setValue(QStringLiteral("Session/CurrentLibrary"), CurrentLibrary);
  ini.setValue(QStringLiteral("Session/ChooseLibrary"), ChooseLibrary);
  ini.setValue(QStringLiteral("Session/Libraries"), names.join(QLatin1Char(',')));
  const QDir base = QFileInfo(Path).absoluteDir();
  for (const auto& lib : Libraries) {
    ini.beginGroup(LibraryGroup(lib.Name));
    ini.setValue(QStringLiteral("File"), base.relativeFilePath(lib.File));
    ini.setValue(QStringLiteral("Engine"), EngineName(lib.DbEngine));
    ini.setValue(QStringLiteral("VendorCode"), lib.VendorCode);
    ini.setValue(QStringLiteral("Owner"), lib.Owner);
    ini.setValue(QStringLiteral("UserId"), lib.UserId);
    ini.setValue(QStringLiteral("PrimaryGroup"), lib.PrimaryGroup);
    ini.setValue(QStringLiteral("Primary"), lib.Primary);
    ini.setValue(QStringLiteral("SearchLibrary"), lib.SearchLibrary);
    ini.setValue(QStringLiteral("Description"), lib.Description);
    ini.setValue(QStringLiteral("DatabaseName"), lib.DatabaseName);
    ini.setValue(QStringLiteral("ServerLocation"), lib.ServerLocation);
    ini.setValue(QStringLiteral("Version"), lib.Version);
    ini.setValue(QStringLiteral("ProductVersion"), lib.ProductVersion);
    ini.setValue(QStringLiteral("CompatibilityLevel"), lib.CompatibilityLevel);
    ini.endGroup();
    ini.beginGroup(LibraryGroup(lib.Name) + QStringLiteral(".UserProperties"));
    for (const auto& [key, value] : lib.UserProperties) ini.setValue(key, value);
    ini.endGroup();
  }
  ini.sync();
  if (ini.status() != QSettings::NoError) {
    if (error) *error = QStringLiteral("session configuration cannot be written: ") + Path;
    return false;
  }
  return true;
}

const LibraryConfig* SessionConfig::Find(const QString& libraryName) const {
  const QString wanted = libraryName.trimmed();
  for (const auto& lib : Libraries)
    if (lib.Name.compare(wanted, Qt::CaseInsensitive) == 0) return &lib;
  return nullptr;
}

QString SessionConfig::StartLibrary() const {
  if (!CurrentLibrary.isEmpty() && Find(CurrentLibrary)) return Find(CurrentLibrary)->Name;
  for (const auto& lib : Libraries)
    if (lib.Primary) return lib.Name;
  return Libraries.empty() ? QString() : Libraries.front().Name;
}

}  // namespace amb::dmsim
