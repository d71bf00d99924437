#!/usr/bin/env bash
# The whole show in WebAssembly under Node against the native build, for two seeds: the
# trace the same to the byte as the native program's headless run, and the same hashes
# of every display frame and every rendered sample as the native build of the digest;
# then against the golden digests committed in tests/golden.
#   node_show_test.sh NODE WEB_BUILD NATIVE_BUILD
set -euo pipefail
node=$1 web=$2 native=$3
golden=$(cd "$(dirname "$0")/../golden" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "Node $("$node" --version)"
fail=0
for run in "1 12:00:00" "3141592653 23:59:58"; do
  set -- $run
  seed=$1 tod=$2
  (cd "$native" && ./moltra --headless --seed "$seed" --time-of-day "$tod" --trace "$work/native.trace" \
    </dev/null >/dev/null)
  expected=$(cd "$native" && tests/web/show_digest_native --seed "$seed" --time-of-day "$tod")
  # Node 18 and 20 fetch files with their own fetch, which emscripten 3.1.6's loader
  # would take for a browser's.
  actual=$(cd "$web" && "$node" --no-experimental-fetch tests/web/show_digest.js --seed "$seed" \
    --time-of-day "$tod" --trace "$work/wasm.trace")
  echo "seed $seed at $tod"
  echo "  native: $expected"
  echo "  wasm:   $actual"
  if [ "$expected" != "$actual" ]; then
    echo "  the hashes differ"; fail=1
  fi
  if ! cmp -s "$work/native.trace" "$work/wasm.trace"; then
    echo "  the traces differ:"; diff "$work/native.trace" "$work/wasm.trace" | head -n 5; fail=1
  fi
  case "$actual" in "exit 0 frames "*) ;; *) echo "  the show did not end with 0"; fail=1 ;; esac
done
echo "golden digests, seeds 1 and 7:"
if ! (cd "$web" && "$node" --no-experimental-fetch tests/web/golden_digests.js --check "$golden"); then fail=1; fi
exit $fail
