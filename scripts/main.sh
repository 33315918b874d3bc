#!/bin/sh
# Installs what is needed, builds, and runs the main job on its embedded default.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh" "$here/build"
"$here/build/bin/prnctl" selfcheck
