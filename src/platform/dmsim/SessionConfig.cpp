// Reading and writing the simulator's session configuration, an INI file.
#include "platform/dmsim/SessionConfig.h"

#include <QDir>
#include <QFileInfo>

#include "files/IniText.h"
#include "files/UserFile.h"
#include "files/WholeFile.h"
#include "platform/dm/DmSqlObject.h"

namespace amb::dmsim {

namespace {

QString LibraryGroup(const QString& name) {
  return QStringLiteral("Library.") + name;
}

// A key's text, or `fallback` where the file has no such key (an empty value is one).
QString ReadText(const IniValues& ini, const QString& key, const QString& fallback = QString()) {
  const auto found = ini.find(key);
  return found == ini.end() ? fallback : found->second;
}

bool ReadBool(const IniValues& ini, const QString& key, bool fallback) {
  const QString text = ReadText(ini, key).trimmed().toLower();
  if (text.isEmpty()) return fallback;
  return text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("-1") ||
         text == QLatin1String("yes");
}

// The keys of a section, without the section's name, each with its value.
std::vector<std::pair<QString, QString>> SectionValues(const IniValues& ini, const QString& section) {
  const QString prefix = section + u'/';
  std::vector<std::pair<QString, QString>> values;
  for (auto at = ini.lower_bound(prefix); at != ini.end() && at->first.startsWith(prefix); ++at)
    if (!at->first.sliced(prefix.size()).contains(u'/'))
      values.emplace_back(at->first.sliced(prefix.size()), at->second);
  return values;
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
std::optional<LibraryConfig> ReadLibrary(const IniValues& ini, const QString& name, const QDir& base,
                                         QString* error) {
  const QString group = LibraryGroup(name) + u'/';
  const auto text = [&](const char* key, const QString& fallback) {
    return ReadText(ini, group + QLatin1String(key), fallback);
  };
  const auto engine = ParseEngine(text("Engine", QStringLiteral("sqlserver")));
  if (!engine) {
    if (error) *error = QStringLiteral("library %1: unknown engine").arg(name);
    return std::nullopt;
  }
  LibraryConfig lib = LibraryConfig::WithDefaults(name, *engine);
  lib.File = QDir::cleanPath(base.absoluteFilePath(text("File", lib.File)));
  bool ok = false;
  const int vendor = text("VendorCode", {}).trimmed().toInt(&ok);
  if (ok) lib.VendorCode = vendor;
  lib.Owner = text("Owner", lib.Owner).trimmed();
  lib.UserId = text("UserId", lib.UserId).trimmed();
  lib.PrimaryGroup = text("PrimaryGroup", lib.PrimaryGroup).trimmed();
  lib.Primary = ReadBool(ini, group + QStringLiteral("Primary"), false);
  lib.SearchLibrary = ReadBool(ini, group + QStringLiteral("SearchLibrary"), false);
  lib.Description = text("Description", lib.Description);
  lib.DatabaseName = text("DatabaseName", lib.DatabaseName);
  lib.ServerLocation = text("ServerLocation", lib.ServerLocation);
  lib.Version = text("Version", lib.Version);
  lib.ProductVersion = text("ProductVersion", lib.ProductVersion);
  lib.CompatibilityLevel = text("CompatibilityLevel", lib.CompatibilityLevel);
  lib.UserProperties = SectionValues(ini, LibraryGroup(name) + QStringLiteral(".UserProperties"));
  if (lib.Owner.isEmpty()) lib.Owner = QStringLiteral("DOCSADM");
  return lib;
}

// The session file's values, read once through the way in that looks at the file first (a named
// pipe or a device in its place is never opened); nothing, with the reason, when it cannot be read.
// A text that is no settings file's gives no values, and `fault` says where it fails.
std::optional<IniValues> ReadSessionFile(const QString& path, QString* fault, QString* error) {
  QByteArray text;
  FileRefusal refusal;
  if (ReadWholeFile(path, &text, &refusal) && text.isEmpty())
    refusal.reason = QStringLiteral("the file is empty");
  if (refusal.IsEmpty()) return ParseIniText(text, fault);
  if (error)
    *error = refusal.missing ? QStringLiteral("session configuration not found: %1 (%2)%3")
                                   .arg(path, refusal.reason, SessionNextStep())
                             : QStringLiteral("session configuration cannot be read: %1: %2%3")
                                   .arg(path, refusal.reason, SessionNextStep());
  return std::nullopt;
}

// The session's text: its keys in the order the settings class keeps them.
IniValues SessionValues(const SessionConfig& config) {
  IniValues ini;
  QStringList names;
  for (const auto& lib : config.Libraries) names << lib.Name;
  ini[QStringLiteral("Session/Logon")] = config.Logon;
  ini[QStringLiteral("Session/CurrentLibrary")] = config.CurrentLibrary;
  ini[QStringLiteral("Session/ChooseLibrary")] = config.ChooseLibrary;
  ini[QStringLiteral("Session/Libraries")] = names.join(QLatin1Char(','));
  const QDir base = QFileInfo(config.Path).absoluteDir();
  const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
  for (const auto& lib : config.Libraries) {
    const QString group = LibraryGroup(lib.Name) + u'/';
    const std::pair<const char*, QString> keys[] = {{"File", base.relativeFilePath(lib.File)},
                                                    {"Engine", EngineName(lib.DbEngine)},
                                                    {"VendorCode", QString::number(lib.VendorCode)},
                                                    {"Owner", lib.Owner},
                                                    {"UserId", lib.UserId},
                                                    {"PrimaryGroup", lib.PrimaryGroup},
                                                    {"Primary", flag(lib.Primary)},
                                                    {"SearchLibrary", flag(lib.SearchLibrary)},
                                                    {"Description", lib.Description},
                                                    {"DatabaseName", lib.DatabaseName},
                                                    {"ServerLocation", lib.ServerLocation},
                                                    {"Version", lib.Version},
                                                    {"ProductVersion", lib.ProductVersion},
                                                    {"CompatibilityLevel", lib.CompatibilityLevel}};
    for (const auto& [key, value] : keys) ini[group + QLatin1String(key)] = value;
    for (const auto& [key, value] : lib.UserProperties)
      ini[LibraryGroup(lib.Name) + QStringLiteral(".UserProperties/") + key] = value;
  }
  return ini;
}

}  // namespace

std::optional<SessionConfig> SessionConfig::Load(const QString& path, QString* error) {
  QString fault;
  const std::optional<IniValues> ini = ReadSessionFile(path, &fault, error);
  if (!ini) return std::nullopt;
  // A file of other text reads as an empty or broken INI file: a session names its libraries.
  if (!ini->count(QStringLiteral("Session/Libraries"))) {
    if (error)
      *error =
          QStringLiteral("%1 is not a session configuration: it has no line Libraries= under [Session]%2%3")
              .arg(path, fault.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(fault), SessionNextStep());
    return std::nullopt;
  }
  SessionConfig config;
  config.Path = QFileInfo(path).absoluteFilePath();
  const QDir base = QFileInfo(path).absoluteDir();
  config.Logon = ReadText(*ini, QStringLiteral("Session/Logon"), QStringLiteral("ok")).trimmed();
  config.CurrentLibrary = ReadText(*ini, QStringLiteral("Session/CurrentLibrary")).trimmed();
  config.ChooseLibrary = ReadText(*ini, QStringLiteral("Session/ChooseLibrary")).trimmed();
  const QStringList names =
      ReadText(*ini, QStringLiteral("Session/Libraries")).split(QLatin1Char(','), Qt::SkipEmptyParts);
  for (const QString& rawName : names) {
    const QString name = rawName.trimmed();
    if (name.isEmpty()) continue;
    std::optional<LibraryConfig> lib = ReadLibrary(*ini, name, base, error);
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

// Written whole through the one way a file is replaced: what is no regular file at its place (a
// device, a named pipe, a link that leads nowhere, a stranger's link in a shared folder) is refused
// and left as it is.
bool SessionConfig::Save(QString* error) const {
  QString reason;
  QString step;
  if (WriteWholeFile(Path, IniText(SessionValues(*this)), &reason, &step)) return true;
  if (error)
    *error = QStringLiteral("session configuration %1 cannot be written: %2%3")
                 .arg(Path, reason, step.isEmpty() ? QString() : QStringLiteral(" - ") + step);
  return false;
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
