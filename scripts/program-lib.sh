# How the scripts compile one program of testing/programs the way its tests do; they
# source this file.

# compile_one COMPILER OUT-DIR PROGRAM: the program's own options (its first line's
# "' vandrel:" with {dir} its folder), then the outputs, all written in OUT-DIR: the image,
# the map, the listing, the messages and the exit status (the file status).
compile_one() {
    compiler=$1 out=$2 program=$3
    dir=$(cd "$(dirname "$program")" && pwd)
    options=$(sed -n '1s/^'"'"' vandrel: *//p' "$program" | sed "s|{dir}|$dir|g")
    mkdir -p "$out"
    # The options are split at blanks as the test runner splits them.
    # shellcheck disable=SC2086
    (cd "$out" && "$compiler" --list=out.lst --map=out.map $options --out=out.tqb \
        "$program" >messages 2>&1; echo $? >status)
}
