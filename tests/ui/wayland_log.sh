# Sourced by the Wayland tests. plain_log FILE: a client's WAYLAND_DEBUG=1 log as
# libwayland 1.21 (Debian 12) writes it, "[time]  -> interface@id.request(...)" for a
# request and "[time] interface@id.event(...)" for an event. 1.23 (Debian 13) writes an
# object as interface#id, and the name of each message's queue in braces after the time.
plain_log() {
  sed 's/^\(\[ *[0-9.]*\]\) {[^}]*} /\1 /; s/\([]A-Za-z0-9_]\)#\([0-9]\)/\1@\2/g' "$1"
}
