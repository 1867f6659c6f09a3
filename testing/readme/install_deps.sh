#!/bin/bash
# scripts/install-deps.sh as the README's "Set-up" says it behaves, for root, for a user
# with sudo and for one without, with everything installed or some packages missing.
# dpkg-query, apt-get, id and sudo are stand-ins on a PATH of their own (nothing is
# installed); apt-get writes status lines as the real one does with APT::Status-Fd. The
# README's table of packages must name the script's packages, no more and no fewer.
#   install_deps.sh INSTALL-DEPS.SH README.md
set -u
script=$1 readme=$2
check_name=install_deps
. "$(dirname "$0")/../support/checks.sh"

# The tools the script uses, and the stand-ins; sudo lies in a folder of its own.
tools=$work/tools
mkdir -p "$tools" "$work/sudo"
for tool in sh grep mktemp cat tail rm wc env; do
    ln -s "$(command -v "$tool")" "$tools/$tool"
done
cat > "$tools/dpkg-query" <<'EOF'
#!/bin/sh
# dpkg-query -W -f=FORMAT PACKAGE: installed when the package is listed in $STATE/installed.
for last; do :; done
grep -qx "$last" "$STATE/installed" || exit 1
printf 'install ok installed'
EOF
cat > "$tools/apt-get" <<'EOF'
#!/bin/sh
# Records its arguments; "install" prints progress on its status lines and installs.
echo "apt-get $*" >> "$STATE/calls"
[ "$1" = update ] && exit 0
if [ -n "${FAIL_INSTALL:-}" ]; then
    echo "E: Unable to locate package nothing-here"
    exit 100
fi
echo "Reading package lists..."
echo "dlstatus:1:0:Retrieving file 1 of 2"
echo "dlstatus:2:54.3210:Retrieving file 2 of 2"
echo "pmstatus:dpkg-exec:0:Running dpkg"
echo "Selecting previously unselected package cmake."
echo "pmstatus:cmake:37.5:Unpacking cmake"
echo "pmstatus:cmake:39.9:Setting up cmake"
echo "pmstatus:simavr:100:Installed simavr"
skip=0
for word; do
    if [ "$skip" = 1 ]; then skip=0; continue; fi
    case "$word" in
    -o) skip=1 ;;
    -*|install) ;;
    *) echo "$word" >> "$STATE/installed" ;;
    esac
done
EOF
cat > "$tools/id" <<'EOF'
#!/bin/sh
echo "$USER_ID"
EOF
cat > "$work/sudo/sudo" <<'EOF'
#!/bin/sh
echo "sudo $1" >> "$STATE/calls"
exec "$@"
EOF
chmod +x "$tools"/dpkg-query "$tools"/apt-get "$tools"/id "$work/sudo/sudo"

packages=$(sed -n '/^PACKAGES="/,/"$/p' "$script" | tr -d '"\\' | sed 's/^PACKAGES=//')
count=$(echo $packages | wc -w)

# One run: ID (0 root), SUDO (yes: sudo on PATH), the packages not installed. Leaves the
# output in $out, the status in $status, the calls of apt-get and sudo in $calls.
run() {
    local id=$1 sudo=$2 missing=$3
    rm -f "$work/installed" "$work/calls"
    touch "$work/installed" "$work/calls"
    for p in $packages; do
        case " $missing " in *" $p "*) ;; *) echo "$p" >> "$work/installed" ;; esac
    done
    local path=$tools
    [ "$sudo" = yes ] && path=$path:$work/sudo
    out=$(env -i PATH="$path" STATE="$work" USER_ID="$id" TMPDIR="$work" \
          FAIL_INSTALL="${FAIL_INSTALL:-}" sh "$script" 2>&1)
    status=$?
    calls=$(cat "$work/calls")
}

expect() {  # CASE WANTED-STATUS WANTED-OUTPUT WANTED-CALLS
    [ "$status" = "$2" ] || fail "$1: status $status, not $2"
    [ "$out" = "$3" ] || fail "$1: it printed"$'\n'"$out"$'\n'"instead of"$'\n'"$3"
    [ "$calls" = "$4" ] || fail "$1: the calls were"$'\n'"$calls"$'\n'"instead of"$'\n'"$4"
}

installed="install-deps: the $count Debian packages of the build and the tests are installed"
install="apt-get install -y -q --no-install-recommends -o APT::Status-Fd=1 cmake simavr"

run 1000 no ""
expect "all installed, a user without sudo" 0 "$installed" ""

run 1000 no "cmake simavr"
expect "missing, a user without sudo" 2 "install-deps: missing Debian packages: cmake simavr
install-deps: only root can install them, and there is no sudo here; as root, run
    apt-get update && apt-get install -y --no-install-recommends cmake simavr
install-deps: then run make again" ""

progress="install-deps: installing cmake simavr
install-deps: reading the package lists (apt-get update)
install-deps: downloading, 0 %
install-deps: downloading, 54 %
install-deps: installing, 0 %
install-deps: installing, 37 %
install-deps: installing, 100 %
$installed"
run 0 no "cmake simavr"
expect "missing, root" 0 "$progress" "apt-get update -q
$install"

run 1000 yes "cmake simavr"
expect "missing, a user with sudo" 0 "$progress" "sudo env
apt-get update -q
sudo env
$install"

FAIL_INSTALL=1 run 0 no "cmake simavr"
[ "$status" = 1 ] || fail "a failing apt-get: status $status, not 1"
case "$out" in
*"E: Unable to locate package nothing-here"*"install-deps: apt-get install failed"*"as root, run
    apt-get update && apt-get install -y --no-install-recommends cmake simavr") ;;
*) fail "a failing apt-get: it printed"$'\n'"$out" ;;
esac

# The README's table of packages: its first column's names, against the script's list.
table=$(awk '/^\| packages \| what for \|/ {on = 1; next} !/^\|/ {on = 0} on && /^\| [a-z]/' \
        "$readme" | cut -d'|' -f2 | tr ',' '\n' | tr -d ' ' | sort)
[ "$table" = "$(echo $packages | tr ' ' '\n' | sort)" ] ||
    fail "the README's Set-up table names"$'\n'"$table"$'\n'"and the script installs $packages"

finish "every case as the README says"
