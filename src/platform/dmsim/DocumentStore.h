#pragma once
// The rows the DM objects read and write in a library, written as the platform writes them:
// a profile save writes PROFILE (and VERSIONS for a document), a folder save FOLDER (and
// ROOT_OBJECT for a public folder), adding an item writes FOLDER_ITEM linked into the folder's
// chain (and the mirror row in the item's own library when it lives elsewhere), and each of these
// leaves its ACTIVITYLOG row.
//
// Platform values chosen here:
// - document numbers come from the "DOCNUMBER" counter, every SYSTEM_ID from "SYSTEMKEY";
// - PROFILE.ITEM_TYPE 'D' for documents, 'F' for folders; FOLDER_ITEM.NODE_TYPE 'F' for a
//   sub-folder, 'D' for a document; the 'FOLDER' application has SYSTEM_ID 2;
// - ACTIVITYLOG.ACTIVITY_TYPE 1 a document profile created, 45 a folder created, 46 an item added
//   to the folder (on the folder), 47 the item filed (on the item); START_DATE is the day at
//   midnight, TYPIST the acting user;
// - access rights are bits: 1 view profile, 2 edit profile, 4 view document, 8 retrieve,
//   16 edit document, 32 copy, 64 delete, 128 control access; the same bits shifted by 16 deny
//   them (16711680 denies all). PERSONORGROUP 0 stands for every user. An object whose
//   DEFAULT_RIGHTS is 0 is not secured: everyone has 255 on it.
#include <QString>
#include <QVariant>
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/SimSession.h"

namespace amb::dmsim {

inline constexpr int kActivityCreated = 1;
inline constexpr int kActivityFolderCreated = 45;
inline constexpr int kActivityItemAdded = 46;
inline constexpr int kActivityItemFiled = 47;
inline constexpr int kRightEditProfile = 2;

// A name as a link or root object of a library of `engine` shows it: as much of it as the column's
// 128 places hold as the engine counts them, no character split (a surrogate pair or a character with
// its combining marks is kept whole or left out whole).
QString DisplayName(const QString& name, Engine engine);

// The PROFILE columns the DM objects read, in the order a read profile row holds them.
inline constexpr const char* kProfileReadList =
    "SYSTEM_ID, DOCNUMBER, DOCNAME, AUTHOR, TYPIST, APPLICATION, DOCUMENTTYPE, MATTER, FORM, STATUS, "
    "ITEM_TYPE, STORAGETYPE, DEFAULT_RIGHTS, CREATION_DATE, LAST_EDIT_DATE, ABSTRACT, FMD_LANG, "
    "PD_ADDRESSEE, CUSTOM1, CUSTOM2, EXCLUDE_FILING";

// Where a column stands in a read profile row, -1 when it is not read.
constexpr int ProfileFieldAt(std::string_view column) {
  const std::string_view list = kProfileReadList;
  int at = 0;
  for (size_t start = 0; start <= list.size(); ++at) {
    const size_t end = std::min(list.find(',', start), list.size());
    if (list.substr(start, end - start) == column) return at;
    start = end + 2;
  }
  return -1;
}
// The same for a column named in the code, which must be one that is read.
consteval int ProfileField(std::string_view column) {
  const int at = ProfileFieldAt(column);
  if (at < 0) throw "the column is not read with a profile";
  return at;
}

// How many columns a read profile row holds.
constexpr size_t ProfileFieldCount() {
  return size_t(std::ranges::count(std::string_view(kProfileReadList), ',')) + 1;
}

// A PROFILE row as the DM objects read it (the columns of kProfileReadList).
struct ProfileRecord {
  int SystemId = 0;
  int Docnumber = 0;
  std::array<QVariant, ProfileFieldCount()> Row;
  const QVariant& Value(int field) const { return Row[size_t(field)]; }
  // A value given up to its one reader.
  QVariant Take(int field) { return std::move(Row[size_t(field)]); }
};

// One item of a folder as FOLDER_ITEM holds it in the folder's library.
struct FolderItemRecord {
  int SystemId = 0;
  int Docnumber = 0;
  QString Library;  // the item's library
  QString NodeType;
  QString DisplayName;
};

class DocumentStore {
 public:
  DocumentStore(SimSession& session, LibraryDatabase& db) : session_(session), db_(db) {}

  LibraryDatabase& Db() { return db_; }
  QString Now() const;
  QString Today() const;

  // SYSTEM_ID of the row whose code column holds `code` (0 when none, -1 when several).
  // The names are string literals (LibraryDatabase::RunOwn); `extra` adds to the condition.
  int LookupId(const char* table, const char* codeColumn, const QString& code, const char* extra = nullptr,
               const std::vector<QVariant>& extraBinds = {});
  QString LookupCode(const char* table, const char* codeColumn, const QVariant& id);
  int PeopleId(const QString& userId) { return LookupId("PEOPLE", "USER_ID", userId); }

  std::optional<ProfileRecord> ReadProfile(int docnumber);
  bool IsFolder(const ProfileRecord& profile);

  // The REMOTE_LIBRARIES id under which this library knows `library` (0 for itself), -1 if unknown.
  int RemoteId(const QString& library);
  // The library a REMOTE_LIBRARIES id names here (0 and NULL are this library).
  QString LibraryName(const QVariant& remoteId);

  int NextKey(const QString& name, QString* error) { return db_.NextKey(name, error); }
  bool Activity(int docnumber, int type, QString* error);
  // The lowest VERSION_ID of a profile, 0 when it has none.
  int FirstVersion(int docnumber);
  // The items of a folder in their chain order (rows outside the chain follow by SYSTEM_ID).
  std::vector<FolderItemRecord> FolderItems(int folder);

  // Links an item at the end of a folder's chain in this library; gives the new row's SYSTEM_ID.
  int AppendItem(int folder, int itemDocnumber, const QString& itemLibrary, const QString& nodeType,
                 const QString& name, QString* error);
  // Writes the mirror row of an item filed into a folder of another library (in the item's library).
  bool AppendMirror(int folder, const QString& folderLibrary, int folderVersion, int itemDocnumber,
                    int mainRowId, const QString& nodeType, const QString& name, QString* error);
  // Takes an item out of a folder's chain in this library; gives the rows removed.
  int RemoveItem(int folder, int parentRemoteId, int itemDocnumber, int itemRemoteId, QString* error);

  // What a profile's rights are worked out from; nullopt when there is no such profile.
  struct ProfileSecurity {
    int SystemId = 0;
    int DefaultRights = 0;
  };
  std::optional<ProfileSecurity> ReadSecurity(int docnumber);
  // The rights of a user on a profile; nullopt when the user is unknown here.
  std::optional<int> EffectiveRights(const ProfileSecurity& profile, const QString& userId);

  QVariant Stored(const QVariant& value) const;  // an empty text is NULL on Oracle

 private:
  SimSession& session_;
  LibraryDatabase& db_;
};

}  // namespace amb::dmsim
