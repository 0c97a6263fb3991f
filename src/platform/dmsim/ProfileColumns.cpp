/*
 * Declares the fixed set of profile columns and, from it, derives once the row position each
 * column reads and the positions of DOCNAME, CLIENT_ID and MATTER_ID. SimColumns keeps one array
 * of value slots for a profile and makes a SimColumn for an index the first time it is asked for;
 * that column shares its slot with the profile, so values set through it are the profile's values.
 * Columns reach the library through one getter shared by the profile's columns, which validation
 * uses to look codes up and ApplyDefaults uses to fill empty slots from DMSIM_DEFAULTS.
 */
#include "platform/dmsim/ProfileColumns.h"

#include "platform/dmsim/SimErrors.h"

namespace amb::dmsim {

const std::vector<ColumnDef>& ProfileColumnDefs() {
  static const std::vector<ColumnDef> defs = {
      {"DOCNUM", "DOCNUMBER", nullptr, nullptr, 4, 1},
      {"DOCNAME", "DOCNAME", nullptr, nullptr, 0, 0},
      {"AUTHOR_ID", "AUTHOR", "PEOPLE", "USER_ID", 0, 0},
      {"TYPIST_ID", "TYPIST", "PEOPLE", "USER_ID", 0, 0},
      {"APP_ID", "APPLICATION", "APPS", "APPLICATION", 0, 0},
      {"TYPE_ID", "DOCUMENTTYPE", "DOCUMENTTYPES", "TYPE_ID", 0, 0},
      {"CLIENT_ID", nullptr, "CLIENT", "CLIENT_ID", 0, 0},
      {"MATTER_ID", "MATTER", "MATTER", "MATTER_ID", 0, 0},
      {"ABSTRACT", "ABSTRACT", nullptr, nullptr, 0, 0},
      {"ITEM_TYPE", "ITEM_TYPE", nullptr, nullptr, 0, 0, 1},
      {"STATUS", "STATUS", nullptr, nullptr, 4, 1},
      {"STORAGETYPE", "STORAGETYPE", nullptr, nullptr, 0, 0},
      {"$DEFAULT_RIGHTS", "DEFAULT_RIGHTS", nullptr, nullptr, 4, 0, 1},
      {"SECURITY", "DEFAULT_RIGHTS", nullptr, nullptr, 4, 0, 1},
      {"CUSTOM1", "CUSTOM1", nullptr, nullptr, 0, 0},
      {"CUSTOM2", "CUSTOM2", nullptr, nullptr, 0, 0},
      {"FMD_LANG", "FMD_LANG", nullptr, nullptr, 0, 0},
      {"PD_ADDRESSEE", "PD_ADDRESSEE", nullptr, nullptr, 0, 0},
      {"EXCLUDE_FILING", "EXCLUDE_FILING", nullptr, nullptr, 0, 0},
      {"CREATION_DATE", "CREATION_DATE", nullptr, nullptr, 8, 1},
      {"LAST_EDIT_DATE", "LAST_EDIT_DATE", nullptr, nullptr, 8, 1},
  };
  return defs;
}

const std::vector<ColumnField>& ProfileColumnFields() {
  static const std::vector<ColumnField> fields = [] {
    std::vector<ColumnField> all;
    for (const ColumnDef& def : ProfileColumnDefs()) {
      // A column without a PROFILE column (CLIENT_ID) gets -1 and never marks another.
      const int at = def.Storage ? ProfileFieldAt(def.Storage) : -1;
      // When two definitions read one place, the earlier one is marked: SECURITY follows
      // $DEFAULT_RIGHTS with the same Storage, so $DEFAULT_RIGHTS gets ReadLater if ProfileFieldAt
      // gives both the same place.
      for (ColumnField& earlier : all) earlier.ReadLater = earlier.ReadLater || (at >= 0 && earlier.At == at);
      all.push_back({at, false});
    }
    return all;
  }();
  return fields;
}

const KnownColumnPositions& KnownColumns() {
  static const KnownColumnPositions known{size_t(SimColumns::IndexOf(QStringLiteral("DOCNAME"))),
                                          size_t(SimColumns::IndexOf(QStringLiteral("CLIENT_ID"))),
                                          size_t(SimColumns::IndexOf(QStringLiteral("MATTER_ID")))};
  return known;
}

const QVariant& ColumnSlot::EmptyText() {
  static const QVariant empty(QStringLiteral(""));
  return empty;
}

QString SimColumn::SqlInfo() const {
  // A search form's column reports its SQLInfo text unchanged.
  if (info_) return *info_;
  const QString owner = owner_.toUpper();
  const QString stored =
      def_.Storage ? QStringLiteral("%1.PROFILE.%2").arg(owner, QLatin1String(def_.Storage)) : QString();
  const QString read = def_.LookupTable
                           ? QStringLiteral("%1.%2.%3")
                                 .arg(owner, QLatin1String(def_.LookupTable), QLatin1String(def_.LookupCode))
                           : stored;
  // With owner "docsadm", AUTHOR_ID gives "DOCSADM.PROFILE.AUTHOR;DOCSADM.PEOPLE.USER_ID",
  // CLIENT_ID gives ";DOCSADM.CLIENT.CLIENT_ID", and DOCNAME repeats "DOCSADM.PROFILE.DOCNAME" on
  // both sides.
  return stored + u';' + read;
}

bool SimColumn::IsValueValid() const {
  const QVariant& value = slot_->Value();
  // Null and blank or all-space text pass; a number column must parse whole, so "12a" fails.
  if (!value.isValid()) return true;
  const QString text = value.toString().trimmed();
  if (text.isEmpty()) return true;
  if (def_.TypeCode == 4) {
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
  }
  if (!def_.LookupTable) return true;
  // With no database the code cannot be found, so the value counts as invalid.
  auto db = (*db_)();
  if (!db) return false;
  const RawResult r =
      db->Run(QStringLiteral("SELECT 1 FROM \"%1\".%2 WHERE %3 = ?1")
                  .arg(db->Owner(), QLatin1String(def_.LookupTable), QLatin1String(def_.LookupCode)),
              {text});
  // A failed query also counts as invalid.
  return r.Ok && !r.Rows.empty();
}

int SimColumn::Validate(int, int) {
  // Cleared first so that a value that passes leaves no earlier error behind.
  error_ = {};
  if (IsValueValid()) return 0;
  error_ = {kErrEngineBase + 19,
            QStringLiteral("DMSIM"),
            QStringLiteral("%1 is not a valid value for %2.").arg(slot_->Value().toString(), Name()),
            {}};
  return 1;
}

SimColumns::SimColumns(SimSessionPtr session, QString library, QString formName)
    : session_(std::move(session)),
      library_(std::move(library)),
      formName_(std::move(formName)),
      slots_(std::make_shared<ColumnSlot[]>(ProfileColumnDefs().size())) {}

int SimColumns::IndexOf(const QString& name) {
  const QStringView wanted = QStringView(name).trimmed();
  const std::vector<ColumnDef>& defs = ProfileColumnDefs();
  for (size_t i = 0; i < defs.size(); ++i)
    if (wanted.compare(QLatin1String(defs[i].Name), Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<SimColumn> SimColumns::Column(size_t index) {
  if (made_.empty()) made_.resize(ProfileColumnDefs().size());
  std::shared_ptr<SimColumn>& column = made_[index];
  if (column) return column;
  const LibraryConfig* lib = session_->Library(library_);
  // The getter asks the session by library name at each call, so the columns do not hold a
  // database themselves.
  if (!db_) {
    SimSession* s = session_.get();
    db_ = std::make_shared<const std::function<std::shared_ptr<LibraryDatabase>()>>(
        [s, name = library_] { return s->Database(name); });
  }
  column =
      std::make_shared<SimColumn>(ProfileColumnDefs()[index], lib ? lib->Owner : QStringLiteral("DOCSADM"),
                                  db_, std::shared_ptr<ColumnSlot>(slots_, &slots_[index]));
  return column;
}

dm::DmColumnPtr SimColumns::Item(int index) {
  // Indexes run from 1 to Count(); Item(1) is DOCNUM, and anything outside gives null.
  return index >= 1 && index <= Count() ? Column(size_t(index - 1)) : nullptr;
}

dm::DmColumnPtr SimColumns::Item(const QString& name) {
  const int index = IndexOf(name);
  return index >= 0 ? Column(size_t(index)) : nullptr;
}

void SimColumns::ApplyDefaults() {
  auto db = session_->Database(library_);
  const LibraryConfig* lib = session_->Library(library_);
  if (!db || !lib) return;
  const RawResult r = db->RunOwn({"SELECT COLNAME, VALUE FROM %1.DMSIM_DEFAULTS "
                                  "WHERE USER_ID = ?1 COLLATE NOCASE AND FORM_NAME = ?2 COLLATE NOCASE"},
                                 {lib->UserId, formName_});
  if (!r.Ok) return;
  for (const auto& row : r.Rows) {
    const int index = IndexOf(row[0].toString());
    if (index < 0) continue;
    ColumnSlot& slot = Slot(size_t(index));
    // Only a slot still holding the empty text takes the default; a Null or any value already
    // there stays, and rows naming unknown columns are skipped.
    if (slot.Value().isValid() && slot.Value().toString().isEmpty()) slot.Set(row[1]);
  }
}

}  // namespace amb::dmsim
