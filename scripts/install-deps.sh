#!/bin/sh
# Installs the Debian packages that the build, the demo and the tests need, when any is
# missing (the README's "Set-up" lists them with what each is for; keep the two alike).
# As root it runs apt-get; as another user it runs apt-get through sudo when sudo is there.
# Without either it prints the one command to run as root and ends with status 2. With
# every package in place it needs neither, and says so in one line.
# Exit status: 0 every package is installed, 1 apt-get failed, 2 not allowed to install.
set -u

PACKAGES="cmake ninja-build make g++ libgtest-dev libgmock-dev libexpat1-dev \
bison gcc-avr binutils-avr avr-libc srecord simavr libsimavr-dev castxml \
gcc-xtensa-lx106 binutils-xtensa-lx106 clang-16 libclang-rt-16-dev time"

# The packages of the list that are not installed.
missing_packages() {
    for p in $PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            printf ' %s' "$p"
    done
}

# apt-get's status lines ("dlstatus:" while it downloads, "pmstatus:" while it unpacks
# and sets up) become one progress line, rewritten in place on a terminal and written
# at every tenth elsewhere; every other line goes to the log.
progress() {
    log=$1 shown=""
    while IFS= read -r line; do
        case "$line" in
        dlstatus:*) phase="downloading" ;;
        pmstatus:*) phase="installing" ;;
        *)
            printf '%s\n' "$line" >> "$log"
            continue
            ;;
        esac
        # kind:package:percent:text
        percent=${line#*:*:}
        percent=${percent%%[.:]*}
        if [ -t 1 ]; then
            printf '\rinstall-deps: %s, %3s %%' "$phase" "$percent"
        elif [ "$phase ${percent%?}" != "$shown" ]; then
            shown="$phase ${percent%?}"
            echo "install-deps: $phase, $percent %"
        fi
    done
    if [ -t 1 ]; then echo; fi
}

# Runs apt-get (through sudo when not root): its output goes to the log.
apt() {
    # shellcheck disable=SC2086 # $SUDO is empty or one word
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get "$@"
}

# The command a user without the right to install gives to root.
root_command() {
    echo "    apt-get update && apt-get install -y --no-install-recommends$missing"
}

# apt-get failed: what it said, and the command to run by hand.
apt_failed() {
    tail -n 20 "$log" >&2
    echo "install-deps: apt-get $1 failed (its whole output is in $log); as root, run" >&2
    root_command >&2
    exit 1
}

missing=$(missing_packages)
count=$(echo $PACKAGES | wc -w)
if [ -z "$missing" ]; then
    echo "install-deps: the $count Debian packages of the build and the tests are installed"
    exit 0
fi
if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
elif command -v sudo > /dev/null 2>&1; then
    SUDO="sudo"
else
    echo "install-deps: missing Debian packages:$missing"
    echo "install-deps: only root can install them, and there is no sudo here; as root, run"
    root_command
    echo "install-deps: then run make again"
    exit 2
fi

log=$(mktemp "${TMPDIR:-/tmp}/install-deps.XXXXXX") || exit 1
echo "install-deps: installing$missing"
echo "install-deps: reading the package lists (apt-get update)"
apt update -q > "$log" 2>&1 || apt_failed update
status=$(mktemp "${TMPDIR:-/tmp}/install-deps.XXXXXX") || exit 1
# shellcheck disable=SC2086 # the package names are words
{
    apt install -y -q --no-install-recommends -o APT::Status-Fd=1 $missing 2>&1
    echo $? > "$status"
} | progress "$log"
result=$(cat "$status")
rm -f "$status"
[ "$result" = 0 ] || apt_failed install
missing=$(missing_packages)
[ -z "$missing" ] || apt_failed install
rm -f "$log"
echo "install-deps: the $count Debian packages of the build and the tests are installed"
