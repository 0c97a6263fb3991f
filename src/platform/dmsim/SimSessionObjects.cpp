/*
 * Backs the simulated application, library list, library, user-property and client-command objects
 * with one shared SimSession. Each object holds a SimObjectState, and most calls first check
 * Alive, which holds while the session's epoch for the object's kind is unchanged since the object
 * was made; a lost object answers empty values or null. The application's library methods return
 * null until this same object has logged on. A library object keeps only its name and looks up its
 * configuration through the session's Library cache on each call. Opening or creating profiles,
 * folders and searches goes to functions that take the session and the library name.
 */
#include "platform/dmsim/SimSessionObjects.h"

#include "platform/dmsim/SimDocuments.h"
#include "platform/dmsim/SimErrors.h"

namespace amb::dmsim {

void SimApplication::Logon(quintptr) {
  // The error is cleared before the Alive check, so a lost application reports no error left over
  // from an earlier call.
  state_.ClearError();
  if (!state_.Alive()) return;
  // loggedOn_ follows the latest attempt: a failed second log-on shuts this object out again, even
  // though the session keeps the token it issued before.
  loggedOn_ = state_.Session()->Logon();
  if (!loggedOn_) state_.SetError(kErrNotConnected, QStringLiteral("The log-on was cancelled."));
}

QString SimApplication::SecurityToken() const {
  // The token is per object: an application on the same session that has not logged on gets an
  // empty string.
  return state_.Alive() && loggedOn_ ? state_.Session()->Token() : QString();
}

dm::DmLibrariesPtr SimApplication::Libraries() {
  if (!state_.Alive() || !loggedOn_) return nullptr;
  return std::make_shared<SimLibraries>(state_.Session());
}

dm::DmLibraryPtr SimApplication::CurrentLibrary() {
  if (!state_.Alive() || !loggedOn_) return nullptr;
  const LibraryConfig* lib = state_.Session()->Library(state_.Session()->CurrentLibrary());
  // Passing the configuration's own Name lets the new library's name share that string, which
  // Library's pointer check then matches without a lookup.
  return lib ? std::make_shared<SimLibrary>(state_.Session(), lib->Name) : nullptr;
}

dm::DmLibraryPtr SimApplication::PrimaryLibrary() {
  if (!state_.Alive() || !loggedOn_) return nullptr;
  // The first library flagged Primary in configuration order wins; with none flagged the answer is
  // null.
  for (const auto& lib : state_.Session()->Config().Libraries)
    if (lib.Primary) return std::make_shared<SimLibrary>(state_.Session(), lib.Name);
  return nullptr;
}

dm::DmLibraryPtr SimApplication::ChooseLibrary() {
  if (!state_.Alive() || !loggedOn_) return nullptr;
  const SimSessionPtr& session = state_.Session();
  QString chosen;
  if (session->LibraryChooser) {
    QStringList names;
    for (const auto& lib : session->Config().Libraries) names << lib.Name;
    chosen = session->LibraryChooser(names);
  } else {
    chosen = session->Config().ChooseLibrary;
  }
  const LibraryConfig* lib = session->Library(chosen);
  // A blank answer such as "  " counts as a cancel and gives null, whatever Library finds for it.
  return lib && !chosen.trimmed().isEmpty() ? std::make_shared<SimLibrary>(session, lib->Name) : nullptr;
}

int SimLibraries::Count() const {
  return state_.Alive() ? static_cast<int>(state_.Session()->Config().Libraries.size()) : 0;
}

dm::DmLibraryPtr SimLibraries::Item(int index) {
  // Indexes are 1-based: with 3 libraries, 1 to 3 answer, while 0 and 4 give null.
  if (!state_.Alive() || index < 1 || index > Count()) return nullptr;
  return std::make_shared<SimLibrary>(state_.Session(), state_.Session()->Config().Libraries[index - 1].Name);
}

const LibraryConfig* SimLibrary::Config() const {
  // Null both for a lost library and for a name the configuration does not know, so every getter
  // below falls back to an empty value.
  return state_.Alive() ? state_.Session()->Library(name_) : nullptr;
}

QString SimLibrary::UserId() const {
  const LibraryConfig* config = Config();
  return config ? config->UserId : QString();
}
QString SimLibrary::PrimaryGroup() const {
  const LibraryConfig* config = Config();
  return config ? config->PrimaryGroup : QString();
}
QString SimLibrary::Description() const {
  const LibraryConfig* config = Config();
  return config ? config->Description : QString();
}
bool SimLibrary::IsPrimary() const {
  const LibraryConfig* config = Config();
  return config && config->Primary;
}
bool SimLibrary::IsSearchLibrary() const {
  // The session keys the flag by trimmed, upper-cased name, so all library objects of that name
  // share it; an unknown name reads false.
  return state_.Alive() && state_.Session()->SearchFlag(name_);
}

void SimLibrary::SetIsSearchLibrary(bool on) {
  if (state_.Alive()) state_.Session()->SetSearchFlag(name_, on);
}

dm::DmUserPropertiesPtr SimLibrary::UserProperties() {
  const LibraryConfig* config = Config();
  if (!config) return nullptr;
  // The properties are handed over by reference into the configuration; the new object's state
  // keeps the session, and with it that configuration, alive.
  return std::make_shared<SimUserProperties>(state_.Session(), config->UserProperties);
}

void SimLibrary::MakeCurrent() {
  // The name is stored as given; CurrentLibrary resolves it later and answers null when it is
  // unknown.
  if (state_.Alive()) state_.Session()->SetCurrentLibrary(name_);
}

dm::DmProfilePtr SimLibrary::OpenProfile(int docnumber) {
  if (!Config()) return nullptr;
  QString error;
  auto profile = OpenSimProfile(state_.Session(), name_, docnumber, &error);
  // Failures to open are reported as not connected, carrying the opener's own message.
  if (!profile) state_.SetError(kErrNotConnected, error);
  return profile;
}

dm::DmFolderPtr SimLibrary::OpenFolder(int docnumber) {
  if (!Config()) return nullptr;
  QString error;
  auto folder = OpenSimFolder(state_.Session(), name_, docnumber, &error);
  if (!folder) state_.SetError(kErrNotConnected, error);
  return folder;
}

dm::DmFolderPtr SimLibrary::NewFolder() {
  return Config() ? NewSimFolder(state_.Session(), name_) : nullptr;
}

dm::DmProfilePtr SimLibrary::NewProfile(const QString& formName) {
  return Config() ? NewSimProfile(state_.Session(), name_, formName) : nullptr;
}

dm::DmSearchPtr SimLibrary::NewSearch(const QString& formName) {
  return Config() ? NewSimSearch(state_.Session(), name_, formName) : nullptr;
}

QVariant SimUserProperty::Value() const {
  // Blank text gives an invalid value; "True" and "False" in any case become -1 and 0; integer
  // text gives a number, e.g. " 42 " gives 42; anything else, e.g. "12a", gives the raw untrimmed
  // text.
  const QString text = raw_.trimmed();
  if (text.isEmpty()) return QVariant();
  if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return QVariant(-1);
  if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return QVariant(0);
  bool ok = false;
  const int number = text.toInt(&ok);
  return ok ? QVariant(number) : QVariant(raw_);
}

QString SimUserProperty::ValueText() const {
  const QString text = raw_.trimmed();
  // Only the spelling of True and False is normalised, e.g. " true " gives "True"; other text
  // comes back raw.
  if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return QStringLiteral("True");
  if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return QStringLiteral("False");
  return raw_;
}

dm::DmUserPropertyPtr SimUserProperties::Item(int index) {
  if (index < 1 || index > Count()) return nullptr;
  const auto& [name, value] = properties_[size_t(index - 1)];
  return std::make_shared<SimUserProperty>(name, value);
}

dm::DmUserPropertyPtr SimUserProperties::Item(const QString& name) {
  state_.ClearError();
  const QStringView wanted = QStringView(name).trimmed();
  // The wanted name is trimmed and compared without case; the first match wins, and the answer
  // carries the configuration's spelling of the key.
  for (const auto& [key, value] : properties_)
    if (QStringView(key).compare(wanted, Qt::CaseInsensitive) == 0)
      return std::make_shared<SimUserProperty>(key, value);
  state_.SetError(kErrUnsupported, QStringLiteral("Unknown user property %1.").arg(name));
  return nullptr;
}

int SimClientCommands::RunCommand(const QString& first, const QString& second, const QString& command,
                                  int flags, const dm::DmObjectPtr&) {
  SimHooks& hooks = state_.Session()->Hooks();
  // Commands are only recorded while the hooks ask for them, and the answer is always 0, even for
  // a lost session object.
  if (hooks.LogClientCommands) hooks.ClientCommands.push_back({first, second, command, flags});
  return 0;
}

}  // namespace amb::dmsim
