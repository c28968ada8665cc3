/*
 * Tests the path types. Spline keeps SplinePoint positions with running lengths and tags, says
 * whether a path is closed, wraps or clamps indices and samples a point along the points; loadCSV
 * appends points read from a text file. InterpolatingSpline adds a type that picks one of several
 * curves through the same points, and computeLengths, which measures along that curve. The
 * natural-cubic type caches a CubicSpline, and every change to the points must drop the cache.
 * CubicSpline fits a natural cubic to parameter and value pairs, and Curve holds one. Results are
 * checked against fractions worked by hand and against an independent double-precision natural
 * spline.
 */
#include "core/spline.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/cubic_spline.h"
#include "core/curve.h"
#include "core/interpolating_spline.h"
#include "print_vec.h"

namespace {

// what labels the failure message when one call checks several points.
void expectVecNear(const vec3f& a, const vec3f& b, float tol, const std::string& what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// A fresh folder for the CSV files of one test, removed with its files at the end.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp fills in the X's in place, so the pattern must be a writable array rather than a
        // literal.
        char pattern[] = "/tmp/spline_test_XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made) path = made;
    }
    ~TempFolder() {
        // Only files made through write are removed; rmdir then removes the folder only if nothing
        // else was put in it.
        for (const std::string& f : files) std::remove(f.c_str());
        rmdir(path.c_str());
    }
    std::wstring write(const std::string& name, const std::string& content) {
        const std::string full = path + "/" + name;
        std::FILE* f = std::fopen(full.c_str(), "wb");
        if (f) {
            std::fwrite(content.data(), 1, content.size(), f);
            std::fclose(f);
        }
        files.push_back(full);
        // The name is widened byte by byte, which keeps the ASCII paths used here unchanged.
        return std::wstring(full.begin(), full.end());
    }
    std::string path;

private:
    std::vector<std::string> files;
};

std::vector<vec3f> positions(const Spline& s) {
    std::vector<vec3f> out;
    for (const SplinePoint& p : s.points) out.push_back(p.pos);
    return out;
}

}  // namespace

// --- Spline -----------------------------------------------------------------------------------

TEST(Spline, StartsEmpty) {
    Spline s;
    EXPECT_EQ(s.getPointCount(), 0);
    EXPECT_EQ(s.getLength(), 0);
    EXPECT_FALSE(s.closed);
    EXPECT_FALSE(s.isClosed());
}

TEST(Spline, AddPointExtendsTheRunningLength) {
    Spline s;
    // (0, 0, 0) to (3, 4, 0) adds 5; the third point coincides with the second and adds 0, and its
    // tag 7 is stored.
    s.addPoint(vec3f(0, 0, 0), 0);
    s.addPoint(vec3f(3, 4, 0), 0);
    s.addPoint(vec3f(3, 4, 0), 7);  // coincides: + 0
    ASSERT_EQ(s.getPointCount(), 3);
    EXPECT_EQ(s.points[0].cumulativeLength, 0);
    EXPECT_EQ(s.points[1].cumulativeLength, 5);
    EXPECT_EQ(s.points[2].cumulativeLength, 5);
    EXPECT_EQ(s.points[2].tag, 7);
    EXPECT_EQ(s.totalLength, 5);
    EXPECT_EQ(s.getLength(), 5);
}

TEST(Spline, ClearEmptiesAndResetsTheLength) {
    Spline s;
    s.addPoint(vec3f(0, 0, 0));
    s.addPoint(vec3f(0, 0, 9));
    // After clear the next point starts again at length 0 instead of continuing from 9.
    s.clear();
    EXPECT_EQ(s.getPointCount(), 0);
    EXPECT_EQ(s.totalLength, 0);
    s.addPoint(vec3f(1, 1, 1));
    EXPECT_EQ(s.points[0].cumulativeLength, 0);
}

// isClosed compares the first and last points: 75 apart counts as closed, 75.01 as open, and one
// point is never closed.
TEST(Spline, ClosedAtSeventyFiveUnitsOpenBeyond) {
    Spline s;
    s.addPoint(vec3f(0, 0, 0));
    EXPECT_FALSE(s.isClosed());  // one point
    s.addPoint(vec3f(75, 0, 0));
    EXPECT_TRUE(s.isClosed());
    Spline t;
    t.addPoint(vec3f(0, 0, 0));
    t.addPoint(vec3f(75.01f, 0, 0));
    EXPECT_FALSE(t.isClosed());
    Spline same;
    same.addPoint(vec3f(5, 5, 5));
    same.addPoint(vec3f(500, 5, 5));
    same.addPoint(vec3f(5, 5, 5));
    EXPECT_TRUE(same.isClosed());
    EXPECT_FALSE(same.closed);  // only computeLengths sets the field
}

TEST(Spline, WrapIndexWrapsOnClosedPathsAndClampsOnOpenOnes) {
    Spline closed;
    // Points one unit apart keep the last within 75 of the first, so the path is closed and
    // indices wrap modulo 5: -1 gives 4, 5 gives 0, 6 gives 1.
    for (int i = 0; i < 5; ++i) closed.addPoint(vec3f(float(i), 0, 0));
    ASSERT_TRUE(closed.isClosed());
    EXPECT_EQ(closed.wrapIndex(-1), 4);
    EXPECT_EQ(closed.wrapIndex(5), 0);
    EXPECT_EQ(closed.wrapIndex(6), 1);
    EXPECT_EQ(closed.wrapIndex(2), 2);
    Spline open;
    // At spacing 100 the last point is 400 from the first, so the path is open and indices clamp
    // to 0..4; an empty path gives 0.
    for (int i = 0; i < 5; ++i) open.addPoint(vec3f(float(i) * 100, 0, 0));
    ASSERT_FALSE(open.isClosed());
    EXPECT_EQ(open.wrapIndex(-1), 0);
    EXPECT_EQ(open.wrapIndex(5), 4);
    EXPECT_EQ(open.wrapIndex(3), 3);
    EXPECT_EQ(open.clampIndex(-3), 0);
    EXPECT_EQ(open.clampIndex(9), 4);
    Spline empty;
    EXPECT_EQ(empty.wrapIndex(3), 0);
}

TEST(Spline, TransformMovesThePointsAndKeepsTheLengths) {
    Spline s;
    s.addPoint(vec3f(0, 0, 0));
    s.addPoint(vec3f(3, 4, 0));
    mat44f m;
    m.loadIdentity();
    m(0, 0) = 2;  // x doubles
    m.setTranslation(vec3f(10, 20, 30));
    // Positions move, but the stored lengths do not: the doubled segment now runs from (10, 20) to
    // (16, 24), sqrt(52) long, yet still reads 5.
    s.transform(m);
    EXPECT_EQ(s.points[0].pos, vec3f(10, 20, 30));
    EXPECT_EQ(s.points[1].pos, vec3f(16, 24, 30));
    EXPECT_EQ(s.points[1].cumulativeLength, 5);
    EXPECT_EQ(s.totalLength, 5);
}

TEST(Spline, GetPointAtOnFewPoints) {
    Spline s;
    // With no points the result is the origin; with one point every t gives that point.
    EXPECT_EQ(s.getPointAt(0.5f), vec3f(0, 0, 0));
    s.addPoint(vec3f(1, 2, 3));
    EXPECT_EQ(s.getPointAt(0), vec3f(1, 2, 3));
    EXPECT_EQ(s.getPointAt(0.7f), vec3f(1, 2, 3));
    EXPECT_EQ(s.getPointAt(1), vec3f(1, 2, 3));
}

TEST(Spline, GetPointAtRunsAlongAnOpenPath) {
    Spline s;
    s.addPoint(vec3f(0, 0, 0));
    s.addPoint(vec3f(100, 0, 0));
    s.addPoint(vec3f(100, 100, 0));
    EXPECT_EQ(s.getPointAt(0), vec3f(0, 0, 0));
    EXPECT_EQ(s.getPointAt(-3), vec3f(0, 0, 0));
    // Total length 200, and t*0.999 of it is walked: 0.25 gives 49.95; 0.75 gives 149.85, which is
    // 49.85 up the second leg; 1 gives 199.8. t below 0 or above 1 is clamped.
    expectVecNear(s.getPointAt(0.25f), vec3f(49.95f, 0, 0), 1e-3f);
    expectVecNear(s.getPointAt(0.5f), vec3f(99.9f, 0, 0), 1e-3f);
    expectVecNear(s.getPointAt(0.75f), vec3f(100, 49.85f, 0), 1e-3f);
    // t is scaled by 0.999: the end is approached, never reached.
    expectVecNear(s.getPointAt(1), vec3f(100, 99.8f, 0), 1e-3f);
    EXPECT_EQ(s.getPointAt(5), s.getPointAt(1));
    // Monotonic along the path.
    float last = -1;
    // On this L-shaped path x + y equals the distance walked, so it must never decrease.
    for (int k = 0; k <= 100; ++k) {
        const vec3f p = s.getPointAt(k / 100.0f);
        const float along = p.x + p.y;
        EXPECT_GE(along, last);
        last = along;
    }
}

// The last point is 10 from the first, so the path is closed and the closing side counts: the
// total is 40.
TEST(Spline, GetPointAtOnAClosedPathIncludesTheClosingSegment) {
    Spline s;
    s.addPoint(vec3f(0, 0, 0));
    s.addPoint(vec3f(10, 0, 0));
    s.addPoint(vec3f(10, 10, 0));
    s.addPoint(vec3f(0, 10, 0));
    ASSERT_TRUE(s.isClosed());
    // 0.25*0.999*40 = 9.99 along the first side; at t 1, 39.96 lies 9.96 along the closing side
    // from (0, 10) to (0, 0), which gives y 0.04.
    expectVecNear(s.getPointAt(0.25f), vec3f(9.99f, 0, 0), 1e-3f);
    // Near t 1 the point is on the way back from the last point to the first.
    expectVecNear(s.getPointAt(1), vec3f(0, 0.04f, 0), 1e-3f);
}

// --- CSV ----------------------------------------------------------------------------------------

TEST(SplineCsv, CommaFormatAllowsBlanksAfterTheCommas) {
    TempFolder dir;
    Spline s;
    // Blanks and a tab after the commas are allowed, and -1.5e2, .5 and +3 read as numbers; the
    // second point lies sqrt(9 + 9 + 9) from the first.
    s.loadCSV(dir.write("a.csv", "1,2,3\n4, 5,\t6\n-1.5e2,.5,+3"));
    const std::vector<vec3f> expected = {{1, 2, 3}, {4, 5, 6}, {-150, 0.5f, 3}};
    EXPECT_EQ(positions(s), expected);
    EXPECT_EQ(s.points[0].cumulativeLength, 0);
    EXPECT_FLOAT_EQ(s.points[1].cumulativeLength, std::sqrt(27.0f));
}

TEST(SplineCsv, CommaFormatNeedsTheCommaRightAfterTheNumber) {
    TempFolder dir;
    Spline s;
    // In "7 ,8,9" the blank before the comma ends that line's reading after 7, so y and z keep the
    // previous point's 2 and 3.
    s.loadCSV(dir.write("b.csv", "1,2,3\n7 ,8,9\n4,5,6"));
    const std::vector<vec3f> expected = {{1, 2, 3}, {7, 2, 3}, {4, 5, 6}};
    EXPECT_EQ(positions(s), expected);
}

TEST(SplineCsv, FirstLineWithoutCommaMakesTheWholeFileBlankSeparated) {
    TempFolder dir;
    Spline s;
    // The first line has no comma, so every line is read as blank-separated; "4,5,6" then yields
    // only 4 and keeps 2 and 3 from before.
    s.loadCSV(dir.write("c.csv", "1 2 3\n4,5,6\n7\t8   9"));
    const std::vector<vec3f> expected = {{1, 2, 3}, {4, 2, 3}, {7, 8, 9}};
    EXPECT_EQ(positions(s), expected);
}

TEST(SplineCsv, TrailingLineFeedRepeatsTheLastPoint) {
    TempFolder dir;
    Spline s;
    // The final line feed leaves an empty last line that repeats the previous point, adding 0 to
    // the length; CR LF endings behave the same.
    s.loadCSV(dir.write("d.csv", "1 2 3\n4 2 3\n"));
    const std::vector<vec3f> expected = {{1, 2, 3}, {4, 2, 3}, {4, 2, 3}};
    EXPECT_EQ(positions(s), expected);
    EXPECT_EQ(s.points[1].cumulativeLength, 3);
    EXPECT_EQ(s.points[2].cumulativeLength, 3);
    EXPECT_EQ(s.totalLength, 3);

    Spline crlf;
    crlf.loadCSV(dir.write("e.csv", "1,2,3\r\n4,5,6\r\n"));
    const std::vector<vec3f> expected2 = {{1, 2, 3}, {4, 5, 6}, {4, 5, 6}};
    EXPECT_EQ(positions(crlf), expected2);
}

TEST(SplineCsv, MissingCoordinatesOfTheFirstLineReadAsZero) {
    TempFolder dir;
    Spline s;
    // Coordinates a line lacks come from the previous point, and before the first point they are
    // zero: "5" gives (5, 0, 0) and "9" gives (9, 2, 3). A text header reads as all zeros and adds
    // a point at the origin.
    s.loadCSV(dir.write("f.csv", "5\n1 2 3\n9"));
    const std::vector<vec3f> expected = {{5, 0, 0}, {1, 2, 3}, {9, 2, 3}};
    EXPECT_EQ(positions(s), expected);
    Spline t;
    t.loadCSV(dir.write("g.csv", "x,y,z\n1,2,3"));
    const std::vector<vec3f> expected2 = {{0, 0, 0}, {1, 2, 3}};
    EXPECT_EQ(positions(t), expected2);
}

TEST(SplineCsv, AppendsToThePointsAlreadyThere) {
    TempFolder dir;
    Spline s;
    s.addPoint(vec3f(0, 0, 0));
    // Loading appends, and the running length goes on from the point already there: 0 + 10.
    s.loadCSV(dir.write("h.csv", "0 0 10"));
    ASSERT_EQ(s.getPointCount(), 2);
    EXPECT_EQ(s.points[1].cumulativeLength, 10);
}

TEST(SplineCsv, EmptyOrMissingFileAddsNoPointButPrintsTheLine) {
    TempFolder dir;
    Spline s;
    s.loadCSV(dir.write("empty.csv", ""));
    EXPECT_EQ(s.getPointCount(), 0);

    // The é in the wide path appears in the printed line as the UTF-8 bytes C3 A9.
    const std::wstring missing = std::wstring(dir.path.begin(), dir.path.end()) + L"/n\u00e9ant.csv";
    testing::internal::CaptureStdout();
    s.loadCSV(missing);
    // Flushed before reading the captured text so that no buffered part of the line is missed.
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "LOADING CSV: " + dir.path + "/n\xc3\xa9" "ant.csv\n");
    EXPECT_EQ(s.getPointCount(), 0);
}

// --- InterpolatingSpline ----------------------------------------------------------------------

namespace {

// Five points with running lengths set by hand to 0, 1, 2, 3, 4 of 4, so t_k = k / 4; the last
// point is far from the first (open path).
InterpolatingSpline table(int type) {
    InterpolatingSpline s;
    s.addPoints({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {12, 4, 0}, {80, 8, 0}});
    // With running lengths 0..4 over a total of 4, point k sits at parameter k / 4, so each
    // segment spans 0.25 of t.
    for (int k = 0; k < 5; ++k) s.points[k].cumulativeLength = float(k);
    s.totalLength = 4;
    s.type = type;
    return s;
}

}  // namespace

TEST(InterpolatingSpline, StartsEmptyWithCatmullRom) {
    InterpolatingSpline s;
    // The default type is 2; typeNames is indexed by type, with 0, 4 and 5 checked here.
    EXPECT_EQ(s.type, 2);
    EXPECT_EQ(s.getPointCount(), 0);
    EXPECT_FALSE(s.cubicBuilt);
    EXPECT_STREQ(InterpolatingSpline::typeNames[0], L"eLinear");
    EXPECT_STREQ(InterpolatingSpline::typeNames[4], L"eNThBezier");
    EXPECT_STREQ(InterpolatingSpline::typeNames[5], L"eCubicSplines");
}

TEST(InterpolatingSpline, SixKindsAtOnePlace) {
    // t 0.375: segment 1 at u 0.5 (linear, Catmull-Rom, B-spline); group 0 at 0.5 (Bezier); the
    // raw t over all five points (one Bezier); the natural cubic through (k / 4, P_k), in fractions.
    struct Case {
        int type;
        vec3f expected;
    };
    // For t 0.375 on segment 1 at u 0.5, linear gives the midpoint of (4, 0) and (4, 4).
    // Catmull-Rom on P0..P3 gives x = 0.5*(8 + 2 - 4 + 1.5) = 3.75. The uniform B-spline weights
    // 1/48, 23/48, 23/48, 1/48 give x = (92 + 92 + 12)/48 = 4.0833. Type 7 gives the origin.
    const Case cases[] = {
        {0, {4, 2, 0}},
        {1, {4.5f, 2, 0}},
        {2, {3.75f, 2, 0}},
        {3, {4.0833333f, 2, 0}},
        {4, {5.947265625f, 2.00390625f, 0}},
        {5, {34.0f / 7, 59.0f / 28, 0}},
        {7, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        InterpolatingSpline s = table(c.type);
        expectVecNear(s.getPoint(0.375f), c.expected, 1e-5f, "type " + std::to_string(c.type));
    }
}

TEST(InterpolatingSpline, EveryKindStartsAtTheFirstPoint) {
    // Every type from 0 to 7 returns the first point at t 0, and t below 0 acts as 0; moving the
    // point shows that it is read, not assumed to be the origin.
    for (int type = 0; type <= 7; ++type) {
        InterpolatingSpline s = table(type);
        EXPECT_EQ(s.getPoint(0), vec3f(0, 0, 0)) << type;
        s.points[0].pos = vec3f(1, 1, 1);
        EXPECT_EQ(s.getPoint(0), vec3f(1, 1, 1)) << type;
        EXPECT_EQ(s.getPoint(-2), vec3f(1, 1, 1)) << type;
    }
}

TEST(InterpolatingSpline, LinearAtTheEndAndOnFewPoints) {
    InterpolatingSpline s = table(0);
    // t 1 falls on the last point, whose span is zero, so the point itself comes back; 0.875 is
    // segment 3 at u 0.5, the midpoint of (12, 4) and (80, 8), which is (46, 6).
    EXPECT_EQ(s.getPoint(1), vec3f(80, 8, 0));  // zero span at the last point: the point
    EXPECT_EQ(s.getPoint(3), vec3f(80, 8, 0));
    expectVecNear(s.getPoint(0.875f), vec3f(46, 6, 0), 1e-5f);

    InterpolatingSpline none;
    none.type = 0;
    EXPECT_EQ(none.getPoint(0.5f), vec3f(0, 0, 0));
    InterpolatingSpline one;
    one.type = 0;
    one.addPoint(vec3f(2, 3, 4));
    EXPECT_EQ(one.getPoint(0.5f), vec3f(2, 3, 4));
    EXPECT_EQ(one.getPoint(1), vec3f(2, 3, 4));

    // Two coinciding points: a zero-length span gives the point, not NaN.
    InterpolatingSpline same;
    same.type = 0;
    same.addPoint(vec3f(1, 1, 1));
    same.addPoint(vec3f(1, 1, 1));
    EXPECT_EQ(same.getPoint(0.5f), vec3f(1, 1, 1));
}

TEST(InterpolatingSpline, CurvesOfFewerThanFourPointsGiveZero) {
    // Types 1 to 3 need four points; with three they give the origin, except at t 0, where the
    // first point is returned as for every type.
    for (int type : {1, 2, 3}) {
        InterpolatingSpline s;
        s.type = type;
        s.addPoints({{1, 0, 0}, {100, 0, 0}, {200, 0, 0}});
        s.computeLengths();
        EXPECT_EQ(s.getPoint(0.5f), vec3f(0, 0, 0)) << type;
        EXPECT_EQ(s.getPoint(0), vec3f(1, 0, 0)) << type;
    }
}

TEST(InterpolatingSpline, CatmullRomPassesThroughThePointsAndEndsOnTheLast) {
    InterpolatingSpline s = table(2);
    // Catmull-Rom passes through P1 at t 0.25 and P2 at t 0.5.
    expectVecNear(s.getPoint(0.25f), vec3f(4, 0, 0), 1e-5f);
    expectVecNear(s.getPoint(0.5f), vec3f(4, 4, 0), 1e-5f);
    EXPECT_EQ(s.getPoint(1), vec3f(80, 8, 0));  // zero span: the last point
    InterpolatingSpline b = table(3);
    // At t 1 the B-spline type gives zero where Catmull-Rom gives the last point.
    EXPECT_EQ(b.getPoint(1), vec3f(0, 0, 0));  // B-spline: zero span gives zero
}

TEST(InterpolatingSpline, BezierOverAllPointsUsesTheRawParameter) {
    InterpolatingSpline s;
    s.type = 4;
    // With two points the curve is the straight line, so t 0.25 gives a quarter of (8, -4, 2).
    s.addPoints({{0, 0, 0}, {8, -4, 2}});
    // No computeLengths needed: t 0.25 is a quarter of the straight line.
    expectVecNear(s.getPoint(0.25f), vec3f(2, -1, 0.5f), 1e-6f);
    EXPECT_EQ(s.getPoint(1), vec3f(8, -4, 2));
    InterpolatingSpline none;
    none.type = 4;
    // With no points, type 4 gives the origin.
    EXPECT_EQ(none.getPoint(0.5f), vec3f(0, 0, 0));
}

TEST(InterpolatingSpline, BezierOverVeryManyPointsStaysFinite) {
    InterpolatingSpline s;
    s.type = 4;
    // For 300 collinear points the result must stay finite and on the line: x = 299/2 = 149.5 at t
    // 0.5.
    for (int k = 0; k < 300; ++k) s.addPoint(vec3f(float(k), 1, 0));
    const vec3f p = s.getPoint(0.5f);
    // The Bernstein weights sum to 1 and the x values are linear in k: the curve is the line.
    EXPECT_NEAR(p.x, 149.5f, 1e-2);
    EXPECT_NEAR(p.y, 1, 1e-4);
    EXPECT_EQ(s.getPoint(1), vec3f(299, 1, 0));
}

namespace {
// An independent natural cubic spline in double: second derivatives from the tridiagonal system.
double naturalSpline(const std::vector<double>& x, const std::vector<double>& y, double p) {
    // Solves the tridiagonal system for the second derivatives m, with the two end values held at
    // zero for a natural spline, by forward elimination and back substitution, then evaluates the
    // cubic on p's interval. x must be increasing and hold at least three values.
    const std::size_t n = x.size();
    std::vector<double> m(n, 0), a(n, 0), b(n, 0), c(n, 0), r(n, 0);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        a[i] = x[i] - x[i - 1];
        b[i] = 2 * (x[i + 1] - x[i - 1]);
        c[i] = x[i + 1] - x[i];
        r[i] = 6 * ((y[i + 1] - y[i]) / c[i] - (y[i] - y[i - 1]) / a[i]);
    }
    for (std::size_t i = 2; i + 1 < n; ++i) {  // forward elimination
        const double w = a[i] / b[i - 1];
        b[i] -= w * c[i - 1];
        r[i] -= w * r[i - 1];
    }
    // The unsigned index stops after i = 1, since i >= 1 fails once it reaches 0.
    for (std::size_t i = n - 2; i >= 1; --i) m[i] = (r[i] - c[i] * m[i + 1]) / b[i];
    std::size_t k = 0;
    while (k + 2 < n && x[k + 1] < p) ++k;
    const double h = x[k + 1] - x[k], s = p - x[k], e = x[k + 1] - p;
    return m[k] * e * e * e / (6 * h) + m[k + 1] * s * s * s / (6 * h) + (y[k] / h - m[k] * h / 6) * e +
           (y[k + 1] / h - m[k + 1] * h / 6) * s;
}
}  // namespace

TEST(InterpolatingSpline, NaturalCubicThroughTheRunningLengths) {
    InterpolatingSpline s = table(5);
    const std::vector<double> t = {0, 0.25, 0.5, 0.75, 1};
    std::vector<double> xs, ys;
    for (const SplinePoint& p : s.points) {
        xs.push_back(p.pos.x);
        ys.push_back(p.pos.y);
    }
    // Type 5 fits x and y separately against the parameters k / 4, so each coordinate matches the
    // reference and z stays 0.
    for (float u : {0.1f, 0.25f, 0.375f, 0.6f, 0.75f, 0.9f, 1.0f}) {
        const vec3f p = s.getPoint(u);
        EXPECT_NEAR(p.x, naturalSpline(t, xs, u), 1e-4) << u;
        EXPECT_NEAR(p.y, naturalSpline(t, ys, u), 1e-4) << u;
        EXPECT_EQ(p.z, 0);
    }
    EXPECT_TRUE(s.cubicBuilt);
    // Five points give four cubic segments, built on the first getPoint.
    EXPECT_EQ(s.cubic.segments.size(), 4u);
}

// transform, addPoint, addPoints, clear and loadCSV each reset cubicBuilt, and the next getPoint
// rebuilds the fit from the current points.
TEST(InterpolatingSpline, EveryChangeOfThePointsDropsTheCachedCubic) {
    InterpolatingSpline s = table(5);
    s.getPoint(0.5f);
    ASSERT_TRUE(s.cubicBuilt);

    mat44f shift;
    shift.loadIdentity();
    shift.setTranslation(vec3f(0, 0, 100));
    s.transform(shift);
    EXPECT_FALSE(s.cubicBuilt);
    // transform keeps the hand-set lengths, so t 0.5 is still point 2, now raised to z 100.
    expectVecNear(s.getPoint(0.5f), vec3f(4, 4, 100), 1e-4f);

    s.addPoint(vec3f(90, 8, 100));
    EXPECT_FALSE(s.cubicBuilt);
    s.getPoint(0.5f);
    ASSERT_TRUE(s.cubicBuilt);
    s.addPoints({{100, 8, 100}});
    EXPECT_FALSE(s.cubicBuilt);
    s.getPoint(0.5f);

    s.clear();
    EXPECT_FALSE(s.cubicBuilt);
    EXPECT_EQ(s.getPointCount(), 0);
    EXPECT_EQ(s.totalLength, 0);
    s.addPoints({{0, 0, 0}, {30, 0, 0}, {60, 0, 0}, {90, 0, 0}});
    s.computeLengths();
    // After clear, computeLengths measures the straight line; the sampled lengths fall a little
    // short, hence the tolerance of 0.05 around 45.
    expectVecNear(s.getPoint(0.5f), vec3f(45, 0, 0), 0.05f);

    // Points loaded from a file drop it too.
    s.getPoint(0.5f);
    ASSERT_TRUE(s.cubicBuilt);
    TempFolder dir;
    s.loadCSV(dir.write("more.csv", "120 0 0"));
    EXPECT_FALSE(s.cubicBuilt);
}

TEST(InterpolatingSpline, ComputeLengthsOnAnOpenStraightPath) {
    InterpolatingSpline s;
    s.addPoints({{0, 0, 0}, {30, 0, 0}, {60, 0, 0}, {90, 0, 0}});
    s.computeLengths();
    EXPECT_FALSE(s.closed);
    EXPECT_EQ(s.points[0].cumulativeLength, 0);
    // Evenly spaced collinear points make the Catmull-Rom curve the line itself, so the lengths
    // come close to 30, 60 and 90.
    EXPECT_NEAR(s.points[1].cumulativeLength, 30, 0.01);
    EXPECT_NEAR(s.points[2].cumulativeLength, 60, 0.01);
    EXPECT_NEAR(s.points[3].cumulativeLength, 90, 0.01);
    EXPECT_NEAR(s.totalLength, 90, 0.01);
    // The samples stop just short of each segment's end.
    EXPECT_LT(s.points[1].cumulativeLength, 30);
}

TEST(InterpolatingSpline, ComputeLengthsOnAClosedPathAddsTheClosingSegment) {
    InterpolatingSpline s;
    s.addPoints({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    // The last point is 10 from the first, so computeLengths sets closed and measures a fourth,
    // closing side.
    s.computeLengths();
    EXPECT_TRUE(s.closed);
    const float seg = s.points[1].cumulativeLength;
    // The Catmull-Rom curve bulges outward around a square: each side is longer than 10.
    EXPECT_GT(seg, 10);
    EXPECT_LT(seg, 12);
    // The four sides are alike by symmetry, so the lengths are whole multiples of one side.
    EXPECT_NEAR(s.points[2].cumulativeLength, 2 * seg, 1e-3);
    EXPECT_NEAR(s.points[3].cumulativeLength, 3 * seg, 1e-3);
    EXPECT_NEAR(s.totalLength, 4 * seg, 1e-3);

    // An independent measure of one side, with the wrapped neighbours.
    double length = 0;
    vec3f prev = s.points[0].pos;
    for (int k = 1; k <= 100000; ++k) {
        // Side 0 to 1 uses the wrapped neighbours P3 and P2, walked in 100000 chords.
        const vec3f p = catmullRom(s.points[3].pos, s.points[0].pos, s.points[1].pos, s.points[2].pos, k / 100000.0f);
        length += (p - prev).length();
        prev = p;
    }
    EXPECT_NEAR(seg, length, 0.01);

    // An empty path gets a zero total and is not closed.
    InterpolatingSpline empty;
    empty.computeLengths();
    EXPECT_EQ(empty.totalLength, 0);
    EXPECT_FALSE(empty.closed);
}

TEST(InterpolatingSpline, ClosedPathWrapsThroughTheClosingSegment) {
    InterpolatingSpline s;
    s.addPoints({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    s.computeLengths();
    s.type = 0;
    // Seven eighths of the way: half-way along the closing side from (0, 10) back to (0, 0).
    expectVecNear(s.getPoint(0.875f), vec3f(0, 5, 0), 1e-3f);
    s.type = 2;
    const vec3f p = s.getPoint(0.875f);
    // At the same place the Catmull-Rom curve lies outside the square, at x below 0, and y is 5 by
    // symmetry.
    EXPECT_LT(p.x, 0);  // bulging outward
    EXPECT_NEAR(p.y, 5, 1e-3);
}

TEST(InterpolatingSpline, FindSegment) {
    InterpolatingSpline s = table(0);
    // The segment is the last point whose running length is at most t times the total: 0.3*4 = 1.2
    // gives 1, and t 1 gives 4. t below 0 gives 0.
    EXPECT_EQ(s.findSegment(0), 0);
    EXPECT_EQ(s.findSegment(0.25f), 1);
    EXPECT_EQ(s.findSegment(0.3f), 1);
    EXPECT_EQ(s.findSegment(0.99f), 3);
    EXPECT_EQ(s.findSegment(1), 4);
    EXPECT_EQ(s.findSegment(-0.5f), 0);

    // Uneven spacing: the first guess is walked up or down.
    const float uneven[5] = {0, 0.1f, 0.2f, 3.9f, 4};
    for (int k = 0; k < 5; ++k) s.points[k].cumulativeLength = uneven[k];
    // Total 4: 0.5 gives 2, between 0.2 and 3.9, so 2; 0.04 gives 0.16, so 1; 0.9 gives 3.6, so 2;
    // 0.98 gives 3.92, so 3; 0.01 gives 0.04, so 0.
    EXPECT_EQ(s.findSegment(0.5f), 2);
    EXPECT_EQ(s.findSegment(0.04f), 1);
    EXPECT_EQ(s.findSegment(0.9f), 2);
    EXPECT_EQ(s.findSegment(0.98f), 3);
    EXPECT_EQ(s.findSegment(0.01f), 0);

    InterpolatingSpline empty;
    EXPECT_EQ(empty.findSegment(0.5f), 0);

    // On a closed path the total includes the closing segment: beyond the last point gives n - 1.
    InterpolatingSpline ring;
    ring.addPoints({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    ring.computeLengths();
    // With four equal sides, 0.8 of the total is 3.2 sides, so 3, and 0.6 is 2.4 sides, so 2.
    EXPECT_EQ(ring.findSegment(0.8f), 3);
    EXPECT_EQ(ring.findSegment(0.6f), 2);
}

// --- CubicSpline and Curve --------------------------------------------------------------------

TEST(CubicSpline, NaturalSplineThroughThreePoints) {
    CubicSpline<float, float> c;
    // The middle second derivative solves 4*m1 = 6*(-1 - 1), so m1 = -3. Segment 0 is then 1.5x -
    // 0.5x^3, which at 0.5 is 0.75 - 0.0625 = 0.6875; segment 1 has c = m1/2 = -1.5 and d = 3/6 =
    // 0.5.
    EXPECT_TRUE(c.build({0, 1, 2}, {0, 1, 0}));
    ASSERT_EQ(c.segments.size(), 2u);
    EXPECT_FLOAT_EQ(c.evaluate(0.5f), 0.6875f);
    EXPECT_FLOAT_EQ(c.evaluate(1.5f), 0.6875f);
    EXPECT_FLOAT_EQ(c.evaluate(0), 0);
    EXPECT_FLOAT_EQ(c.evaluate(1), 1);
    EXPECT_FLOAT_EQ(c.evaluate(2), 0);
    // Beyond the ends the end cubics go on.
    EXPECT_FLOAT_EQ(c.evaluate(3), -1);
    EXPECT_FLOAT_EQ(c.evaluate(-1), -1);
    EXPECT_FLOAT_EQ(c.segments[0].b, 1.5f);
    EXPECT_FLOAT_EQ(c.segments[1].c, -1.5f);
    EXPECT_FLOAT_EQ(c.segments[1].d, 0.5f);
}

TEST(CubicSpline, OfVectors) {
    CubicSpline<float, vec3f> c;
    // Each coordinate is fitted separately, so y, with a peak of 2, gives 2*0.6875 and z, with -1,
    // gives -0.6875.
    c.build({0, 1, 2}, {{0, 0, 0}, {1, 2, -1}, {0, 0, 0}});
    expectVecNear(c.evaluate(0.5f), vec3f(0.6875f, 1.375f, -0.6875f), 1e-6f);
    const CubicSpline<float, vec3f> empty;
    // A spline that was never built evaluates to zero.
    EXPECT_EQ(empty.evaluate(1), vec3f(0, 0, 0));
}

// Points that share a parameter span nothing: the fit is the one through the distinct
// parameters, finite everywhere, and a type-5 path through a repeated point stays on its points.
TEST(CubicSpline, ZeroSpansArePoints) {
    const struct {
        const char* what;
        std::vector<float> xs, ys;
        std::vector<std::pair<float, float>> expected;  // parameter, value
    } cases[] = {
        {"a repeated inner point", {0, 1, 1, 2}, {0, 1, 1, 0}, {{0.5f, 0.6875f}, {1, 1}, {1.5f, 0.6875f}}},
        {"a repeated first point", {0, 0, 1, 2}, {0, 0, 1, 0}, {{0.5f, 0.6875f}, {2, 0}}},
        {"a repeated last point", {0, 1, 2, 2}, {0, 1, 0, 0}, {{1.5f, 0.6875f}, {2, 0}}},
        {"two distinct parameters: a line", {0, 0, 4}, {1, 1, 3}, {{0, 1}, {2, 2}, {4, 3}}},
        {"one parameter: a point", {3, 3, 3}, {5, 5, 5}, {{-1, 5}, {3, 5}, {9, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CubicSpline<float, float> spline;
        EXPECT_TRUE(spline.build(c.xs, c.ys));
        for (const auto& [x, y] : c.expected) EXPECT_NEAR(spline.evaluate(x), y, 1e-5f) << x;
        for (float x = -1; x <= 5; x += 0.25f) EXPECT_TRUE(std::isfinite(spline.evaluate(x))) << x;
    }

    InterpolatingSpline path;
    path.type = 5;
    path.addPoints({{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    path.computeLengths();
    for (float t = 0; t <= 1; t += 0.125f) {
        const vec3f p = path.getPoint(t);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << t;
    }
    // At each point's own parameter, its running length over the total, the path gives that point,
    // the repeated (10, 0, 0) included.
    for (int k = 0; k < path.getPointCount(); ++k)
        expectVecNear(path.getPoint(path.points[k].cumulativeLength / path.totalLength), path.points[k].pos, 1e-3f,
                      "point " + std::to_string(k));
}

TEST(CubicSpline, ErrorsArePrintedAndLeaveItEmpty) {
    CubicSpline<float, float> c;
    ASSERT_TRUE(c.build({0, 1, 2}, {0, 1, 0}));
    testing::internal::CaptureStdout();
    // A failed build also clears the segments left by the earlier good one, so evaluate then gives
    // 0.
    EXPECT_FALSE(c.build({0, 1, 2}, {0, 1}));
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CubicSpline :: [ERROR] X and Y must be the same size\n");
    EXPECT_TRUE(c.segments.empty());
    EXPECT_EQ(c.evaluate(0.5f), 0);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(c.build({0, 1}, {0, 1}));
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "CubicSpline :: [ERROR] Must have at least three points for interpolation\n");
    EXPECT_TRUE(c.segments.empty());
}

TEST(CubicSpline, FailedBuildForTypeFiveStillCountsAsBuilt) {
    InterpolatingSpline s;
    s.type = 5;
    // Two points are too few for the cubic, so type 5 gives the origin at every t here.
    s.addPoints({{0, 0, 0}, {100, 0, 0}});
    s.computeLengths();
    testing::internal::CaptureStdout();
    EXPECT_EQ(s.getPoint(0.5f), vec3f(0, 0, 0));
    EXPECT_EQ(s.getPoint(0.7f), vec3f(0, 0, 0));
    std::fflush(stdout);
    // Printed once: the failed build is not retried.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "CubicSpline :: [ERROR] Must have at least three points for interpolation\n");
    // The failed fit still marks the cache as built, so it is not tried again until the points
    // change.
    EXPECT_TRUE(s.cubicBuilt);
}

TEST(Curve, StartsEmpty) {
    // A new Curve has empty data, zero first and second, no name and no spline segments.
    Curve c;
    EXPECT_TRUE(c.xs.empty());
    EXPECT_TRUE(c.ys.empty());
    EXPECT_EQ(c.first, 0);
    EXPECT_EQ(c.second, 0);
    EXPECT_TRUE(c.spline.segments.empty());
    EXPECT_TRUE(c.name.empty());
}
