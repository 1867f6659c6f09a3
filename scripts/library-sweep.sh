#!/bin/bash
# The library and register sweep: every routine of the built-in routine table and every
# "Register." name of the system variable table (compiler/routines/builtintables.cpp) used
# in a program, for the TQ24 and natively for the ATmega328P and the ATxmega128A1.
#
#   scripts/library-sweep.sh [--registers-only | --optional] [BUILD-DIR] [OUT-DIR]
#
# --optional sweeps only the routines that have optional parameters, each called once with
# every count of its optional arguments from none to all: a routine whose code writes an
# argument that the call left out fails its target's build. JOBS (default: one per target)
# limits the targets swept side by side.
#
# Each name is first compiled alone (no code) for each target: the compiler either takes
# it or refuses it with a message (a routine the device cannot have says so). All the names
# a target takes then go into one program that is built for it: a native build that fails
# (C that does not compile, a runtime symbol that does not link) is a fault of the tool
# chain, and so is an internal error. The register program also runs, in the interpreter
# and, built for the ATmega328P, in the simulator, and must print its last line. Routine
# calls are built but not run: many wait for pins, sleep or reset the chip.
#
# Prints a table of what each target refused and a summary line per target; the exit
# status is 1 when any fault was found.
set -u
kinds="registers routines"
case ${1:-} in
--registers-only) kinds=registers; shift ;;
--optional) kinds=optional; shift ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-test}" && pwd)
out=${2:-$(mktemp -d)}
vandrel=$build/bin/vandrel
tqvmrun=$build/tests/tqvmrun
avrsim=$build/tests/avrsim
table=$root/compiler/routines/builtintables.cpp
targets="TQ24 ATmega328P ATxmega128A1"
mkdir -p "$out"
faults=0

# The options of a target: native chips at 16 MHz with a 1 kHz real-time clock and the
# software UART's timer set up; every read and store is kept, so that each name reaches the
# code.
target_options() {
    case $1 in
    TQ24) echo "--target-device=TQ24 --optimize=no-useless-code" ;;
    *) echo "--target-device=$1 --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000 --device-parameter=swUartDivisor,8 --device-parameter=swUartMinSpeed,300 --device-parameter=swUartMaxSpeed,19200 --optimize=no-useless-code" ;;
    esac
}

# The rows of one table of the source: the fields of each row, "|"-separated, quotes gone.
table_rows() {
    awk -v start="$1" '
        index($0, start) { on = 1; next }
        on && /^};/ { exit }
        on && /^ *\{"[^"]/ {
            line = $0
            sub(/^ *\{/, "", line); sub(/\},? *$/, "", line)
            gsub(/\{0x[0-9A-Fa-f]+, 0x[0-9A-Fa-f]+\}/, "vm", line)
            n = split(line, f, /, /)
            text = ""
            for (i = 1; i <= n; i++) { gsub(/"/, "", f[i]); text = text (i > 1 ? "|" : "") f[i] }
            print text
        }' "$table"
}

# The declarations every sweep program starts with: a variable of each kind that an
# argument or a result takes.
declarations() {
    cat <<'EOF'
Dim by As Byte, bo As Boolean, ii As Integer, u16 As UnsignedInteger, lg As Long
Dim ul As UnsignedLong, sg As Single, st As String, buf(1 To 40) As Byte
Dim bt As Bit, nb As Nibble, en As Colour
Public Enum Colour
    Red
    Green
End Enum
Sub Helper()
End Sub
EOF
}

# The argument for one signature letter (with "&" or "(" when the parameter is ByRef or an
# array), set as arg; empty when the sweep has none (a user type). The sweep's helpers set
# variables rather than print: a command substitution for each of some thousand calls
# would take most of its time.
argument_for() {
    local letter=$1 mode=$2
    if [ "$mode" = "(" ]; then arg=buf; return; fi
    case $letter in
    '$') arg="Helper.CodeAddress" ;;
    '@') arg="buf.DataAddress" ;;
    A) arg=buf ;;
    B) arg=bo ;;
    C | c) if [ "$mode" = "&" ]; then arg=by; else arg=1; fi ;;
    P | p | q) if [ "$mode" = "&" ]; then arg=by; else arg=12; fi ;;
    b | t | a) arg=by ;;
    I | i | n | r | v) arg=ii ;;
    j) if [ "$mode" = "&" ]; then arg=ii; else arg=1; fi ;;
    J | u | w | x) arg=u16 ;;
    L | l | y | z) arg=lg ;;
    S | Z) arg=st ;;
    U) arg=ul ;;
    d | f | s) arg=sg ;;
    e) arg=Colour ;;
    *) arg="" ;;
    esac
}

# The count of a routine's optional parameters (those from the first "*" on), set as count.
optional_count() {
    local signature=${1#*\*}
    count=0
    [ "$signature" = "$1" ] && return
    signature=${signature//[&(*]/}
    count=$((${#signature} + 1))
}

# The call of a routine with its required arguments and as many optional ones as asked (by
# default none; DefineX10 takes 4 or 6 arguments and GetADC on an AVR chip its pin: their
# first optional one too), set as call_text; empty when it takes a kind of argument the sweep
# cannot give.
routine_call() {
    call_text=""
    local name=$1 result=$2 signature=$3 optional=${4:-} args="" sep="" i=0 letter mode in_optional=0 arg
    if [ -z "$optional" ]; then
        optional=0
        case $name in DefineX10 | GetADC) optional=1 ;; esac
    fi
    while [ $i -lt ${#signature} ]; do
        letter=${signature:$i:1}
        i=$((i + 1))
        mode=""
        case ${signature:$i:1} in '&' | '(') mode=${signature:$i:1}; i=$((i + 1)) ;; esac
        # From a "*" on, every parameter is optional: only as many as wanted are given.
        if [ "${signature:$i:1}" = '*' ]; then
            in_optional=1
            i=$((i + 1))
        fi
        if [ $in_optional -eq 1 ]; then
            [ "$optional" -eq 0 ] && break
            optional=$((optional - 1))
        fi
        case $letter in [0-9]) return ;; esac
        # TargetHas wants the name of a routine and the bounds a dimension, known as the
        # program is compiled; TQCmdMode's first argument is a Boolean, Byte or constant.
        case $name$letter in
        TargetHasS) arg='"GetPin"' ;;
        LBoundJ | UBoundJ | SpanJ | TQCmdModeI) arg=1 ;;
        *) argument_for "$letter" "$mode" ;;
        esac
        [ -z "$arg" ] && return
        args="$args$sep$arg"
        sep=", "
    done
    local target="" first=${args%%,*}
    # A result of the first or second argument's type goes back into that argument's variable.
    local second=${args#*, }
    second=${second%%,*}
    case $first in [a-z]*) [ "$result" = ResultArg1 ] && target=$first ;; esac
    case $second in [a-z]*) [ "$result" = ResultArg2 ] && target=$second ;; esac
    case $result in
    DtypeBit) target=bt ;;
    DtypeNibble) target=nb ;;
    DtypeEnum) target=en ;;
    DtypeByte | DtypeTargetPortMask) target=by ;;
    DtypeBool) target=bo ;;
    DtypeInt | ResultInteger) target=ii ;;
    DtypeIntegral) target=lg ;;
    DtypeUInt | DtypeTargetAddr) target=u16 ;;
    DtypeLong) target=lg ;;
    DtypeULong) target=ul ;;
    DtypeSng | DtypeTargetDouble) target=sg ;;
    DtypeStr) target=st ;;
    esac
    # GetADC with its value's variable, and PulseIn and RCtime with their time's, store
    # their result there and are subroutines.
    local commas=${args//[^,]/}
    case $name in
    GetADC) [ ${#commas} -ge 1 ] && target="" ;;
    PulseIn | RCtime) [ ${#commas} -ge 2 ] && target="" ;;
    esac
    # CByteArray reads the byte at an address; a code address is of the target's own type,
    # which CLng takes on every target.
    case $name in
    CByteArray) target=by ;;
    CCodeAddr) call_text="    lg = CLng($name($args))"; return ;;
    esac
    if [ -n "$target" ]; then
        call_text="    $target = $name($args)"
    else
        call_text="    Call $name($args)"
    fi
}

# The statements of a register: its read into a variable of its type, and its assignment
# back unless it is read-only or a constant.
register_lines() {
    local name=$1 type=$2 flags=$3 var
    case $type in
    DtypeByte) var=by ;; DtypeBool) var=bo ;; DtypeLong) var=lg ;; DtypeULong) var=ul ;;
    *) var=u16 ;;
    esac
    if [ $((flags & 0x2000)) -ne 0 ]; then
        echo "    $var = Register.$name(12)"
        echo "    Register.$name(12) = $var"
        return
    fi
    echo "    $var = Register.$name"
    if [ $((flags & 0x1)) -eq 0 ] && [ $((flags & 0x240)) -eq 0 ]; then
        echo "    Register.$name = $var"
    fi
}

# add_name NAME LINES: the statements of one name become candidates of the target's program,
# each line beside its name.
add_name() {
    if [ -z "$2" ]; then
        echo "$1: (not swept: a parameter of a user type)" >>"$dir/refused.txt"
        return
    fi
    local line
    while IFS= read -r line; do printf '%s\t%s\n' "$1" "$line"; done <<<"$2" >>"$dir/candidates.txt"
}

# check_names OPTION...: the candidates compiled together (no code), again and again until
# the compiler takes what is left: a name with a message at one of its lines is refused
# with its first message (an internal error is also a fault). Counts into the calling
# sweep's figures and leaves the statements taken in body.txt.
check_names() {
    local first=$(($(declarations | wc -l) + 2))
    while [ -s "$dir/candidates.txt" ]; do
        { declarations; echo "Sub Main()"; cut -f2- "$dir/candidates.txt"; echo "End Sub"; } >"$dir/all.bas"
        "$vandrel" "$@" --no-code --error-limit=100000 "$dir/all.bas" >"$dir/all.out" 2>&1 && break
        # The first message at each candidate's lines, by name.
        awk -F'\t' -v first="$first" '
            NR == FNR { name[NR] = $1; count = NR; next }
            match($0, /all\.bas:[0-9]+: (Error|Internal error)/) {
                line = substr($0, RSTART + 8, RLENGTH - 8); sub(/:.*/, "", line)
                n = line - first + 1
                if (n < 1 || n > count || (name[n] in said)) next
                said[name[n]] = 1
                text = $0; sub(/^.*all\.bas:[0-9]+: /, "", text)
                print name[n] "\t" text
            }' "$dir/candidates.txt" "$dir/all.out" >"$dir/found.txt"
        if [ ! -s "$dir/found.txt" ]; then
            echo "FAULT $kind $target: the candidates do not compile, at no line of theirs:"
            grep -m5 -E "Error|error" "$dir/all.out"
            faults=$((faults + 1))
            : >"$dir/candidates.txt"
            break
        fi
        while IFS=$'\t' read -r name text; do
            case $text in "Internal error"*)
                echo "FAULT $kind $target $name: $text"
                faults=$((faults + 1)) ;;
            esac
            echo "$name: $text" >>"$dir/refused.txt"
            refused=$((refused + 1))
        done <"$dir/found.txt"
        awk -F'\t' 'NR == FNR { gone[$1] = 1; next } !($1 in gone)' "$dir/found.txt" \
            "$dir/candidates.txt" >"$dir/left.txt"
        mv "$dir/left.txt" "$dir/candidates.txt"
    done
    cut -f2- "$dir/candidates.txt" >"$dir/body.txt"
    taken=$(cut -f1 "$dir/candidates.txt" | sort -u | wc -l)
}

# write_program FILE ARMS: a program of the statements on standard input, each in an arm of
# a Select Case of its own when ARMS is 1 (on a byte read from the console, which the C
# compiler cannot know); it ends by saying so.
write_program() {
    {
        declarations
        echo "Sub Main()"
        if [ "$2" = 1 ]; then
            echo "    Select Case Console.Read()"
            awk '{ print "    Case " NR; print "    " $0 }'
            echo "    End Select"
        else
            cat
        fi
        echo '    Debug.Print "sweep done"'
        echo "End Sub"
    } >"$1"
}

# sweep KIND TARGET: the names of the kind that the target takes, then the programs of them.
# Writes its report to the target's folder, and the count of faults it found.
sweep() {
    local kind=$1 target=$2 dir=$out/$1/$2 taken=0 refused=0 faults=0
    mkdir -p "$dir"
    # shellcheck disable=SC2046
    set -- $(target_options "$target")
    : >"$dir/refused.txt"
    : >"$dir/candidates.txt"
    while IFS='|' read -r name f2 f3 f4 rest; do
        if [ "$kind" = registers ]; then
            add_name "$name" "$(register_lines "$name" "$f2" "$f4")"
            continue
        fi
        # The assignment forms ("*Mid") and the String forms of the conversions ("CByte$")
        # are reached through their routines.
        case $name in '*'* | *'$') continue ;; esac
        local flags
        IFS='|' read -r _ _ _ _ flags _ <<<"$rest"
        [ $((flags & 0x4)) -ne 0 ] && continue
        if [ "$kind" = routines ]; then
            routine_call "$name" "$f3" "$f4"
            add_name "$name" "$call_text"
            continue
        fi
        local count given
        optional_count "$f4"
        for ((given = 0; given <= count && count > 0; given++)); do
            routine_call "$name" "$f3" "$f4" $given
            add_name "$name/$given" "$call_text"
        done
    done < <(if [ "$kind" = registers ]; then table_rows "SysVarTable["; else table_rows "LibRoutineTable["; fi)
    check_names "$@"
    # The register program runs, all its lines in turn. The routine calls are built but not
    # run; each stands in an arm of its own, so that none follows a call that never returns
    # (which the C compiler drops with the runtime it needs), and they build in programs
    # of 50, for all of them do not fit a chip's Flash. The 8-bit PWM and the software UART
    # share a timer: the PWM calls build apart.
    local programs=sweep result="built" program
    if [ "$kind" = registers ]; then
        write_program "$dir/sweep.bas" 0 <"$dir/body.txt"
    else
        grep -v 'PWM8(' "$dir/body.txt" | split -l 50 -d - "$dir/part"
        programs=""
        for program in "$dir"/part[0-9][0-9]; do
            [ -s "$program" ] || continue
            write_program "$program.bas" 1 <"$program"
            programs="$programs ${program##*/}"
        done
        if grep -q 'PWM8(' "$dir/body.txt"; then
            grep 'PWM8(' "$dir/body.txt" | write_program "$dir/pwm8.bas" 1
            programs="$programs pwm8"
        fi
    fi
    for program in $programs; do
        (cd "$dir" && "$vandrel" "$@" --error-limit=1000 "$program.bas" >"$program.out" 2>&1) && continue
        echo "FAULT $kind $target: the program $program.bas of the taken names does not build:"
        grep -E "Error|error|undefined" "$dir/$program.out" "$dir"/vdTempDir/*/build.log 2>/dev/null | head -20
        faults=$((faults + 1))
        result="FAILED"
    done
    if [ "$result" = built ] && [ "$kind" = registers ]; then
        result=$(run_program "$target" "$dir")
        case $result in FAILED*) faults=$((faults + 1)) ;; esac
    fi
    echo "$kind $target: $taken taken, $refused refused, programs $result"
    sort "$dir/refused.txt" | sed "s/^/    /"
    echo $faults >"$dir/faults"
}

# Runs a built register program where the tree can: its last line must be "sweep done".
run_program() {
    local target=$1 dir=$2 said
    case $target in
    TQ24) said=$(timeout 60 "$tqvmrun" "$dir/sweep.tqb" 2>&1 | tr -d "\r" | tail -1) ;;
    ATmega328P) said=$(timeout 60 "$avrsim" -m atmega328p -f 16000000 "$dir/sweep.hex" 2>&1 | tr -d "\r" | tail -1) ;;
    *) echo "built (not run: no simulator for the chip)"; return ;;
    esac
    if [ "$said" = "sweep done" ]; then
        echo "ran"
    else
        echo "FAILED to run: $said"
    fi
}

# The targets are swept side by side (JOBS at a time), each kind in turn.
jobs=${JOBS:-3}
for kind in $kinds; do
    running=0
    for target in $targets; do
        # A folder of its own, emptied: a run in the folder of an earlier one sweeps no
        # programs of that run.
        rm -rf "${out:?}/$kind/$target"
        mkdir -p "$out/$kind/$target"
        if [ $running -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
        sweep "$kind" "$target" >"$out/$kind/$target/report.txt" 2>&1 &
        running=$((running + 1))
    done
    wait
    for target in $targets; do
        cat "$out/$kind/$target/report.txt"
        faults=$((faults + $(cat "$out/$kind/$target/faults" 2>/dev/null || echo 1)))
    done
done
echo "faults: $faults"
[ $faults -eq 0 ]
