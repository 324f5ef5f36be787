# Every library is a Debian package installed by scripts/setup; a Windows
# build takes the same libraries built for Windows by scripts/windows-deps,
# and the portable Linux build those of scripts/portable-deps.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows-dependencies.cmake)
  return()
endif()
if(LUMVEX_PORTABLE)
  include(${CMAKE_CURRENT_LIST_DIR}/portable-dependencies.cmake)
  return()
endif()

find_package(PkgConfig REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(tomlplusplus CONFIG REQUIRED)
find_package(Boost 1.81 REQUIRED COMPONENTS json)
find_package(CURL REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(LIBEDIT REQUIRED IMPORTED_TARGET libedit)
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
# plugin.yml and paper-plugin.yml of server plugins.
find_package(yaml-cpp CONFIG REQUIRED)
# The names the layers link, the same on every platform.
add_library(lumvex::edit ALIAS PkgConfig::LIBEDIT)
add_library(lumvex::archive ALIAS PkgConfig::LIBARCHIVE)
add_library(lumvex::crypto ALIAS OpenSSL::Crypto)
add_library(lumvex::yaml ALIAS yaml-cpp)
