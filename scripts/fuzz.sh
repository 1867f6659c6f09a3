#!/bin/sh
# Runs the fuzz targets with libFuzzer for a while each, in a clang build of their own
# (build-fuzz/, clang 16: the first with the C++20 library support the sources use), so
# that the normal and the test builds stay as they are.
#   sh scripts/fuzz.sh [seconds per target] [target...]
# Targets: option_conditionals source_tokens front_end pbasic_source native_code
# option_values device_xml tqb_lister hex_reader download_image downloader_replies
# xml_macros declaration_file ravlet_elf ravlet_image ravlet_replies (all when none is
# named). PARALLEL targets run at a time (1 by default), each on one core. New inputs that
# cover more are kept in build-fuzz/corpus/<target>; a fault ends that target's run and
# leaves its input (crash-*, leak-*, timeout-*) in build-fuzz/findings/<target>. Copy an
# input that showed a fault into fuzz/corpus/<target> together with its fix, so that
# `make test` keeps running it. Each target's libFuzzer output goes to
# build-fuzz/logs/<target>.log; the campaign ends with one line per target (seconds,
# inputs run, corpus size, findings) and its exit status is 1 when any target found one.
set -e
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
[ $# -gt 0 ] && shift
TARGETS=${*:-"option_conditionals source_tokens front_end pbasic_source native_code option_values device_xml tqb_lister hex_reader download_image downloader_replies xml_macros declaration_file ravlet_elf ravlet_image ravlet_replies"}
JOBS=${JOBS:-3}
PARALLEL=${PARALLEL:-1}

sh scripts/install-deps.sh
CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVANDREL_SANITIZE=ON -DVANDREL_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$JOBS" --target fuzz-all
mkdir -p build-fuzz/logs

# fuzz_one TARGET: one target's run; its status file holds 0, or 1 after a finding.
fuzz_one() {
    target=$1
    corpus=build-fuzz/corpus/$target
    findings=build-fuzz/findings/$target
    mkdir -p "$corpus" "$findings"
    start=$(date +%s)
    if build-fuzz/fuzz/fuzz_"$target" -max_total_time="$SECONDS_EACH" -timeout=10 \
            -rss_limit_mb=4096 -artifact_prefix="$findings/" -print_final_stats=1 \
            "$corpus" fuzz/corpus/"$target" </dev/null >build-fuzz/logs/"$target".log 2>&1; then
        echo 0 >build-fuzz/logs/"$target".status
    else
        echo 1 >build-fuzz/logs/"$target".status
    fi
    echo $(($(date +%s) - start)) >build-fuzz/logs/"$target".seconds
}

echo "fuzz: $(echo $TARGETS | wc -w) targets, ${SECONDS_EACH}s each, $PARALLEL at a time"
running=0
for target in $TARGETS; do
    rm -f build-fuzz/logs/"$target".status
    fuzz_one "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$PARALLEL" ]; then
        wait
        running=0
    fi
done
wait

status=0
printf "%-20s %8s %12s %8s %s\n" target seconds inputs corpus findings
for target in $TARGETS; do
    log=build-fuzz/logs/$target.log
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    corpus=$(ls build-fuzz/corpus/"$target" | wc -l)
    found=$(ls build-fuzz/findings/"$target" | wc -l)
    result=$(cat build-fuzz/logs/"$target".status 2>/dev/null || echo 1)
    [ "$result" = 0 ] || status=1
    note="$found"
    [ "$result" = 0 ] || note="$found: see build-fuzz/findings/$target and $log"
    printf "%-20s %8s %12s %8s %s\n" "$target" "$(cat build-fuzz/logs/"$target".seconds)" \
        "${runs:-?}" "$corpus" "$note"
done
exit $status
