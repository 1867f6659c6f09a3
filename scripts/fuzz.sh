#!/bin/sh
# Runs the fuzz targets with libFuzzer for a while each, in a clang build of their own
# (build-fuzz/, clang 16: the first with the C++20 library support the sources use), so
# that the normal and the test builds stay as they are.
#   sh scripts/fuzz.sh [seconds per target] [target...]
# Targets: option_conditionals source_tokens front_end pbasic_source native_code
# option_values device_xml tqb_lister hex_reader download_image downloader_replies
# xml_macros declaration_file ravlet_elf ravlet_image ravlet_replies (all when none is
# named). New inputs that cover more are kept in build-fuzz/corpus/<target>; a fault
# stops the run and leaves its input (crash-*, leak-*, timeout-*) in
# build-fuzz/findings/<target>. Copy an input that showed a fault
# into fuzz/corpus/<target> together with its fix, so that `make test` keeps running it.
set -e
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
[ $# -gt 0 ] && shift
TARGETS=${*:-"option_conditionals source_tokens front_end pbasic_source native_code option_values device_xml tqb_lister hex_reader download_image downloader_replies xml_macros declaration_file ravlet_elf ravlet_image ravlet_replies"}
JOBS=${JOBS:-3}

sh scripts/install-deps.sh
CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVANDREL_SANITIZE=ON -DVANDREL_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$JOBS" --target fuzz-all

status=0
for target in $TARGETS; do
    corpus=build-fuzz/corpus/$target
    findings=build-fuzz/findings/$target
    mkdir -p "$corpus" "$findings"
    echo "fuzz: $target for ${SECONDS_EACH}s"
    if ! build-fuzz/fuzz/fuzz_"$target" -max_total_time="$SECONDS_EACH" -timeout=10 \
            -rss_limit_mb=4096 -artifact_prefix="$findings/" -print_final_stats=1 \
            "$corpus" fuzz/corpus/"$target" </dev/null; then
        echo "fuzz: $target found a fault, see $findings"
        status=1
    fi
done
exit $status
