/*
 * Builds the simulated document objects a session hands out. Profiles and folders, opened or new,
 * are resolved through the session, and an unknown library gives null. A search takes its columns
 * from the form definition stored in the library's FORMS table; each column reaches the library
 * again through the session when it needs it. The document picker asks a callback set on the
 * session, else the list in the test hooks.
 */
#include "platform/dmsim/SimDocuments.h"

#include <QRegularExpression>

#include "platform/dmsim/SimDocumentObjects.h"
#include "platform/dmsim/SimErrors.h"

namespace amb::dmsim {

namespace {

// A search object of a form: its columns are read from the form's definition, the "[CMSEDIT]"
// sections with Name, SQLInfo and Type.
class SimSearch : public dm::DmSearch {
 public:
  // A form's search object: only its name and the columns read from its definition.
  SimSearch(QString formName, std::vector<std::shared_ptr<SimColumn>> columns)
      : formName_(std::move(formName)), columns_(std::move(columns)) {}
  bool IsAlive() const override { return true; }
  dm::DmErrorInfo LastError() const override { return {}; }
  QString SearchFormName() const override { return formName_; }
  dm::DmColumnsPtr FormColumns() override;

 private:
  QString formName_;
  std::vector<std::shared_ptr<SimColumn>> columns_;
};

// The column set a search hands out, over the same column objects as the search itself.
class SearchColumns : public dm::DmColumns {
 public:
  explicit SearchColumns(std::vector<std::shared_ptr<SimColumn>> columns) : columns_(std::move(columns)) {}
  bool IsAlive() const override { return true; }
  dm::DmErrorInfo LastError() const override { return {}; }
  int Count() const override { return static_cast<int>(columns_.size()); }
  dm::DmColumnPtr Item(int index) override {
    // 1-based: with three columns, Item(1) is columns_[0], while Item(0) and Item(4) are null.
    return index >= 1 && index <= Count() ? columns_[index - 1] : nullptr;
  }
  dm::DmColumnPtr Item(const QString& name) override {
    // The name match ignores case, and the first column found wins when names repeat.
    for (const auto& c : columns_)
      if (c->Name().compare(name, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
  }
  // Search columns have no defaults to apply.
  void ApplyDefaults() override {}

 private:
  std::vector<std::shared_ptr<SimColumn>> columns_;
};

dm::DmColumnsPtr SimSearch::FormColumns() {
  // A form with no named columns gives no column set at all rather than an empty one.
  return columns_.empty() ? nullptr : std::make_shared<SearchColumns>(columns_);
}

class SimDocumentPicker : public dm::DmDocumentPicker {
 public:
  explicit SimDocumentPicker(SimSessionPtr session) : session_(std::move(session)) {}
  bool IsAlive() const override { return true; }
  dm::DmErrorInfo LastError() const override { return {}; }
  void SetTitle(const QString& title) override { title_ = title; }
  // A session callback takes precedence: an empty optional means cancel, and any value, even an
  // empty list, means OK. Without a callback the hooks' PickedDocuments are used, and an empty
  // list counts as cancel.
  bool Show() override {
    if (session_->DocumentPicker) {
      const auto picked = session_->DocumentPicker(title_);
      picked_ = picked.value_or(std::vector<std::pair<QString, int>>{});
      return picked.has_value();
    }
    picked_ = session_->Hooks().PickedDocuments;
    return !picked_.empty();
  }
  // Each call makes a new list over the last pick; its profiles are opened only when Item is
  // asked.
  dm::DmProfileListPtr Picked() override { return std::make_shared<SimProfileList>(session_, picked_); }

 private:
  SimSessionPtr session_;
  QString title_;
  std::vector<std::pair<QString, int>> picked_;
};

}  // namespace

dm::DmProfilePtr OpenSimProfile(const SimSessionPtr& session, const QString& library, int docnumber,
                                QString* error) {
  return SimProfile::Open(session, library, docnumber, error);
}

dm::DmFolderPtr OpenSimFolder(const SimSessionPtr& session, const QString& library, int docnumber,
                              QString* error) {
  return SimFolder::Open(session, library, docnumber, error);
}

// The new folder is made under the library name as the session's configuration holds it, with an
// empty form name.
dm::DmFolderPtr NewSimFolder(const SimSessionPtr& session, const QString& library) {
  const LibraryConfig* lib = session->Library(library);
  if (!lib) return nullptr;
  return std::make_shared<SimFolder>(session, std::make_shared<SimProfile>(session, lib->Name, QString()));
}

dm::DmProfilePtr NewSimProfile(const SimSessionPtr& session, const QString& library,
                               const QString& formName) {
  const LibraryConfig* lib = session->Library(library);
  if (!lib) return nullptr;
  return std::make_shared<SimProfile>(session, lib->Name, formName);
}

dm::DmSearchPtr NewSimSearch(const SimSessionPtr& session, const QString& library, const QString& formName) {
  auto db = session->Database(library);
  if (!db) return nullptr;
  // The form name is trimmed before the lookup, and the table is qualified with the library's
  // owner. A failed query or a missing form gives null.
  const RawResult r =
      db->Run(QStringLiteral("SELECT FORM_NAME, FORM_DEFINITION FROM \"%1\".FORMS WHERE FORM_NAME = ?1")
                  .arg(db->Owner()),
              {formName.trimmed()});
  if (!r.Ok || r.Rows.empty()) return nullptr;
  std::vector<std::shared_ptr<SimColumn>> columns;
  // The text before the first "[CMSEDIT]" marker is not a column, so the loop starts at index 1.
  const QStringList sections = r.Rows[0][1].toString().split(QStringLiteral("[CMSEDIT]"));
  // With the multiline option, ^ and $ match at each line, so each "Key=value" line of a section
  // is read. A key given twice keeps its last value, and a Type that is not a number reads as 0.
  static const QRegularExpression key(QStringLiteral("^(Name|SQLInfo|Type)=(.*)$"),
                                      QRegularExpression::MultilineOption);
  for (int i = 1; i < sections.size(); ++i) {
    QString name;
    QString info;
    int type = 0;
    for (auto it = key.globalMatch(sections[i]); it.hasNext();) {
      const auto m = it.next();
      const QString value = m.captured(2).trimmed();
      if (m.captured(1) == QLatin1String("Name"))
        name = value;
      else if (m.captured(1) == QLatin1String("SQLInfo"))
        info = value;
      else
        type = value.toInt();
    }
    // A section without a Name makes no column.
    if (name.isEmpty()) continue;
    // The column's getter holds a plain session pointer and the library name as the caller gave
    // it, and reopens the library through the session on every call, so the column owns no
    // reference to the session.
    SimSession* s = session.get();
    const QString lib = library;
    columns.push_back(
        std::make_shared<SimColumn>(name, info, type, db->Owner(),
                                    std::make_shared<const std::function<std::shared_ptr<LibraryDatabase>()>>(
                                        [s, lib] { return s->Database(lib); })));
  }
  // The search is named with FORM_NAME as stored, not as the caller spelled it.
  return std::make_shared<SimSearch>(r.Rows[0][0].toString(), columns);
}

dm::DmDocumentPickerPtr NewSimDocumentPicker(const SimSessionPtr& session) {
  return std::make_shared<SimDocumentPicker>(session);
}

}  // namespace amb::dmsim
