#!/usr/bin/env bash
# Builds and runs every benchmark offscreen; prints each program's figures.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
source "$ROOT/scripts/common.sh"
install_packages
build_all
export QT_QPA_PLATFORM=offscreen QUORVA_TEMPLATE_DIR="$BUILD/bin"
for b in "$BUILD"/bench/bench_*; do
    [[ -f "$b" && -x "$b" ]] || continue
    echo "== $(basename "$b")"
    "$b"
done
