/*
 * Reads and writes a library's PROFILE, FOLDER_ITEM, ACTIVITYLOG, REMOTE_LIBRARIES and SECURITY
 * rows through LibraryDatabase::RunOwn, whose statement templates leave %1 to RunOwn and fill %2
 * onward from the names given. A folder's items form a chain: ISFIRST 'Y' marks the head, and each
 * row's NEXT holds the SYSTEM_ID of the row after it, with 0 or NULL at the tail. AppendItem links
 * a new row after the tail, RemoveItem points the predecessor past a row before deleting it, and
 * FolderItems walks the chain back into order. Rights merge allow and deny bytes from every
 * SECURITY row that applies to a user.
 */
#include "platform/dmsim/DocumentStore.h"

#include <QDate>
#include <QStringList>

#include "platform/dm/EngineText.h"
#include "platform/dmsim/DmSchema.h"

namespace amb::dmsim {

// The 128 places are counted in characters on Oracle and in UTF-16 units on other engines, so one
// name may keep a different length per engine.
QString DisplayName(const QString& name, Engine engine) {
  constexpr int kDisplayNameLength = 128;
  return dm::LeftInColumn(name, kDisplayNameLength,
                          engine == Engine::Oracle ? dm::ColumnUnits::Characters : dm::ColumnUnits::Utf16);
}

namespace {

// A value's text, taken from it when it holds one.
QString TakeText(QVariant value) {
  // The value arrives as a copy, so its string is moved out of that copy rather than copied a
  // second time.
  if (value.typeId() == QMetaType::QString) return std::move(*static_cast<QString*>(value.data()));
  return value.toString();
}

}  // namespace

QString DocumentStore::Now() const {
  return session_.Hooks().NowText();
}

QString DocumentStore::Today() const {
  return session_.Hooks().TodayText();
}

QVariant DocumentStore::Stored(const QVariant& value) const {
  // Oracle keeps an empty text as NULL, so Stored("") is an invalid QVariant there and stays "" on
  // other engines.
  if (db_.DbEngine() == Engine::Oracle && value.typeId() == QMetaType::QString && value.toString().isEmpty())
    return QVariant();
  return value;
}

int DocumentStore::LookupId(const char* table, const char* codeColumn, const QString& code, const char* extra,
                            const std::vector<QVariant>& extraBinds) {
  // The code binds to ?1, so any `extra` condition must number its own binds from ?2 in the order
  // of extraBinds.
  std::vector<QVariant> binds{code};
  binds.insert(binds.end(), extraBinds.begin(), extraBinds.end());
  // LIMIT 2 is enough to tell one match from several. For example, two PEOPLE rows sharing a
  // USER_ID give -1, not the first id.
  const RawResult r = db_.RunOwn(
      {"SELECT SYSTEM_ID FROM %1.%2 WHERE %3 = ?1 %4 LIMIT 2", {table, codeColumn, extra ? extra : ""}},
      std::move(binds));
  if (!r.Ok || r.Rows.empty()) return 0;
  if (r.Rows.size() > 1) return -1;
  return r.Rows[0][0].toInt();
}

QString DocumentStore::LookupCode(const char* table, const char* codeColumn, const QVariant& id) {
  if (!id.isValid() || id.isNull()) return QString();
  // The column fills %2 and the table %3, which is why the argument order looks reversed.
  const RawResult r = db_.RunOwn({"SELECT %2 FROM %1.%3 WHERE SYSTEM_ID = ?1", {codeColumn, table}}, {id});
  return r.Ok && !r.Rows.empty() ? TakeText(r.Rows[0][0]) : QString();
}

std::optional<ProfileRecord> DocumentStore::ReadProfile(int docnumber) {
  RawResult r =
      db_.RunOwn({"SELECT %2 FROM %1.PROFILE WHERE DOCNUMBER = ?1", {kProfileReadList}}, {docnumber});
  if (!r.Ok || r.Rows.empty()) return std::nullopt;
  ProfileRecord record;
  const ResultRows::Row row = r.Rows[0];
  // Columns are copied by position, so the row's order must match kProfileReadList, which
  // ProfileField indexes into.
  for (size_t field = 0; field < record.Row.size(); ++field) record.Row[field] = row[field];
  record.SystemId = record.Value(ProfileField("SYSTEM_ID")).toInt();
  record.Docnumber = docnumber;
  return record;
}

bool DocumentStore::IsFolder(const ProfileRecord& profile) {
  const QString itemType = profile.Value(ProfileField("ITEM_TYPE")).toString();
  const QStringView type = QStringView(itemType).trimmed();
  // The profile's own fields are tested first; the FOLDER table is queried only when neither
  // ITEM_TYPE (trimmed, any case) nor APPLICATION marks a folder.
  if (type.compare(u"F", Qt::CaseInsensitive) == 0 || type.compare(u"W", Qt::CaseInsensitive) == 0)
    return true;
  if (profile.Value(ProfileField("APPLICATION")).toInt() == kFolderApplicationId) return true;
  const RawResult r = db_.RunOwn({"SELECT 1 FROM %1.FOLDER WHERE DOCNUMBER = ?1"}, {profile.Docnumber});
  return r.Ok && !r.Rows.empty();
}

int DocumentStore::RemoteId(const QString& library) {
  const RawResult r =
      db_.RunOwn({"SELECT SYSTEM_ID FROM %1.REMOTE_LIBRARIES WHERE LIBRARY_NAME = ?1 COLLATE NOCASE"},
                 {library.trimmed()});
  // No row for the name still gives 0 when it is this library's own name, in any case. Any other
  // unknown name gives -1.
  if (!r.Ok || r.Rows.empty()) return library.compare(db_.Config().Name, Qt::CaseInsensitive) == 0 ? 0 : -1;
  return r.Rows[0][0].toInt();
}

QString DocumentStore::LibraryName(const QVariant& remoteId) {
  // An invalid, NULL or 0 id names this library without a query. An id with no row gives an empty
  // name.
  if (!remoteId.isValid() || remoteId.isNull() || remoteId.toInt() == 0) return db_.Config().Name;
  const RawResult r =
      db_.RunOwn({"SELECT LIBRARY_NAME FROM %1.REMOTE_LIBRARIES WHERE SYSTEM_ID = ?1"}, {remoteId});
  return r.Ok && !r.Rows.empty() ? r.Rows[0][0].toString() : QString();
}

bool DocumentStore::Activity(int docnumber, int type, QString* error) {
  const LibraryConfig& lib = db_.Config();
  const RawResult r =
      db_.RunOwn({"INSERT INTO %1.ACTIVITYLOG (DOCNUMBER, TYPIST, ACTIVITY_TYPE, START_DATE, REF_LIBRARY) "
                  "VALUES (?1, ?2, ?3, ?4, 0)"},
                 {docnumber, PeopleId(lib.UserId), type, Today()});
  if (!r.Ok && error) *error = r.Message;
  return r.Ok;
}

int DocumentStore::FirstVersion(int docnumber) {
  const RawResult r =
      db_.RunOwn({"SELECT MIN(VERSION_ID) FROM %1.VERSIONS WHERE DOCNUMBER = ?1"}, {docnumber});
  // MIN over no versions still yields one row holding NULL, which toInt turns into 0.
  return r.Ok && !r.Rows.empty() ? r.Rows[0][0].toInt() : 0;
}

std::vector<FolderItemRecord> DocumentStore::FolderItems(int folder) {
  const RawResult r = db_.RunOwn(
      {"SELECT SYSTEM_ID, DOCNUMBER, LIBRARY, NODE_TYPE, DISPLAYNAME, \"NEXT\", ISFIRST FROM %1.FOLDER_ITEM "
       "WHERE PARENT = ?1 AND (PARENT_LIBRARY = 0 OR PARENT_LIBRARY IS NULL) ORDER BY SYSTEM_ID"},
      {folder});
  std::vector<FolderItemRecord> ordered;
  if (!r.Ok) return ordered;
  std::map<int, size_t> byId;
  // Maps each SYSTEM_ID to its row index so that a NEXT value finds the following row in one
  // lookup.
  for (size_t i = 0; i < r.Rows.size(); ++i) byId[r.Rows[i][0].toInt()] = i;
  std::vector<bool> used(r.Rows.size(), false);
  auto take = [&](size_t i) {
    used[i] = true;
    const auto& row = r.Rows[i];
    ordered.push_back(
        {row[0].toInt(), row[1].toInt(), LibraryName(row[2]), row[3].toString(), row[4].toString()});
  };
  for (size_t i = 0; i < r.Rows.size(); ++i) {
    if (used[i] || r.Rows[i][6].toString().trimmed().toUpper() != QLatin1String("Y")) continue;
    // Starting at each head in SYSTEM_ID order, NEXT is followed until it names no row here or a
    // row already taken, which also ends a cycle. For example, rows 5 (head, NEXT 9), 7 (NEXT 0)
    // and 9 (NEXT 7) come out as 5, 9, 7.
    for (size_t k = i; !used[k];) {
      take(k);
      auto next = byId.find(r.Rows[k][5].toInt());
      if (next == byId.end()) break;
      k = next->second;
    }
  }
  // Rows that no head reaches are appended in SYSTEM_ID order, so every row is listed exactly
  // once.
  for (size_t i = 0; i < r.Rows.size(); ++i)
    if (!used[i]) take(i);
  return ordered;
}

int DocumentStore::AppendItem(int folder, int itemDocnumber, const QString& itemLibrary,
                              const QString& nodeType, const QString& name, QString* error) {
  const int itemRemote = RemoteId(itemLibrary);
  if (itemRemote < 0) {
    if (error)
      *error = QStringLiteral("The library %1 is not known in %2.").arg(itemLibrary, db_.Config().Name);
    return 0;
  }
  // The last row of the folder's own chain, a NEXT 0 (or NULL) under a parent library 0 (or NULL): one
  // seek per pair of values, as an engine reads such a test on the folder's NEXT index.
  const RawResult tail = db_.RunOwn(
      {"SELECT MAX(SYSTEM_ID) FROM (%2 UNION ALL %3 UNION ALL %4 UNION ALL %5)",
       {"SELECT SYSTEM_ID FROM %1.FOLDER_ITEM WHERE PARENT = ?1 AND PARENT_LIBRARY = 0 AND \"NEXT\" = 0",
        "SELECT SYSTEM_ID FROM %1.FOLDER_ITEM WHERE PARENT = ?1 AND PARENT_LIBRARY = 0 AND \"NEXT\" IS NULL",
        "SELECT SYSTEM_ID FROM %1.FOLDER_ITEM WHERE PARENT = ?1 AND PARENT_LIBRARY IS NULL AND \"NEXT\" = 0",
        "SELECT SYSTEM_ID FROM %1.FOLDER_ITEM WHERE PARENT = ?1 AND PARENT_LIBRARY IS NULL AND \"NEXT\" IS NULL"}},
      {folder});
  // MAX over an empty union is NULL, so 0 here means the folder has no tail and the new row
  // becomes its head.
  const int last = tail.Ok && !tail.Rows.empty() ? tail.Rows[0][0].toInt() : 0;
  const int id = NextKey(QStringLiteral("SYSTEMKEY"), error);
  // A result of 0 means no key could be taken; the error text is left to NextKey.
  if (id == 0) return 0;
  const RawResult insert = db_.RunOwn(
      {"INSERT INTO %1.FOLDER_ITEM (SYSTEM_ID, PARENT, PARENT_LIBRARY, PARENT_VERSION, DOCNUMBER, LIBRARY, DISPLAYNAME, NODE_TYPE, \"NEXT\", ISFIRST, HAS_PROPS, STATUS) "
       "VALUES (?1, ?2, 0, ?3, ?4, ?5, ?6, ?7, 0, ?8, ?9, 0)"},
      {id, folder, FirstVersion(folder), itemDocnumber, itemRemote, DisplayName(name, db_.DbEngine()),
       nodeType, last == 0 ? QStringLiteral("Y") : QStringLiteral("N"), Stored(QString(""))});
  if (!insert.Ok) {
    if (error) *error = insert.Message;
    return 0;
  }
  // The link is written only after the insert, so the old tail's NEXT never names a row that does
  // not exist. The new row's NEXT of 0 makes it the tail.
  if (last != 0) {
    const RawResult link =
        db_.RunOwn({"UPDATE %1.FOLDER_ITEM SET \"NEXT\" = ?1 WHERE SYSTEM_ID = ?2"}, {id, last});
    if (!link.Ok) {
      if (error) *error = link.Message;
      return 0;
    }
  }
  return id;
}

bool DocumentStore::AppendMirror(int folder, const QString& folderLibrary, int folderVersion,
                                 int itemDocnumber, int mainRowId, const QString& nodeType,
                                 const QString& name, QString* error) {
  const int parentRemote = RemoteId(folderLibrary);
  if (parentRemote < 0) {
    if (error)
      *error = QStringLiteral("The library %1 is not known in %2.").arg(folderLibrary, db_.Config().Name);
    return false;
  }
  const RawResult known =
      db_.RunOwn({"SELECT COUNT(*) FROM %1.FOLDER_ITEM WHERE PARENT = ?1 AND PARENT_LIBRARY = ?2"},
                 {folder, parentRemote});
  // ISFIRST is 'Y' only when the count succeeds and finds no rows yet under this parent and
  // library. A failed count gives 'N'.
  const bool first = known.Ok && !known.Rows.empty() && known.Rows[0][0].toInt() == 0;
  const int id = NextKey(QStringLiteral("SYSTEMKEY"), error);
  if (id == 0) return false;
  // The mirror row links into no chain: its NEXT is 0, no other row is updated, and
  // REMOTE_SYSTEM_ID points at the folder library's main row.
  const RawResult r = db_.RunOwn(
      {"INSERT INTO %1.FOLDER_ITEM (SYSTEM_ID, PARENT, DOCNUMBER, PARENT_LIBRARY, LIBRARY, ISFIRST, \"NEXT\", REMOTE_SYSTEM_ID, NODE_TYPE, DISPLAYNAME, PARENT_VERSION, VERSION_TYPE, STATUS, FOLDERREMLIB_RO, FOLDERDOCNO_RO, HAS_PROPS) "
       "VALUES (?1, ?2, ?3, ?4, 0, ?5, 0, ?6, ?7, ?8, ?9, 'R', 0, 0, 0, ?10)"},
      {id, folder, itemDocnumber, parentRemote, first ? QStringLiteral("Y") : QStringLiteral("N"), mainRowId,
       nodeType, DisplayName(name, db_.DbEngine()), folderVersion, Stored(QString(""))});
  if (!r.Ok && error) *error = r.Message;
  return r.Ok;
}

int DocumentStore::RemoveItem(int folder, int parentRemoteId, int itemDocnumber, int itemRemoteId,
                              QString* error) {
  // A remote id of 0 matches both 0 and NULL. All four values are always bound, even when the
  // chosen tests leave ?3 or ?4 unused.
  const char* parentTest =
      parentRemoteId == 0 ? "(PARENT_LIBRARY = 0 OR PARENT_LIBRARY IS NULL)" : "PARENT_LIBRARY = ?3";
  const char* itemTest = itemRemoteId == 0 ? "(LIBRARY = 0 OR LIBRARY IS NULL)" : "LIBRARY = ?4";
  const RawResult rows =
      db_.RunOwn({"SELECT SYSTEM_ID, \"NEXT\", ISFIRST, PARENT_LIBRARY FROM %1.FOLDER_ITEM "
                  "WHERE PARENT = ?1 AND DOCNUMBER = ?2 AND %2 AND %3",
                  {parentTest, itemTest}},
                 {folder, itemDocnumber, parentRemoteId, itemRemoteId});
  if (!rows.Ok) {
    if (error) *error = rows.Message;
    return 0;
  }
  int removed = 0;
  for (const auto& row : rows.Rows) {
    const QVariant id = row[0];
    const QVariant next = row[1];
    const bool first = row[2].toString().trimmed().toUpper() == QLatin1String("Y");
    // The row that led to it, found on the chain's index (parent, parent library, NEXT) as the
    // platform finds it, not by a pass over the folder's rows.
    db_.RunOwn({"UPDATE %1.FOLDER_ITEM SET \"NEXT\" = ?1 "
                "WHERE PARENT = ?3 AND PARENT_LIBRARY IS ?2 AND \"NEXT\" = ?4"},
               {next, row[3], folder, id});
    // A removed head passes ISFIRST on to its successor, unless it was also the tail.
    if (first && next.toInt() != 0)
      db_.RunOwn({"UPDATE %1.FOLDER_ITEM SET ISFIRST = 'Y' WHERE SYSTEM_ID = ?1"}, {next});
    const RawResult del = db_.RunOwn({"DELETE FROM %1.FOLDER_ITEM WHERE SYSTEM_ID = ?1"}, {id});
    if (!del.Ok) {
      if (error) *error = del.Message;
      // Rows deleted before the failure stay deleted, and their count is returned.
      return removed;
    }
    removed += del.Changes;
  }
  return removed;
}

std::optional<DocumentStore::ProfileSecurity> DocumentStore::ReadSecurity(int docnumber) {
  const RawResult r =
      db_.RunOwn({"SELECT SYSTEM_ID, DEFAULT_RIGHTS FROM %1.PROFILE WHERE DOCNUMBER = ?1"}, {docnumber});
  if (!r.Ok || r.Rows.empty()) return std::nullopt;
  return ProfileSecurity{r.Rows[0][0].toInt(), r.Rows[0][1].toInt()};
}

std::optional<int> DocumentStore::EffectiveRights(const ProfileSecurity& profile, const QString& userId) {
  const int person = PeopleId(userId);
  // An unknown user (0) or an ambiguous one (-1) gets no rights value at all.
  if (person <= 0) return std::nullopt;
  if (profile.DefaultRights == 0) return 255;
  const RawResult r = db_.RunOwn(
      {"SELECT ACCESSRIGHTS FROM %1.SECURITY "
       "WHERE THING = ?1 "
       "AND (PERSONORGROUP IN (0, ?2) OR PERSONORGROUP IN (SELECT GROUPS_SYSTEM_ID FROM %1.PEOPLEGROUPS WHERE PEOPLE_SYSTEM_ID = ?2))"},
      {profile.SystemId, person});
  int allow = 0;
  int deny = 0;
  // Allow bits are the low byte of each row and deny bits are bits 16 to 23; a failed query leaves
  // both at 0. For example, rows 31 and 1048576 give 31 & ~16 = 15, which denies editing the
  // document.
  if (r.Ok)
    for (const auto& row : r.Rows) {
      const int rights = row[0].toInt();
      allow |= rights & 0xFF;
      deny |= (rights >> 16) & 0xFF;
    }
  return allow & ~deny;
}

}  // namespace amb::dmsim
