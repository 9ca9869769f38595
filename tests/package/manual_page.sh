#!/bin/sh
# The manual page renders without a warning in a plain and a UTF-8 locale, and names the
# same options and commands as the program's --help.
# Usage: manual_page.sh PAGE LUMIKETT
set -eu
page=$1 lumikett=$2
problems=0
fail() { echo "manual_page.sh: $*" >&2; problems=$((problems + 1)); }

for locale in C C.UTF-8; do
  warnings=$(LC_ALL=$locale man --warnings -l "$page" 2>&1 >/dev/null) || fail "man fails in $locale"
  [ -z "$warnings" ] || fail "warnings in $locale: $warnings"
done

# Wide enough that no entry wraps.
text=$(LC_ALL=C.UTF-8 MANWIDTH=250 man -l "$page")
help=$("$lumikett" --help)

# "  -h, --help     Displays ..." in --help; "       -h, --help" as a tag of OPTIONS.
help_options=$(printf '%s\n' "$help" |
  awk '/^Options:/ { on = 1; next } /^[^ ]/ { on = 0 } on && /^ +-/ { sub(/^ +/, ""); sub(/  .*/, ""); print }' | sort)
page_options=$(printf '%s\n' "$text" |
  awk '/^OPTIONS/ { on = 1; next } /^[^ ]/ { on = 0 } on && /^       -/ { sub(/^ +/, ""); print }' | sort)
[ -n "$help_options" ] || fail "found no options in --help"
[ "$help_options" = "$page_options" ] ||
  fail "options differ: --help has [$(echo $help_options)], the page [$(echo $page_options)]"

# "  decode IN.gif OUT.bmp   read ..." in --help; "lumikett decode IN.gif OUT.bmp" in SYNOPSIS.
help_commands=$(printf '%s\n' "$help" |
  awk '/^Commands:/ { on = 1; next } /^[^ ]/ || /^$/ { on = 0 } on && /^ +[a-z]/ { sub(/^ +/, ""); sub(/  .*/, ""); print }' | sort)
page_commands=$(printf '%s\n' "$text" |
  awk '/^SYNOPSIS/ { on = 1; next } /^[^ ]/ { on = 0 } on && /^ +lumikett [a-z]/ { sub(/^ +lumikett /, ""); print }' | sort)
[ -n "$help_commands" ] || fail "found no commands in --help"
[ "$help_commands" = "$page_commands" ] ||
  fail "commands differ: --help has [$(echo $help_commands)], the page [$(echo $page_commands)]"

[ "$problems" -eq 0 ] || exit 1
echo "manual_page.sh: no warning; options and commands as --help has them"
