#!/usr/bin/env bash
# package_test.sh SOURCE_DIR BUILD_DIR — builds the Debian package from the build folder,
# unpacks it into a scratch root and checks it as installed: its files, its user unit
# (systemd-analyze), its dependencies, its maintainer scripts, and the unpacked program run
# without the build folder.
set -euo pipefail
ROOT="$1"
BUILD="$2"
WORK="$(mktemp -d /tmp/gs-package-test.XXXXXX)"
app_pid=""
cleanup() {
    if [ -n "$app_pid" ]; then kill -KILL "$app_pid" 2>/dev/null || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

deb="$(GS_BUILD_DIR="$BUILD" "$ROOT/scripts/package" | tail -n 1)"
[ -f "$deb" ] || fail "scripts/package printed no package path: '$deb'"
case "$(basename "$deb")" in guest-screen_*_amd64.deb | guest-screen_*_arm64.deb) ;;
    *) fail "unexpected package file name $(basename "$deb")" ;; esac

# Files: exactly these, so nothing of the tests, the stand or /usr/local slips in.
PKG="$WORK/root"
dpkg-deb -x "$deb" "$PKG"
expected="./usr/bin/guest-screen
./usr/lib/systemd/user/guest-screen.service
./usr/libexec/guest-screen/guest-screen-keyring
./usr/share/applications/guest-screen.desktop
./usr/share/doc/guest-screen/Inter-copyright.txt
./usr/share/doc/guest-screen/operators.md"
actual="$(cd "$PKG" && find . -type f | LC_ALL=C sort)"
[ "$actual" = "$expected" ] || fail "package files differ:"$'\n'"$actual"
for executable in usr/bin/guest-screen usr/libexec/guest-screen/guest-screen-keyring; do
    [ -x "$PKG/$executable" ] || fail "$executable is not executable"
done
grep -q "Open Font License" "$PKG/usr/share/doc/guest-screen/Inter-copyright.txt" ||
    fail "the bundled font's licence text is missing"
# No run path: an installed program that still found libraries in the build folder would
# pass here and break on the counter.
for executable in usr/bin/guest-screen usr/libexec/guest-screen/guest-screen-keyring; do
    if readelf -d "$PKG/$executable" | grep -qE "RPATH|RUNPATH"; then
        fail "the installed $executable keeps a run path: $(readelf -d "$PKG/$executable" | grep PATH)"
    fi
done
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$PKG/usr/share/applications/guest-screen.desktop" ||
        fail "desktop entry invalid"
fi

# The user unit as systemd 252 reads it: any message about it (an unknown directive, a
# missing program) fails. Its ExecStart must name the installed program; the copy checked
# runs the unpacked one, as /usr/bin/guest-screen is not installed here.
unit="$PKG/usr/lib/systemd/user/guest-screen.service"
grep -qx "ExecStart=/usr/bin/guest-screen" "$unit" || fail "the unit does not start /usr/bin/guest-screen"
mkdir -p "$WORK/unit" "$WORK/runtime"
chmod 700 "$WORK/runtime"
sed "s|^ExecStart=/usr/bin/guest-screen|ExecStart=$PKG/usr/bin/guest-screen|" "$unit" \
    >"$WORK/unit/guest-screen.service"
verify_status=0
verify_output="$(XDG_RUNTIME_DIR="$WORK/runtime" SYSTEMD_LOG_LEVEL=notice \
    systemd-analyze --user verify "$WORK/unit/guest-screen.service" 2>&1)" || verify_status=$?
[ "$verify_status" -eq 0 ] && [ -z "$verify_output" ] ||
    fail "systemd-analyze verify (exit $verify_status): $verify_output"

# Dependencies: the shared libraries dpkg-shlibdeps found, the QML modules it cannot see,
# and every one of them installable here, where the program runs.
depends="$(dpkg-deb -f "$deb" Depends)"
for needed in libqt6core6 libqt6quick6 libqt6qml6 libqt6keychain1 qml6-module-qtquick \
    qml6-module-qtquick-layouts qml6-module-qtquick-window libsecret-1-0; do
    grep -qE "(^|[ ,|])$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
IFS=',' read -ra items <<<"$depends"
for item in "${items[@]}"; do
    met=0
    IFS='|' read -ra alternatives <<<"$item"
    for alternative in "${alternatives[@]}"; do
        name="$(awk '{print $1}' <<<"$alternative")"
        dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" && met=1
    done
    [ "$met" = 1 ] || fail "dependency not installed on this machine:$item"
done

# Maintainer scripts: an upgrade restarts the screen where it runs, a removal stops it,
# in every user's session. A stand-in systemctl records what they ask for.
mkdir -p "$WORK/control" "$WORK/fakebin"
dpkg-deb -e "$deb" "$WORK/control"
cat >"$WORK/fakebin/systemctl" <<'EOF'
#!/bin/sh
echo "$*" >>"$CALLS"
case "$*" in *list-units*) printf 'user@1000.service loaded active running User Manager for UID 1000\n' ;; esac
EOF
chmod +x "$WORK/fakebin/systemctl"
run_script() {
    : >"$WORK/calls"
    CALLS="$WORK/calls" PATH="$WORK/fakebin:$PATH" "$WORK/control/$1" "${@:2}" ||
        fail "$1 $* failed"
    grep -v "list-units" "$WORK/calls" || true
}
[ "$(run_script postinst configure 0.0.1)" = "--user --machine=1000@ try-restart guest-screen.service" ] ||
    fail "postinst on upgrade: $(cat "$WORK/calls")"
[ -z "$(run_script postinst configure)" ] || fail "postinst on first install: $(cat "$WORK/calls")"
[ "$(run_script prerm remove)" = "--user --machine=1000@ stop guest-screen.service" ] ||
    fail "prerm on removal: $(cat "$WORK/calls")"
[ -z "$(run_script prerm upgrade 0.0.2)" ] || fail "prerm on upgrade: $(cat "$WORK/calls")"

# The unpacked program: --version and --help answer on a bare console.
program="$PKG/usr/bin/guest-screen"
version_output="$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version)" || fail "--version exit $?"
package_version="$(dpkg-deb -f "$deb" Version)"
[[ "$version_output" == "guest-screen ${package_version%%+*}"* ]] ||
    fail "--version printed '$version_output', package version $package_version"
help_output="$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help)" || fail "--help exit $?"
grep -q "^Usage: guest-screen" <<<"$help_output" || fail "--help printed: $help_output"

# Started for real, unpaired and without a broker, in a home of its own with the log file
# on: it must reach its first screen, stay up, and end in order on SIGTERM as a service
# stop sends it. No session bus: nothing reaches the caller's keyring.
HOME_DIR="$WORK/home"
mkdir -p "$HOME_DIR/.config/GuestScreen"
printf '[General]\nServiceDebug.keyCachedLogsInFile=true\n' >"$HOME_DIR/.config/GuestScreen/guest-screen.ini"
log="$HOME_DIR/Documents/app_logs.txt"
env -i PATH="$PATH" HOME="$HOME_DIR" XDG_RUNTIME_DIR="$WORK/runtime" LANG=C.UTF-8 \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-bus" QT_QPA_PLATFORM=offscreen \
    "$program" >"$WORK/app.out" 2>"$WORK/app.err" &
app_pid=$!
for _ in $(seq 1 60); do
    grep -q "\[App.runApp\] Renderer" "$log" 2>/dev/null && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.5
done
grep -q "\[App.runApp\] Renderer" "$log" 2>/dev/null ||
    fail "the program did not reach its first screen; stderr: $(cat "$WORK/app.err")"
sleep 2
kill -0 "$app_pid" 2>/dev/null || fail "the program stopped on its own; stderr: $(cat "$WORK/app.err")"
kill -TERM "$app_pid"
app_status=0
wait "$app_pid" || app_status=$?
app_pid=""
[ "$app_status" -eq 0 ] || fail "exit $app_status after SIGTERM; stderr: $(cat "$WORK/app.err")"
grep -q "Termination requested" "$log" || fail "the log does not show the ordered stop"
# A QML module missing from Depends shows as an import error in the log or on stderr.
if grep -hiE "is not installed|module .* not found|cannot load library" "$log" "$WORK/app.err"; then
    fail "the program misses a run-time module"
fi
echo "package: $(basename "$deb") checked"
