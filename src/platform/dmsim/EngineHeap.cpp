// The library engine's allocator: size classes with per-thread lists of freed blocks.
#include "platform/dmsim/EngineHeap.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace amb::dmsim {
namespace {

// Each block starts with its usable size, so that the engine can ask a block's size and a block
// freed on another thread finds its class; 16 bytes keep the engine's blocks 16-byte aligned.
constexpr size_t kHeader = 16;
// Classes of 32 bytes up to 1 KiB and of 512 bytes up to 16 KiB; larger blocks go straight to the
// process heap.
constexpr size_t kSmallStep = 32, kSmallLimit = 1024;
constexpr size_t kLargeStep = 512, kLargeLimit = 16384;
constexpr size_t kSmallClasses = kSmallLimit / kSmallStep;
constexpr size_t kClasses = kSmallClasses + (kLargeLimit - kSmallLimit) / kLargeStep;
// The bytes a thread keeps in freed blocks of one class.
constexpr size_t kKeptPerClass = 64 * 1024;

size_t ClassOf(size_t size) {
  if (size <= kSmallLimit) return size == 0 ? 0 : (size - 1) / kSmallStep;
  return kSmallClasses + (size - kSmallLimit - 1) / kLargeStep;
}

size_t ClassSize(size_t c) {
  return c < kSmallClasses ? (c + 1) * kSmallStep : kSmallLimit + (c - kSmallClasses + 1) * kLargeStep;
}

size_t RoundedSize(size_t size) {
  return size <= kLargeLimit ? ClassSize(ClassOf(size)) : (size + 15) & ~size_t{15};
}

struct FreeBlock {
  FreeBlock* next;
};

// Whether this thread's blocks are gone: the engine may free memory while the thread ends.
thread_local bool threadBlocksGone = false;

class ThreadBlocks {
 public:
  ThreadBlocks() = default;
  ~ThreadBlocks() {
    threadBlocksGone = true;
    for (FreeBlock*& list : lists_)
      while (list) std::free(std::exchange(list, list->next));
  }
  ThreadBlocks(const ThreadBlocks&) = delete;
  ThreadBlocks& operator=(const ThreadBlocks&) = delete;

  void* Take(size_t c) {
    FreeBlock* block = lists_[c];
    if (!block) return nullptr;
    lists_[c] = block->next;
    --counts_[c];
    return block;
  }
  size_t KeptBytes() const {
    size_t bytes = 0;
    for (size_t c = 0; c < kClasses; ++c) bytes += counts_[c] * (ClassSize(c) + kHeader);
    return bytes;
  }
  bool Keep(size_t c, void* raw) {
    if (counts_[c] * (ClassSize(c) + kHeader) >= kKeptPerClass) return false;
    auto* block = static_cast<FreeBlock*>(raw);
    block->next = lists_[c];
    lists_[c] = block;
    ++counts_[c];
    return true;
  }

 private:
  std::array<FreeBlock*, kClasses> lists_{};
  std::array<size_t, kClasses> counts_{};
};

// This thread's blocks, made at their first use; null once the thread is ending.
ThreadBlocks* Blocks() {
  if (threadBlocksGone) return nullptr;
  thread_local ThreadBlocks blocks;
  return &blocks;
}

size_t& SizeOf(void* raw) {
  return *static_cast<size_t*>(raw);
}

void* Allocate(int bytes) {
  if (bytes <= 0) return nullptr;
  const size_t size = RoundedSize(static_cast<size_t>(bytes));
  void* raw = nullptr;
  if (size <= kLargeLimit)
    if (ThreadBlocks* kept = Blocks()) raw = kept->Take(ClassOf(size));
  if (!raw) raw = std::malloc(size + kHeader);
  if (!raw) return nullptr;
  SizeOf(raw) = size;
  return static_cast<char*>(raw) + kHeader;
}

void Free(void* memory) {
  if (!memory) return;
  void* raw = static_cast<char*>(memory) - kHeader;
  const size_t size = SizeOf(raw);
  if (size <= kLargeLimit)
    if (ThreadBlocks* kept = Blocks(); kept && kept->Keep(ClassOf(size), raw)) return;
  std::free(raw);
}

int Size(void* memory) {
  return memory ? static_cast<int>(SizeOf(static_cast<char*>(memory) - kHeader)) : 0;
}

void* Reallocate(void* memory, int bytes) {
  if (!memory) return Allocate(bytes);
  if (bytes <= 0) {
    Free(memory);
    return nullptr;
  }
  const size_t old = static_cast<size_t>(Size(memory));
  if (RoundedSize(static_cast<size_t>(bytes)) == old) return memory;
  void* moved = Allocate(bytes);
  if (!moved) return nullptr;
  std::memcpy(moved, memory, std::min(old, static_cast<size_t>(bytes)));
  Free(memory);
  return moved;
}

int Roundup(int bytes) {
  return static_cast<int>(RoundedSize(static_cast<size_t>(std::max(bytes, 0))));
}

int Init(void*) {
  return SQLITE_OK;
}

void Shutdown(void*) {}

}  // namespace

size_t EngineBlocksKeptByThisThread() {
  const ThreadBlocks* kept = Blocks();
  return kept ? kept->KeptBytes() : 0;
}

const sqlite3_mem_methods& EngineHeapMethods() {
  static const sqlite3_mem_methods methods = {Allocate, Free, Reallocate, Size,
                                              Roundup,  Init, Shutdown,   nullptr};
  return methods;
}

bool KeepEngineHeapApart() {
  return sqlite3_config(SQLITE_CONFIG_MALLOC, &EngineHeapMethods()) == SQLITE_OK;
}

namespace {

// SQLite gives each new page cache a block of pages at once, and every statement that sorts, lists
// a sub-query or opens a window makes a page cache of its own and frees it at its end; the heap then
// grows and shrinks by that block statement after statement. Pages taken one at a time come from
// and go back to the engine's own blocks.
void ConfigureEngineMemory() {
  static const bool once = [] {
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    KeepEngineHeapApart();
    return true;
  }();
  (void)once;
}

}  // namespace

int OpenEngineConnection(const char* filename, sqlite3** db, int flags) {
  ConfigureEngineMemory();
  return sqlite3_open_v2(filename, db, flags, nullptr);
}

}  // namespace amb::dmsim
