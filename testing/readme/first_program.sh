#!/bin/bash
# Runs the command lines of the README's "First program" section, as a new user would
# type them in the repository's folder, and checks what each prints. Lines that need a
# device (a /dev/tty port) are skipped. Console lines end in CR LF: the CR is dropped.
# Numbers are compared as numbers of any value, so that a change of a program's size does
# not fail the test.
#   first_program.sh README.md BUILD-DIRECTORY EXAMPLES-DIRECTORY [ELF-FILE]
set -u
readme=$1 build=$2 examples=$3 elf=${4:-}
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
ln -s "$build" "$work/build"
cp -r "$examples" "$work/examples"
mkdir "$work/first"
[ -n "$elf" ] && cp "$elf" "$work/first/app.elf"

# The section's indented lines: "$ command" lines, each followed by what it prints.
section=$(awk '/^## First program/ {on = 1; next} /^## / {on = 0} on' "$readme")
script="$work/script.sh"
expected="$work/expected"
: > "$script"
: > "$expected"
n=0
skip=0
while IFS= read -r line; do
    case "$line" in
    "    \$ "*)
        command=${line#    \$ }
        case "$command" in
        */dev/tty*) skip=1; continue ;;
        esac
        skip=0
        n=$((n + 1))
        printf 'echo "@@ %d"\n%s\n' "$n" "$command" >> "$script"
        printf '@@ %d\n' "$n" >> "$expected"
        ;;
    "    "*)
        [ "$skip" = 0 ] && [ "$n" -gt 0 ] && printf '%s\n' "${line#    }" >> "$expected"
        ;;
    *) skip=1 ;;
    esac
done <<< "$section"
if [ "$n" -lt 4 ]; then
    echo "first_program: only $n command lines found in $readme" >&2
    exit 1
fi
actual="$work/actual"
(cd "$work" && bash -e "$script") > "$actual" 2>&1
status=$?
# A line ended by CR alone (PBasic's DEBUG ... CR) is a line of its own, as a terminal
# shows it.
normal() { sed 's/\r$//' "$1" | tr '\r' '\n' | sed -E 's/[0-9]+/N/g'; }
if ! diff <(normal "$expected") <(normal "$actual") > "$work/diff"; then
    echo "first_program: the README's commands print otherwise (expected <, printed >):" >&2
    cat "$work/diff" >&2
    exit 1
fi
if [ "$status" != 0 ]; then
    echo "first_program: a command failed (status $status):" >&2
    cat "$actual" >&2
    exit 1
fi
echo "first_program: $n command lines as the README says"
