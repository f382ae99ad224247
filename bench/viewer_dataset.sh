#!/usr/bin/env bash
# Builds the Viewer benchmark's data set: PERIODS generated corpora of DOCUMENTS documents each
# (coword_corpusgen, 2,000 descriptors, one seed per period: some 200 clusters a period and
# some 2,000 descriptors on the trends page), each analysed by
# "tavirene-batch process" (mode expert, minoc 2, mincooc 2, mindesc 3, maxdesc 10), then
# compiled as the periods of one viewer data set. Prints the project root and the data set file.
#   bench/viewer_dataset.sh BUILD_DIR [WORK_DIR] [PERIODS] [DOCUMENTS]
# A data set already built in WORK_DIR is kept.
set -euo pipefail
build=${1:?usage: viewer_dataset.sh BUILD_DIR [WORK_DIR] [PERIODS] [DOCUMENTS]}
work=${2:-/tmp/viewer-bench}
periods=${3:-10}
documents=${4:-100000}
batch="$build/cli/tavirene-batch"
gen="$build/bench/coword_corpusgen"
project=viewerbench
root="$work/$project"
mkdir -p "$work"
export TAVIRENE_USER_DIR="$work/user/"
if [ ! -f "$root/done" ]; then
    "$batch" init >/dev/null
    "$batch" project delete "$project" >/dev/null 2>&1 || true
    rm -rf "$root"
    "$batch" project create "$project" --lang fr --root "$root" >/dev/null
    indexations=()
    for p in $(seq 1 "$periods"); do
        "$gen" "$root/CorpusXML/periode$p.xml" "$documents" 2000 "$p" >/dev/null
        "$batch" process "$project" "periode$p.xml" --field index_titre \
            --mode expert --minoc 2 --mincooc 2 --mindesc 3 --maxdesc 10 >/dev/null 2>&1
        indexations+=("periode$p×titre")
    done
    "$batch" compile "$project" "${indexations[@]}" >/dev/null 2>&1
    touch "$root/done"
fi
echo "$root"
ls "$root/Clustering/" | grep -m1 '\.tavviewer$'
