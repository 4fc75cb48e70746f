#pragma once
// VORKALO_HTTPS_TOO(Suite) or VORKALO_HTTPS_TOO(Suite.Test), at the start of a line of a test
// source: the build runs that suite or test a second time with the sandbox serving https,
// as "tls.Suite.Test" with the ctest label "https" (tests/CMakeLists.txt reads the marks).
#define VORKALO_HTTPS_TOO(what) static_assert(true, #what)
