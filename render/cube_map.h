#pragma once
// An environment cube-map target.
#include <cstdint>

struct vrxCubeTarget;

class CubeMap {
public:
    // kind 1: RGBA16F faces, otherwise RGBA8.
    CubeMap(int32_t size, int32_t kind, int32_t mipLevels);
    virtual ~CubeMap();
    CubeMap(const CubeMap&) = delete;
    CubeMap& operator=(const CubeMap&) = delete;

    void bind(int32_t slot);
    void bindFace(int32_t face);
    // Effective only with face -1.
    void generateMips(int32_t face);

    vrxCubeTarget* target = nullptr;   // owned
};
