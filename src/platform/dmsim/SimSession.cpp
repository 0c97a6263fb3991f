#include "platform/dmsim/SimSession.h"

#include <cstring>

#include "platform/dmsim/SimErrors.h"
#include "platform/dmsim/StatementRecording.h"

namespace amb::dmsim {

SimSession::SimSession(SessionConfig config) : config_(std::move(config)) {
  lastLibrary_ = config_.Find(lastName_);
  current_ = config_.StartLibrary();
  for (const auto& lib : config_.Libraries) searchFlags_[lib.Name.toUpper()] = lib.SearchLibrary;
}

bool SimSession::Logon() {
  if (config_.Logon.compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0) return false;
  if (token_.isEmpty()) {
    const LibraryConfig* lib = config_.Find(config_.StartLibrary());
    token_ = QStringLiteral("DMSIM-DST-%1").arg(lib ? lib->UserId.toUpper() : QStringLiteral("USER"));
  }
  return true;
}

bool SimSession::SearchFlag(const QString& library) const {
  return searchFlags_.value(library.trimmed().toUpper(), false);
}

void SimSession::SetSearchFlag(const QString& library, bool on) {
  searchFlags_[library.trimmed().toUpper()] = on;
}

const LibraryConfig* SimSession::Library(const QString& name) const {
  // The same text is most often the very same string: the library's own name, which the objects of
  // the simulator share, or the one last asked for, shared with the object that asks.
  if (lastLibrary_ && name.constData() == lastLibrary_->Name.constData() &&
      name.size() == lastLibrary_->Name.size())
    return lastLibrary_;
  const bool same = name.size() == lastName_.size() &&
                    (name.constData() == lastName_.constData() ||
                     std::memcmp(name.constData(), lastName_.constData(), sizeof(QChar) * name.size()) == 0);
  if (!same) {
    lastLibrary_ = config_.Find(name);
    lastName_ = name;
  }
  return lastLibrary_;
}

std::shared_ptr<LibraryDatabase> SimSession::Database(const QString& libraryName, QString* error) {
  const LibraryConfig* lib = Library(libraryName);
  if (!lib) {
    if (error) *error = QStringLiteral("The library %1 is not known to this session.").arg(libraryName);
    return nullptr;
  }
  auto it = databases_.find(lib);
  if (it != databases_.end()) return it->second;
  // The date functions of every connection read the hooks' clock, as the tests set it then.
  std::shared_ptr<LibraryDatabase> db =
      LibraryDatabase::Open(*lib, &hooks_.Clock, error, config_.Path, access_, &hooks_.WaitBreaker);
  if (db) {
    db->SetSessionZone(&hooks_.SessionTimeZoneMinutes);
    db->SetWaitBreaker(&hooks_.WaitBreaker);
    db->SetFileRecording(StatementRecorder::FromEnvironment());
    databases_[lib] = db;
  }
  return db;
}

}  // namespace amb::dmsim
