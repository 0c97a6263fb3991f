#include "platform/host/CredentialStore.h"

#include <qt6keychain/keychain.h>
#include <QEventLoop>
#include <QTimer>

#include "platform/host/StopSignals.h"

namespace amb::host {

namespace {

// How often a job's wait looks at the stop signals.
constexpr int kStopLookMs = 20;
const QString kStoppedText = QStringLiteral("the program was asked to end before the store answered");

// Runs a job to its end, or until a stop signal comes: the store may wait on its user's answer for
// long, and a program asked to end reads no password more. The jobs answer through the event loop,
// also when no store exists. False at a stop, the job unfinished.
bool RunToEnd(QKeychain::Job& job) {
  job.setAutoDelete(false);
  job.setInsecureFallback(false);
  QEventLoop loop;
  bool finished = false;  // some stores answer within start()
  QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
    finished = true;
    loop.quit();
  });
  QTimer stopLook;
  QObject::connect(&stopLook, &QTimer::timeout, &loop, [&] {
    if (FirstStopSignal() != 0) loop.quit();
  });
  job.start();
  if (finished || FirstStopSignal() != 0) return finished;
  stopLook.start(kStopLookMs);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  return finished;
}

}  // namespace

CredentialRead KeychainCredentialStore::Read(const QString& key) {
  QKeychain::ReadPasswordJob job(service_);
  job.setKey(key);
  CredentialRead result;
  if (!RunToEnd(job)) {
    result.Status = CredentialStatus::Unavailable;
    result.Error = kStoppedText;
    return result;
  }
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
  const bool finished = RunToEnd(job);
  if (finished && job.error() == QKeychain::NoError) return true;
  if (error) *error = finished ? job.errorString() : kStoppedText;
  return false;
}

}  // namespace amb::host
