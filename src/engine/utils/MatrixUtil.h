#pragma once
// Operations on 2D affine matrices (a, b, c, d, tx, ty; a point (x, y) maps to
// (a·x + c·y + tx, b·x + d·y + ty)), done in place so that the display tree's hot paths allocate
// nothing: conversion into the GPU's 4×4 form, mapping single points, and prepending a
// translation, scale, rotation, skew or whole matrix (or, for `skew`, appending the skew).
// Rotations and skews use FastMath's parabolic sine and cosine (valid within about ±3π), so
// their results carry its small error exactly as the display objects do.

#include <array>

#include "host/geom/Matrix.h"
#include "host/geom/Matrix3D.h"
#include "host/geom/Point.h"

namespace engine::utils {

class MatrixUtil {
public:
    // Static-only: constructing one throws AbstractClassError.
    MatrixUtil();

    // Writes the matrix into resultMatrix as the raw data
    // (a, b, 0, 0, c, d, 0, 0, 0, 0, 1, 0, tx, ty, 0, 1).
    static host::geom::Matrix3D& convertTo3D(const host::geom::Matrix& matrix, host::geom::Matrix3D& resultMatrix);

    // resultPoint = the matrix applied to (x, y).
    static host::geom::Point& transformCoords(const host::geom::Matrix& matrix, double x, double y,
                                              host::geom::Point& resultPoint);

    // Applies the skew after the matrix's existing transformation.
    static void skew(host::geom::Matrix& matrix, double skewX, double skewY);

    // base becomes "prep first, then base". prep may be base itself.
    static void prependMatrix(host::geom::Matrix& base, const host::geom::Matrix& prep);
    static void prependTranslation(host::geom::Matrix& matrix, double tx, double ty);
    static void prependScale(host::geom::Matrix& matrix, double sx, double sy);
    static void prependRotation(host::geom::Matrix& matrix, double angle);
    static void prependSkew(host::geom::Matrix& matrix, double skewX, double skewY);

private:
    // Only entries 0, 1, 4, 5, 12 and 13 are ever written; the rest stay those of the identity.
    static std::array<double, 16> sRawData;
};

}  // namespace engine::utils
