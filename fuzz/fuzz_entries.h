#pragma once

#include <cstddef>
#include <cstdint>

// One entry per outside input the program or its portal reads. libFuzzer calls them through
// libfuzzer_main.cpp; the replay test calls them with the kept inputs. Each returns 0 and aborts when an
// input breaks a property that must hold for any input.
int fuzzM3u(const uint8_t *data, size_t size);
int fuzzPortalEnvelope(const uint8_t *data, size_t size);
int fuzzStoreFile(const uint8_t *data, size_t size);
int fuzzProviderRecords(const uint8_t *data, size_t size);
int fuzzPortalRequests(const uint8_t *data, size_t size);
int fuzzXmltv(const uint8_t *data, size_t size);
