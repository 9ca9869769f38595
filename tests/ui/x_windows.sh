# Shell helpers for the tests that look at the program's windows on an X server; sourced,
# after a fail() of the sourcing script's own.
field() { xwininfo -id "$1" | sed -n "s/^ *$2: *//p"; }

# until_true TRIES CONDITION...: the condition polled every tenth of a second, TRIES times
# at most; false if it never held.
until_true() {
  tries=$1
  shift
  while ! "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# settle ID: until the window has kept its place and size for a second. The window sizes
# itself once it is shown and the window manager may move it after framing it; on a loaded
# machine either can come well after the window appears.
settle() {
  last="" same=0
  for _ in $(seq 300); do
    now=$(xwininfo -id "$1" | grep -E 'Absolute|Width|Height' | tr -d ' \n')
    if [ "$now" = "$last" ]; then
      same=$((same + 1))
      [ "$same" -ge 10 ] && return 0
    else
      same=0 last=$now
    fi
    sleep 0.1
  done
  fail "window $1 kept changing its place or size"
}
