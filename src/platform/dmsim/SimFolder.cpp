// The simulated DM folder object: naming a folder, and filing documents and sub-folders into it.
#include "platform/dmsim/DmSchema.h"
#include "platform/dmsim/SimDocumentObjects.h"
#include "platform/dmsim/SimErrors.h"

namespace amb::dmsim {

namespace {

// Folder failures are reported as 1019, the number SimErrors gives to a failed constraint.
constexpr int kErrFolder = kErrEngineBase + 19;

}  // namespace

// Marks the shared profile as a folder at once, so that IsFolderProfile holds even before the
// first save.
SimFolder::SimFolder(SimSessionPtr session, std::shared_ptr<SimProfile> profile)
    : state_(std::move(session), ObjectKind::Folder), profile_(std::move(profile)) {
  profile_->MarkFolder();
}

// Opens the profile first and refuses one without the folder mark. The second name and the public
// flag are then read from FOLDER and ROOT_OBJECT; a failed read leaves them empty and false rather
// than failing Open.
std::shared_ptr<SimFolder> SimFolder::Open(const SimSessionPtr& session, const QString& library,
                                           int docnumber, QString* error) {
  auto profile = SimProfile::Open(session, library, docnumber, error);
  if (!profile) return nullptr;
  if (!profile->IsFolderProfile()) {
    if (error)
      *error = QStringLiteral("#%1 in library %2 is not a folder.").arg(QString::number(docnumber), library);
    return nullptr;
  }
  auto folder = std::make_shared<SimFolder>(session, profile);
  auto db = session->Database(library);
  const RawResult row = db->RunOwn({"SELECT DESCRIPTION FROM %1.FOLDER WHERE DOCNUMBER = ?1"}, {docnumber});
  if (row.Ok && !row.Rows.empty()) folder->secondName_ = row.Rows[0][0].toString();
  const RawResult root = db->RunOwn({"SELECT 1 FROM %1.ROOT_OBJECT WHERE DOCNUMBER = ?1"}, {docnumber});
  // A folder is public exactly when a ROOT_OBJECT row exists for its number.
  folder->public_ = root.Ok && !root.Rows.empty();
  return folder;
}

void SimFolder::Fail(int number, const QString& text) {
  // Carries the store fault of the profile's library, so a failure that came from the store
  // reports that fault.
  error_ = {number, QStringLiteral("DMSIM"), text, profile_->StoreFault()};
}

void SimFolder::SetName(const QString& name) {
  profile_->SetName(name);
}

// Only queues the item; nothing is written until Save. An unsaved item, with number 0, is refused,
// and a duplicate is not checked here.
bool SimFolder::Add(const QString& library, int docnumber, const QString& name, bool folder) {
  error_ = {};
  if (docnumber == 0) {
    Fail(kErrFolder, QStringLiteral("Only a saved item can be added to a folder."));
    return false;
  }
  pending_.push_back({library, docnumber, name, folder});
  return true;
}

bool SimFolder::AddDocument(const dm::DmProfilePtr& document) {
  auto profile = std::dynamic_pointer_cast<SimProfile>(document);
  // Accepts only profiles made by this simulator; a profile that is no longer alive is refused as
  // well.
  if (!profile || !profile->IsAlive()) {
    Fail(kErrFolder, QStringLiteral("The document is not a profile of this session."));
    return false;
  }
  return Add(profile->LibraryName(), profile->Number(), profile->Name(), false);
}

bool SimFolder::AddSubFolder(const dm::DmFolderPtr& folder) {
  auto sub = std::dynamic_pointer_cast<SimFolder>(folder);
  if (!sub || !sub->IsAlive()) {
    Fail(kErrFolder, QStringLiteral("The folder is not a folder of this session."));
    return false;
  }
  // Refuses the folder itself: either the same object, or another object with the same number in a
  // library of the same name (this name compare is case-sensitive).
  if (sub.get() == this ||
      (sub->Number() == Number() && sub->profile_->LibraryName() == profile_->LibraryName())) {
    Fail(kErrFolder, QStringLiteral("A folder cannot hold itself."));
    return false;
  }
  return Add(sub->profile_->LibraryName(), sub->Number(), sub->Name(), true);
}

// Files one item of the folder's own library: the link in the chain, the item's dates touched and
// the activity rows of both.
bool SimFolder::FileItem(DocumentStore& folderStore, const PendingItem& item) {
  QString error;
  const QString nodeType = item.Folder ? QStringLiteral("F") : QStringLiteral("D");
  // AppendItem returns row 0 on failure, with its text in `error`.
  const int row = folderStore.AppendItem(Number(), item.Docnumber, item.Library, nodeType, item.Name, &error);
  if (row == 0 || !folderStore.Activity(Number(), kActivityItemAdded, &error)) {
    Fail(kErrFolder, error);
    return false;
  }
  // The filed item's edit and access dates are set to the store's current time, in the same
  // transaction as the link.
  const RawResult touch = folderStore.Db().RunOwn(
      {"UPDATE %1.PROFILE SET LAST_EDIT_DATE = ?1, LAST_ACCESS_DATE = ?1 WHERE DOCNUMBER = ?2"},
      {folderStore.Now(), item.Docnumber});
  if (!touch.Ok || !folderStore.Activity(item.Docnumber, kActivityItemFiled, &error)) {
    // Reports the engine's message if the UPDATE failed, else the text the Activity call left.
    Fail(kErrFolder, touch.Ok ? error : touch.Message);
    return false;
  }
  return true;
}

// Order of a save: check the folder still exists, write the profile, write the FOLDER and
// ROOT_OBJECT rows, file the local items, commit, and only then write the mirrors in other
// libraries.
bool SimFolder::Save(int) {
  error_ = {};
  // Clears both errors, so a failure left by an earlier call does not show after this one.
  profile_->ClearError();
  if (!IsAlive()) {
    Fail(kErrNotConnected, QStringLiteral("The folder object was lost."));
    return false;
  }
  // On failure OpenForSave has already filled error_; the lambda names the folder for any injected
  // save fault.
  auto db = OpenForSave(*state_.Session(), profile_->LibraryName(), error_, [this] {
    return QStringLiteral("folder '%1' in %2").arg(Name(), profile_->LibraryName());
  });
  if (!db) return false;
  DocumentStore store(*state_.Session(), *db);
  // Kept so that a rolled-back first save can put the profile back to 0, meaning unsaved.
  const int before = profile_->Number();
  QString error;
  if (!db->BeginWrite(&error)) {
    // A write transaction that cannot start is reported as 1005, the locked-library number.
    Fail(kErrEngineBase + 5, error);
    return false;
  }
  // Every failure after BeginWrite rolls back, restores the number and reports a folder error.
  auto fail = [&](const QString& text) {
    db->Rollback();
    profile_->RestoreNumber(before);
    Fail(kErrFolder, text);
    return false;
  };
  // A folder another workstation deleted while this object was open is not made again: the
  // platform refuses to save an object it cannot find.
  if (before != 0) {
    const RawResult stored = db->RunOwn({"SELECT 1 FROM %1.PROFILE WHERE DOCNUMBER = ?1"}, {before});
    if (!stored.Ok) return fail(stored.Message);
    if (stored.Rows.empty()) {
      // Nothing has been written yet, so the number needs no restoring; this case reports 2009,
      // not-found, instead of the folder error.
      db->Rollback();
      Fail(kErrNotFound, QStringLiteral("Document #%1 could not be found.").arg(before));
      return false;
    }
  }
  // The number is read after Write, since a first save is what gives the profile its number.
  if (profile_->AnyChange() && !profile_->Write(store)) return fail(profile_->ErrorInfo().Text);
  const int number = profile_->Number();
  if (const std::optional<QString> failure = WriteFolderRows(store, *db, number)) return fail(*failure);
  std::vector<PendingItem> remote;
  if (const std::optional<QString> failure = FileItems(store, number, remote)) return fail(*failure);
  if (!db->Commit(&error)) return fail(error);
  // Cleared only after the commit, so a failed save keeps the queue for another try.
  pending_.clear();
  // The result is not checked: the save has already committed.
  profile_->Reload(store);
  // Mirror failures make Save return false, yet the folder and its own item rows stay committed.
  return WriteMirrors(store, *db, number, remote);
}

// The folder's FOLDER row and, for a public folder, its ROOT_OBJECT row; what failed, if one did.
std::optional<QString> SimFolder::WriteFolderRows(DocumentStore& store, LibraryDatabase& db, int number) {
  QString error;
  // Only an existence check that succeeds and finds no row leads to an insert; otherwise the
  // description is updated, and that update's result is not checked.
  const RawResult exists = db.RunOwn({"SELECT 1 FROM %1.FOLDER WHERE DOCNUMBER = ?1"}, {number});
  if (exists.Ok && exists.Rows.empty()) {
    const int id = store.NextKey(QStringLiteral("SYSTEMKEY"), &error);
    const RawResult r =
        db.RunOwn({"INSERT INTO %1.FOLDER (SYSTEM_ID, DOCNUMBER, DESCRIPTION) VALUES (?1, ?2, ?3)"},
                  {id, number, store.Stored(secondName_)});
    // An id of 0 means NextKey failed and left its text in `error`; a failed insert reports the
    // engine's message instead.
    if (id == 0 || !r.Ok) return r.Ok ? error : r.Message;
  } else {
    db.RunOwn({"UPDATE %1.FOLDER SET DESCRIPTION = ?1 WHERE DOCNUMBER = ?2"},
              {store.Stored(secondName_), number});
  }
  const RawResult root = db.RunOwn({"SELECT 1 FROM %1.ROOT_OBJECT WHERE DOCNUMBER = ?1"}, {number});
  const bool rooted = root.Ok && !root.Rows.empty();
  // Brings ROOT_OBJECT in line with the public flag: a row is added when the folder is public and
  // has none, and removed when the folder is not public and has one.
  if (public_ && !rooted) {
    const int id = store.NextKey(QStringLiteral("SYSTEMKEY"), &error);
    const RawResult r =
        db.RunOwn({"INSERT INTO %1.ROOT_OBJECT (SYSTEM_ID, DOCNUMBER, DISPLAYNAME, NODE_TYPE, LIBRARY) "
                   "VALUES (?1, ?2, ?3, 'F', 0)"},
                  {id, number, DisplayName(Name(), db.DbEngine())});
    if (id == 0 || !r.Ok) return r.Ok ? error : r.Message;
  } else if (!public_ && rooted) {
    db.RunOwn({"DELETE FROM %1.ROOT_OBJECT WHERE DOCNUMBER = ?1"}, {number});
  }
  return std::nullopt;
}

// Items of this library are filed in the folder's transaction; the mirror rows of items of other libraries
// follow once the folder's own rows are in. What failed, if one did.
std::optional<QString> SimFolder::FileItems(DocumentStore& store, int number,
                                            std::vector<PendingItem>& remote) {
  QString error;
  for (const auto& item : pending_) {
    // Library names are compared ignoring case here. Items of other libraries are set aside for
    // the mirror step.
    if (item.Library.compare(profile_->LibraryName(), Qt::CaseInsensitive) != 0) {
      remote.push_back(item);
      continue;
    }
    // FileItem reports through Fail, so its text is taken from error_.
    if (!FileItem(store, item)) return error_.Text;
  }
  // Items of other libraries still get their FOLDER_ITEM row in this library, inside this
  // transaction; only their mirror in the other library waits.
  for (const auto& item : remote) {
    const int row =
        store.AppendItem(number, item.Docnumber, item.Library,
                         item.Folder ? QStringLiteral("F") : QStringLiteral("D"), item.Name, &error);
    if (row == 0 || !store.Activity(number, kActivityItemAdded, &error)) return error;
  }
  return std::nullopt;
}

// The mirror rows in the items' libraries, each library in a transaction of its own.
bool SimFolder::WriteMirrors(DocumentStore& store, LibraryDatabase& db, int number,
                             const std::vector<PendingItem>& remote) {
  QString error;
  bool ok = true;
  for (const auto& item : remote) {
    auto itemDb = state_.Session()->Database(item.Library, &error);
    // Finds this library's row for the item, the highest SYSTEM_ID if there are several, so the
    // mirror can point back to it; 0 if none is found.
    const RawResult main = db.RunOwn({"SELECT MAX(SYSTEM_ID) FROM %1.FOLDER_ITEM "
                                      "WHERE PARENT = ?1 AND DOCNUMBER = ?2 AND LIBRARY = ?3"},
                                     {number, item.Docnumber, store.RemoteId(item.Library)});
    const int mainRow = main.Ok && !main.Rows.empty() ? main.Rows[0][0].toInt() : 0;
    // One library that cannot be opened does not stop the others; the item is skipped and the
    // result becomes false.
    if (!itemDb) {
      Fail(kErrFolder, error);
      ok = false;
      continue;
    }
    DocumentStore itemStore(*state_.Session(), *itemDb);
    const QString nodeType = item.Folder ? QStringLiteral("F") : QStringLiteral("D");
    // The steps run in order and stop at the first failure, which rolls back only this library's
    // transaction. Libraries already done stay committed.
    if (!itemDb->BeginWrite(&error) ||
        !itemStore.AppendMirror(number, profile_->LibraryName(), store.FirstVersion(number), item.Docnumber,
                                mainRow, nodeType, item.Name, &error) ||
        !itemDb
             ->RunOwn(
                 {"UPDATE %1.PROFILE SET LAST_EDIT_DATE = ?1, LAST_ACCESS_DATE = ?1 WHERE DOCNUMBER = ?2"},
                 {itemStore.Now(), item.Docnumber})
             .Ok ||
        !itemStore.Activity(item.Docnumber, kActivityItemFiled, &error) || !itemDb->Commit(&error)) {
      itemDb->Rollback();
      Fail(kErrFolder, error);
      ok = false;
    }
  }
  return ok;
}

bool SimFolder::Remove(const QString& library, int docnumber) {
  error_ = {};
  // A remove fault injected by a test is taken first, before any library is touched.
  SimHooks::InjectedError injected;
  if (state_.Session()->Hooks().TakeStoppedRemoveFault(
          QStringLiteral("#%1 from folder #%2").arg(QString::number(docnumber), QString::number(Number())),
          &injected)) {
    Fail(injected.Number, injected.Text);
    return false;
  }
  QString error;
  auto db = state_.Session()->Database(profile_->LibraryName(), &error);
  if (!db || Number() == 0) {
    Fail(kErrFolder, db ? QStringLiteral("The folder was never saved.") : error);
    return false;
  }
  DocumentStore store(*state_.Session(), *db);
  if (!db->BeginWrite(&error)) {
    Fail(kErrEngineBase + 5, error);
    return false;
  }
  // Removes the link whose item library is `library` and returns how many rows went; 0 means the
  // item was not in the folder.
  const int removed = store.RemoveItem(Number(), 0, docnumber, store.RemoteId(library), &error);
  // Commits even when nothing was removed.
  if (!db->Commit(&error)) {
    Fail(kErrFolder, error);
    return false;
  }
  // The mirror in the item's own library is removed on a best-effort basis: failures there are not
  // reported.
  if (library.compare(profile_->LibraryName(), Qt::CaseInsensitive) != 0) {
    if (auto itemDb = state_.Session()->Database(library, &error)) {
      DocumentStore itemStore(*state_.Session(), *itemDb);
      if (itemDb->BeginWrite(&error)) {
        itemStore.RemoveItem(Number(), itemStore.RemoteId(profile_->LibraryName()), docnumber, 0, &error);
        itemDb->Commit(&error);
      }
    }
  }
  // A missing item fails only after the commit, so the result and the message come from the count
  // in this library.
  if (removed == 0)
    Fail(kErrFolder, QStringLiteral("#%1 is not in folder #%2.")
                         .arg(QString::number(docnumber), QString::number(Number())));
  return removed > 0;
}

bool SimFolder::RemoveDocument(const dm::DmProfilePtr& document) {
  auto profile = std::dynamic_pointer_cast<SimProfile>(document);
  // A profile that is not a SimProfile gives false without setting an error.
  return profile && Remove(profile->LibraryName(), profile->Number());
}

bool SimFolder::RemoveSubFolder(const dm::DmFolderPtr& folder) {
  auto sub = std::dynamic_pointer_cast<SimFolder>(folder);
  return sub && Remove(sub->profile_->LibraryName(), sub->Number());
}

dm::DmFolderListPtr SimFolder::SubFolders() {
  std::vector<std::pair<QString, int>> entries;
  if (auto db = state_.Session()->Database(profile_->LibraryName())) {
    DocumentStore store(*state_.Session(), *db);
    // Folder items with node type "F" are sub-folders; Documents takes every other node type. A
    // library that cannot be opened gives an empty list.
    for (const auto& item : store.FolderItems(Number()))
      if (item.NodeType == QLatin1String("F")) entries.emplace_back(item.Library, item.Docnumber);
  }
  return std::make_shared<SimFolderList>(state_.Session(), entries);
}

dm::DmProfileListPtr SimFolder::Documents() {
  std::vector<std::pair<QString, int>> entries;
  if (auto db = state_.Session()->Database(profile_->LibraryName())) {
    DocumentStore store(*state_.Session(), *db);
    for (const auto& item : store.FolderItems(Number()))
      if (item.NodeType != QLatin1String("F")) entries.emplace_back(item.Library, item.Docnumber);
  }
  return std::make_shared<SimProfileList>(state_.Session(), entries);
}

dm::DmFolderPtr SimFolderList::Item(int index) {
  if (index < 1 || index > Count()) return nullptr;
  // Each call opens the folder again; if the open fails, the error is dropped and the result is
  // null.
  return SimFolder::Open(session_, entries_[index - 1].first, entries_[index - 1].second, nullptr);
}

dm::DmProfilePtr SimProfileList::Item(int index) {
  if (index < 1 || index > Count()) return nullptr;
  return SimProfile::Open(session_, entries_[index - 1].first, entries_[index - 1].second, nullptr);
}

}  // namespace amb::dmsim
