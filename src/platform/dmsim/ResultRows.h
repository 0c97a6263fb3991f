#pragma once
// The rows a statement gave, kept as SQLite gave them: numbers in the cells, texts (UTF-8) and binary
// values side by side in one block of bytes. A cell becomes a QVariant only when it is read, and a
// result of a row or two of a few short columns is kept without any allocation.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "platform/dmsim/Utf8Text.h"

namespace amb::dmsim {

// Items of a plain type, held in place up to `N` of them and in one block of the heap beyond.
template <typename T, size_t N>
class SmallBlock {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  SmallBlock() = default;
  SmallBlock(const SmallBlock& other) { Append(other.data(), other.size_); }
  SmallBlock(SmallBlock&& other) noexcept { Take(other); }
  SmallBlock& operator=(const SmallBlock& other) {
    if (this != &other) {
      size_ = 0;
      Append(other.data(), other.size_);
    }
    return *this;
  }
  SmallBlock& operator=(SmallBlock&& other) noexcept {
    if (this != &other) {
      Clear();
      Take(other);
    }
    return *this;
  }

  const T* data() const { return heap_ ? heap_.get() : inPlace_; }
  T* data() { return heap_ ? heap_.get() : inPlace_; }
  size_t size() const { return size_; }

  // Room for `wanted` items; a block that grows at least doubles, and the first block of the heap
  // holds four times what the place does, so that a result of a few rows moves once or twice.
  void Reserve(size_t wanted) {
    if (wanted <= capacity_) return;
    const size_t capacity = std::max(wanted, (heap_ ? 2 : 4) * capacity_);
    auto grown = std::make_unique_for_overwrite<T[]>(capacity);
    if (size_ > 0) std::memcpy(grown.get(), data(), size_ * sizeof(T));
    heap_ = std::move(grown);
    capacity_ = capacity;
  }
  void Append(const T* items, size_t count) {
    Reserve(size_ + count);
    if (count > 0) std::memcpy(data() + size_, items, count * sizeof(T));
    size_ += count;
  }
  // Lets go of the items and of the heap's block.
  void Clear() {
    heap_.reset();
    capacity_ = N;
    size_ = 0;
  }

 private:
  void Take(SmallBlock& other) {
    if (other.heap_) {
      heap_ = std::move(other.heap_);
      capacity_ = other.capacity_;
    } else if (other.size_ > 0) {
      std::memcpy(inPlace_, other.inPlace_, other.size_ * sizeof(T));
    }
    size_ = other.size_;
    other.capacity_ = N;
    other.size_ = 0;
  }

  T inPlace_[N];
  std::unique_ptr<T[]> heap_;
  size_t size_ = 0;
  size_t capacity_ = N;
};

// Goes through the places of a sequence read by index (its rows or a row's cells), giving what the
// sequence gives for each.
template <typename Sequence>
class PlaceIterator {
 public:
  PlaceIterator(const Sequence* sequence, size_t place) : sequence_(sequence), place_(place) {}
  auto operator*() const { return (*sequence_)[place_]; }
  PlaceIterator& operator++() {
    ++place_;
    return *this;
  }
  bool operator==(const PlaceIterator& other) const { return place_ == other.place_; }

 private:
  const Sequence* sequence_;
  size_t place_;
};

class ResultRows {
 public:
  // One value as SQLite gave it; a text or binary value lies in the result's bytes.
  struct Cell {
    enum class Kind : quint8 { Null, Integer, Real, Text, Blob };
    Kind What = Kind::Null;
    quint32 Size = 0;
    union {
      qint64 Integer = 0;
      double Real;
      size_t Offset;
    };
  };

  // The cells of one row; it stays valid while the rows are neither changed nor let go. A cell reads
  // as a QVariant (NULL as an invalid one), made anew at each read.
  class Row {
   public:
    using Iterator = PlaceIterator<Row>;

    Row(const ResultRows& rows, const Cell* cells) : rows_(rows), cells_(cells) {}
    QVariant operator[](size_t column) const { return rows_.Read(cells_[column]); }
    QVariant at(size_t column) const {
      if (column >= size()) throw std::out_of_range("no such column in the row");
      return (*this)[column];
    }
    QVariant back() const { return (*this)[size() - 1]; }
    size_t size() const { return rows_.columns_; }
    bool empty() const { return size() == 0; }
    // The row's values, for keeping beyond the result.
    std::vector<QVariant> Values() const {
      std::vector<QVariant> values;
      values.reserve(size());
      for (size_t column = 0; column < size(); ++column) values.push_back((*this)[column]);
      return values;
    }
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size()); }

   private:
    const ResultRows& rows_;
    const Cell* cells_;
  };

  using Iterator = PlaceIterator<ResultRows>;

  bool empty() const { return rows_ == 0; }
  size_t size() const { return rows_; }
  size_t Columns() const { return columns_; }
  Row operator[](size_t row) const { return Row(*this, cells_.data() + row * columns_); }
  Row at(size_t row) const {
    if (row >= rows_) throw std::out_of_range("no such row in the result");
    return (*this)[row];
  }
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, rows_); }

  // Lets go of the rows and their blocks.
  void clear() {
    cells_.Clear();
    bytes_.Clear();
    rows_ = 0;
  }

  // Building: the width is set before the first row, and each row is opened before its cells are
  // added one after another.
  void SetColumns(size_t columns) { columns_ = columns; }
  void OpenRow() {
    cells_.Reserve(cells_.size() + columns_);
    ++rows_;
  }
  void AddNull() { Add(Cell{}); }
  void AddInteger(qint64 value) {
    Cell cell;
    cell.What = Cell::Kind::Integer;
    cell.Integer = value;
    Add(cell);
  }
  void AddReal(double value) {
    Cell cell;
    cell.What = Cell::Kind::Real;
    cell.Real = value;
    Add(cell);
  }
  // A text in UTF-8 or a binary value, copied into the result.
  void AddBytes(Cell::Kind kind, const char* data, size_t size) {
    Cell cell;
    cell.What = kind;
    cell.Size = static_cast<quint32>(size);
    cell.Offset = bytes_.size();
    bytes_.Append(data, size);
    Add(cell);
  }

 private:
  void Add(const Cell& cell) { cells_.Append(&cell, 1); }
  QVariant Read(const Cell& cell) const {
    switch (cell.What) {
      case Cell::Kind::Integer:
        if (cell.Integer >= std::numeric_limits<int>::min() &&
            cell.Integer <= std::numeric_limits<int>::max())
          return QVariant(static_cast<int>(cell.Integer));
        return QVariant(static_cast<qlonglong>(cell.Integer));
      case Cell::Kind::Real:
        return QVariant(cell.Real);
      case Cell::Kind::Text:
        return QVariant(TextOfUtf8(bytes_.data() + cell.Offset, qsizetype(cell.Size)));
      case Cell::Kind::Blob:
        return QVariant(QByteArray(bytes_.data() + cell.Offset, qsizetype(cell.Size)));
      case Cell::Kind::Null:
        break;
    }
    return QVariant();
  }

  // A row or two of a few columns, and their short texts, stay in place.
  SmallBlock<Cell, 4> cells_;
  SmallBlock<char, 64> bytes_;
  size_t columns_ = 0;
  size_t rows_ = 0;
};

}  // namespace amb::dmsim
