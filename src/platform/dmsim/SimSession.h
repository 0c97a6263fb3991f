#pragma once
// The state one simulated DM session shares between its objects: the configuration, the log-on,
// the current library, the search-library flags, the open library connections and the hooks.
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dm/DmObject.h"
#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/SessionConfig.h"
#include "platform/dmsim/SimHooks.h"

namespace amb::dmsim {

class SimSession {
 public:
  explicit SimSession(SessionConfig config);
  SimSession(const SimSession&) = delete;
  SimSession& operator=(const SimSession&) = delete;

  const SessionConfig& Config() const { return config_; }
  SimHooks& Hooks() { return hooks_; }

  // Log-on: the token is issued when the configuration lets the log-on succeed.
  bool Logon();
  const QString& Token() const { return token_; }
  bool IsValidToken(const QString& token) const {
    return !token_.isEmpty() && QStringView(token).trimmed() == token_;
  }

  QString CurrentLibrary() const { return current_; }
  void SetCurrentLibrary(const QString& name) { current_ = name; }
  bool SearchFlag(const QString& library) const;
  void SetSearchFlag(const QString& library, bool on);

  // The platform's library-selection dialog; unset, the configuration's ChooseLibrary answers.
  std::function<QString(const QStringList& libraries)> LibraryChooser;
  // The platform's document picker: the documents picked (library and number), or nothing when the
  // user closed it without choosing. Unset, the hooks' PickedDocuments answer.
  std::function<std::optional<std::vector<std::pair<QString, int>>>(const QString& title)> DocumentPicker;
  // The platform's profile window, shown for a saved profile; unset, nothing is shown.
  std::function<void(const QString& library, int docnumber)> ProfileViewer;

  // The open connection to a library of the session, opened on first use; nothing (with the
  // reason) when the library is unknown or its file cannot be opened.
  std::shared_ptr<LibraryDatabase> Database(const QString& libraryName, QString* error = nullptr);
  const LibraryConfig* Library(const QString& name) const;
  // How the libraries are opened from now on: a session that only reads takes a library that
  // cannot be written where it lies.
  void SetAccess(LibraryAccess access) { access_ = access; }

 private:
  SessionConfig config_;
  SimHooks hooks_;
  QString token_;
  QString current_;
  QMap<QString, bool> searchFlags_;
  LibraryAccess access_ = LibraryAccess::ReadWrite;
  // By the library's configuration, which the session keeps unchanged.
  std::map<const LibraryConfig*, std::shared_ptr<LibraryDatabase>> databases_;
  // The objects ask for their library by the name they were made with, again and again: the last
  // name asked for and its library.
  mutable QString lastName_;
  mutable const LibraryConfig* lastLibrary_ = nullptr;
};

using SimSessionPtr = std::shared_ptr<SimSession>;

// The part every simulated object shares: its session, whether it was lost, its last error.
class SimObjectState {
 public:
  SimObjectState(SimSessionPtr session, std::optional<ObjectKind> kind)
      : session_(std::move(session)), kind_(kind), epoch_(kind ? session_->Hooks().Epoch(*kind) : 0) {}

  bool Alive() const { return !kind_ || session_->Hooks().Epoch(*kind_) == epoch_; }
  const SimSessionPtr& Session() const { return session_; }
  void SetError(int number, const QString& text) const {
    error_ = {number, QStringLiteral("DMSIM"), text, {}};
  }
  void ClearError() const { error_ = {}; }
  const dm::DmErrorInfo& Error() const { return error_; }

 private:
  SimSessionPtr session_;
  std::optional<ObjectKind> kind_;
  int epoch_;
  mutable dm::DmErrorInfo error_;
};

}  // namespace amb::dmsim
