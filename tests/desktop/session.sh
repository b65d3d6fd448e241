#!/usr/bin/env bash
# A private desktop session for the desktop tests: Xvfb, openbox, a D-Bus session bus, the
# accessibility bus, PulseAudio with a virtual microphone, and a notification daemon (dunst).
# It stops only the processes it started, by their pid.
#
#   session.sh run CMD [ARGS...]  start a session in a fresh folder, run CMD in it, stop it;
#                                 exits with CMD's status (what ctest uses)
#   session.sh start DIR          start a session whose state lives in DIR (keep the path short:
#                                 sockets must stay under 108 bytes); a live session in DIR is
#                                 stopped first
#   . DIR/env.sh                  then exports DISPLAY, DBUS_SESSION_BUS_ADDRESS, XDG_RUNTIME_DIR,
#                                 XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, PULSE_SERVER,
#                                 GSETTINGS_BACKEND=memory, QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1,
#                                 ACCESSIBILITY_ENABLED=1, VMIC_SINK (play into it to speak into
#                                 the microphone), VMIC_SOURCE (the microphone), SESSION_DIR and
#                                 TEST_SESSION_TOKEN (unique to this session)
#   session.sh check DIR          exits 0 when every process of the session is alive
#   session.sh play DIR FILE      plays an audio file into the virtual microphone, to its end
#   session.sh stop DIR           stops the session; nothing to stop is not an error
#
# SESSION_WAYLAND=1 makes it a Wayland session instead: sway, headless, in place of Xvfb and
# openbox (env.sh then exports WAYLAND_DISPLAY and SWAYSOCK, and DISPLAY is empty). sway
# refuses to run as root, so when run as root the whole session and CMD run as the user
# voxlin-wayland-test, created on first use.
#
# Knobs: SESSION_DISPLAY=N picks the display (default: the first free one);
# SESSION_WM=0 runs no window manager; SESSION_MIC_FILE=FILE feeds that file into the
# microphone in a loop for the whole session; SESSION_TRAY=1 adds trayer (an XEmbed tray).
#
# Packages: sway (for SESSION_WAYLAND=1), xvfb x11-utils openbox dbus-daemon dbus-bin at-spi2-core pulseaudio
# pulseaudio-utils dunst procps (trayer for SESSION_TRAY=1). It installs nothing.
set -euo pipefail

die() {
    echo "session: $*" >&2
    exit 1
}

# Polls a command until it succeeds, at most the given seconds.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            return 1
        fi
        sleep 0.05
    done
}

record() { # name pid
    echo "$2 $1" >>"$DIR/pids"
}

name_owned() { # bus-name
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

wm_running() {
    local check child
    check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
    child=${check##*# }
    case "$child" in 0x*) ;; *) return 1 ;; esac
    xprop -id "$child" -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "# $child"
}

start_x() {
    local display_file="$DIR/display"
    : >"$display_file"
    if [ -n "${SESSION_DISPLAY:-}" ]; then
        Xvfb ":$SESSION_DISPLAY" -screen 0 1280x800x24 -nolisten tcp -noreset \
            >"$DIR/log/xvfb.log" 2>&1 &
        record Xvfb $!
        echo "$SESSION_DISPLAY" >"$display_file"
        export DISPLAY=":$SESSION_DISPLAY"
        wait_for 10 xdpyinfo || die "Xvfb did not start (see $DIR/log/xvfb.log)"
    else
        Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset \
            3>"$display_file" >"$DIR/log/xvfb.log" 2>&1 &
        record Xvfb $!
        wait_for 10 grep -q '[0-9]' "$display_file" || die "Xvfb did not start"
        export DISPLAY=":$(tr -dc '0-9' <"$display_file")"
        wait_for 10 xdpyinfo || die "Xvfb does not answer on $DISPLAY"
    fi
}

wayland_user=voxlin-wayland-test

start_sway() {
    cat >"$DIR/sway.conf" <<'CONFIG'
output HEADLESS-1 resolution 1280x800
default_border none
focus_on_window_activation focus
CONFIG
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        sway -c "$DIR/sway.conf" >"$DIR/log/sway.log" 2>&1 &
    record sway $!
    local socket
    wait_for 10 compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" || die "sway did not start (see $DIR/log/sway.log)"
    for socket in "$XDG_RUNTIME_DIR"/wayland-*; do
        case "$socket" in *.lock) ;; *) export WAYLAND_DISPLAY=${socket##*/} ;; esac
    done
    SWAYSOCK=$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock")
    export SWAYSOCK DISPLAY=
    wait_for 10 swaymsg -t get_outputs || die "sway does not answer (see $DIR/log/sway.log)"
}

start_bus() {
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
    dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" \
        >"$DIR/log/dbus.log" 2>&1 &
    record dbus-daemon $!
    wait_for 10 dbus-send --session --print-reply --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.GetId || die "the session bus did not start"
}

start_accessibility() {
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$DIR/log/at-spi.log" 2>&1 &
    local launcher=$!
    record at-spi-bus-launcher "$launcher"
    wait_for 10 name_owned org.a11y.Bus || die "the accessibility bus did not start"
    # The launcher's own dbus-daemon carries the accessibility bus.
    local child
    for child in $(pgrep -P "$launcher" || true); do
        record at-spi-bus "$child"
    done
    /usr/libexec/at-spi2-registryd >>"$DIR/log/at-spi.log" 2>&1 &
    record at-spi2-registryd $!
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
        variant:boolean:true >/dev/null
}

start_audio() {
    export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
    mkdir -p "$XDG_RUNTIME_DIR/pulse"
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --system=false --log-target=stderr \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$XDG_RUNTIME_DIR/pulse/native" \
        -L "module-null-sink sink_name=vmic_sink rate=48000" \
        -L "module-remap-source master=vmic_sink.monitor source_name=vmic source_properties=device.description=VirtualMic" \
        -L "module-null-sink sink_name=speakers" >"$DIR/log/pulse.log" 2>&1 &
    record pulseaudio $!
    wait_for 10 pactl info || die "PulseAudio did not start (see $DIR/log/pulse.log)"
    pactl set-default-source vmic
    pactl set-default-sink speakers
    # WORKAROUND: a null sink's monitor hands out audio in bursts of up to 2 s while nothing
    # plays into it; a steady stream of silence and one suspend/resume keep captures prompt.
    pacat --playback -d vmic_sink --latency-msec=20 --format=s16le --rate=16000 --channels=1 \
        --raw /dev/zero >>"$DIR/log/pulse.log" 2>&1 &
    record pacat-keepalive $!
    pactl suspend-sink vmic_sink 1
    pactl suspend-sink vmic_sink 0
    if [ -n "${SESSION_MIC_FILE:-}" ]; then
        [ -r "$SESSION_MIC_FILE" ] || die "cannot read SESSION_MIC_FILE=$SESSION_MIC_FILE"
        (while paplay -d vmic_sink "$SESSION_MIC_FILE"; do :; done) >>"$DIR/log/pulse.log" 2>&1 &
        record mic-feed $!
    fi
}

start_notifications() {
    dunst >"$DIR/log/dunst.log" 2>&1 &
    record dunst $!
    wait_for 10 name_owned org.freedesktop.Notifications || die "dunst did not start"
}

start_wm() {
    openbox --sm-disable >"$DIR/log/openbox.log" 2>&1 &
    record openbox $!
    wait_for 10 wm_running || die "openbox did not start"
}

write_env() {
    local file="$DIR/env.sh"
    {
        for name in DISPLAY DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR XDG_CONFIG_HOME \
            XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME PULSE_SERVER GSETTINGS_BACKEND \
            QT_LINUX_ACCESSIBILITY_ALWAYS_ON ACCESSIBILITY_ENABLED VMIC_SINK VMIC_SOURCE \
            SESSION_DIR TEST_SESSION_TOKEN WAYLAND_DISPLAY SWAYSOCK; do
            printf 'export %s=%q\n' "$name" "${!name:-}"
        done
    } >"$file"
}

cmd_start() {
    [ "${#DIR}" -le 60 ] || die "DIR is too long for socket paths: $DIR"
    cmd_stop
    mkdir -p "$DIR/log" "$DIR/runtime" "$DIR/config" "$DIR/data" "$DIR/state" "$DIR/cache"
    chmod 700 "$DIR/runtime"
    : >"$DIR/pids"
    DIR=$(cd "$DIR" && pwd)
    export SESSION_DIR="$DIR"
    export TEST_SESSION_TOKEN="voxlin-session-$$-$RANDOM$RANDOM"
    export XDG_RUNTIME_DIR="$DIR/runtime" XDG_CONFIG_HOME="$DIR/config"
    export XDG_DATA_HOME="$DIR/data" XDG_STATE_HOME="$DIR/state" XDG_CACHE_HOME="$DIR/cache"
    export GSETTINGS_BACKEND=memory QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 ACCESSIBILITY_ENABLED=1
    export VMIC_SINK=vmic_sink VMIC_SOURCE=vmic
    echo "$TEST_SESSION_TOKEN" >"$DIR/token"
    trap 'cmd_stop' EXIT  # a failed start leaves nothing running
    # sway takes a set SWAYSOCK, even an empty one, for its own socket's path.
    unset WAYLAND_DISPLAY SWAYSOCK
    if [ "${SESSION_WAYLAND:-0}" = 1 ]; then
        start_sway
    else
        start_x
    fi
    start_bus
    start_accessibility
    start_audio
    start_notifications
    if [ "${SESSION_WM:-1}" != 0 ] && [ "${SESSION_WAYLAND:-0}" != 1 ]; then
        start_wm
    fi
    if [ "${SESSION_TRAY:-0}" = 1 ]; then
        trayer --edge bottom --align right --widthtype request >"$DIR/log/trayer.log" 2>&1 &
        record trayer $!
    fi
    trap - EXIT
    write_env
    echo "session: up on ${WAYLAND_DISPLAY:-$DISPLAY} in $DIR" >&2
}

# True when pid is alive and not a zombie.
alive() {
    [ -e "/proc/$1" ] && ! grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null
}

cmd_stop() {
    [ -f "$DIR/pids" ] || return 0
    unset TEST_SESSION_TOKEN  # the helpers below must not look like the session's processes
    local pids=() pid name
    while read -r pid name; do
        pids=("$pid" "${pids[@]}")  # newest first
    done <"$DIR/pids"
    for pid in "${pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    local deadline=$((SECONDS + 3))
    for pid in "${pids[@]}"; do
        while alive "$pid" && [ "$SECONDS" -lt "$deadline" ]; do
            sleep 0.05
        done
        kill -KILL "$pid" 2>/dev/null || true
    done
    # Processes that the bus activated or the tests started carry the session's token.
    local token
    token=$(cat "$DIR/token" 2>/dev/null || true)
    if [ -n "$token" ]; then
        local environ
        for environ in /proc/[0-9]*/environ; do
            pid=${environ#/proc/}
            pid=${pid%/environ}
            if [ "$pid" != $$ ] && [ "$pid" != "$PPID" ] &&
                { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qx "TEST_SESSION_TOKEN=$token"; then
                kill -KILL "$pid" 2>/dev/null || true
            fi
        done
    fi
    rm -f "$DIR/pids" "$DIR/env.sh"
    rm -rf "$DIR/runtime"
}

cmd_check() {
    [ -f "$DIR/pids" ] || die "no session in $DIR"
    local pid name failed=0
    while read -r pid name; do
        if ! alive "$pid"; then
            echo "session: $name ($pid) is not running" >&2
            failed=1
        fi
    done <"$DIR/pids"
    return $failed
}

cmd_run() {
    [ $# -ge 1 ] || die "run needs a command"
    if [ "${SESSION_WAYLAND:-0}" = 1 ] && [ "$(id -u)" = 0 ]; then
        id "$wayland_user" >/dev/null 2>&1 ||
            useradd --create-home --shell /bin/sh "$wayland_user" || die "cannot create $wayland_user"
        runuser -u "$wayland_user" -- test -x "$1" ||
            die "$wayland_user cannot run $1: a folder on its path is closed to other users"
        # runuser keeps the environment but HOME and the user's names; it passes on TERM.
        exec runuser -u "$wayland_user" -- "$0" run "$@"
    fi
    DIR=$(mktemp -d /tmp/vxs.XXXXXX)
    local status=0
    (cmd_start) || {
        echo "session: start failed; logs in $DIR/log" >&2
        exit 1
    }
    # A subshell sources the environment so that this shell keeps none of it. It runs in
    # the background so that a time-out's signal reaches the trap at once.
    (. "$DIR/env.sh" && exec "$@") &
    local child=$!
    trap 'kill -TERM "$child" 2>/dev/null; wait "$child" || true; cmd_stop; exit 143' TERM INT HUP
    wait "$child" || status=$?
    trap - TERM INT HUP
    cmd_stop
    if [ $status -eq 0 ]; then
        rm -rf "$DIR"
    else
        echo "session: logs kept in $DIR/log" >&2
    fi
    exit $status
}

command=${1:-}
shift || true
case "$command" in
    run) cmd_run "$@" ;;
    start | stop | check | play)
        [ $# -ge 1 ] || die "$command needs DIR"
        DIR=${1%/}
        shift
        case "$command" in
            start) cmd_start ;;
            stop) cmd_stop ;;
            check) cmd_check ;;
            play)
                [ $# -ge 1 ] || die "play needs a file"
                . "$DIR/env.sh"
                paplay -d "$VMIC_SINK" "$1"
                ;;
        esac
        ;;
    *) sed -n '2,28p' "$0" >&2; exit 2 ;;
esac
