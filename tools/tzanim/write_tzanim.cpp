/*
 * Serialises animation tracks through dw5::Dw5Writer: a version and a track count, then each
 * track's name, key count and keys. The version alone chooses the key layout, a matrix built by
 * keyToMatrix or the raw rotation, translation and scale.
 */
#include "tools/tzanim/write_tzanim.h"

namespace tzanim {

mat44f keyToMatrix(const AnimationKey& key) {
    const float x = key.rotation.x, y = key.rotation.y, z = key.rotation.z, w = key.rotation.w;
    // The rows are the transposed column-vector rotation matrix, so they suit row vectors.
    const float rows[3][3] = {
        {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
        {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
        {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)},
    };
    const float scale[3] = {key.scale.x, key.scale.y, key.scale.z};
    mat44f m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m(r, c) = rows[r][c] * scale[r];
    m.setTranslation(key.translation);
    // Set explicitly so the matrix is affine with translation in row 3.
    m(3, 3) = 1;
    return m;
}

void writeTrack(dw5::Dw5Writer& out, const AnimationTrack& track, int version) {
    out.string(track.name);
    out.int32(static_cast<int32_t>(track.keys.size()));
    for (const AnimationKey& key : track.keys) {
        // The key count written just before lets a reader know how many keys follow, whatever
        // their layout.
        if (version < 2) {
            out.matrix(keyToMatrix(key));
        } else {
            out.vec4(key.rotation);
            out.vec3(key.translation);
            out.vec3(key.scale);
        }
    }
}

std::vector<uint8_t> writeTzanim(const std::vector<AnimationTrack>& tracks, int version) {
    dw5::Dw5Writer out;
    out.int32(version);
    out.int32(static_cast<int32_t>(tracks.size()));
    for (const AnimationTrack& track : tracks) writeTrack(out, track, version);
    return out.take();
}

bool writeTzanimFile(const std::filesystem::path& path, const std::vector<AnimationTrack>& tracks, int version) {
    return dw5::writeBytesToFile(path, writeTzanim(tracks, version));
}

}  // namespace tzanim
