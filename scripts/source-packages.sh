# Shared by the scripts that build libraries from Debian's source packages
# (scripts/windows-deps, scripts/portable-deps); sourced, with $root (the
# build folder, which holds the logs), $deps (the prefix the libraries go
# to), $sources (where the sources are unpacked), $jobs and $AR (the
# archiver of the target) set.

# The source of a Debian package, unpacked once; prints its folder.
unpack() {
  local package="$1"
  local dir
  dir="$(find "$sources" -maxdepth 1 -type d -name "$package-[0-9]*" | head -n 1)"
  if [[ -z "$dir" ]]; then
    (cd "$sources" && apt-get source -q "$package" >"$sources/$package.log" 2>&1) || {
      cat "$sources/$package.log" >&2
      exit 1
    }
    dir="$(find "$sources" -maxdepth 1 -type d -name "$package-[0-9]*" | head -n 1)"
  fi
  echo "$dir"
}

# Runs the rest of the line once for library $1 (version $2), logging to a file.
once() {
  local name="$1" version="$2"
  shift 2
  local stamp="$deps/.$name-$version"
  [[ -e "$stamp" ]] && return 0
  echo "$(basename "$0"): building $name $version"
  if ! "$@" >"$root/$name.log" 2>&1; then
    tail -n 40 "$root/$name.log" >&2
    echo "$(basename "$0"): $name failed, see $root/$name.log" >&2
    exit 1
  fi
  touch "$stamp"
}

version_of() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo unknown; }

source_version() { apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2; exit}'; }

# nghttp2's library alone, compiled straight from its sources with the C
# compiler and flags given: its build system would look for the tools'
# dependencies too. What a configure step would find is given as -D flags.
build_nghttp2_with() {
  local src version major minor patch
  src="$(unpack nghttp2)"
  version="$(sed -n 's/^project(nghttp2 VERSION \([0-9.]*\)).*/\1/p' "$src/CMakeLists.txt")"
  rm -rf "$root/nghttp2-build" && mkdir -p "$root/nghttp2-build" "$deps/include/nghttp2"
  cd "$root/nghttp2-build"
  IFS=. read -r major minor patch <<<"$version"
  sed -e "s/@PACKAGE_VERSION@/$version/" -e "s/@PACKAGE_VERSION_NUM@/$(printf '0x%02x%02x%02x' "$major" "$minor" "$patch")/" \
    "$src/lib/includes/nghttp2/nghttp2ver.h.in" >"$deps/include/nghttp2/nghttp2ver.h"
  cp "$src/lib/includes/nghttp2/nghttp2.h" "$deps/include/nghttp2/"
  printf '%s\n' "$src"/lib/*.c | xargs -P "$jobs" -I{} \
    "$@" -O2 -DNDEBUG -DNGHTTP2_STATICLIB -DBUILDING_NGHTTP2 -I"$deps/include" -c {} || return
  rm -f "$deps/lib/libnghttp2.a"
  "$AR" rcs "$deps/lib/libnghttp2.a" ./*.o
}

# fmt compiled once from its source package with the C++ compiler and flags
# given, against the headers it was packaged with: header-only, it would
# compile its whole implementation into every object of ours.
build_fmt_with() {
  local src
  src="$(unpack fmtlib)"
  rm -rf "$root/fmt-build" && mkdir -p "$root/fmt-build"
  for unit in format os; do
    "$@" -std=c++17 -O2 -DNDEBUG -I"$deps/include" -c "$src/src/$unit.cc" -o "$root/fmt-build/$unit.o" || return
  done
  rm -f "$deps/lib/libfmt.a"
  "$AR" rcs "$deps/lib/libfmt.a" "$root/fmt-build/format.o" "$root/fmt-build/os.o"
}

# yaml-cpp, which reads plugins' plugin.yml, as a static library; the
# arguments tell CMake the compiler.
build_yaml_cpp_with() {
  local src
  src="$(unpack yaml-cpp)"
  cmake -S "$src" -B "$root/yaml-cpp-build" "$@" \
    -DCMAKE_BUILD_TYPE=Release -DYAML_BUILD_SHARED_LIBS=OFF -DYAML_CPP_BUILD_TESTS=OFF \
    -DYAML_CPP_BUILD_TOOLS=OFF -DYAML_CPP_BUILD_CONTRIB=OFF -DYAML_CPP_INSTALL=OFF || return
  cmake --build "$root/yaml-cpp-build" --parallel "$jobs" --target yaml-cpp || return
  rm -rf "$deps/include/yaml-cpp"
  cp -r "$src/include/yaml-cpp" "$deps/include/"
  cp "$root/yaml-cpp-build/libyaml-cpp.a" "$deps/lib/libyaml-cpp.a"
}

# Boost.JSON compiled from its own sources, which Debian ships as headers.
build_boost_json_with() {
  printf '#include <boost/json/src.hpp>\n' >"$root/boost_json.cpp"
  "$@" -std=c++17 -O2 -DBOOST_ALL_NO_LIB -I"$deps/include" -c "$root/boost_json.cpp" -o "$root/boost_json.o" || return
  rm -f "$deps/lib/libboost_json.a"
  "$AR" rcs "$deps/lib/libboost_json.a" "$root/boost_json.o"
}

# The header-only libraries are the same for every platform: only their
# folders are put on the include path, never all of /usr/include, whose
# other headers are those of the build machine.
link_headers() {
  local name
  for name in boost CLI toml++ fmt; do
    ln -sfn "/usr/include/$name" "$deps/include/$name"
  done
}
