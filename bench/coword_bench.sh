#!/usr/bin/env bash
# Co-word analysis benchmark: generates corpora of 10,000, 100,000 and 1,000,000 documents over
# 50,000 descriptors, runs "tavirene-batch process" in mode expert (minoc 2, mincooc 2,
# mindesc 3, maxdesc 10) on each, and prints the stage times and the peak memory.
#   bench/coword_bench.sh BUILD_DIR [WORK_DIR] [SIZES...]
set -euo pipefail
build=${1:?usage: coword_bench.sh BUILD_DIR [WORK_DIR] [SIZES...]}
work=${2:-/tmp/coword-bench}
shift $(( $# >= 2 ? 2 : 1 ))
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(10000 100000 1000000)
batch="$build/cli/tavirene-batch"
gen="$build/bench/coword_corpusgen"
mkdir -p "$work"
export TAVIRENE_USER_DIR="$work/user/"
"$batch" init >/dev/null
for n in "${sizes[@]}"; do
    corpus="$work/corpus$n.xml"
    [ -f "$corpus" ] || "$gen" "$corpus" "$n" 50000 7
    project="bench$n"
    "$batch" project delete "$project" >/dev/null 2>&1 || true
    rm -rf "$work/$project"
    "$batch" project create "$project" --lang fr --root "$work/$project" >/dev/null
    cp "$corpus" "$work/$project/CorpusXML/corpus.xml"
    echo "== $n documents"
    /usr/bin/time -f "wall %e s, user %U s, system %S s, peak memory %M KiB" "$batch" process "$project" corpus.xml --field index_titre \
        --mode expert --minoc 2 --mincooc 2 --mindesc 3 --maxdesc 10 2>"$work/stderr$n.txt" | grep -v '^indexation'
    tail -n 1 "$work/stderr$n.txt"
done
