#include "platform/host/CredentialStore.h"

#include <qt6keychain/keychain.h>
#include <QEventLoop>

namespace amb::host {

namespace {

// Runs a job to its end. The jobs answer through the event loop, also when no store exists.
void RunToEnd(QKeychain::Job& job) {
  job.setAutoDelete(false);
  job.setInsecureFallback(false);
  QEventLoop loop;
  bool finished = false;  // some stores answer within start()
  QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
    finished = true;
    loop.quit();
  });
  job.start();
  if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

CredentialRead KeychainCredentialStore::Read(const QString& key) {
  QKeychain::ReadPasswordJob job(service_);
  job.setKey(key);
  RunToEnd(job);
  CredentialRead result;
  switch (job.error()) {
    case QKeychain::NoError:
      result.Status = CredentialStatus::Found;
      result.Secret = job.textData();
      break;
    case QKeychain::EntryNotFound:
      result.Status = CredentialStatus::NotFound;
      break;
    default:
      result.Status = CredentialStatus::Unavailable;
      result.Error = job.errorString();
      break;
  }
  return result;
}

bool KeychainCredentialStore::Write(const QString& key, const QString& secret, QString* error) {
  QKeychain::WritePasswordJob job(service_);
  job.setKey(key);
  job.setTextData(secret);
  RunToEnd(job);
  if (job.error() == QKeychain::NoError) return true;
  if (error) *error = job.errorString();
  return false;
}

}  // namespace amb::host
