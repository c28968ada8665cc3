#pragma once
// Readable vectors in test failure messages.
#include <ostream>

#include "core/vectors.h"

inline void PrintTo(const vec3f& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
