# Minimal roots of Debian releases, made once with debootstrap and kept in
# build/roots; sourced, with $repo set. Runs as root (with sudo when not).
roots="$repo/build/roots"
if [[ $(id -u) -eq 0 ]]; then
  as_root=()
else
  as_root=(sudo)
fi

# The folder of the root named $1: Debian release $2 with the packages $3
# (comma-separated) on top of its minimal base, made when missing. Links
# in the root are kept relative, so that they hold seen from outside too
# (a root the compiler links against).
debian_root() {
  local name="$1" suite="$2" include="$3"
  local root="$roots/$name"
  if [[ ! -d "$root" ]]; then
    echo "$(basename "$0"): making the $name root ($suite)" >&2
    mkdir -p "$roots"
    "${as_root[@]}" rm -rf "$root.new"
    "${as_root[@]}" debootstrap --variant=minbase ${include:+--include="$include"} "$suite" "$root.new" \
      http://deb.debian.org/debian >"$roots/$name.log" 2>&1 || {
      tail -n 20 "$roots/$name.log" >&2
      echo "$(basename "$0"): debootstrap $suite failed, see $roots/$name.log" >&2
      return 1
    }
    relative_links "$root.new"
    "${as_root[@]}" mv "$root.new" "$root"
  fi
  echo "$root"
}

# Rewrites the absolute links of the library folders of root $1 as relative ones.
relative_links() {
  local root="$1" link target
  while IFS= read -r -d '' link; do
    target="$(readlink "$link")"
    [[ "$target" == /* ]] || continue
    "${as_root[@]}" ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$root$target")" "$link"
  done < <(find "$root/usr/lib" "$root/usr/lib64" -type l -print0 2>/dev/null)
}
