// The engine's own allocator: sizes, alignment, contents kept across a reallocation, blocks freed
// on another thread and by a thread that is ending, and the allocator in use in a process whose
// first connection is the look into a library file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QProcess>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/dmsim/EngineHeap.h"

namespace amb::dmsim {
namespace {

const sqlite3_mem_methods& heap = EngineHeapMethods();

void Fill(void* block, int bytes, unsigned char seed) {
  auto* p = static_cast<unsigned char*>(block);
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(seed + i);
}

bool Holds(const void* block, int bytes, unsigned char seed) {
  const auto* p = static_cast<const unsigned char*>(block);
  for (int i = 0; i < bytes; ++i)
    if (p[i] != static_cast<unsigned char>(seed + i)) return false;
  return true;
}

TEST(EngineHeap, BlocksOfEverySizeAreAlignedLargeEnoughAndKeepTheirContentsWhenMoved) {
  const std::vector<int> sizes = {1, 8, 31, 32, 33, 1000, 1024, 1025, 4096, 4200, 16384, 16385, 1 << 20};
  for (const int size : sizes) {
    SCOPED_TRACE(size);
    void* block = heap.xMalloc(size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
    EXPECT_GE(heap.xSize(block), size);
    EXPECT_EQ(heap.xSize(block), heap.xRoundup(size));
    Fill(block, size, 7);
    for (const int other : sizes) {
      void* moved = heap.xRealloc(block, other);
      ASSERT_NE(moved, nullptr);
      EXPECT_GE(heap.xSize(moved), other);
      EXPECT_TRUE(Holds(moved, std::min(size, other), 7)) << "to " << other;
      block = heap.xRealloc(moved, size);
      ASSERT_NE(block, nullptr);
      Fill(block, size, 7);
    }
    heap.xFree(block);
  }
  EXPECT_EQ(heap.xMalloc(0), nullptr);
  heap.xFree(nullptr);
  EXPECT_EQ(heap.xSize(nullptr), 0);
}

TEST(EngineHeap, AFreedBlockIsGivenAgainOnlyWhenFree) {
  std::vector<void*> blocks;
  for (int i = 0; i < 200; ++i) {
    blocks.push_back(heap.xMalloc(100));
    Fill(blocks.back(), 100, static_cast<unsigned char>(i));
  }
  for (int i = 0; i < 200; ++i) EXPECT_TRUE(Holds(blocks[i], 100, static_cast<unsigned char>(i))) << i;
  for (int i = 0; i < 200; i += 2) heap.xFree(blocks[i]);
  for (int i = 0; i < 200; i += 2) {
    blocks[i] = heap.xMalloc(90);
    Fill(blocks[i], 90, 200);
  }
  for (int i = 1; i < 200; i += 2) EXPECT_TRUE(Holds(blocks[i], 100, static_cast<unsigned char>(i))) << i;
  for (void* block : blocks) heap.xFree(block);
}

TEST(EngineHeap, BlocksCrossThreadsAndOutliveTheThreadThatMadeThem) {
  std::vector<void*> made;
  std::thread maker([&] {
    for (int i = 0; i < 1000; ++i) made.push_back(heap.xMalloc(64 + i % 3000));
    // Kept by the ending thread's lists, then freed with them.
    for (int i = 0; i < 500; ++i) heap.xFree(made[i]);
  });
  maker.join();
  for (size_t i = 500; i < made.size(); ++i) {
    Fill(made[i], 64, 1);
    heap.xFree(made[i]);
  }
  std::thread other([] {
    void* block = heap.xMalloc(300);
    Fill(block, 300, 3);
    EXPECT_TRUE(Holds(block, 300, 3));
    heap.xFree(block);
  });
  other.join();
}

// The program opens a library another process made: the look into the file is its first connection
// of the engine. The engine's memory is set up before it, so that the blocks each statement frees are
// kept for the next one and do not go back to the process heap.
TEST(EngineHeap, AProcessWhoseFirstConnectionLooksIntoALibraryKeepsTheEnginesBlocks) {
  QTemporaryDir dir;
  QProcess init;
  init.start(QStringLiteral(DMSIM_TOOL), {QStringLiteral("init"), dir.path() + QStringLiteral("/library")});
  ASSERT_TRUE(init.waitForFinished(60000));
  ASSERT_EQ(init.exitCode(), 0) << init.readAllStandardError().toStdString();
  QProcess worker;
  worker.start(QStringLiteral(DMSIM_ENGINE_MEMORY_WORKER),
               {dir.path() + QStringLiteral("/library/session.ini"), QStringLiteral("MAINLIB")});
  ASSERT_TRUE(worker.waitForFinished(60000));
  ASSERT_EQ(worker.exitCode(), 0) << worker.readAllStandardError().toStdString();
  EXPECT_GT(worker.readAllStandardOutput().trimmed().toLongLong(), 0);
}

}  // namespace
}  // namespace amb::dmsim
