#pragma once
// How the process keeps the memory it allocates.

namespace ok {

// Every thread allocates from the one heap. The C library gives each thread that allocates at the same
// moment as another a heap of its own and keeps it for the life of the process, so the start-up
// workers (pictures, clips) and the GL driver's threads would each leave megabytes behind that the
// main thread cannot reuse. Call before any thread starts.
void shareOneHeap();

} // namespace ok
