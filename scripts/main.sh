#!/bin/sh
# Installs what is needed, builds, and runs the main job on its embedded default.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh" "$here/build"
"$here/build/bin/prnctl" selfcheck
"$here/build/bin/prnctl" install
"$here/build/bin/prnctl" print --printer "Vantor 9410 PS" --paper A4 --copies 1 --output "$here/build/sample.prn"
"$here/build/bin/prnctl" preview "$here/build/sample.prn"
