# The libraries of a Windows build, under the names the layers link on every
# platform: the header-only ones from Debian's headers (linked into
# LUMVEX_WINDOWS_DEPS/include by scripts/windows-deps), the others built for
# Windows by that script. Everything is linked statically, with the C and
# C++ runtimes, so lumvex.exe runs on a stock Windows with nothing installed.
set(lumvex_deps "${LUMVEX_WINDOWS_DEPS}")
if(NOT EXISTS "${lumvex_deps}/lib/libcurl.a")
  message(FATAL_ERROR "no Windows libraries in ${lumvex_deps}: run scripts/windows-deps first")
endif()

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)

include(${CMAKE_CURRENT_LIST_DIR}/prebuilt-library.cmake)

lumvex_prebuilt_library(CLI11::CLI11)
lumvex_prebuilt_library(tomlplusplus::tomlplusplus)
lumvex_prebuilt_library(fmt::fmt FILE libfmt.a)
lumvex_prebuilt_library(Boost::json FILE libboost_json.a DEFINITIONS BOOST_ALL_NO_LIB)
lumvex_prebuilt_library(CURL::libcurl FILE libcurl.a DEFINITIONS CURL_STATICLIB
                       LINK "z;ws2_32;crypt32;secur32;bcrypt;advapi32;iphlpapi")
# HTTP/2, which libcurl was configured with.
lumvex_prebuilt_library(lumvex::nghttp2 FILE libnghttp2.a DEFINITIONS NGHTTP2_STATICLIB)
set_property(TARGET CURL::libcurl APPEND PROPERTY INTERFACE_LINK_LIBRARIES lumvex::nghttp2)
lumvex_prebuilt_library(lumvex::archive FILE libarchive.a DEFINITIONS LIBARCHIVE_STATIC LINK "z;bcrypt")
lumvex_prebuilt_library(lumvex::yaml FILE libyaml-cpp.a)
# SHA-1 and SHA-512 come from the system's CNG.
lumvex_prebuilt_library(lumvex::crypto LINK bcrypt)
# The console edits lines itself (cursor keys, history) before a program reads them.
lumvex_prebuilt_library(lumvex::edit)

if(LUMVEX_BUILD_TESTS)
  lumvex_prebuilt_library(GTest::gtest FILE libgtest.a LINK Threads::Threads)
  lumvex_prebuilt_library(GTest::gtest_main FILE libgtest_main.a LINK GTest::gtest)
  lumvex_prebuilt_library(GTest::gmock FILE libgmock.a LINK GTest::gtest)
  lumvex_prebuilt_library(lumvex::httplib LINK "ws2_32;crypt32")
endif()

# One file that runs anywhere: no DLL of the compiler's runtimes. GCC 12
# for mingw-w64 emits std::type_info::operator== out of line wherever an
# unoptimised object compares types, and its libstdc++ has one too.
add_link_options(-static -static-libgcc -static-libstdc++ -Wl,--allow-multiple-definition)
# Unicode versions of the system's calls, and nothing of the old headers'
# macros (min, max) in our code.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
