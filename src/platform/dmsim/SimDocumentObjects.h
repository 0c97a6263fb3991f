/*
 * Declares the simulator's document objects behind the platform interfaces: profiles, folders,
 * lists of them, trustees and rights. A SimFolder wraps a SimProfile that it marks as a folder,
 * and forwards number, name, library and trustees to it. The folder's own state is its second
 * name, its public flag and the items added since the last save, all held in memory until Save. A
 * save asks OpenForSave for the library, then writes inside one write transaction through a
 * DocumentStore; when that fails, the profile's number is put back with RestoreNumber. The lists
 * keep only library and document-number pairs and open an object each time Item is asked.
 */
#pragma once
// The simulated profile, folder, their lists, trustees and rights. A folder is a profile with a
// FOLDER row; the folder object and its profile interface share one profile.
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dm/DmDocuments.h"
#include "platform/dmsim/DocumentStore.h"
#include "platform/dmsim/ProfileColumns.h"
#include "platform/dmsim/SimSession.h"

namespace amb::dmsim {

// The library a profile or folder save writes to, once the save faults a test injected have had
// their turn; null, with `failure` set, when the save cannot start. `what` names the object saved.
std::shared_ptr<LibraryDatabase> OpenForSave(SimSession& session, const QString& library,
                                             dm::DmErrorInfo& failure, const SimHooks::Naming& what);

// A profile of one library. Its values sit in columns_ until a save writes them, and docnumber_
// stays 0 until the profile is stored, so 0 marks an unsaved profile.
class SimProfile : public dm::DmProfile {
 public:
  SimProfile(SimSessionPtr session, QString library, QString formName);
  static std::shared_ptr<SimProfile> Open(const SimSessionPtr& session, const QString& library, int docnumber,
                                          QString* error);

  bool IsAlive() const override { return state_.Alive(); }
  dm::DmErrorInfo LastError() const override { return error_; }
  int Number() const override { return docnumber_; }
  dm::DmLibraryPtr Library() override;
  QString Name() const override;
  QString FormName() const override { return formName_; }
  dm::DmColumnsPtr Columns() override { return columns_; }
  int OpenForEdit(int flags) override;
  bool Save(int flags) override;
  // Only clears the open flag; the columns, number and error are kept.
  void Close() override { open_ = false; }
  bool Delete(int flags) override;
  void Show(int mode) override;
  dm::DmFolderListPtr ParentFolders() override;
  dm::DmTrusteesPtr Trustees() override;
  dm::DmErrorInfo ErrorInfo() const override { return error_; }

  const QString& LibraryName() const { return library_; }
  bool IsFolderProfile() const { return folder_; }
  // Changes only the DocName slot of the columns; the name reaches the library with the next
  // Write.
  void SetName(const QString& name) { columns_->Slot(KnownColumns().DocName).Set(name); }
  // One-way: nothing here clears the flag. The SimFolder constructor calls it, so a new folder's
  // profile counts as a folder before it is ever saved.
  void MarkFolder() { folder_ = true; }
  bool AnyChange() const;
  // Writes the profile inside the caller's write transaction.
  bool Write(DocumentStore& store);
  // Reads the stored values back into the columns.
  bool Reload(DocumentStore& store);
  void Fail(int number, const QString& text);
  // The fault of the library's store when its last write met one: a failure then is that fault's.
  dm::StoreFaultInfo StoreFault() const;
  void ClearError() { error_ = {}; }
  // After a save that was rolled back: the profile stands for what it stood for before.
  void RestoreNumber(int docnumber) {
    // Going back to 0 means the profile was new when the save began, so the system id taken inside
    // the rolled-back transaction is dropped too and the profile reads as unsaved again.
    if (docnumber == 0) systemId_ = 0;
    docnumber_ = docnumber;
  }

 private:
  using ColumnValues = std::vector<std::pair<QString, QVariant>>;
  bool CollectValues(DocumentStore& store, ColumnValues& values);
  bool Create(DocumentStore& store, ColumnValues& values, const QString& now);
  bool Update(DocumentStore& store, ColumnValues& values, const QString& now);
  bool CheckNamed(const ColumnValues& values);
  bool FillDefaults(DocumentStore& store, ColumnValues& values);
  bool TakeNumbers(DocumentStore& store, int& form, int& docnumber, int& systemId);
  bool InsertProfile(DocumentStore& store, const ColumnValues& values);
  bool InsertFirstVersion(DocumentStore& store, int docnumber, const QVariant& typist, const QString& now);
  static QVariant ReadColumn(DocumentStore& store, ProfileRecord& record, size_t column);

  // The session link and the liveness that IsAlive reports.
  SimObjectState state_;
  QString library_;
  QString formName_;
  int docnumber_ = 0;
  int systemId_ = 0;
  bool folder_ = false;
  bool open_ = true;
  std::shared_ptr<SimColumns> columns_;
  // LastError and ErrorInfo both return this; Fail sets it and ClearError empties it.
  dm::DmErrorInfo error_;
};

// A folder: a SimProfile marked as a folder, plus a FOLDER description, a public flag and a queue
// of items still to be filed.
class SimFolder : public dm::DmFolder {
 public:
  SimFolder(SimSessionPtr session, std::shared_ptr<SimProfile> profile);
  static std::shared_ptr<SimFolder> Open(const SimSessionPtr& session, const QString& library, int docnumber,
                                         QString* error);

  // Alive only while both the folder object and its shared profile are alive.
  bool IsAlive() const override { return state_.Alive() && profile_->IsAlive(); }
  dm::DmErrorInfo LastError() const override { return error_; }
  int Number() const override { return profile_->Number(); }
  dm::DmLibraryPtr Library() override { return profile_->Library(); }
  QString Name() const override { return profile_->Name(); }
  void SetName(const QString& name) override;
  // Kept in memory; Save writes it as the FOLDER row's DESCRIPTION.
  QString SecondName() const override { return secondName_; }
  void SetSecondName(const QString& name) override { secondName_ = name; }
  bool IsPublic() const override { return public_; }
  // Kept in memory; Save adds or deletes the folder's ROOT_OBJECT row to match.
  void SetPublic(bool on) override { public_ = on; }
  dm::DmProfilePtr Profile() override { return profile_; }
  dm::DmFolderListPtr SubFolders() override;
  dm::DmProfileListPtr Documents() override;
  dm::DmTrusteesPtr Trustees() override { return profile_->Trustees(); }
  bool AddDocument(const dm::DmProfilePtr& document) override;
  bool AddSubFolder(const dm::DmFolderPtr& folder) override;
  bool RemoveDocument(const dm::DmProfilePtr& document) override;
  bool RemoveSubFolder(const dm::DmFolderPtr& folder) override;
  bool Save(int flags) override;
  dm::DmErrorInfo ErrorInfo() const override { return error_; }

 private:
  // An item added since the last save. Its library and number say where it lives; the name and the
  // folder flag go into the folder's item row.
  struct PendingItem {
    QString Library;
    int Docnumber = 0;
    QString Name;
    bool Folder = false;
  };
  bool Add(const QString& library, int docnumber, const QString& name, bool folder);
  bool Remove(const QString& library, int docnumber);
  bool FileItem(DocumentStore& folderStore, const PendingItem& item);
  std::optional<QString> WriteFolderRows(DocumentStore& store, LibraryDatabase& db, int number);
  std::optional<QString> FileItems(DocumentStore& store, int number, std::vector<PendingItem>& remote);
  bool WriteMirrors(DocumentStore& store, LibraryDatabase& db, int number,
                    const std::vector<PendingItem>& remote);
  void Fail(int number, const QString& text);

  SimObjectState state_;
  std::shared_ptr<SimProfile> profile_;
  QString secondName_;
  bool public_ = false;
  // Filled by AddDocument and AddSubFolder and emptied only after a save's transaction commits, so
  // after a failed save the items are still queued.
  std::vector<PendingItem> pending_;
  dm::DmErrorInfo error_;
};

// A list of folders or profiles, by library and document number, opened as they are asked for.
class SimFolderList : public dm::DmFolderList {
 public:
  SimFolderList(SimSessionPtr session, std::vector<std::pair<QString, int>> entries)
      : session_(std::move(session)), entries_(std::move(entries)) {}
  // Lists always report alive and no error; an entry that cannot be opened shows up only as a null
  // Item.
  bool IsAlive() const override { return true; }
  dm::DmErrorInfo LastError() const override { return {}; }
  int Count() const override { return static_cast<int>(entries_.size()); }
  // 1-based; each call opens the folder anew.
  dm::DmFolderPtr Item(int index) override;
  void EndRemoval() override {}

 private:
  SimSessionPtr session_;
  std::vector<std::pair<QString, int>> entries_;
};

class SimProfileList : public dm::DmProfileList {
 public:
  SimProfileList(SimSessionPtr session, std::vector<std::pair<QString, int>> entries)
      : session_(std::move(session)), entries_(std::move(entries)) {}
  bool IsAlive() const override { return true; }
  dm::DmErrorInfo LastError() const override { return {}; }
  int Count() const override { return static_cast<int>(entries_.size()); }
  dm::DmProfilePtr Item(int index) override;
  void EndRemoval() override {}

 private:
  SimSessionPtr session_;
  std::vector<std::pair<QString, int>> entries_;
};

class SimTrustees : public dm::DmTrustees {
 public:
  // Holds only the library and document number; nothing is read until it is asked.
  SimTrustees(SimSessionPtr session, QString library, int docnumber)
      : session_(std::move(session)), library_(std::move(library)), docnumber_(docnumber) {}
  bool IsAlive() const override { return true; }
  dm::DmErrorInfo LastError() const override { return error_; }
  int Count() const override;
  dm::DmRightsPtr EffectiveRights(const QString& userId) override;

 private:
  SimSessionPtr session_;
  QString library_;
  int docnumber_;
  dm::DmErrorInfo error_;
};

class SimRights : public dm::DmRights {
 public:
  explicit SimRights(int rights) : rights_(rights) {}
  bool IsAlive() const override { return true; }
  dm::DmErrorInfo LastError() const override { return {}; }
  int AccessRights() const override { return rights_; }
  // Modifying rests on the kRightEditProfile bit alone, whatever the other bits are.
  bool MayModify() const override { return (rights_ & kRightEditProfile) != 0; }

 private:
  int rights_;
};

}  // namespace amb::dmsim
