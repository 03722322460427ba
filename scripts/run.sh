#!/usr/bin/env bash
# Sets up, builds and starts Vendrisk.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install_deps.sh"
dir=$("$root/scripts/build.sh" release)
exec "$dir/app/vendrisk"
