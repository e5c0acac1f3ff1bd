#include "fuzz_entries.h"

// Each fuzz executable is this file built with MIRELO_FUZZ_ENTRY naming its entry.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return MIRELO_FUZZ_ENTRY(data, size);
}
