#pragma once
// The small value types of the 3-D math: two, three and four floats.

struct vec2f {
    float x = 0, y = 0;
    vec2f() = default;
    vec2f(float x_, float y_) : x(x_), y(y_) {}
};

struct vec3f {
    float x = 0, y = 0, z = 0;
    vec3f() = default;
    vec3f(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    void set(float x_, float y_, float z_) { x = x_; y = y_; z = z_; }
    float length() const;

    vec3f operator+(const vec3f& o) const { return {x + o.x, y + o.y, z + o.z}; }
    vec3f operator-(const vec3f& o) const { return {x - o.x, y - o.y, z - o.z}; }
    vec3f operator-() const { return {-x, -y, -z}; }
    vec3f operator*(float s) const { return {x * s, y * s, z * s}; }
    vec3f operator/(float s) const { return {x / s, y / s, z / s}; }
    vec3f& operator+=(const vec3f& o) { x += o.x; y += o.y; z += o.z; return *this; }
    vec3f& operator-=(const vec3f& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    vec3f& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const vec3f& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct vec4f {
    float x = 0, y = 0, z = 0, w = 0;
    vec4f() = default;
    vec4f(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

inline vec3f operator*(float s, const vec3f& v) { return v * s; }

float dot(const vec3f& a, const vec3f& b);
vec3f cross(const vec3f& a, const vec3f& b);
// Normalised when the length is not 0, unchanged otherwise.
vec3f normalizeSafe(const vec3f& v);
float distance(const vec3f& a, const vec3f& b);

// Degrees to radians, rounded as the lens, sun and sky settings were tuned with.
constexpr float kDegToRad = 0.017453f;
