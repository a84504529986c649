#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer into build-fuzz/ and runs each one from its
# seeds for FUZZ_SECONDS seconds (default 15). A crash stops the run and leaves its input in
# build-fuzz/crashes/<target>/. Run longer with, e.g.: FUZZ_SECONDS=3600 bash scripts/fuzz.sh
# or one target: bash scripts/fuzz.sh fuzz_tx2
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh fuzz
DIR=${FUZZ_BUILD_DIR:-build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-15}
if [ ! -f "$DIR/build.ninja" ]; then
  launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  CC=clang CXX=clang++ cmake -S . -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORDA_FUZZ=ON -DKORDA_BUILD_BENCH=OFF "${launcher[@]}"
fi
targets=$(cut -d' ' -f1 "$DIR/fuzz-targets.txt")
[ -n "$targets" ] || { echo "nenhum alvo de fuzz"; exit 0; }
if (($#)); then targets="$*"; fi
cmake --build "$DIR" --parallel "${JOBS:-$(nproc)}" --target $targets
fails=0
for t in $targets; do
  seeds=$(grep "^$t " "$DIR/fuzz-targets.txt" | cut -d' ' -f2-)
  corpus="$DIR/corpus/$t"; crashes="$DIR/crashes/$t"
  mkdir -p "$corpus" "$crashes"
  echo "== $t (${SECONDS_EACH}s)"
  if ! ASAN_OPTIONS=detect_leaks=0 "$DIR/$(find "$DIR" -name "$t" -type f -perm -u+x -printf '%P\n' | head -1)" \
      -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$crashes/" \
      -print_final_stats=0 "$corpus" $seeds > "$DIR/fuzz-$t.log" 2>&1; then
    echo "FALHA em $t:"; tail -40 "$DIR/fuzz-$t.log"; fails=$((fails + 1))
  fi
done
echo "fuzz: $(echo $targets | wc -w) alvo(s), $fails falha(s)"
[ "$fails" -eq 0 ]
