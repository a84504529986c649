#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer into build-asan/ (scripts/build-asan.sh, the
# sanitizer suite's build) and runs each one from its seeds for FUZZ_SECONDS seconds (default 15).
# A crash stops the run and leaves its input in build-asan/crashes/<target>/. Run longer with, e.g.:
# FUZZ_SECONDS=3600 bash scripts/fuzz.sh   or one target: bash scripts/fuzz.sh fuzz_tx2
set -euo pipefail
cd "$(dirname "$0")/.."
DIR=${FUZZ_BUILD_DIR:-build-asan}
SECONDS_EACH=${FUZZ_SECONDS:-15}
BUILD_DIR=$DIR TARGETS="${*:-fuzz-targets}" bash scripts/build-asan.sh
targets=$(cut -d' ' -f1 "$DIR/fuzz-targets.txt")
[ -n "$targets" ] || { echo "nenhum alvo de fuzz"; exit 0; }
if (($#)); then targets="$*"; fi
fails=0
for t in $targets; do
  seeds=$(grep "^$t " "$DIR/fuzz-targets.txt" | cut -d' ' -f2-)
  corpus="$DIR/corpus/$t"; crashes="$DIR/crashes/$t"
  mkdir -p "$corpus" "$crashes"
  echo "== $t (${SECONDS_EACH}s)"
  if ! ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 "$DIR/$(find "$DIR" -name "$t" -type f -perm -u+x -printf '%P\n' | head -1)" \
      -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$crashes/" \
      -print_final_stats=0 "$corpus" $seeds > "$DIR/fuzz-$t.log" 2>&1; then
    echo "FALHA em $t:"; tail -40 "$DIR/fuzz-$t.log"; fails=$((fails + 1))
  fi
done
echo "fuzz: $(echo $targets | wc -w) alvo(s), $fails falha(s)"
[ "$fails" -eq 0 ]
