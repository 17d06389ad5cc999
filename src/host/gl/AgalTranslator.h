#pragma once
// Translates a checked vertex/fragment pair of AGAL programs into GLSL 330 core.
//
// Rules:
// - registers become vec4 variables: vaN attributes (layout location N), vc[]/fc[] uniform
//   arrays sized to what the program reads (the whole file when read relatively), vtN/ftN
//   temporaries starting at 0, vN varyings, fsN sampler2D uniforms (texture unit N), op the
//   position, oc0..3 colour outputs (location N), od the depth (gl_FragDepth = od.x);
// - an instruction writes `dest.mask = (expr).mask`, expr being the component-wise vec4 result;
//   dp3/dp4 replicate their scalar, m33/m34/m44 take one dot product per row register, nrm and
//   crs work on xyz; sge/slt/seq/sne give 1.0 or 0.0; frc is x - floor(x); log/exp are base 2;
//   ife/ine/ifg/ifl compare the first swizzled components and open a block, els/eif continue and
//   close it; kil discards when its first component is below zero; tex samples with the
//   coordinate's xy and the sampler's lod bias;
// - relative constants vc[vaN.c + k] clamp the index into the register file;
// - the position leaves as (x, -y, 2z - w, w): y is flipped so that every render target is
//   stored top row first (the runtime's top-left convention for render-to-texture, scissor and
//   read-back), and depth moves from the runtime's 0..w to GL's -w..w.

#include <cstdint>
#include <string>

#include "host/display3D/AgalProgram.h"

namespace host::gl {

class AgalTranslator {
public:
    struct Result {
        std::string vertexSource;
        std::string fragmentSource;
        int vertexConstants = 0;    // registers of vc[] declared
        int fragmentConstants = 0;  // registers of fc[] declared
    };

    // Throws lang::Error when the fragment program reads a varying the vertex program never
    // writes.
    static Result translate(const display3D::AgalProgram& vertex, const display3D::AgalProgram& fragment);
};

}  // namespace host::gl
