#!/usr/bin/env bash
# lintian over the built packages (scripts/build-deb.sh, BUILD/deb): no error
# and no warning; what is left is overridden in debian/*.lintian-overrides,
# each with its reason. Infos and overrides are shown for the log.
# Usage: lintian.sh BUILD_DIR SOURCE_DIR
set -u
build=${1:?build folder}
changes=$(ls "$build"/deb/*.changes 2>/dev/null | head -n 1)
command -v lintian >/dev/null || { echo "skip: lintian is missing"; exit 0; }
[ -n "$changes" ] || { echo "lintian: no .changes in $build/deb"; exit 1; }
# lintian says once that it runs as root; the test suite may.
lintian --info --show-overrides --fail-on error,warning "$changes" 2>&1 |
  grep -v '^running with root privileges is not recommended!$'
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || { echo "lintian: errors or warnings above (status $status)"; exit 1; }
echo "lintian: no errors, no warnings"
