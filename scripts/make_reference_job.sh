#!/bin/sh
# Makes the reference job of the tests again: the job of the README's first command, printed by
# the build in build/. Run it only when a change alters the job on purpose, and say so.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
root=$(mktemp -d /tmp/vantor-reference-XXXXXX)
# The job carries the user's name: the reference is made under the tests' fixed one.
export WINLAYER_USER=reference
WINLAYER_ROOT="$root" "$here/build/bin/prnctl" install >/dev/null
WINLAYER_ROOT="$root" "$here/build/bin/prnctl" print --printer "Vantor 9410 PS" --paper A4 --copies 1 \
    --output "$here/testing/reference/sample-9410-a4.prn"
rm -rf "$root"
