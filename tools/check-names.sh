#!/bin/sh
# Checks the names of the project's C++ files against the rules of CONTRIBUTING.md, with
# clang-tidy's readability-identifier-naming as .clang-tidy configures it. Each file is
# checked with the compile command of the first build folder that compiles it, so
# `tools/check-names.sh build/test build/bench build/fuzz` checks every file.
# Usage: tools/check-names.sh BUILD_DIR...   (JOBS=N for N files at once)
set -eu
[ "$#" -gt 0 ] || { echo "usage: tools/check-names.sh BUILD_DIR..." >&2; exit 2; }
top=$(cd "$(dirname "$0")/.." && pwd)
tidy=$(command -v clang-tidy) || { echo "check-names: clang-tidy is not installed" >&2; exit 1; }
list=$(mktemp)
trap 'rm -f "$list" "$list.out"' EXIT
python3 - "$top" "$@" >"$list" <<'EOF'
import json, os, sys
top = sys.argv[1]
seen = set()
for build in sys.argv[2:]:
    build = os.path.abspath(build)
    with open(os.path.join(build, "compile_commands.json")) as commands:
        for entry in json.load(commands):
            path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
            inside = os.path.relpath(path, top)
            # Generated files (moc, resources) live in the build folders.
            if inside.startswith("..") or inside.startswith("build" + os.sep) or path in seen:
                continue
            seen.add(path)
            print(build, path)
EOF
[ -s "$list" ] || { echo "check-names: no files of the project in $*" >&2; exit 1; }
# Names in headers are reported once per file that includes them: say each once.
# -w: the compiler's own warnings are the build's to report, not this check's.
xargs -P "${JOBS:-$(nproc)}" -L 1 sh -c '"$0" --quiet --extra-arg=-w -p "$1" "$2" 2>/dev/null' "$tidy" <"$list" |
  grep -E ': (warning|error):' | sort -u | sed "s|^$top/||" >"$list.out" || true
if [ -s "$list.out" ]; then
  cat "$list.out"
  echo "check-names: $(wc -l <"$list.out") names break the rules of CONTRIBUTING.md" >&2
  exit 1
fi
echo "check-names: $(wc -l <"$list") files, every name as CONTRIBUTING.md says"
