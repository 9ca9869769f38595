# Sourced by the package tests.
# package_file LIST: sets deb to the package that CPack listed in LIST, the first file it
# made; without one the test ends, saying so.
package_file() {
  deb=$(head -n 1 "$1" 2>/dev/null) || true
  if [ -z "$deb" ] || [ ! -f "$deb" ]; then
    echo "$(basename "$0"): no package listed in $1 (make package builds it)" >&2
    exit 1
  fi
}

# unpack_package DEB: unpacks DEB with dpkg-deb -x into $scratch/root, as dpkg would lay it
# out below /; $scratch goes when the test ends.
unpack_package() {
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  root=$scratch/root
  dpkg-deb -x "$1" "$root"
}
