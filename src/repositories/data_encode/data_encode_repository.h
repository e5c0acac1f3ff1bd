#pragma once

// The scrambled envelope of the device portal protocol.
class DataEncodeRepository {
public:
    DataEncodeRepository() = default;
};
