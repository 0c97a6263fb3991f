#pragma once
// A map that keeps at most a given number of entries and drops the one used longest ago, so a
// cache of statements stays the same size however many different statements pass through it.
#include <QHash>
#include <QString>
#include <list>
#include <utility>

namespace amb::dmsim {

template <typename Value, typename Key = QString>
class LruCache {
 public:
  explicit LruCache(int capacity) : capacity_(capacity) {}

  // The entry, made the most recently used; nullptr when there is none.
  Value* Find(const Key& key) {
    const auto it = index_.constFind(key);
    if (it == index_.constEnd()) return nullptr;
    if (it.value() != entries_.begin()) entries_.splice(entries_.begin(), entries_, it.value());
    return &entries_.front().second;
  }

  // The entry, leaving the order of use as it is.
  const Value* Peek(const Key& key) const {
    const auto it = index_.constFind(key);
    return it == index_.constEnd() ? nullptr : &it.value()->second;
  }

  // Adds (or replaces) the entry; the least recently used one goes when the cache is full.
  Value& Insert(const Key& key, Value value) {
    if (const auto it = index_.constFind(key); it != index_.constEnd()) {
      entries_.erase(it.value());
      index_.remove(key);
    }
    while (!entries_.empty() && static_cast<int>(entries_.size()) >= capacity_) {
      index_.remove(entries_.back().first);
      entries_.pop_back();
    }
    entries_.emplace_front(key, std::move(value));
    index_.insert(key, entries_.begin());
    return entries_.front().second;
  }

  void Clear() {
    index_.clear();
    entries_.clear();
  }
  int Size() const { return static_cast<int>(entries_.size()); }

 private:
  int capacity_;
  std::list<std::pair<Key, Value>> entries_;
  QHash<Key, typename std::list<std::pair<Key, Value>>::iterator> index_;
};

}  // namespace amb::dmsim
