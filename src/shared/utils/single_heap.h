#pragma once

#include <malloc.h>

// glibc gives each thread that allocates its own heap ("arena"); a worker that builds 100,000 records
// then grows a fresh heap in small mapped steps and ran four times slower than the same work on the main
// thread. With one arena every thread takes from the main heap; the few threads that allocate at the same
// time wait on its lock only briefly. Called first thing in main, before any thread starts.
inline void useOneMallocArena()
{
    mallopt(M_ARENA_MAX, 1);
}
