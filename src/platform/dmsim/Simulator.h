#pragma once
// The DM platform stand-in: a factory of simulated DM objects for one session. The program points
// at it through the environment variable AMBRELLIS_DM, which names the session configuration INI
// (see SessionConfig.h); `dmsim init` writes one with its libraries.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/dm/DmFactory.h"
#include "platform/dmsim/SessionConfig.h"
#include "platform/dmsim/SimHooks.h"
#include "platform/dmsim/SimSession.h"

namespace amb::dmsim {

inline constexpr char kSessionEnvironmentVariable[] = "AMBRELLIS_DM";

class Simulator : public dm::DmFactory {
 public:
  explicit Simulator(SessionConfig config);

  static std::unique_ptr<Simulator> Open(const QString& sessionPath, QString* error);
  // The session named by AMBRELLIS_DM; nothing (with the reason) when it is unset or unreadable.
  static std::unique_ptr<Simulator> FromEnvironment(QString* error);

  SimHooks& Hooks() { return session_->Hooks(); }
  const SimSessionPtr& Session() const { return session_; }
  const SessionConfig& Config() const { return session_->Config(); }

  dm::DmApplicationPtr CreateApplication() override;
  dm::DmSqlObjectPtr CreateSqlObject() override;
  dm::DmBrowserObjectPtr CreateBrowserObject() override;
  dm::DmBrowserHostPtr CreateBrowserHost() override;
  dm::DmDocumentPickerPtr CreateDocumentPicker() override;
  dm::DmClientCommandsPtr ClientCommands() override;
  dm::DmClientGlobalPtr ClientGlobal() override;

 private:
  SimSessionPtr session_;
  dm::DmClientCommandsPtr commands_;
  dm::DmClientGlobalPtr global_;
};

// What `dmsim init` makes: a folder with session.ini and one seeded file per library.
struct InitOptions {
  QString Directory;
  // Library names with their engines; the first is the primary and current library.
  std::vector<std::pair<QString, Engine>> Libraries;
  QString UserId = QStringLiteral("DMADMIN");
  bool Replace = false;  // overwrite an existing session and its library files
  // Asked between the steps: the name of the stop the command was sent (empty while none came). A
  // stop ends the making, and takes away what was made.
  std::function<QString()> StopRequest;
};

// Whether `name` can name a new library: it names the library's file in the session's folder too,
// so it is not empty, holds no "/" or "\\" and is neither "." nor "..".
bool IsNewLibraryName(const QString& name);

// Why `userId` does not fit PEOPLE.USER_ID of each library (upper-cased, measured as the library's
// engine measures: SQL Server in UTF-16 units, Oracle in characters), or none.
std::optional<QString> WhyUserIdDoesNotFit(const QString& userId,
                                           const std::vector<std::pair<QString, Engine>>& libraries);

// Returns the path of the session file, or an empty text (with the reason) on failure. What stands at
// each place the session takes is looked at before anything is made or removed: only nothing, the
// old session's regular files (with Replace) or a link to a regular session file is taken.
QString InitSession(const InitOptions& options, QString* error);

}  // namespace amb::dmsim
