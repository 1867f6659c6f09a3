#!/bin/bash
# Runs the README's examples as a new user would type them, and checks that each prints
# what the README shows beneath it, figures and all, so that a size or a message that drifts
# fails here until the README is brought up to date. An example is an indented "$ command"
# line followed by the lines it prints; the sections that hold some run in their order, each
# from the repository's folder (a scratch copy whose build/ is this build). Lines that need a
# device (a /dev/tty port) are skipped with what they print. A blank line within what a
# command prints belongs to it when more of its lines follow. A command that fails shows its
# status after its output. Console lines end in CR LF: the CR is dropped.
#   examples.sh README.md BUILD-DIRECTORY EXAMPLES-DIRECTORY [ELF-FILE]
set -u
readme=$1 build=$2 examples=$3 elf=${4:-}
check_name=readme_examples
. "$(dirname "$0")/../support/checks.sh"

root=$work/repository
mkdir -p "$root/first"
ln -s "$build" "$root/build"
cp -r "$examples" "$root/examples"
[ -n "$elf" ] && cp "$elf" "$root/first/app.elf"

# The script of every example, each command after a line that names its line in the
# README, and what the README says they print, those lines included. The names of the
# sections that hold examples go to standard output.
script=$work/script.sh
expected=$work/expected
sections=$(awk -v script="$script" -v expected="$expected" '
    BEGIN { printf "" > script; printf "" > expected }
    /^## / { section = substr($0, 4); started = 0; take = 0; next }
    /^    \$ / {
        blank = 0
        command = substr($0, 7)
        take = command !~ /\/dev\/tty/
        if (!take) next
        if (!started) { print "cd \"$root\"" > script; print section; started = 1 }
        print "@@ README.md:" NR > expected
        print "echo @@ README.md:" NR > script
        print command " || echo \"(status $?)\"" > script
        next
    }
    /^    / {
        if (take) { for (; blank > 0; blank--) print "" > expected; print substr($0, 5) > expected }
        next
    }
    /^$/ { blank++; next }
    { take = 0; blank = 0 }
' "$readme")
case "$sections" in
*"First program"*) ;;
*) fail "no example found in the README's \"First program\" section" ;;
esac

# A line ended by CR alone (PBasic's DEBUG ... CR) is a line of its own, as a terminal
# shows it.
root=$root bash "$script" 2>&1 | sed 's/\r$//' | tr '\r' '\n' > "$work/printed"
if ! diff -u "$expected" "$work/printed" > "$work/diff"; then
    fail "the README's examples print otherwise (- the README, + what they print):"
    tail -n +3 "$work/diff" >&2
fi
finish "$(grep -c '^@@ ' "$expected") commands print what the README shows, in:
$sections"
