#pragma once
// The runtime's 3D vector (x, y, z and a fourth component w). A plain value class (see Point.h).
// Like the runtime, the arithmetic below works on x, y and z; w is kept, set to 0 by add and
// subtract, and used by project.

#include <cmath>
#include <string>

namespace host::geom {

class Vector3D {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 0.0;

    constexpr Vector3D() noexcept = default;
    constexpr Vector3D(double x_, double y_, double z_ = 0.0, double w_ = 0.0) noexcept
        : x(x_), y(y_), z(z_), w(w_) {}

    double lengthSquared() const noexcept { return x * x + y * y + z * z; }
    double length() const noexcept { return std::sqrt(lengthSquared()); }

    Vector3D clone() const noexcept { return *this; }
    void copyFrom(const Vector3D& source) noexcept {
        x = source.x;
        y = source.y;
        z = source.z;
    }
    void setTo(double x_, double y_, double z_) noexcept {
        x = x_;
        y = y_;
        z = z_;
    }

    Vector3D add(const Vector3D& v) const noexcept { return Vector3D(x + v.x, y + v.y, z + v.z); }
    Vector3D subtract(const Vector3D& v) const noexcept { return Vector3D(x - v.x, y - v.y, z - v.z); }
    void incrementBy(const Vector3D& v) noexcept {
        x += v.x;
        y += v.y;
        z += v.z;
    }
    void decrementBy(const Vector3D& v) noexcept {
        x -= v.x;
        y -= v.y;
        z -= v.z;
    }
    void scaleBy(double s) noexcept {
        x *= s;
        y *= s;
        z *= s;
    }
    void negate() noexcept {
        x = -x;
        y = -y;
        z = -z;
    }
    // Makes the vector unit length and returns its former length; the zero vector stays.
    double normalize() noexcept {
        const double len = length();
        if (len != 0.0) {
            x /= len;
            y /= len;
            z /= len;
        }
        return len;
    }
    // Divides x, y and z by w.
    void project() noexcept {
        x /= w;
        y /= w;
        z /= w;
    }

    double dotProduct(const Vector3D& v) const noexcept { return x * v.x + y * v.y + z * v.z; }
    // w of the result is 1.
    Vector3D crossProduct(const Vector3D& v) const noexcept {
        return Vector3D(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x, 1.0);
    }

    bool equals(const Vector3D& v, bool allFour = false) const noexcept {
        return x == v.x && y == v.y && z == v.z && (!allFour || w == v.w);
    }

    // "Vector3D(1, 2, 3)"
    std::string toString() const;
};

}  // namespace host::geom
