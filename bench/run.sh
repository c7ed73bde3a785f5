#!/usr/bin/env bash
# Builds every benchmark in Release (in build-release unless QUORVA_BUILD_DIR
# says otherwise) and runs them offscreen. Each program prints its own
# figures as it goes; the `name: value unit` lines of the start-up and
# reporting figures are repeated together at the end.
# QUORVA_BENCH_KEEP=<folder> keeps the 100,000-expert sample between runs.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
export QUORVA_BUILD_DIR="${QUORVA_BUILD_DIR:-$ROOT/build-release}"
export QUORVA_BUILD_TYPE=Release
source "$ROOT/scripts/common.sh"
install_packages
build_all
export QT_QPA_PLATFORM=offscreen QUORVA_TEMPLATE_DIR="$BUILD/bin"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
for b in "$BUILD"/bench/bench_*; do
    [[ -f "$b" && -x "$b" ]] || continue
    echo "== $(basename "$b")" | tee -a "$out"
    "$b" | tee -a "$out"
done
echo
echo "== figures"
grep -E '^[a-z0-9_]+: [-0-9.]+ [A-Za-z%]+$' "$out"
