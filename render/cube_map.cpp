/*
 * Owns a device cube target for its whole lifetime and forwards binding, face selection and mip
 * generation to the device calls.
 */
#include "render/cube_map.h"

#include "render/device/vrx_render_target.h"

CubeMap::CubeMap(int32_t size, int32_t kind, int32_t mipLevels) : target(vrxCreateCubeTarget(size, kind, mipLevels)) {}
CubeMap::~CubeMap() { vrxFreeCubeTarget(target); }
void CubeMap::bind(int32_t slot) { vrxSetCubeTexture(target, slot); }
void CubeMap::bindFace(int32_t face) { vrxBindCubeFace(target, face); }
void CubeMap::generateMips(int32_t face) { vrxGenerateCubeMips(target, face); }
