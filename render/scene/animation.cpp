/*
 * Reads keyframe tracks from a binary file through ByteStream, turning version-1 matrices into
 * rotation, translation and scale keys. loadAnimation fills a track list. Animation copies each
 * track's keys into one binding per node with that name. setPosition picks two neighbouring keys,
 * interpolates between them, rebuilds a matrix and writes it to active nodes.
 */
#include "render/scene/animation.h"

#include <cmath>
#include <cstring>

#include "platform/math/xmath.h"
#include "platform/os/print.h"
#include "render/scene/byte_stream.h"
#include "render/scene/node.h"

namespace {

// A version-1 key is a 4x4 float matrix of 16 x 4 bytes.
constexpr size_t kMatrixBytes = 64;

// The classic branch-on-largest-diagonal conversion of a rotation basis to a quaternion, applied
// to the rows as they are (a scale in them only scales the result).
xm::Quat quaternionOfBasis(const mat44f& m) {
    const float r00 = m(0, 0), r01 = m(0, 1), r02 = m(0, 2);
    const float r10 = m(1, 0), r11 = m(1, 1), r12 = m(1, 2);
    const float r20 = m(2, 0), r21 = m(2, 1), r22 = m(2, 2);
    float q[4];
    float four;
    if (r22 <= 0) {
        const float dif10 = r11 - r00;
        const float omr22 = 1 - r22;
        if (dif10 <= 0) {
            four = omr22 - dif10;
            q[0] = four; q[1] = r01 + r10; q[2] = r02 + r20; q[3] = r12 - r21;
        } else {
            four = omr22 + dif10;
            q[0] = r01 + r10; q[1] = four; q[2] = r12 + r21; q[3] = r20 - r02;
        }
    } else {
        const float sum10 = r11 + r00;
        const float opr22 = 1 + r22;
        if (sum10 <= 0) {
            four = opr22 - sum10;
            q[0] = r02 + r20; q[1] = r12 + r21; q[2] = four; q[3] = r01 - r10;
        } else {
            // For the identity, four = 2 + 2 = 4 and q = (0, 0, 0, 4); the scale 0.5 / sqrt(4) =
            // 0.25 then gives (0, 0, 0, 1).
            four = opr22 + sum10;
            q[0] = r12 - r21; q[1] = r20 - r02; q[2] = r01 - r10; q[3] = four;
        }
    }
    const float scale = four > 0 ? 0.5f / std::sqrt(four) : 0.0f;
    return {q[0] * scale, q[1] * scale, q[2] * scale, q[3] * scale};
}

bool readKeys(ByteStream& in, int version, int32_t keyCount, std::vector<AnimationKey>& keys) {
    const size_t keySize = version >= 2 ? sizeof(AnimationKey) : kMatrixBytes;
    // Checked before resize, so a negative or oversized count fails without allocating, and the
    // unchecked reads below cannot run past the end.
    if (!in.fits(keyCount, keySize)) return false;
    keys.resize(static_cast<size_t>(keyCount));
    for (AnimationKey& key : keys) {
        if (version >= 2) {
            // The record is copied straight into the struct's memory, so the file's bytes must
            // follow AnimationKey's 40-byte layout.
            in.readBytes(&key, sizeof key);
        } else {
            mat44f m;
            in.readBytes(m.m, kMatrixBytes);
            key = keyFromMatrix(m);
        }
    }
    return true;
}

bool differsFromFirst(const std::vector<AnimationKey>& keys) {
    // An empty list never reaches keys.front() and counts as unchanged; the comparison is
    // bytewise, so 0.0 and -0.0 differ.
    for (const AnimationKey& key : keys)
        if (std::memcmp(&key, &keys.front(), sizeof key) != 0) return true;
    return false;
}

}  // namespace

AnimationKey keyFromMatrix(const mat44f& m) {
    AnimationKey key;
    key.translation = m.getTranslation();
    key.scale = {rowLength(m, 0), rowLength(m, 1), rowLength(m, 2)};
    const xm::Quat q = quaternionOfBasis(m);
    const float lengthSq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // A zero quaternion from a degenerate basis leaves the rotation the key was constructed with.
    if (lengthSq > 0) {
        const float inv = 1.0f / std::sqrt(lengthSq);
        key.rotation = {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
    }
    return key;
}

void loadAnimation(std::vector<AnimationTrack>& tracks, const std::wstring& path) {
    os::print("LOADING ANIMATION: %S\n", path.c_str());
    ByteStream in;
    const bool opened = in.open(path);
    // If open failed the stream is empty, so this read fails and version 1 is what gets printed.
    int32_t version = 1;
    in.readInt32(version);
    os::print("VERSION: %d\n", version);
    if (!opened) return;

    int32_t trackCount = 0;
    if (!in.readInt32(trackCount)) {
        os::print("ERROR: animation %S has no track count\n", path.c_str());
        return;
    }
    // Every track needs at least its name length and key count.
    if (!in.fits(trackCount, 8)) {
        os::print("ERROR: animation %S track count %d does not fit the file\n", path.c_str(), trackCount);
        return;
    }
    for (int32_t i = 0; i < trackCount; ++i) {
        AnimationTrack track;
        int32_t keyCount = 0;
        if (!in.readNarrowString(track.name) || !in.readInt32(keyCount)) {
            os::print("ERROR: animation %S track %d is cut short\n", path.c_str(), i);
            return;
        }
        if (!readKeys(in, version, keyCount, track.keys)) {
            os::print("ERROR: animation %S track %S key count %d does not fit the file\n", path.c_str(),
                      track.name.c_str(), keyCount);
            return;
        }
        track.animated = differsFromFirst(track.keys);
        tracks.push_back(std::move(track));
    }
}

Animation::Animation(const std::vector<AnimationTrack>& tracks, Node* root, bool onlyAnimated) {
    if (!root) return;
    for (const AnimationTrack& track : tracks) {
        if (track.keys.empty()) continue;
        if (onlyAnimated && !track.animated) continue;
        std::vector<Node*> nodes;
        root->findAll(track.name, nodes);
        // Each matching node gets its own copy of the track's keys, enabled, with a default matrix
        // until setPosition runs.
        for (Node* node : nodes) bindings.push_back({node, track.keys, mat44f(), true});
    }
}

void Animation::setPosition(float p, bool force) {
    if (bindings.empty()) return;
    // fmax returns the other argument for NaN, so a NaN position becomes 0.
    p = std::fmin(std::fmax(p, 0.0f), 1.0f);
    // position starts at -1, so the first call always computes.
    if (p == position && !force) return;

    for (AnimationBinding& binding : bindings) {
        if (!binding.enabled || binding.keys.empty()) continue;
        // The index runs over n x p, so the last key is reached at (n - 1) / n and held.
        const int n = static_cast<int>(binding.keys.size());
        const float f = static_cast<float>(n) * p;
        int a = static_cast<int>(f);
        int b = a + 1;
        float t = std::fmin(std::fmax(f - static_cast<float>(a), 0.0f), 1.0f);
        // With n = 4, p = 0.6 gives f = 2.4, so keys 2 and 3 at t = 0.4; p = 0.8 gives f = 3.2,
        // which is clamped to key 3 alone.
        if (a >= n - 1) {
            a = b = n - 1;
            t = 0;
        }
        // At 0 the pose is exactly key 0, since t is 0.
        if (p <= 0) {
            a = 0;
            b = n > 1 ? 1 : 0;
            t = 0;
        }
        const AnimationKey& k0 = binding.keys[static_cast<size_t>(a)];
        const AnimationKey& k1 = binding.keys[static_cast<size_t>(b)];

        const xm::Quat q = xm::slerp({k0.rotation.x, k0.rotation.y, k0.rotation.z, k0.rotation.w},
                                     {k1.rotation.x, k1.rotation.y, k1.rotation.z, k1.rotation.w}, t);
        mat44f r;
        xm::matrixFromQuaternion(q, r.m);
        const vec3f translation = k0.translation + (k1.translation - k0.translation) * t;
        const vec3f scale = k0.scale + (k1.scale - k0.scale) * t;
        const float scales[3] = {scale.x, scale.y, scale.z};
        // Each row of the slerped rotation is brought to unit length, skipped for a zero row, then
        // multiplied by that row's interpolated scale.
        for (int row = 0; row < 3; ++row) {
            const float length = rowLength(r, row);
            for (int c = 0; c < 3; ++c) {
                if (length != 0) r(row, c) /= length;
                r(row, c) *= scales[row];
            }
        }
        r(3, 0) = translation.x;
        r(3, 1) = translation.y;
        r(3, 2) = translation.z;
        r(3, 3) = 1;
        binding.matrix = r;
        // binding.matrix is updated for inactive nodes too; only active nodes receive it.
        if (binding.node->active) binding.node->matrix = r;
    }
    // Stored even if every binding was disabled, so the same p then returns early unless forced.
    position = p;
}
