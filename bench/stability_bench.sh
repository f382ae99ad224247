#!/usr/bin/env bash
# Cluster stability benchmark: a generated corpus (default 100,000 documents over 50,000
# descriptors) analysed in mode expert (minoc 2, mincooc 2, mindesc 3, maxdesc 10), then
# "tavirene-batch stability" with 100 draws on every core; prints the time and peak memory of
# the analysis and of the draws.
#   bench/stability_bench.sh BUILD_DIR [WORK_DIR] [DOCUMENTS] [DRAWS]
set -euo pipefail
build=${1:?usage: stability_bench.sh BUILD_DIR [WORK_DIR] [DOCUMENTS] [DRAWS]}
work=${2:-/tmp/stability-bench}
documents=${3:-100000}
draws=${4:-100}
batch="$build/cli/tavirene-batch"
gen="$build/bench/coword_corpusgen"
mkdir -p "$work"
export TAVIRENE_USER_DIR="$work/user/"
"$batch" init >/dev/null
corpus="$work/corpus$documents.xml"
[ -f "$corpus" ] || "$gen" "$corpus" "$documents" 50000 7
project="stability$documents"
"$batch" project delete "$project" >/dev/null 2>&1 || true
rm -rf "${work:?}/$project"
"$batch" project create "$project" --lang fr --root "$work/$project" >/dev/null
cp "$corpus" "$work/$project/CorpusXML/corpus.xml"
measure="wall %e s, user %U s, system %S s, peak memory %M KiB"
echo "== analysis of $documents documents"
/usr/bin/time -f "$measure" "$batch" process "$project" corpus.xml --field index_titre \
    --mode expert --minoc 2 --mincooc 2 --mindesc 3 --maxdesc 10 2>"$work/process.txt" | grep -E '^(clusters|pairs)'
tail -n 1 "$work/process.txt"
echo "== $draws draws on $(nproc) cores"
/usr/bin/time -f "$measure" "$batch" stability "$project" "corpus×titre" --replicates "$draws" 2>"$work/stability.txt" \
    | awk -F'\t' 'NR > 2 { n++; if ($2 >= 0.5) stable++ } END { printf "%d clusters, %d formed again in half the draws or more\n", n, stable }'
tail -n 1 "$work/stability.txt"
