#!/bin/sh
# lintian, Debian's own checker, reports no error and no warning on the package. Its whole
# answer, notes of information and pedantry included, goes to the log.
# Usage: lintian.sh PACKAGE_LIST (CPack's list of the files it made)
set -eu
. "$(dirname "$0")/package_root.sh"
package_file "$1"

# lintian says on standard error that it prefers not to run as root, as a test machine's
# runs may be; that remark is not about the package.
status=0
answer=$(lintian --info --display-info --pedantic --display-experimental \
                 --fail-on error,warning "$deb" 2>&1) || status=$?
printf '%s\n' "$answer" | grep -v '^running with root privileges is not recommended!$' || true
[ "$status" -eq 0 ] || { echo "lintian.sh: lintian found errors or warnings (status $status)" >&2; exit 1; }
echo "lintian.sh: no error, no warning"
