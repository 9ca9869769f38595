# Sourced by the package tests. unpack_package DEB: unpacks DEB with dpkg-deb -x into
# $scratch/root, as dpkg would lay it out below /; $scratch goes when the test ends.
unpack_package() {
  if [ ! -f "$1" ]; then
    echo "$(basename "$0"): no $1 (make package builds it)" >&2
    exit 1
  fi
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  root=$scratch/root
  dpkg-deb -x "$1" "$root"
}
