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

printf '\n# A new, empty 800 KB volume, listed and checked.\n'
step CREATEVOLUME blank.2mg Blank 800KB
step CATALOG blank.2mg
step CHECKVOLUME blank.2mg -V

printf '\n# A volume holding the files of samples/ (built by the test volume builder).\n'
"$builder" "$top/samples" demo.po DEMO
step CATALOG demo.po
step CHECKVOLUME demo.po

printf '\n# Copying files out with their ProDOS metadata.\n'
step EXTRACTVOLUME demo.po out
step EXTRACTFILE demo.po /DEMO/GAMES/LIFE.BIN one
(cd out && find . -type f | sort)
printf '\nout/DEMO/GAMES/_FileInformation.txt:\n'
cat out/DEMO/GAMES/_FileInformation.txt
printf '\n'

printf '\n# Reformatting assembler source on the host.\n'
cp "out/DEMO/HELLO.S#040000" hello.s
step INDENTFILE 'hello*.s'
cat hello.s
step OUTDENTFILE hello.s
step SETHIGHBIT hello.s
step CLEARHIGHBIT hello.s
printf '\nThe tour left its files in %s\n' "$work"
