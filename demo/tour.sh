#!/usr/bin/env bash
# A short tour of prodisk on a volume built from the files in samples/.
set -euo pipefail
prodisk="$(realpath "${1:-build/prodisk}")"
builder="$(realpath "${2:-build/make_demo_volume}")"
top="$(cd "$(dirname "$0")/.." && pwd)"
work="$top/demo-output"
rm -rf "$work"
mkdir -p "$work"
cd "$work"

# Run it by name, as a user with prodisk on the PATH would.
export PATH="$(dirname "$prodisk"):$PATH"

step() {
  printf '\n$ prodisk %s\n' "$*"
  prodisk "$@" || printf '(exit code %d)\n' "$?"
}

"$builder" "$top/samples" demo.po DEMO
step CATALOG demo.po
step CATALOG demo.po -V
printf '\nThe tour left its files in %s\n' "$work"
