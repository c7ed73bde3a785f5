#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quorva from its application folder.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
build_all
exec "$BUILD/bin/quorva" "$@"
