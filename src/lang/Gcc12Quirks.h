#pragma once
// GCC 12 at -O2 and above warns about code of its own standard library that it has inlined into
// ordinary string and vector code and that cannot run: -Wrestrict on building a string from a
// literal and a temporary ("H" + std::to_string(n)) or replacing part of one (GCC bug 105651),
// and -Warray-bounds with -Wstringop-overread on inserting a range at the end of a std::vector
// (GCC bug 107852). These macros silence them around the one statement where they occur; each use
// carries a comment naming the compiler. Clang and other compilers see nothing (clang does not
// know these warnings).

#if defined(__GNUC__) && !defined(__clang__)
#define KM2_GCC12_QUIET_RESTRICT_BEGIN \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define KM2_GCC12_QUIET_VECTOR_INSERT_BEGIN                                          \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Warray-bounds\"") \
        _Pragma("GCC diagnostic ignored \"-Wstringop-overread\"")
#define KM2_GCC12_QUIET_END _Pragma("GCC diagnostic pop")
#else
#define KM2_GCC12_QUIET_RESTRICT_BEGIN
#define KM2_GCC12_QUIET_VECTOR_INSERT_BEGIN
#define KM2_GCC12_QUIET_END
#endif
