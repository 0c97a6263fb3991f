#pragma once
// The caches that spare repeated lookups of a document's values: values read by key column and key
// value, and the profile columns' foreign tables. Constant time whatever the batch; bounded by their owners.
#include <QHash>
#include <QSet>
#include <QString>

namespace amb {

// One value read by SQL: "SELECT Column FROM Table WHERE KeyColumn = KeyValue" in Library. Every
// part counts, letter case included.
struct LookupKey {
  QString Library;
  QString Column;
  QString Table;
  QString KeyColumn;
  QString KeyValue;

  bool operator==(const LookupKey& other) const = default;
};

inline size_t qHash(const LookupKey& key, size_t seed = 0) {
  return qHashMulti(seed, key.Library, key.Column, key.Table, key.KeyColumn, key.KeyValue);
}

// Values looked up, kept only when neither empty nor an error marker (the caller decides).
class LookupCache {
 public:
  // The value cached for the key; empty when there is none.
  QString Find(const LookupKey& key) const { return values_.value(key); }
  void Add(const LookupKey& key, const QString& value) {
    if (!value.isEmpty()) values_.insert(key, value);
  }
  // The table keeps its room for the values that follow.
  void Clear() {
    values_.removeIf([](const auto&) { return true; });
  }
  int Count() const { return static_cast<int>(values_.size()); }

 private:
  QHash<LookupKey, QString> values_;
};

// What the data dictionary says of one column: the table it points to (empty when none), the table
// that holds it and its multi-value flag as read.
struct ForeignColumn {
  QString ForeignTable;
  QString HoldingTable;
  QString MultiValue;
};

// The foreign tables of the columns met, per library, for the program's life. A column is found by
// library and name; the first facts stored for it count.
class ForeignColumnCache {
 public:
  const ForeignColumn* Find(const QString& library, const QString& column) const {
    const auto it = columns_.constFind(Key(library, column));
    return it == columns_.constEnd() ? nullptr : &*it;
  }
  void Add(const QString& library, const QString& column, const ForeignColumn& facts) {
    libraries_.insert(library);
    if (!columns_.contains(Key(library, column))) columns_.insert(Key(library, column), facts);
  }
  bool HoldsLibrary(const QString& library) const { return libraries_.contains(library); }
  int Count() const { return static_cast<int>(columns_.size()); }

 private:
  static std::pair<QString, QString> Key(const QString& library, const QString& column) {
    return {library, column};
  }
  QHash<std::pair<QString, QString>, ForeignColumn> columns_;
  QSet<QString> libraries_;
};

}  // namespace amb
