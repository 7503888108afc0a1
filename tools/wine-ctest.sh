#!/usr/bin/env bash
# Runs a cross-built test folder's ctest under wine (make test-windows).
#   tools/wine-ctest.sh BUILD_FOLDER [JOBS]
# The wine prefix lives in the build folder and is made once, before any test
# runs, so that parallel tests never race to make it. One persistent wineserver
# and one started wineboot serve every test: without them each wine process
# waits seconds for wine's background services, which inherit its standard
# streams and can keep ctest waiting for their end.
set -euo pipefail

build=$(cd "$1" && pwd)
jobs=${2:-2}

export WINEPREFIX=${WINEPREFIX:-$build/wine-prefix}
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and there is no network to fetch them.
export WINEDLLOVERRIDES="mscoree=;mshtml="
# The tests' local time zone, with summer time and a large offset from UTC
# (the Linux tests set the same one themselves). Wine derives the Windows time
# zone from it.
export TZ="EST5EDT,M3.2.0,M11.1.0"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the wine prefix $WINEPREFIX"
  timeout 300 wineboot -i </dev/null >/dev/null 2>&1
  timeout 120 wineserver -w
fi

# A server left running for this prefix (an earlier run by hand) serves as well.
wineserver -p </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
timeout 120 wine wineboot </dev/null >/dev/null 2>&1

cd "$build"
# The shards spend much of their time starting processes: twice as many side
# by side as there are processors keeps them busy.
timeout 1500 ctest --output-on-failure --no-tests=error -j "$((jobs * 2))"

# Wine gives a program a console only when it starts on a terminal, which
# ctest's are not: the console tests run once more on a pseudo-terminal
# (script), their report in an XML file, since the terminal shows wine's
# drawing of the console.
if command -v script >/dev/null 2>&1; then
  report="$build/console-tests.xml"
  rm -f "$report"
  if ! timeout 300 script -qec "wine ./prodisk_tests.exe --gtest_filter='WindowsProgram.*Console*' \
        --gtest_output=xml:Z:$report" /dev/null </dev/null >/dev/null 2>&1 ||
     ! grep -q 'tests="[1-9]' "$report" || grep -qE '<failure|result="skipped"' "$report"; then
    echo "The console tests failed on a terminal:"
    cat "$report" 2>/dev/null || echo "(no report)"
    exit 1
  fi
  echo "The console tests passed on a terminal."
else
  echo "The console tests are skipped: script (util-linux) is not installed."
fi
