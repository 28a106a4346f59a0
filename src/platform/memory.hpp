#pragma once
// How the process keeps the memory it allocates, and the code it has mapped.
#include <cstddef>

namespace ok {

// Every thread allocates from the one heap. The C library gives each thread that allocates at the same
// moment as another a heap of its own and keeps it for the life of the process, so the start-up
// workers (pictures, clips) and the GL driver's threads would each leave megabytes behind that the
// main thread cannot reuse. Call before any thread starts.
void shareOneHeap();

// Unmaps the pages of the libraries' code mapped so far. Starting a library (its initialisers, and
// the kernel mapping in the cached pages around each one run) maps in most of it: the GL driver's
// shader compiler alone is about 45 MB, of which a frame runs little. Code pages are read-only
// copies of the files, still in the system's file cache: one run again is mapped back on its first
// touch. Mappings with pages of their own (written to, so no longer the file's) are left alone.
void releaseCodePages();

// The process's resident memory now, in bytes (0 where the system does not say).
size_t residentBytes();

} // namespace ok
