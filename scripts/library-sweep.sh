#!/bin/bash
# The library and register sweep: every routine of the built-in routine table and every
# "Register." name of the system variable table (compiler/routines/builtintables.cpp) used
# in a program, for the TQ24 and natively for the ATmega328P and the ATxmega128A1.
#
#   scripts/library-sweep.sh [--registers-only] [BUILD-DIR] [OUT-DIR]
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
registers_only=0
if [ "${1:-}" = --registers-only ]; then registers_only=1; shift; fi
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

# The options of a target: native chips at 16 MHz with a 1 kHz real-time clock; every
# read and store is kept, so that each name reaches the code.
target_options() {
    case $1 in
    TQ24) echo "--target-device=TQ24 --optimize=no-useless-code" ;;
    *) echo "--target-device=$1 --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000 --optimize=no-useless-code" ;;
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
Sub Helper()
End Sub
EOF
}

# The argument for one signature letter (with "&" or "(" when the parameter is ByRef or an
# array); empty when the sweep has none (a user type).
argument_for() {
    local letter=$1 mode=$2
    if [ "$mode" = "(" ]; then echo buf; return; fi
    case $letter in
    '$') echo "Helper.CodeAddress" ;;
    '@') echo "buf.DataAddress" ;;
    A) echo buf ;;
    B) echo bo ;;
    C | c) if [ "$mode" = "&" ]; then echo by; else echo 1; fi ;;
    P | p | q) if [ "$mode" = "&" ]; then echo by; else echo 12; fi ;;
    b | t | a) echo by ;;
    I | i | n | r | v) echo ii ;;
    j) if [ "$mode" = "&" ]; then echo ii; else echo 1; fi ;;
    J | u | w | x) echo u16 ;;
    L | l | y | z) echo lg ;;
    S | Z) echo st ;;
    U) echo ul ;;
    d | f | s) echo sg ;;
    e) echo 0 ;;
    *) echo "" ;;
    esac
}

# The call of a routine with its required arguments, or nothing when it takes a kind of
# argument the sweep cannot give.
routine_call() {
    local name=$1 result=$2 signature=$3 args="" sep="" i=0 letter mode
    while [ $i -lt ${#signature} ]; do
        letter=${signature:$i:1}
        i=$((i + 1))
        mode=""
        case ${signature:$i:1} in '&' | '(') mode=${signature:$i:1}; i=$((i + 1)) ;; esac
        [ "${signature:$i:1}" = '*' ] && break
        case $letter in [0-9]) return ;; esac
        local arg
        arg=$(argument_for "$letter" "$mode")
        [ -z "$arg" ] && return
        args="$args$sep$arg"
        sep=", "
    done
    # A result of the first argument's type goes back into that argument's variable.
    local target="" first=${args%%,*}
    case $first in [a-z]*) [ "$result" = ResultArg1 ] && target=$first ;; esac
    case $result in
    DtypeByte) target=by ;;
    DtypeBool) target=bo ;;
    DtypeInt) target=ii ;;
    DtypeUInt | DtypeTargetAddr) target=u16 ;;
    DtypeLong) target=lg ;;
    DtypeULong) target=ul ;;
    DtypeSng | DtypeTargetDouble) target=sg ;;
    DtypeStr) target=st ;;
    esac
    if [ -n "$target" ]; then
        echo "    $target = $name($args)"
    else
        echo "    Call $name($args)"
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

# sweep KIND TARGET: each name of the kind alone, then all that the target takes together.
# Writes its report to the target's folder, and the count of faults it found.
sweep() {
    local kind=$1 target=$2 dir=$out/$1/$2 taken=0 refused=0 faults=0
    mkdir -p "$dir"
    # shellcheck disable=SC2046
    set -- $(target_options "$target")
    : >"$dir/refused.txt"
    : >"$dir/body.txt"
    while IFS='|' read -r name f2 f3 f4 rest; do
        local lines
        if [ "$kind" = registers ]; then
            lines=$(register_lines "$name" "$f2" "$f4")
        else
            # The assignment forms ("*Mid") and the String forms of the conversions
            # ("CByte$") are reached through their routines.
            case $name in '*'* | *'$') continue ;; esac
            local flags
            flags=$(echo "$rest" | awk -F'|' '{print $5}')
            [ $((flags & 0x4)) -ne 0 ] && continue
            lines=$(routine_call "$name" "$f3" "$f4")
            if [ -z "$lines" ]; then
                echo "$name: (not swept: a parameter of a user type)" >>"$dir/refused.txt"
                continue
            fi
        fi
        { declarations; echo "Sub Main()"; echo "$lines"; echo "End Sub"; } >"$dir/one.bas"
        if "$vandrel" "$@" --no-code --error-limit=1 "$dir/one.bas" >"$dir/one.out" 2>&1; then
            echo "$lines" >>"$dir/body.txt"
            taken=$((taken + 1))
        else
            if grep -q "Internal error" "$dir/one.out"; then
                echo "FAULT $kind $target $name: $(grep -m1 'Internal error' "$dir/one.out")"
                faults=$((faults + 1))
            fi
            echo "$name: $(grep -m1 -E 'Error|Internal' "$dir/one.out" | sed 's/^.*one.bas:[0-9]*: //')" \
                >>"$dir/refused.txt"
            refused=$((refused + 1))
        fi
    done < <(if [ "$kind" = registers ]; then table_rows "SysVarTable["; else table_rows "LibRoutineTable["; fi)
    { declarations; echo "Sub Main()"; cat "$dir/body.txt"
      echo '    Debug.Print "sweep done"'; echo "End Sub"; } >"$dir/sweep.bas"
    local result="built"
    if ! (cd "$dir" && "$vandrel" "$@" --error-limit=1000 sweep.bas >build.out 2>&1); then
        echo "FAULT $kind $target: the program of every taken name does not build:"
        grep -E "Error|error|undefined" "$dir/build.out" "$dir"/vdTempDir/*/build.log 2>/dev/null | head -20
        faults=$((faults + 1))
        result="FAILED"
    elif [ "$kind" = registers ]; then
        result=$(run_program "$target" "$dir")
        case $result in FAILED*) faults=$((faults + 1)) ;; esac
    fi
    echo "$kind $target: $taken taken, $refused refused, program $result"
    sed "s/^/    /" "$dir/refused.txt"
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

# The targets are swept side by side, each kind in turn.
kinds=registers
[ $registers_only -eq 0 ] && kinds="registers routines"
for kind in $kinds; do
    for target in $targets; do
        mkdir -p "$out/$kind/$target"
        sweep "$kind" "$target" >"$out/$kind/$target/report.txt" 2>&1 &
    done
    wait
    for target in $targets; do
        cat "$out/$kind/$target/report.txt"
        faults=$((faults + $(cat "$out/$kind/$target/faults" 2>/dev/null || echo 1)))
    done
done
echo "faults: $faults"
[ $faults -eq 0 ]
