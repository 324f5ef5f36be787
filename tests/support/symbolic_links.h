#pragma once

#include <gtest/gtest.h>

// The C++ library of mingw-w64 cannot make symbolic links, so the cases that
// need one are POSIX's alone.
#ifdef _WIN32
#define LUMVEX_SKIP_WITHOUT_SYMBOLIC_LINKS() GTEST_SKIP() << "std::filesystem makes no symbolic links on Windows"
#else
#define LUMVEX_SKIP_WITHOUT_SYMBOLIC_LINKS() static_cast<void>(0)
#endif
