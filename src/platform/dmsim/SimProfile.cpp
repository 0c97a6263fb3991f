// The simulated DM profile object: opening, editing and saving a document's profile as the platform does.
#include <QStringList>
#include <stdexcept>

#include "platform/dmsim/DmSchema.h"
#include "platform/dmsim/SimDocumentObjects.h"
#include "platform/dmsim/SimErrors.h"
#include "platform/dmsim/SimSessionObjects.h"

namespace amb::dmsim {

namespace {

// The error number for each save or delete the simulated platform refuses because of what it
// contains, built on the engine error base.
constexpr int kErrSave = kErrEngineBase + 19;

// Builds the owner-qualified table name with the owner in double quotes; owner DOCS and "PROFILE"
// give "DOCS".PROFILE.
QString Owner(const LibraryDatabase& db, const char* table) {
  return QStringLiteral("\"%1\".%2").arg(db.Owner(), QLatin1String(table));
}

// A linear search by column name in which the first match wins. An absent column gives an invalid
// QVariant, so a column set to an invalid QVariant reads as not given.
QVariant ValueOf(const std::vector<std::pair<QString, QVariant>>& values, const char* column) {
  for (const auto& [name, v] : values)
    if (name == QLatin1String(column)) return v;
  return QVariant();
}

// An existing entry is replaced in place, so the column keeps its position; otherwise one is
// appended. Order matters because InsertProfile and Update bind values in vector order.
void SetValue(std::vector<std::pair<QString, QVariant>>& values, const char* column, const QVariant& v) {
  for (auto& [name, old] : values)
    if (name == QLatin1String(column)) {
      old = v;
      return;
    }
  values.emplace_back(QLatin1String(column), v);
}

// True only for text that is not blank after trimming, so "  " counts as not given.
bool Given(const std::vector<std::pair<QString, QVariant>>& values, const char* column) {
  return !ValueOf(values, column).toString().trimmed().isEmpty();
}

}  // namespace

// The hook is asked before the library is connected, so an injected refusal or a FailNextSave
// error wins over a connection failure. `what` is called only when the hook logs or refuses. On
// either failure `failure` is filled in and null is returned.
std::shared_ptr<LibraryDatabase> OpenForSave(SimSession& session, const QString& library,
                                             dm::DmErrorInfo& failure, const SimHooks::Naming& what) {
  SimHooks::InjectedError injected;
  if (session.Hooks().TakeSaveFault(what, &injected)) {
    failure = {injected.Number, QStringLiteral("DMSIM"), injected.Text, {}};
    return nullptr;
  }
  QString error;
  auto db = session.Database(library, &error);
  if (!db) failure = {kErrNotConnected, QStringLiteral("DMSIM"), error, {}};
  return db;
}

// A blank form name falls back to DEF_PROF; any other name is trimmed and upper-cased, so " memo "
// becomes MEMO.
SimProfile::SimProfile(SimSessionPtr session, QString library, QString formName)
    : state_(session, ObjectKind::Profile),
      library_(std::move(library)),
      formName_(formName.trimmed().isEmpty() ? QStringLiteral("DEF_PROF") : formName.trimmed().toUpper()),
      columns_(std::make_shared<SimColumns>(session, library_, formName_)) {}

std::shared_ptr<SimProfile> SimProfile::Open(const SimSessionPtr& session, const QString& library,
                                             int docnumber, QString* error) {
  auto db = session->Database(library, error);
  if (!db) return nullptr;
  DocumentStore store(*session, *db);
  // The library name comes from the database's configuration, not from the caller's text.
  // docnumber_ must be set before Reload, which reads by it.
  auto profile = std::make_shared<SimProfile>(session, db->Config().Name, QString());
  profile->docnumber_ = docnumber;
  if (!profile->Reload(store)) {
    if (error)
      *error = QStringLiteral("No profile #%1 in library %2.").arg(QString::number(docnumber), library);
    return nullptr;
  }
  return profile;
}

bool SimProfile::Reload(DocumentStore& store) {
  auto record = store.ReadProfile(docnumber_);
  if (!record) return false;
  systemId_ = record->SystemId;
  // Once a profile is a folder it stays one; Reload never clears folder_.
  folder_ = folder_ || store.IsFolder(*record);
  QString form = store.LookupCode("FORMS", "FORM_NAME", record->Value(ProfileField("FORM")));
  // When the form code is not found, the current form name is kept.
  if (!form.isEmpty()) formName_ = std::move(form);
  columns_->SetFormName(formName_);
  for (size_t i = 0; i < ProfileColumnDefs().size(); ++i) {
    QVariant value = ReadColumn(store, *record, i);
    // Every column is loaded again; null or invalid values go through LoadEmpty.
    if (value.isValid() && !value.isNull())
      columns_->Load(i, std::move(value));
    else
      columns_->LoadEmpty(i);
  }
  return true;
}

// A column's value from the read profile row: a looked-up column's code, a plain one's value (taken
// from the row when no later column reads it).
QVariant SimProfile::ReadColumn(DocumentStore& store, ProfileRecord& record, size_t column) {
  const ColumnDef& def = ProfileColumnDefs()[column];
  const ColumnField& field = ProfileColumnFields()[column];
  // The client is not read from the profile row. It is the CLIENT_ID of the client that the
  // profile's MATTER row points to, taken from the first row, or invalid when there is no row or
  // the query fails.
  if (column == KnownColumns().Client) {
    const RawResult r = store.Db().RunOwn(
        {"SELECT C.CLIENT_ID FROM %1.MATTER M, %1.CLIENT C WHERE M.SYSTEM_ID = ?1 AND C.SYSTEM_ID = M.CLIENT_ID"},
        {record.Value(ProfileField("MATTER"))});
    return r.Ok && !r.Rows.empty() ? r.Rows[0][0] : QVariant();
  }
  // A column with no field in the row has no stored value.
  if (field.At < 0) return QVariant();
  if (def.LookupTable) return store.LookupCode(def.LookupTable, def.LookupCode, record.Value(field.At));
  return field.ReadLater ? record.Value(field.At) : record.Take(field.At);
}

dm::DmLibraryPtr SimProfile::Library() {
  // Each call makes a new library object on this profile's session.
  return std::make_shared<SimLibrary>(state_.Session(), library_);
}

QString SimProfile::Name() const {
  return columns_->Slot(KnownColumns().DocName).Value().toString();
}

int SimProfile::OpenForEdit(int) {
  // The argument is ignored. A lost profile object gives 0; otherwise the profile is marked open
  // and 1 is returned.
  if (!state_.Alive()) return 0;
  open_ = true;
  return 1;
}

void SimProfile::Fail(int number, const QString& text) {
  // Attaches the library database's last store fault as it stands now, so Fail has to follow
  // straight after the call that failed.
  error_ = {number, QStringLiteral("DMSIM"), text, StoreFault()};
}

dm::StoreFaultInfo SimProfile::StoreFault() const {
  const auto db = state_.Session()->Database(library_);
  // Without a database the fault info is empty.
  return db ? db->LastFault() : dm::StoreFaultInfo{};
}

bool SimProfile::AnyChange() const {
  // An unsaved profile always counts as changed, so saving it always writes.
  if (docnumber_ == 0) return true;
  for (size_t i = 0; i < ProfileColumnDefs().size(); ++i)
    if (columns_->Changed(i)) return true;
  return false;
}

// The stored value of every column the user may set (all of them for a new profile, the changed
// ones otherwise), checked as the platform checks them.
bool SimProfile::CollectValues(DocumentStore& store, ColumnValues& values) {
  const bool isNew = docnumber_ == 0;
  const std::vector<ColumnDef>& defs = ProfileColumnDefs();
  const size_t clientAt = KnownColumns().Client;
  const ColumnSlot& client = columns_->Slot(clientAt);
  for (size_t i = 0; i < defs.size(); ++i) {
    const ColumnDef& def = defs[i];
    const ColumnSlot& column = columns_->Slot(i);
    // Columns with no storage, or with any flag set, are never written from user values.
    if (!def.Storage || def.Flags != 0) continue;
    const bool matter = i == KnownColumns().Matter;
    // The matter is collected again when only the client changed, because its stored id depends on
    // the client.
    if (!isNew && !columns_->Changed(i) && !(matter && columns_->Changed(clientAt))) continue;
    const QVariant& raw = column.Value();
    const QString text = raw.toString().trimmed();
    QVariant stored;
    if (!raw.isValid() || text.isEmpty()) {
      // Empty lookup and number columns are stored as null. Other empty columns pass through
      // store.Stored, and an invalid value stays invalid.
      stored =
          def.LookupTable || def.TypeCode == 4 ? QVariant() : store.Stored(raw.isValid() ? raw : QVariant());
    } else if (def.LookupTable) {
      int id = 0;
      const QString clientText = matter ? client.Value().toString().trimmed() : QString();
      // A matter given with a client is looked up within that client: client C1 and matter 7 give
      // the id of the MATTER row with MATTER_ID 7 and C1's client id. An unknown client leaves id
      // at 0.
      if (!clientText.isEmpty()) {
        const int clientId = store.LookupId("CLIENT", "CLIENT_ID", clientText);
        id = clientId > 0 ? store.LookupId("MATTER", "MATTER_ID", text, "AND CLIENT_ID = ?2", {clientId}) : 0;
      } else {
        id = store.LookupId(def.LookupTable, def.LookupCode, text);
      }
      // A negative id means the code matched more than one row; zero means it matched none.
      if (id <= 0) {
        Fail(kErrSave,
             id < 0 ? QStringLiteral("%1 is not unique for %2; give CLIENT_ID as well.")
                          .arg(text, QLatin1String(def.Name))
                    : QStringLiteral("%1 is not a valid value for %2.").arg(text, QLatin1String(def.Name)));
        return false;
      }
      stored = id;
    } else if (def.TypeCode == 4) {
      bool ok = false;
      // The whole text must parse, so "12a" and "1.5" both fail.
      const qlonglong number = text.toLongLong(&ok);
      if (!ok) {
        Fail(kErrSave, QStringLiteral("%1 is not a number for %2.").arg(text, QLatin1String(def.Name)));
        return false;
      }
      stored = number;
    } else {
      stored = store.Stored(raw.toString());
    }
    // Every entry with this storage name is replaced, or one is appended; when two columns share a
    // storage name, the later one wins.
    bool replaced = false;
    for (auto& [name, value] : values)
      if (name == QLatin1String(def.Storage)) {
        value = stored;
        replaced = true;
      }
    if (!replaced) values.emplace_back(QLatin1String(def.Storage), stored);
  }
  return true;
}

bool SimProfile::Write(DocumentStore& store) {
  ColumnValues values;
  // All values are collected and checked before any statement writes. The time is read once, so
  // every date written by one save is the same.
  if (!CollectValues(store, values)) return false;
  const QString now = store.Now();
  return docnumber_ == 0 ? Create(store, values, now) : Update(store, values, now);
}

bool SimProfile::Create(DocumentStore& store, ColumnValues& values, const QString& now) {
  // These checks run before any key is drawn, so a profile lacking a name, author or application
  // uses up no document number.
  if (!CheckNamed(values) || !FillDefaults(store, values)) return false;
  int form = 0;
  int docnumber = 0;
  int systemId = 0;
  if (!TakeNumbers(store, form, docnumber, systemId)) return false;
  // Set after the user's values, so these override any value the user gave for the same columns.
  SetValue(values, "FORM", form);
  SetValue(values, "SYSTEM_ID", systemId);
  SetValue(values, "DOCNUMBER", docnumber);
  SetValue(values, "STATUS", 0);
  // A folder stores null here, a document stores 0.
  SetValue(values, "PD_OBJ_TYPE", folder_ ? QVariant() : QVariant(0));
  SetValue(values, "LAST_EDITED_BY", ValueOf(values, "TYPIST"));
  for (const char* date : {"CREATION_DATE", "LAST_EDIT_DATE", "LAST_ACCESS_DATE", "LAST_PRF_EDIT_DATE"})
    SetValue(values, date, now);
  if (!InsertProfile(store, values)) return false;
  // A folder gets no first version.
  if (!folder_ && !InsertFirstVersion(store, docnumber, ValueOf(values, "TYPIST"), now)) return false;
  QString error;
  if (!store.Activity(docnumber, folder_ ? kActivityFolderCreated : kActivityCreated, &error)) {
    Fail(kErrSave, error);
    return false;
  }
  // docnumber_ changes only after every step has succeeded; if the commit fails afterwards, Save
  // puts the old number back.
  docnumber_ = docnumber;
  systemId_ = systemId;
  return true;
}

// A new profile names its document and its author.
bool SimProfile::CheckNamed(const ColumnValues& values) {
  if (!Given(values, "DOCNAME")) {
    Fail(kErrSave, QStringLiteral("A document name is required."));
    return false;
  }
  // Only checks that AUTHOR holds a valid value; unlike DOCNAME, its text is not checked.
  if (!ValueOf(values, "AUTHOR").isValid()) {
    Fail(kErrSave, QStringLiteral("An author is required."));
    return false;
  }
  return true;
}

// What the server fills in for a new profile that does not say; a document, unlike a folder, must
// name its application.
bool SimProfile::FillDefaults(DocumentStore& store, ColumnValues& values) {
  if (!ValueOf(values, "TYPIST").isValid())
    SetValue(values, "TYPIST", store.PeopleId(store.Db().Config().UserId));
  if (!ValueOf(values, "APPLICATION").isValid()) {
    if (!folder_) {
      Fail(kErrSave, QStringLiteral("An application is required."));
      return false;
    }
    // A folder with no application gets kFolderApplicationId; a document must give one.
    SetValue(values, "APPLICATION", kFolderApplicationId);
  }
  if (!Given(values, "ITEM_TYPE"))
    SetValue(values, "ITEM_TYPE", folder_ ? QStringLiteral("F") : QStringLiteral("D"));
  if (!Given(values, "STORAGETYPE")) SetValue(values, "STORAGETYPE", QStringLiteral("A"));
  if (!ValueOf(values, "DEFAULT_RIGHTS").isValid()) SetValue(values, "DEFAULT_RIGHTS", 0);
  return true;
}

// The profile's form, and the document number and system id the library gives it.
bool SimProfile::TakeNumbers(DocumentStore& store, int& form, int& docnumber, int& systemId) {
  // A form that is unknown, or whose id is 0 or less, fails the save.
  form = store.LookupId("FORMS", "FORM_NAME", formName_);
  if (form <= 0) {
    Fail(kErrSave, QStringLiteral("The form %1 does not exist.").arg(formName_));
    return false;
  }
  QString error;
  docnumber = store.NextKey(QStringLiteral("DOCNUMBER"), &error);
  // SYSTEMKEY is drawn only after a DOCNUMBER key was handed out. A zero from either leaves
  // systemId at 0, and `error` then holds the message of whichever key request failed.
  systemId = docnumber ? store.NextKey(QStringLiteral("SYSTEMKEY"), &error) : 0;
  if (systemId == 0) {
    Fail(kErrSave, QStringLiteral("No document number can be had: ") + error);
    return false;
  }
  return true;
}

bool SimProfile::InsertProfile(DocumentStore& store, const ColumnValues& values) {
  QStringList names;
  QStringList marks;
  std::vector<QVariant> binds;
  // The names and ?n marks follow the order of values; DOCNAME, AUTHOR and FORM give
  // "(DOCNAME,AUTHOR,FORM) VALUES (?1,?2,?3)".
  for (const auto& [name, v] : values) {
    names << name;
    marks << QStringLiteral("?%1").arg(binds.size() + 1);
    binds.push_back(v);
  }
  const RawResult r =
      store.Db().Run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(Owner(store.Db(), "PROFILE"), names.join(u','), marks.join(u',')),
                     binds);
  if (!r.Ok) Fail(kErrSave, r.Message);
  return r.Ok;
}

bool SimProfile::InsertFirstVersion(DocumentStore& store, int docnumber, const QVariant& typist,
                                    const QString& now) {
  QString error;
  // The version id is drawn from the SYSTEMKEY counter, like the profile's system id.
  const int version = store.NextKey(QStringLiteral("SYSTEMKEY"), &error);
  const RawResult v = store.Db().RunOwn(
      {"INSERT INTO %1.VERSIONS (DOCNUMBER, VERSION_ID, VERSION, VERSION_LABEL, TYPIST, CREATION_DATE) "
       "VALUES (?1, ?2, 1, '1', ?3, ?4)"},
      {docnumber, version, typist, now});
  // Fails on a zero key or on a failed insert. The engine's message is reported when the insert
  // failed, and the key error otherwise.
  if (!version || !v.Ok) {
    Fail(kErrSave, v.Ok ? error : v.Message);
    return false;
  }
  return true;
}

bool SimProfile::Update(DocumentStore& store, ColumnValues& values, const QString& now) {
  // When nothing changed, no statement runs and the edit dates stay as they are.
  if (values.empty()) return true;
  SetValue(values, "LAST_EDIT_DATE", now);
  SetValue(values, "LAST_PRF_EDIT_DATE", now);
  QStringList assignments;
  std::vector<QVariant> binds;
  for (const auto& [name, v] : values) {
    binds.push_back(v);
    // Binds are numbered from 1 in order, and the document number is bound last. Two changed
    // columns plus the two dates give ?1 to ?4 and WHERE DOCNUMBER = ?5.
    assignments << QStringLiteral("%1 = ?%2").arg(name, QString::number(binds.size()));
  }
  binds.push_back(docnumber_);
  const RawResult r =
      store.Db().Run(QStringLiteral("UPDATE %1 SET %2 WHERE DOCNUMBER = ?%3")
                         .arg(Owner(store.Db(), "PROFILE"), assignments.join(QStringLiteral(", ")),
                              QString::number(binds.size())),
                     binds);
  if (!r.Ok) Fail(kErrSave, r.Message);
  // The profile went while this object was open: the platform does not write it again.
  if (r.Ok && r.Changes == 0)
    Fail(kErrNotFound, QStringLiteral("Document #%1 could not be found.").arg(docnumber_));
  return r.Ok && r.Changes != 0;
}

bool SimProfile::Save(int) {
  // Clears any earlier error so that error_ holds only this save's failure.
  ClearError();
  if (!state_.Alive()) {
    Fail(kErrNotConnected, QStringLiteral("The profile object was lost."));
    return false;
  }
  auto db = OpenForSave(*state_.Session(), library_, error_,
                        [this] { return QStringLiteral("profile '%1' in %2").arg(Name(), library_); });
  if (!db) return false;
  DocumentStore store(*state_.Session(), *db);
  // Kept so that a new profile whose numbers were taken before a later failure goes back to being
  // unsaved.
  const int before = docnumber_;
  QString error;
  if (!db->BeginWrite(&error)) {
    Fail(kErrEngineBase + 5, error);
    return false;
  }
  if (!Write(store) || !db->Commit(&error)) {
    db->Rollback();
    RestoreNumber(before);
    // A failure inside Write has already set its own, more specific message; only a failed commit
    // reports the commit's error text here.
    if (!error_.IsError()) Fail(kErrSave, error);
    return false;
  }
  // Reads the row back so that values the server filled in, such as numbers and dates, show in the
  // columns; the result of Reload is not checked.
  Reload(store);
  return true;
}

bool SimProfile::Delete(int) {
  ClearError();
  SimHooks::InjectedError injected;
  // The delete hook runs before anything else, even for an unsaved profile, and counts as a DM
  // call.
  if (state_.Session()->Hooks().TakeDeleteFault(
          QStringLiteral("profile #%1 '%2' in %3").arg(QString::number(docnumber_), Name(), library_),
          &injected)) {
    Fail(injected.Number, injected.Text);
    return false;
  }
  QString error;
  auto db = state_.Session()->Database(library_, &error);
  if (!db || docnumber_ == 0) {
    Fail(kErrNotConnected, db ? QStringLiteral("The profile was never saved.") : error);
    return false;
  }
  DocumentStore store(*state_.Session(), *db);
  // A folder that still holds items is refused before the transaction starts.
  if (!store.FolderItems(docnumber_).empty()) {
    Fail(kErrSave, QStringLiteral("The folder #%1 is not empty.").arg(docnumber_));
    return false;
  }
  if (!db->BeginWrite(&error)) {
    Fail(kErrEngineBase + 5, error);
    return false;
  }
  const RawResult parents = db->RunOwn({"SELECT DISTINCT PARENT, PARENT_LIBRARY FROM %1.FOLDER_ITEM "
                                        "WHERE DOCNUMBER = ?1 AND (LIBRARY = 0 OR LIBRARY IS NULL)"},
                                       {docnumber_});
  // Takes this profile out of each folder in the same library that holds it.
  for (const auto& row : parents.Rows)
    store.RemoveItem(row[0].toInt(), row[1].toInt(), docnumber_, 0, &error);
  // Dependent rows are deleted first and PROFILE last, so the change count of the PROFILE delete
  // shows whether the profile still existed. SECURITY is keyed by the system id, every other table
  // by the document number.
  const std::vector<std::pair<const char*, QVariant>> deletes = {
      {"SECURITY WHERE THING = ?1", systemId_},         {"VERSIONS WHERE DOCNUMBER = ?1", docnumber_},
      {"COMPONENTS WHERE DOCNUMBER = ?1", docnumber_},  {"ACTIVITYLOG WHERE DOCNUMBER = ?1", docnumber_},
      {"ROOT_OBJECT WHERE DOCNUMBER = ?1", docnumber_}, {"FOLDER WHERE DOCNUMBER = ?1", docnumber_},
      {"PROFILE WHERE DOCNUMBER = ?1", docnumber_}};
  for (const auto& [rest, key] : deletes) {
    const RawResult r = db->RunOwn({"DELETE FROM %1.%2", {rest}}, {key});
    if (!r.Ok) {
      db->Rollback();
      Fail(kErrSave, r.Message);
      return false;
    }
    // The profile went while this object was open (another workstation deleted it): nothing is
    // deleted here, as the platform refuses a profile it cannot find.
    if (QLatin1String(rest).startsWith(QLatin1String("PROFILE")) && r.Changes == 0) {
      db->Rollback();
      Fail(kErrNotFound, QStringLiteral("Document #%1 could not be found.").arg(docnumber_));
      return false;
    }
  }
  if (!db->Commit(&error)) {
    Fail(kErrSave, error);
    return false;
  }
  // The object now reads as unsaved: AnyChange is true, and a later Save creates a new profile
  // through Create.
  docnumber_ = 0;
  systemId_ = 0;
  return true;
}

void SimProfile::Show(int) {
  const SimSessionPtr& session = state_.Session();
  // Recorded for tests even for an unsaved profile; the viewer is called only for a saved one.
  session->Hooks().ShownProfiles.push_back({library_, docnumber_});
  if (session->ProfileViewer && docnumber_ != 0) session->ProfileViewer(library_, docnumber_);
}

dm::DmFolderListPtr SimProfile::ParentFolders() {
  std::vector<std::pair<QString, int>> entries;
  auto db = state_.Session()->Database(library_);
  if (db && docnumber_ != 0) {
    DocumentStore store(*state_.Session(), *db);
    // Parents come back in the order of their folder items' SYSTEM_ID.
    const RawResult r = db->RunOwn({"SELECT PARENT, PARENT_LIBRARY FROM %1.FOLDER_ITEM "
                                    "WHERE DOCNUMBER = ?1 AND (LIBRARY = 0 OR LIBRARY IS NULL) "
                                    "ORDER BY SYSTEM_ID"},
                                   {docnumber_});
    for (const auto& row : r.Rows) {
      const std::pair<QString, int> entry{store.LibraryName(row[1]), row[0].toInt()};
      // Parents whose library name comes back empty are dropped, and so are repeats of a pair
      // already listed.
      if (!entry.first.isEmpty() && std::find(entries.begin(), entries.end(), entry) == entries.end())
        entries.push_back(entry);
    }
  }
  return std::make_shared<SimFolderList>(state_.Session(), entries);
}

dm::DmTrusteesPtr SimProfile::Trustees() {
  // An unsaved profile has no trustee list.
  if (docnumber_ == 0) return nullptr;
  return std::make_shared<SimTrustees>(state_.Session(), library_, docnumber_);
}

int SimTrustees::Count() const {
  auto db = session_->Database(library_);
  if (!db) return 0;
  // Counts the SECURITY rows for the profile's system id, found through its document number; gives
  // 0 when there is no database or the query fails.
  const RawResult r = db->RunOwn({"SELECT COUNT(*) FROM %1.SECURITY "
                                  "WHERE THING = (SELECT SYSTEM_ID FROM %1.PROFILE WHERE DOCNUMBER = ?1)"},
                                 {docnumber_});
  return r.Ok && !r.Rows.empty() ? r.Rows[0][0].toInt() : 0;
}

dm::DmRightsPtr SimTrustees::EffectiveRights(const QString& userId) {
  // Cleared first. Null is returned with no error when the library or its security profile cannot
  // be read, and with an error only for an unknown user.
  error_ = {};
  if (session_->Hooks().TakeRightsReadFault())
    throw std::runtime_error("The platform could not read the rights of the trustee list");
  auto db = session_->Database(library_);
  if (!db) return nullptr;
  DocumentStore store(*session_, *db);
  const auto profile = store.ReadSecurity(docnumber_);
  if (!profile) return nullptr;
  const auto rights = store.EffectiveRights(*profile, userId);
  if (!rights) {
    error_ = {
        kErrEngineBase + 1, QStringLiteral("DMSIM"), QStringLiteral("Unknown user %1.").arg(userId), {}};
    return nullptr;
  }
  return std::make_shared<SimRights>(*rights);
}

}  // namespace amb::dmsim
