# Sourced by the tools that need root. need_root WHY sets as_root to what runs a command as
# root: nothing when we are root already, sudo when it is there; without either it prints
# WHY and ends the caller.
need_root() {
  if [ "$(id -u)" -eq 0 ]; then
    as_root=""
  elif command -v sudo >/dev/null 2>&1; then
    as_root="sudo"
  else
    echo "$1" >&2
    exit 1
  fi
}
