#!/bin/sh
# Installs the Debian packages a make target needs, and only those missing.
# Usage: tools/install-deps.sh run|test|bench|fuzz|package|package-check|ci ...
set -eu

packages_for() {
  case "$1" in
    # qt6-wayland: Qt's Wayland platform plugin, so that the program runs natively there.
    run)   echo "cmake make g++ pkg-config qt6-base-dev libgl-dev fonts-wqy-microhei qt6-translations-l10n
                qt6-wayland bash-completion" ;;
    test)  echo "libgtest-dev libgmock-dev libgif-dev libxcb1-dev xvfb xauth x11-utils imagemagick xdotool openbox desktop-file-utils qt6-gtk-platformtheme
                weston python3-pyatspi python3-dbus at-spi2-core dbus-daemon
                python3 python3-pil python3-skimage clang libclang-rt-dev clang-tidy
                appstream man-db groff-base lintian acl" ;;
    # xvfb and weston: display_memory.py's display servers.
    bench) echo "libbenchmark-dev libgif-dev libstb-dev imagemagick python3-pil python3-skimage xvfb weston" ;;
    fuzz)  echo "clang libclang-rt-dev libgif-dev" ;;
    # CPack's DEB generator finds the run-time libraries with dpkg-shlibdeps, which needs file.
    package) echo "dpkg-dev file" ;;
    package-check) echo "man-db xvfb xauth x11-utils xdotool imagemagick" ;;
    # CI's second run, in a Debian 13 root that debootstrap makes.
    ci) echo "debootstrap" ;;
    *) echo "unknown dependency group: $1" >&2; exit 2 ;;
  esac
}

wanted=""
for group in "$@"; do
  wanted="$wanted $(packages_for "$group")"
done

missing=""
for p in $wanted; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    case " $missing " in *" $p "*) ;; *) missing="$missing $p" ;; esac
  fi
done
[ -z "$missing" ] && exit 0

echo "Installing missing Debian packages:$missing"
. "$(dirname "$0")/as_root.sh"
need_root "Please install as root: apt-get install$missing"
export DEBIAN_FRONTEND=noninteractive
$as_root apt-get update -qq
# shellcheck disable=SC2086
$as_root apt-get install -y -qq --no-install-recommends $missing
