# Sourced by the Wayland tests, after `folder` is set. The viewer they start is `viewer`,
# stopped however the test ends; screenshot OUT writes the whole output to OUT, as
# weston-screenshooter writes it into its folder.
viewer=""
stop() { [ -z "$viewer" ] || { kill "$viewer" 2>/dev/null; wait "$viewer" 2>/dev/null || true; }; viewer=""; }
trap stop EXIT INT TERM

screenshot() {
  rm -f "$folder/shots/"*
  (cd "$folder/shots" && weston-screenshooter) || fail "weston-screenshooter failed"
  mv "$folder/shots/"*.png "$1"
}
