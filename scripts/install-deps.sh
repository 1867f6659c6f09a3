#!/bin/sh
# Installs the Debian packages the build and the tests need, when any is missing.
# Fast and silent when everything is present.
set -e

PACKAGES="cmake ninja-build make g++ libgtest-dev libgmock-dev libexpat1-dev \
bison gcc-avr binutils-avr avr-libc srecord simavr libsimavr-dev castxml \
gcc-xtensa-lx106 binutils-xtensa-lx106 clang-16 libclang-rt-16-dev time"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

echo "install-deps: installing$missing"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
