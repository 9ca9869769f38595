#!/bin/bash
# The bash completion, found by bash-completion itself where the package puts it, offers
# the words each place on the command line takes.
# Usage: completion_test.sh PACKAGE_LIST (CPack's list of the files it made)
set -eu
. "$(dirname "$0")/package_root.sh"
package_file "$1"
unpack_package "$deb"

# bash-completion looks in the user's folder, then below each of XDG_DATA_DIRS: pointed at
# the unpacked /usr/share alone, it loads the package's copy or nothing.
# bash-completion's functions are written for an interactive shell, not for -e and -u.
set +eu
. "$(pkg-config --variable=completionsdir bash-completion)/../bash_completion"
BASH_COMPLETION_USER_DIR=$scratch/user XDG_DATA_DIRS=$root/usr/share
__load_completion lumikett || { echo "completion_test.sh: bash-completion finds no completion for lumikett" >&2; exit 1; }
[[ $(complete -p lumikett) == "complete -F _lumikett lumikett" ]] ||
  { echo "completion_test.sh: unexpected: $(complete -p lumikett)" >&2; exit 1; }

files=$scratch/files
mkdir -p "$files/photos"
touch "$files"/{a.gif,B.GIF,c.bmp,d.jpg,e.jpeg,f.png,notes.txt,-dash.gif}
cd "$files"

# Each case: the line up to the cursor | the words offered, sorted | why.
cases=(
  "lumikett |-dash.gif B.GIF a.gif c.bmp d.jpg decode e.jpeg encode photos|the viewer's FILE or a command"
  "lumikett -|--help --help-all --version|options only where one is typed"
  "lumikett decode a.gif --v|--version|options may stand anywhere"
  "lumikett en|encode|a command by its start"
  "lumikett decode |-dash.gif B.GIF a.gif photos|decode reads a GIF, in either case"
  "lumikett decode a.gif |c.bmp photos|decode writes a BMP"
  "lumikett decode a.gif c.bmp ||decode takes two files"
  "lumikett encode |-dash.gif B.GIF a.gif c.bmp d.jpg e.jpeg f.png photos|encode reads what Qt reads"
  "lumikett encode f.png |-dash.gif B.GIF a.gif photos|encode writes a GIF"
  "lumikett a.gif ||the viewer shows one FILE"
  "lumikett decode -- -|-dash.gif|after -- a dash starts a file name"
  "lumikett -- |-dash.gif B.GIF a.gif c.bmp d.jpg e.jpeg photos|after -- the first word is a FILE, not a command"
)

failures=0
for case in "${cases[@]}"; do
  IFS='|' read -r line want why <<<"$case"
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line COMP_POINT=${#line}
  COMPREPLY=()
  _lumikett lumikett "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' ')
  if [[ $got != "$want" ]]; then
    echo "completion_test.sh: '$line' ($why): got [$got], want [$want]" >&2
    failures=$((failures + 1))
  fi
done
((failures == 0)) || exit 1
echo "completion_test.sh: ${#cases[@]} lines complete as wanted"
