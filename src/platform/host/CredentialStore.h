#pragma once
// Secrets that belong to the user, not to a shared database: kept in the user's credential store
// of the operating system (the Secret Service on Linux desktops, the Credential Manager on
// Windows). Tests use a double of the interface.
#include <QString>

namespace amb::host {

enum class CredentialStatus { Found, NotFound, Unavailable };

struct CredentialRead {
  CredentialStatus Status = CredentialStatus::NotFound;
  QString Secret;  // set only when found
  QString Error;   // why the store could not answer; never holds the secret
};

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  virtual CredentialRead Read(const QString& key) = 0;
  // False, with the store's reason, when the secret could not be kept.
  virtual bool Write(const QString& key, const QString& secret, QString* error) = 0;
};

// The store of the user's session, under one service name. Every call waits for the store's
// answer. Without a store (no Secret Service on a headless machine) reads report Unavailable and
// writes fail: nothing ever falls back to a file in clear.
class KeychainCredentialStore : public CredentialStore {
 public:
  explicit KeychainCredentialStore(QString service) : service_(std::move(service)) {}
  CredentialRead Read(const QString& key) override;
  bool Write(const QString& key, const QString& secret, QString* error) override;

 private:
  QString service_;
};

}  // namespace amb::host
