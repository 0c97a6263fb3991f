#pragma once
// The simulated session objects: application, libraries, library, user properties, the client's
// commands and global object, and the browser pair.
//
// Choices where the platform leaves them open:
// - Logon shows no dialog; the session configuration's Logon decides ("ok" issues the token).
// - ChooseLibrary asks the session's LibraryChooser, else answers the configuration's
//   ChooseLibrary (empty = cancel).
// - A lost library (SimHooks::Lose(ObjectKind::Library)) has an empty name.
// - An unknown user property gives nothing; Item by name compares without regard to case.
#include <QString>
#include <memory>
#include <vector>

#include "platform/dm/DmClient.h"
#include "platform/dm/DmSession.h"
#include "platform/dmsim/SimSession.h"

namespace amb::dmsim {

class SimApplication : public dm::DmApplication {
 public:
  explicit SimApplication(SimSessionPtr session) : state_(std::move(session), ObjectKind::Application) {}
  bool IsAlive() const override { return state_.Alive(); }
  dm::DmErrorInfo LastError() const override { return state_.Error(); }

  void Logon(quintptr parentWindow) override;
  QString SecurityToken() const override;
  dm::DmLibrariesPtr Libraries() override;
  dm::DmLibraryPtr CurrentLibrary() override;
  dm::DmLibraryPtr PrimaryLibrary() override;
  dm::DmLibraryPtr ChooseLibrary() override;

 private:
  SimObjectState state_;
  bool loggedOn_ = false;
};

class SimLibraries : public dm::DmLibraries {
 public:
  explicit SimLibraries(SimSessionPtr session) : state_(std::move(session), ObjectKind::Libraries) {}
  bool IsAlive() const override { return state_.Alive(); }
  dm::DmErrorInfo LastError() const override { return state_.Error(); }
  int Count() const override;
  dm::DmLibraryPtr Item(int index) override;

 private:
  SimObjectState state_;
};

class SimLibrary : public dm::DmLibrary {
 public:
  SimLibrary(SimSessionPtr session, QString name)
      : state_(std::move(session), ObjectKind::Library), name_(std::move(name)) {}
  bool IsAlive() const override { return state_.Alive(); }
  dm::DmErrorInfo LastError() const override { return state_.Error(); }

  QString Name() const override { return state_.Alive() ? name_ : QString(); }
  QString UserId() const override;
  QString PrimaryGroup() const override;
  QString Description() const override;
  bool IsPrimary() const override;
  bool IsSearchLibrary() const override;
  void SetIsSearchLibrary(bool on) override;
  dm::DmUserPropertiesPtr UserProperties() override;
  void MakeCurrent() override;

  dm::DmProfilePtr OpenProfile(int docnumber) override;
  dm::DmFolderPtr OpenFolder(int docnumber) override;
  dm::DmFolderPtr NewFolder() override;
  dm::DmProfilePtr NewProfile(const QString& formName) override;
  dm::DmSearchPtr NewSearch(const QString& formName) override;

 private:
  const LibraryConfig* Config() const;
  SimObjectState state_;
  QString name_;
};

class SimUserProperty : public dm::DmUserProperty {
 public:
  SimUserProperty(QString name, QString raw) : name_(std::move(name)), raw_(std::move(raw)) {}
  bool IsAlive() const override { return true; }
  dm::DmErrorInfo LastError() const override { return {}; }
  QString Name() const override { return name_; }
  QVariant Value() const override;
  QString ValueText() const override;

 private:
  QString name_;
  QString raw_;
};

// The user properties of a library, read where the session's configuration keeps them.
class SimUserProperties : public dm::DmUserProperties {
 public:
  SimUserProperties(SimSessionPtr session, const std::vector<std::pair<QString, QString>>& properties)
      : state_(std::move(session), std::nullopt), properties_(properties) {}
  bool IsAlive() const override { return state_.Alive(); }
  dm::DmErrorInfo LastError() const override { return state_.Error(); }
  int Count() const override { return static_cast<int>(properties_.size()); }
  dm::DmUserPropertyPtr Item(int index) override;
  dm::DmUserPropertyPtr Item(const QString& name) override;

 private:
  SimObjectState state_;  // keeps the session, and with it the configuration
  const std::vector<std::pair<QString, QString>>& properties_;
};

class SimClientCommands : public dm::DmClientCommands {
 public:
  explicit SimClientCommands(SimSessionPtr session) : state_(std::move(session), std::nullopt) {}
  bool IsAlive() const override { return true; }
  dm::DmErrorInfo LastError() const override { return state_.Error(); }
  int RunCommand(const QString& first, const QString& second, const QString& command, int flags,
                 const dm::DmObjectPtr& object) override;

 private:
  SimObjectState state_;
};

class SimClientGlobal : public dm::DmClientGlobal {
 public:
  bool IsAlive() const override { return true; }
  dm::DmErrorInfo LastError() const override { return {}; }
};

class SimBrowserHost : public dm::DmBrowserHost {
 public:
  bool IsAlive() const override { return !shutDown_; }
  dm::DmErrorInfo LastError() const override { return {}; }
  void Shutdown() override { shutDown_ = true; }

 private:
  bool shutDown_ = false;
};

class SimBrowserObject : public dm::DmBrowserObject {
 public:
  bool IsAlive() const override { return true; }
  dm::DmErrorInfo LastError() const override { return {}; }
  int Initialise(const dm::DmBrowserHostPtr& host, const dm::DmClientGlobalPtr& global) override {
    return host && global ? 0 : 1;
  }
};

}  // namespace amb::dmsim
