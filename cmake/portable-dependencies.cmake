# The libraries of the portable Linux build, under the names the layers link
# on every platform: the header-only ones from Debian's headers (linked into
# the prefix by scripts/portable-deps), the others built by that script from
# Debian's source packages as static libraries.
set(lumvex_deps "${LUMVEX_PORTABLE_ROOT}/deps")
if(NOT EXISTS "${lumvex_deps}/lib/libcurl.a")
  message(FATAL_ERROR "no portable libraries in ${lumvex_deps}: run scripts/portable-deps first")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/prebuilt-library.cmake)

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)

lumvex_prebuilt_library(CLI11::CLI11)
lumvex_prebuilt_library(tomlplusplus::tomlplusplus)
lumvex_prebuilt_library(fmt::fmt FILE libfmt.a)
lumvex_prebuilt_library(Boost::json FILE libboost_json.a DEFINITIONS BOOST_ALL_NO_LIB)
lumvex_prebuilt_library(lumvex::zlib FILE libz.a)
lumvex_prebuilt_library(OpenSSL::Crypto FILE libcrypto.a LINK "Threads::Threads;${CMAKE_DL_LIBS}")
lumvex_prebuilt_library(lumvex::ssl FILE libssl.a LINK OpenSSL::Crypto)
lumvex_prebuilt_library(lumvex::nghttp2 FILE libnghttp2.a DEFINITIONS NGHTTP2_STATICLIB)
lumvex_prebuilt_library(CURL::libcurl FILE libcurl.a DEFINITIONS CURL_STATICLIB
                        LINK "lumvex::nghttp2;lumvex::ssl;lumvex::zlib;Threads::Threads")
lumvex_prebuilt_library(lumvex::archive FILE libarchive.a LINK lumvex::zlib)
lumvex_prebuilt_library(lumvex::yaml FILE libyaml-cpp.a)
lumvex_prebuilt_library(lumvex::tinfo FILE libtinfo.a)
lumvex_prebuilt_library(lumvex::edit FILE libedit.a LINK lumvex::tinfo)
add_library(lumvex::crypto ALIAS OpenSSL::Crypto)

add_link_options(-static-libstdc++ -static-libgcc)

# The licence texts of everything linked in, from the sources it was built
# from, or from the Debian package it came with.
set(lumvex_sources "${LUMVEX_PORTABLE_ROOT}/sources")
set(LUMVEX_LICENCES "")
foreach(licence curl=curl-*/COPYING openssl=openssl-*/LICENSE.txt nghttp2=nghttp2-*/COPYING
                libarchive=libarchive-*/COPYING zlib=zlib-*/LICENSE ncurses=ncurses-*/COPYING
                libedit=libedit-*/COPYING fmt=fmtlib-*/LICENSE.rst yaml-cpp=yaml-cpp-*/LICENSE)
  string(REPLACE "=" ";" licence "${licence}")
  list(GET licence 0 licence_name)
  list(GET licence 1 licence_pattern)
  file(GLOB licence_file "${lumvex_sources}/${licence_pattern}")
  if(NOT licence_file)
    message(FATAL_ERROR "no licence text ${lumvex_sources}/${licence_pattern}")
  endif()
  list(APPEND LUMVEX_LICENCES "${licence_name}=${licence_file}")
endforeach()
list(APPEND LUMVEX_LICENCES boost=/usr/share/doc/libboost-json1.81-dev/copyright
     cli11=/usr/share/doc/libcli11-dev/copyright tomlplusplus=/usr/share/doc/libtomlplusplus-dev/copyright
     gcc-runtime=/usr/share/doc/libstdc++-12-dev/copyright)
