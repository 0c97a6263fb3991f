#pragma once
// The library engine's memory, kept apart from the program's heap.

#include <cstddef>

struct sqlite3;
struct sqlite3_mem_methods;

namespace amb::dmsim {

// Has the engine take its memory through blocks of its own: freed blocks of a size class are kept
// per thread for the engine's next allocation of that class, a bounded number of them. On a real
// library the engine is a server with its own memory, so the program's allocations and frees must
// not decide what the engine's allocations cost. Takes effect only before the engine's first use;
// false when the engine was in use already (it then keeps the process heap).
bool KeepEngineHeapApart();

// Opens a connection of the engine as sqlite3_open_v2 does, the engine's memory set up first. SQLite
// takes that set-up only before its first use in the process, and the first connection may be any of
// the simulator's (a look into a file before it is opened as a library, say): every connection the
// simulator opens goes through here.
int OpenEngineConnection(const char* filename, sqlite3** db, int flags);

// The bytes of freed blocks this thread keeps for the engine: the engine's memory, though not in use.
size_t EngineBlocksKeptByThisThread();

// The allocator KeepEngineHeapApart gives the engine.
const sqlite3_mem_methods& EngineHeapMethods();

}  // namespace amb::dmsim
