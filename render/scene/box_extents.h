#pragma once
// An axis-aligned box in world units.

struct BoxExtents {
    float maxZ = 0, minZ = 0, minX = 0, maxX = 0, maxY = 0, minY = 0;
};
