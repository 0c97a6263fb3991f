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

const std::vector<QString>& ProfileStorageNames() {
  static const std::vector<QString> names = [] {
    std::vector<QString> all;
    for (const ColumnDef& def : ProfileColumnDefs()) all.push_back(QString::fromLatin1(def.Storage));
    return all;
  }();
  return names;
}

QString SimColumn::SqlInfo() const {
  if (info_) return *info_;
  const QString owner = owner_.toUpper();
  const QString stored =
      def_.Storage ? QStringLiteral("%1.PROFILE.%2").arg(owner, QLatin1String(def_.Storage)) : QString();
  const QString read = def_.LookupTable
                           ? QStringLiteral("%1.%2.%3")
                                 .arg(owner, QLatin1String(def_.LookupTable), QLatin1String(def_.LookupCode))
                           : stored;
  return stored + u';' + read;
}

bool SimColumn::IsValueValid() const {
  if (!value_.isValid()) return true;
  const QString text = value_.toString().trimmed();
  if (text.isEmpty()) return true;
  if (def_.TypeCode == 4) {
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
  }
  if (!def_.LookupTable) return true;
  auto db = (*db_)();
  if (!db) return false;
  const RawResult r =
      db->Run(QStringLiteral("SELECT 1 FROM \"%1\".%2 WHERE %3 = ?1")
                  .arg(db->Owner(), QLatin1String(def_.LookupTable), QLatin1String(def_.LookupCode)),
              {text});
  return r.Ok && !r.Rows.empty();
}

int SimColumn::Validate(int, int) {
  error_ = {};
  if (IsValueValid()) return 0;
  error_ = {kErrEngineBase + 19, QStringLiteral("DMSIM"),
            QStringLiteral("%1 is not a valid value for %2.").arg(value_.toString(), Name())};
  return 1;
}

SimColumns::SimColumns(SimSessionPtr session, QString library, QString formName)
    : session_(std::move(session)), library_(std::move(library)), formName_(std::move(formName)) {
  const LibraryConfig* lib = session_->Library(library_);
  const QString owner = lib ? lib->Owner : QStringLiteral("DOCSADM");
  SimSession* s = session_.get();
  const QString name = library_;
  const auto db = std::make_shared<const std::function<std::shared_ptr<LibraryDatabase>()>>(
      [s, name] { return s->Database(name); });
  columns_.reserve(ProfileColumnDefs().size());
  for (const auto& def : ProfileColumnDefs()) columns_.push_back(std::make_shared<SimColumn>(def, owner, db));
}

std::shared_ptr<SimColumn> SimColumns::Find(const QString& name) const {
  for (const auto& c : columns_)
    if (c->Name().compare(name.trimmed(), Qt::CaseInsensitive) == 0) return c;
  return nullptr;
}

dm::DmColumnPtr SimColumns::Item(int index) {
  return index >= 1 && index <= Count() ? columns_[index - 1] : nullptr;
}

dm::DmColumnPtr SimColumns::Item(const QString& name) {
  return Find(name);
}

void SimColumns::ApplyDefaults() {
  auto db = session_->Database(library_);
  const LibraryConfig* lib = session_->Library(library_);
  if (!db || !lib) return;
  const RawResult r = db->Run(QStringLiteral("SELECT COLNAME, VALUE FROM \"%1\".DMSIM_DEFAULTS "
                                             "WHERE USER_ID = ?1 COLLATE NOCASE "
                                             "AND FORM_NAME = ?2 COLLATE NOCASE")
                                  .arg(db->Owner()),
                              {lib->UserId, formName_});
  if (!r.Ok) return;
  for (const auto& row : r.Rows) {
    auto column = Find(row[0].toString());
    if (column && column->IsEmpty()) column->SetValue(row[1]);
  }
}

}  // namespace amb::dmsim
