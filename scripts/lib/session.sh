# Shared by scripts/test, scripts/bench and scripts/demo: runs a command inside the
# services a guest screen needs on a bare machine — an X server when there is no
# display, and a D-Bus session with an unlocked Secret Service when there is none.
# HOME, XDG_RUNTIME_DIR point into a sandbox folder the caller owns.

# Compiler cache shared by every checkout of this machine (CI builds a fresh clone in
# another folder right after a session).
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
export CCACHE_NOHASHDIR=1

# gs_run_in_session SANDBOX COMMAND...
gs_run_in_session() {
    local sandbox="$1"
    shift
    mkdir -p "$sandbox/home" "$sandbox/runtime"
    chmod 700 "$sandbox/runtime"
    local wrap=()
    if [ -z "${DISPLAY:-}" ]; then
        wrap+=(xvfb-run -a -s "-screen 0 ${GS_SCREEN:-1920x1080}x24")
    fi
    env HOME="$sandbox/home" XDG_RUNTIME_DIR="$sandbox/runtime" CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}" \
        "${wrap[@]}" dbus-run-session -- bash -c '
            echo "gs-local-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
            exec "$@"
        ' _ "$@" 2> >(grep -v "Failed to set fd limit" >&2)
}
