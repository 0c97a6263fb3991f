// The simulated platform's entry: opening a session, and making a new one with its library files.
#include "platform/dmsim/Simulator.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

#include "files/UserFile.h"
#include "platform/dmsim/DmSchema.h"
#include "platform/dmsim/LibraryFileCheck.h"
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

namespace {

// Why the libraries cannot be made, or none: there is none, a name is no file name in the session's
// folder, or one library is named twice (names are upper-cased, so "A" and "a" are one).
std::optional<QString> WhyNotTheseLibraries(const std::vector<std::pair<QString, Engine>>& libraries) {
  if (libraries.empty()) return QStringLiteral("no library to create");
  QStringList names;
  for (const auto& library : libraries) {
    if (!IsNewLibraryName(library.first))
      return QStringLiteral("a library name is no file name in the session's folder: ") + library.first;
    if (names.contains(library.first, Qt::CaseInsensitive))
      return QStringLiteral("the library %1 is named twice").arg(library.first);
    names << library.first;
  }
  return std::nullopt;
}

SessionConfig NewSessionConfig(const InitOptions& options, const QDir& dir) {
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
  return config;
}

// The files of a library: the library file and the journal files beside it.
QStringList LibraryFiles(const LibraryConfig& library) {
  return QStringList{library.File} + JournalFiles(library.File);
}

// The library as it is made: in a file beside the one it will take the place of once it is whole, so
// that an init stopped or failed on the way leaves the library that was there as it was.
LibraryConfig Making(const LibraryConfig& library) {
  LibraryConfig making = library;
  making.File = library.File + QStringLiteral(".new");
  return making;
}

bool Stands(const QString& path) {
  return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// Why the session cannot be written over what is in its folder, or none. Only nothing may stand at
// a library's files, or with `replace` the old library's own regular files; the session file is
// written through a link of this user's to a regular file.
std::optional<QString> WhyNotOverWhatIsThere(const SessionConfig& config, const QDir& dir, bool replace) {
  if (const FileRefusal refusal = LookBeforeReplacing(config.Path); !refusal.IsEmpty())
    return QStringLiteral("session configuration %1 cannot be written: %2 - %3")
        .arg(config.Path, refusal.reason, refusal.step);
  if (Stands(config.Path) && !replace)
    return QStringLiteral("a session exists already in %1 (use --replace)").arg(dir.absolutePath());
  for (const auto& lib : config.Libraries) {
    for (const QString& path : LibraryFiles(lib)) {
      const FileRefusal refusal = LookAtOwnFilePlace(path);
      if (!refusal.IsEmpty() && path == lib.File)
        return QStringLiteral("library file %1 cannot be made: %2 - %3")
            .arg(path, refusal.reason, refusal.step);
      if (!refusal.IsEmpty())
        return QStringLiteral("library file %1 cannot be made: its journal file %2 cannot be used: %3 - %4")
            .arg(lib.File, path, refusal.reason, refusal.step);
      if (Stands(path) && !replace)
        return QStringLiteral("the library file %1 exists already (use --replace)").arg(lib.File);
    }
    for (const QString& path : LibraryFiles(Making(lib))) {
      if (const FileRefusal refusal = LookAtOwnFilePlace(path); !refusal.IsEmpty())
        return QStringLiteral("library file %1 cannot be made beside the old one at %2: %3 - %4")
            .arg(lib.File, path, refusal.reason, refusal.step);
      if (Stands(path) && !replace)
        return QStringLiteral("%1 stands where the library file %2 is made (use --replace)")
            .arg(path, lib.File);
    }
  }
  return std::nullopt;
}

// Removes what an init that was ended on the way left where the new libraries are made.
std::optional<QString> WhyLeftOversStay(const SessionConfig& config) {
  for (const auto& lib : config.Libraries)
    for (const QString& path : LibraryFiles(Making(lib)))
      if (FileRefusal refusal; !RemoveOwnFile(path, &refusal))
        return QStringLiteral("%1 cannot be removed to make the library file %2: %3 - %4")
            .arg(path, lib.File, refusal.reason, refusal.step);
  return std::nullopt;
}

// Puts each whole new library in the place of the old one: the old library's journal files first (the
// engine would read them as the new file's), then the library file in one step.
bool PutInPlace(const SessionConfig& config, QString* error) {
  for (const auto& lib : config.Libraries) {
    FileRefusal refusal;
    for (const QString& journal : JournalFiles(lib.File))
      if (!RemoveOwnFile(journal, &refusal)) {
        if (error)
          *error = QStringLiteral("the library file %1 cannot be replaced: %2 - %3")
                       .arg(journal, refusal.reason, refusal.step);
        return false;
      }
    if (!PutOwnFileInPlace(Making(lib).File, lib.File, &refusal)) {
      if (error)
        *error = QStringLiteral("the library file %1 cannot be replaced: %2 - %3")
                     .arg(lib.File, refusal.reason, refusal.step);
      return false;
    }
  }
  return true;
}

// The folder `path` and those of its parents that do not exist yet, deepest first.
QStringList MissingFolders(const QString& path) {
  QStringList missing;
  QString folder = QDir::cleanPath(QDir(path).absolutePath());
  while (!QFileInfo::exists(folder)) {
    missing << folder;
    const QString parent = QFileInfo(folder).path();
    if (parent == folder) break;
    folder = parent;
  }
  return missing;
}

// Takes away what a session that could not be made left: the library files it made beside those it
// was to replace (a file of another kind that came in their place stays) and the folders made for it.
void RemoveHalfMade(const SessionConfig& config, const QStringList& madeFolders) {
  for (const auto& lib : config.Libraries)
    for (const QString& path : LibraryFiles(Making(lib))) {
      FileRefusal left;
      RemoveOwnFile(path, &left);
    }
  for (const QString& folder : madeFolders) QDir().rmdir(folder);
}

// Whether a stop came, said in `error`.
bool Stopped(const InitOptions& options, QString* error) {
  const QString stop = options.StopRequest ? options.StopRequest() : QString();
  if (stop.isEmpty()) return false;
  if (error) *error = QStringLiteral("init stopped by %1: what it made is taken away").arg(stop);
  return true;
}

// Makes every library beside its place, then, once all are whole, puts them in place and names them
// in the session file; a stop is heeded until then.
bool WriteSession(const InitOptions& options, SessionConfig& config, QString* error) {
  for (const auto& lib : config.Libraries)
    if (Stopped(options, error) || !CreateLibraryFile(config, Making(lib), error)) return false;
  return !Stopped(options, error) && PutInPlace(config, error) && config.Save(error);
}

}  // namespace

std::optional<QString> WhyUserIdDoesNotFit(const QString& userId,
                                           const std::vector<std::pair<QString, Engine>>& libraries) {
  const QString stored = userId.toUpper();
  const int width = TextColumnWidth(QStringLiteral("PEOPLE"), QStringLiteral("USER_ID"));
  for (const auto& [name, engine] : libraries) {
    const bool characters = engine == Engine::Oracle;
    const qsizetype length = characters ? stored.toUcs4().size() : stored.size();
    if (length > width)
      return QStringLiteral("the user id %1 is longer than the %2 %3 USER_ID holds in library %4 (%5)")
          .arg(userId, QString::number(width),
               characters ? QStringLiteral("characters") : QStringLiteral("UTF-16 units"), name,
               QString::number(length));
  }
  return std::nullopt;
}

QString InitSession(const InitOptions& options, QString* error) {
  std::optional<QString> why = WhyNotTheseLibraries(options.Libraries);
  if (!why) why = WhyUserIdDoesNotFit(options.UserId, options.Libraries);
  if (why) {
    if (error) *error = *why;
    return QString();
  }
  const QStringList madeFolders = MissingFolders(options.Directory);
  if (!madeFolders.isEmpty() && !QDir().mkpath(options.Directory)) {
    if (error) *error = QStringLiteral("cannot create the folder ") + options.Directory;
    return QString();
  }
  const QDir dir(options.Directory);
  SessionConfig config = NewSessionConfig(options, dir);
  if ((why = WhyNotOverWhatIsThere(config, dir, options.Replace)) || (why = WhyLeftOversStay(config))) {
    if (error) *error = *why;
    for (const QString& folder : madeFolders) QDir().rmdir(folder);
    return QString();
  }
  if (!WriteSession(options, config, error)) {
    RemoveHalfMade(config, madeFolders);
    return QString();
  }
  return config.Path;
}

}  // namespace amb::dmsim
