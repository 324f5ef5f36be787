# The portable Linux build (scripts/build-portable): one program that needs
# nothing but the C library of any x86-64 Linux with glibc 2.31 or later.
# Debian 12's GCC compiles against Debian 11's C library through the
# compiler wrappers of scripts/portable-deps, and every other library,
# libstdc++ and libgcc included, is linked in statically.
set(LUMVEX_PORTABLE_ROOT "${CMAKE_CURRENT_LIST_DIR}/../build/portable" CACHE PATH
    "Folder of scripts/portable-deps: the compiler wrappers and the libraries")
set(CMAKE_C_COMPILER "${LUMVEX_PORTABLE_ROOT}/bin/cc")
set(CMAKE_CXX_COMPILER "${LUMVEX_PORTABLE_ROOT}/bin/c++")
set(LUMVEX_PORTABLE ON CACHE BOOL "The portable Linux build")
# Where the distributions keep their bundle of trusted certificates:
# Debian, Ubuntu, Arch, SteamOS, Gentoo; Fedora, RHEL; openSUSE; older
# RHEL; CentOS and RHEL 7 and later; Alpine.
set(LUMVEX_CA_FILES "/etc/ssl/certs/ca-certificates.crt:/etc/pki/tls/certs/ca-bundle.crt:/etc/ssl/ca-bundle.pem:\
/etc/pki/tls/cacert.pem:/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem:/etc/ssl/cert.pem" CACHE STRING "")
