#pragma once

#include <cstdio>
#include <cstdlib>

// A broken property: say which and abort, so that libFuzzer keeps the input and the replay test fails.
#define FUZZ_CHECK(condition)                                                                          \
    do {                                                                                               \
        if (!(condition)) {                                                                            \
            std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                              \
        }                                                                                              \
    } while (false)
