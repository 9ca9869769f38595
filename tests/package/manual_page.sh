#!/bin/sh
# The manual page renders without a warning in a plain and a UTF-8 locale, names the same
# options and commands as the program's --help and the same menu shortcuts as the README,
# and points to other pages.
# Usage: manual_page.sh PAGE LUMIKETT README
set -eu
page=$1 lumikett=$2 readme=$3
problems=0
fail() { echo "manual_page.sh: $*" >&2; problems=$((problems + 1)); }

for locale in C C.UTF-8; do
  warnings=$(LC_ALL=$locale man --warnings -l "$page" 2>&1 >/dev/null) || fail "man fails in $locale"
  [ -z "$warnings" ] || fail "warnings in $locale: $warnings"
done

# Wide enough that no entry wraps.
text=$(LC_ALL=C.UTF-8 MANWIDTH=250 man -l "$page")
help=$("$lumikett" --help)

# entries TEXT HEADING LINE: the lines of TEXT that match LINE in the section below HEADING
# (up to the next line that is not indented), without the indent, a leading "lumikett "
# and whatever follows two spaces (--help's explanations).
entries() {
  printf '%s\n' "$1" | awk -v heading="$2" -v line="$3" '
    $0 ~ heading { on = 1; next }
    /^[^ ]/ { on = 0 }
    on && $0 ~ line { sub(/^ +/, ""); sub(/^lumikett /, ""); sub(/  .*/, ""); print }' | sort
}

# "  -h, --help     Displays ..." in --help; "       -h, --help" as a tag of OPTIONS.
help_options=$(entries "$help" '^Options:' '^ +-')
page_options=$(entries "$text" '^OPTIONS' '^       -')
[ -n "$help_options" ] || fail "found no options in --help"
[ "$help_options" = "$page_options" ] ||
  fail "options differ: --help has [$(echo $help_options)], the page [$(echo $page_options)]"

# "  decode IN.gif OUT.bmp   read ..." in --help; "lumikett decode IN.gif OUT.bmp" in SYNOPSIS.
help_commands=$(entries "$help" '^Commands:' '^ +[a-z]')
page_commands=$(entries "$text" '^SYNOPSIS' '^ +lumikett [a-z]')
[ -n "$help_commands" ] || fail "found no commands in --help"
[ "$help_commands" = "$page_commands" ] ||
  fail "commands differ: --help has [$(echo $help_commands)], the page [$(echo $page_commands)]"

# "| 打开 (Open) | Ctrl+O | ..." in the README's File menu; "       Ctrl+O Open: ..." or
# "       Ctrl+O" as a tag of KEYS.
readme_keys=$(awk -F' *[|] *' '/^[|] .* [|] Ctrl[+][A-Z] [|]/ { print $3 }' "$readme" | sort)
page_keys=$(printf '%s\n' "$text" | awk '/^KEYS/ { on = 1; next } /^[^ ]/ { on = 0 }
  on && /^       Ctrl[+]/ { print $1 }' | sort)
[ -n "$readme_keys" ] || fail "found no shortcuts in the README's File menu"
[ "$readme_keys" = "$page_keys" ] ||
  fail "shortcuts differ: the README has [$(echo $readme_keys)], the page's KEYS [$(echo $page_keys)]"

see_also=$(printf '%s\n' "$text" | awk '/^SEE ALSO/ { on = 1; next } /^[^ ]/ { on = 0 } on' |
  grep -Eo '[a-z0-9-]+\([1-8]\)' || true)
[ -n "$see_also" ] || fail "no SEE ALSO that names another page"

[ "$problems" -eq 0 ] || exit 1
echo "manual_page.sh: no warning; options and commands as --help has them, the README's shortcuts, SEE ALSO $(echo $see_also)"
