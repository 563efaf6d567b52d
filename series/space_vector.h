#pragma once

#include <array>
#include <cmath>

namespace pelorin {

// A point or a direction in the patient space of DICOM (x to the patient's left, y to the
// posterior, z to the head), in millimetres.
using Vector3 = std::array<double, 3>;

constexpr Vector3 operator-(const Vector3& a, const Vector3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

constexpr Vector3 operator*(double k, const Vector3& a) {
    return {k * a[0], k * a[1], k * a[2]};
}

constexpr double dot(const Vector3& a, const Vector3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

constexpr Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Without the overflow of a sum of squares.
inline double length(const Vector3& a) {
    return std::hypot(a[0], a[1], a[2]);
}

}  // namespace pelorin
