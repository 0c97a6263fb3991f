#include "platform/dmsim/Simulator.h"

#include <QDir>
#include <QFile>

#include "platform/dmsim/DmSchema.h"
#include "platform/dmsim/SimDocuments.h"
#include "platform/dmsim/SimSessionObjects.h"
#include "platform/dmsim/SimSqlObject.h"

namespace amb::dmsim {

Simulator::Simulator(SessionConfig config)
    : session_(std::make_shared<SimSession>(std::move(config))),
      commands_(std::make_shared<SimClientCommands>(session_)),
      global_(std::make_shared<SimClientGlobal>()) {}

std::unique_ptr<Simulator> Simulator::Open(const QString& sessionPath, QString* error) {
  auto config = SessionConfig::Load(sessionPath, error);
  if (!config) return nullptr;
  return std::make_unique<Simulator>(std::move(*config));
}

std::unique_ptr<Simulator> Simulator::FromEnvironment(QString* error) {
  const QString path = qEnvironmentVariable(kSessionEnvironmentVariable);
  if (path.isEmpty()) {
    if (error)
      *error = QStringLiteral(
                   "%1 does not name a session configuration - make a session with \"dmsim init DIR\" "
                   "and name its session.ini in %1 (README, \"The first hour, by hand\")")
                   .arg(QLatin1String(kSessionEnvironmentVariable));
    return nullptr;
  }
  return Open(path, error);
}

dm::DmApplicationPtr Simulator::CreateApplication() {
  if (Hooks().TakeCreateFault(dm::kApplicationProgId)) return nullptr;
  return std::make_shared<SimApplication>(session_);
}

dm::DmSqlObjectPtr Simulator::CreateSqlObject() {
  if (Hooks().TakeCreateFault(dm::kSqlObjectProgId)) return nullptr;
  return std::make_shared<SimSqlObject>(session_);
}

dm::DmBrowserObjectPtr Simulator::CreateBrowserObject() {
  if (Hooks().TakeCreateFault(QStringLiteral("DmBrowserObject"))) return nullptr;
  return std::make_shared<SimBrowserObject>();
}

dm::DmBrowserHostPtr Simulator::CreateBrowserHost() {
  if (Hooks().TakeCreateFault(QStringLiteral("DmBrowserHost"))) return nullptr;
  return std::make_shared<SimBrowserHost>();
}

dm::DmDocumentPickerPtr Simulator::CreateDocumentPicker() {
  if (Hooks().TakeCreateFault(QStringLiteral("DmDocumentPicker"))) return nullptr;
  return NewSimDocumentPicker(session_);
}

dm::DmClientCommandsPtr Simulator::ClientCommands() {
  return commands_;
}
dm::DmClientGlobalPtr Simulator::ClientGlobal() {
  return global_;
}

bool IsNewLibraryName(const QString& name) {
  return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != QLatin1String(".") &&
         name != QLatin1String("..");
}

QString InitSession(const InitOptions& options, QString* error) {
  if (options.Libraries.empty()) {
    if (error) *error = QStringLiteral("no library to create");
    return QString();
  }
  for (const auto& library : options.Libraries) {
    if (IsNewLibraryName(library.first)) continue;
    if (error)
      *error = QStringLiteral("a library name is no file name in the session's folder: ") + library.first;
    return QString();
  }
  QDir dir(options.Directory);
  if (!dir.exists() && !QDir().mkpath(options.Directory)) {
    if (error) *error = QStringLiteral("cannot create the folder ") + options.Directory;
    return QString();
  }
  SessionConfig config;
  config.Path = dir.absoluteFilePath(QStringLiteral("session.ini"));
  config.Logon = QStringLiteral("ok");
  config.CurrentLibrary = options.Libraries.front().first;
  config.ChooseLibrary = options.Libraries.front().first;
  for (const auto& [name, engine] : options.Libraries) {
    LibraryConfig lib = LibraryConfig::WithDefaults(name, engine);
    lib.File = dir.absoluteFilePath(name + QStringLiteral(".sqlite"));
    lib.UserId = options.UserId.toUpper();
    lib.Primary = config.Libraries.empty();
    lib.UserProperties = {{QStringLiteral("DOCSParms.UniqueDocNames"), QStringLiteral("False")},
                          {QStringLiteral("User.ManageRootFolders"), QStringLiteral("True")},
                          {QStringLiteral("User.CreateFolder"), QStringLiteral("True")},
                          {QStringLiteral("User.SaveToRemoteLibrary"), QStringLiteral("True")}};
    config.Libraries.push_back(lib);
  }
  if (QFile::exists(config.Path) && !options.Replace) {
    if (error)
      *error = QStringLiteral("a session exists already in %1 (use --replace)").arg(dir.absolutePath());
    return QString();
  }
  for (const auto& lib : config.Libraries) {
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
      if (!QFile::exists(lib.File + suffix)) continue;
      if (!options.Replace) {
        if (error)
          *error = QStringLiteral("the library file %1 exists already (use --replace)").arg(lib.File);
        return QString();
      }
      QFile::remove(lib.File + suffix);
    }
  }
  for (const auto& lib : config.Libraries)
    if (!CreateLibraryFile(config, lib, error)) return QString();
  if (!config.Save(error)) return QString();
  return config.Path;
}

}  // namespace amb::dmsim
