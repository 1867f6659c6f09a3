#!/bin/sh
# The build steps of the Makefile, each with one line of output: a CMake configuration
# whose report goes to a log (shown only when it fails), and a build that shows ninja's
# status line on a terminal, and elsewhere (a log, CI) only what a tool says beside its
# progress, such as a warning or an error. Each step ends with a line saying what it did.
#   quiet-build.sh configure BUILD-DIR [CMAKE-OPTION...]
#   quiet-build.sh build BUILD-DIR JOBS [TARGET...]
set -u

# A configuration: the folder's configure.log keeps CMake's report.
configure() {
    dir=$1
    shift
    mkdir -p "$dir" || exit 1
    if ! cmake -S . -B "$dir" -G Ninja "$@" > "$dir/configure.log" 2>&1; then
        cat "$dir/configure.log" >&2
        echo "quiet-build: configuring $dir failed; the report above is in $dir/configure.log" >&2
        exit 1
    fi
}

# A build of the targets (all when none is named).
build() {
    dir=$1 jobs=$2
    shift 2
    targets=""
    [ $# -gt 0 ] && targets="--target $*"
    start=$(date +%s)
    if [ -t 1 ]; then
        # ninja rewrites its status line in place on a terminal.
        # shellcheck disable=SC2086 # the targets are words
        cmake --build "$dir" -j "$jobs" $targets || exit 1
    else
        # shellcheck disable=SC2086
        cmake --build "$dir" -j "$jobs" $targets -- --quiet || exit 1
    fi
    echo "quiet-build: $dir ready ($(($(date +%s) - start)) s)"
}

case "${1:-}" in
configure) shift; configure "$@" ;;
build) shift; build "$@" ;;
*)
    echo "usage: $0 configure BUILD-DIR [CMAKE-OPTION...] | build BUILD-DIR JOBS [TARGET...]" >&2
    exit 2
    ;;
esac
