#!/usr/bin/env bash
# Runs each fuzz target in turn for a given time, one after the other.
#   run_fuzzers.sh BUILD_DIR SECONDS [TARGET...]
# Seeds: the volumes written by make_fuzz_seeds, plus the shared sample images
# when their folder is present (2MG images without their 64-byte header, every
# sample cut to the input limit). Corpora grow under BUILD_DIR/corpus/TARGET and
# are reused by the next run; a failing input lands in BUILD_DIR/artifacts/TARGET.
set -euo pipefail

build_dir=$(cd "$1" && pwd)
seconds=$2
shift 2
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(fuzz_catalog fuzz_check_volume fuzz_extract_volume fuzz_add_file
  fuzz_create_folder fuzz_delete_folder fuzz_rename_folder fuzz_move_folder fuzz_apple_single)

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
shared_fixtures=${PRODISK_SHARED_FIXTURES:-$source_dir/../shared/fixtures}
max_len=65536

seeds=$build_dir/fuzz-seeds
rm -rf "$seeds"
mkdir -p "$seeds"
"$build_dir/make_fuzz_seeds" "$seeds"
if [ -d "$shared_fixtures" ]; then
  for sample in "$shared_fixtures"/*; do
    name=$(basename "$sample")
    case "${name,,}" in
      *.2mg) skip=1 ;;
      *.po | *.hdv) skip=0 ;;
      *) continue ;;
    esac
    dd if="$sample" of="$seeds/shared-${name%.*}.po" bs=64 skip=$skip count=$((max_len / 64)) status=none
  done
fi

# The AppleSingle parser also starts from cc65's output.
cp "$source_dir/tests/fixtures/cc65/hello.as" "$seeds/cc65-hello.as"

failed=0
for target in "${targets[@]}"; do
  corpus=$build_dir/corpus/$target
  artifacts=$build_dir/artifacts/$target
  log=$build_dir/fuzz-logs/$target.log
  # The targets' scratch folders go here, so that one left by a crash is found.
  scratch=$build_dir/fuzz-tmp/$target
  rm -rf "$scratch"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")" "$scratch"
  echo "== $target: ${seconds}s (log: $log)"
  if TMPDIR=$scratch "$build_dir/$target" -max_len=$max_len -timeout=1 -rss_limit_mb=2048 \
       -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/" \
       "$corpus" "$seeds" > "$log" 2>&1; then
    grep -E '^#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb' "$log" || true
  else
    failed=1
    echo "!! $target failed; the end of its log:"
    tail -n 60 "$log"
  fi
done
exit $failed
