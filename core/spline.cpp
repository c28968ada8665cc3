/*
 * Points enter through addPoint, one by one or from loadCSV, each carrying the running length up
 * to it. transform moves them without touching the lengths, and every change calls the
 * pointsChanged hook. getPointAt samples linearly, using wrapIndex to reach the closing segment of
 * a closed path.
 */
#include "core/spline.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

#include "platform/os/files.h"
#include "platform/os/print.h"

void Spline::clear() {
    points.clear();
    totalLength = 0;
    pointsChanged();
}

void Spline::addPoint(const vec3f& p, int tag) {
    if (!points.empty())
        totalLength += (p - points.back().pos).length();
    else
        totalLength = 0;
    points.push_back(SplinePoint{p, totalLength, tag});
    pointsChanged();
}

void Spline::transform(const mat44f& m) {
    // After a scaling or skewing matrix, the stored lengths no longer match the new positions.
    for (SplinePoint& p : points) p.pos = transformPoint(p.pos, m);
    pointsChanged();
}

bool Spline::isClosed() const {
    if (points.size() < 2) return false;
    return (points.back().pos - points.front().pos).length() <= kClosedDistance;
}

int Spline::clampIndex(int k) const {
    const int n = int(points.size());
    if (k < 0 || n == 0) return 0;
    return k >= n ? n - 1 : k;
}

int Spline::wrapIndex(int k) const {
    if (!isClosed()) return clampIndex(k);
    const int n = int(points.size());
    // % keeps k's sign, so -1 on 5 points gives -1, corrected to 4. isClosed guarantees at least 2
    // points here.
    const int r = k % n;
    return r < 0 ? r + n : r;
}

vec3f Spline::getPointAt(float t) const {
    const int n = int(points.size());
    if (n == 0) return vec3f();
    if (n == 1) return points[0].pos;
    if (!(t > 0)) t = 0;  // also NaN
    if (t > 1) t = 1;
    // Keeps t = 1 inside the last segment. With 3 open points, t = 1 gives s = 1.998, i = 1 and f
    // = 0.998, so the end point itself is never returned.
    t *= 0.999f;
    const int segments = isClosed() ? n : n - 1;
    const float s = t * float(segments);
    int i = int(s);
    if (i > segments - 1) i = segments - 1;
    const float f = s - float(i);
    const vec3f& a = points[i].pos;
    const vec3f& b = points[wrapIndex(i + 1)].pos;
    return a + (b - a) * f;
}

namespace {
// One wide character per byte, as a wide scan of a narrow text file sees it.
std::wstring widen(const std::string& bytes, std::size_t begin, std::size_t end) {
    std::wstring w;
    w.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) w.push_back(wchar_t(static_cast<unsigned char>(bytes[i])));
    return w;
}
}  // namespace

void Spline::loadCSV(const std::wstring& path) {
    os::print("LOADING CSV: %S\n", path.c_str());
    std::FILE* f = os::openFile(path, "rb");
    if (!f) return;
    std::string bytes;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed || bytes.empty()) return;

    // Lines end at LF; text after the last LF (empty when the file ends with one) is a line too,
    // and like every line it adds a point, repeating the previous values where it gives none.
    const std::size_t firstEnd = bytes.find('\n');
    // Only the first line decides the format. swscanf stops at the first mismatch, so a later "1 2
    // 3" under the comma format sets x only.
    const bool commas = bytes.find(',', 0) < (firstEnd == std::string::npos ? bytes.size() : firstEnd);
    const wchar_t* format = commas ? L"%f,%f,%f" : L"%f %f %f";

    float x = 0, y = 0, z = 0;
    std::size_t begin = 0;
    for (;;) {
        std::size_t end = bytes.find('\n', begin);
        const bool last = end == std::string::npos;
        if (last) end = bytes.size();
        const std::wstring line = widen(bytes, begin, end);
        // The count is not checked, so a blank line, such as the one after a final LF, repeats the
        // previous point. "1,2,3\n" gives two equal points and a zero-length segment.
        std::swscanf(line.c_str(), format, &x, &y, &z);
        addPoint(vec3f(x, y, z), 0);
        if (last) break;
        begin = end + 1;
    }
}
