# The start that shell tests share, sourced with the test's name in check_name: a scratch
# folder ($work) removed at exit, fail MESSAGE to report and count a failure, and finish
# SUMMARY to end: the summary and status 0 without failures, else status 1.
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "$check_name: $*" >&2
    failures=$((failures + 1))
}
finish() {
    [ "$failures" = 0 ] && echo "$check_name: $1"
    exit $((failures > 0))
}
