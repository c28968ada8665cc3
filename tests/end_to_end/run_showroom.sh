#!/bin/bash
# Runs the real program on a copy of the build's working folder, with a temporary HOME and no
# dialogs, and checks what it wrote.
#   run_showroom.sh picture_mode    <program> <run folder>
#   run_showroom.sh missing_showroom <program> <run folder>
#   run_showroom.sh filter_sets     <program> <run folder>
#   run_showroom.sh missing_start_settings <program> <run folder>
#   run_showroom.sh cursor_after_free_camera <program> <run folder> <cursor probe>
set -u

# Inside the virtual X server: keys typed with xdotool, the cursor read back by the probe.
#   run_showroom.sh --cursor-session <program> <cursor probe>   (in the run folder)
if [ "$1" = "--cursor-session" ]; then
    program=$2
    probe=$3
    "$program" 2>stderr.txt &
    pid=$!
    stop() { echo "$*"; kill "$pid" 2>/dev/null; wait "$pid"; exit 1; }
    wait_for_cursor() {
        for _ in $(seq 1 120); do
            [ "$("$probe")" = "$1" ] && return 0
            kill -0 "$pid" 2>/dev/null || stop "the program ended early"
            sleep 1
        done
        return 1
    }
    window=""
    for _ in $(seq 1 120); do
        window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
        [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || stop "the program ended before its window opened"
        sleep 1
    done
    [ -n "$window" ] || stop "no window"
    xdotool mousemove --window "$window" 320 180
    wait_for_cursor VISIBLE || stop "no cursor over the orbit view"
    xdotool key Return
    wait_for_cursor HIDDEN || stop "the cursor stays visible on the way into the car"
    xdotool key F7
    wait_for_cursor VISIBLE || stop "the cursor stays hidden in the free camera"
    # Back to the orbit and in again; the free camera's key is always read before Enter.
    xdotool key F7
    xdotool key Return
    wait_for_cursor HIDDEN || stop "the cursor stays visible on the second way in"
    xdotool key F7
    wait_for_cursor VISIBLE || stop "the cursor stays hidden in the free camera the second time"
    xdotool key Escape
    for _ in $(seq 1 120); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 1
    done
    kill -0 "$pid" 2>/dev/null && stop "the program did not end after Escape"
    wait "$pid"
    exit $?
fi

scenario=$1
program=$2
run_folder=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/showroom-e2e-XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
unset XDG_DOCUMENTS_DIR
export SHOWROOM_NO_DIALOGS=1
# The copy is the program's own: links into the build are resolved so nothing writes back.
cp -rL "$run_folder" "$work/run" || exit 1
cd "$work/run" || exit 1
log="$HOME/Documents/Velquor/logs/log.txt"

fail() {
    echo "FAIL: $*"
    echo "--- standard error"; cat "$work/stderr" 2>/dev/null
    echo "--- log"; cat "$log" 2>/dev/null
    exit 1
}

start_key() {
    sed -n "s/^$1=//p" cfg/showroom_start.ini | head -n 1 | tr -d '\r'
}

case "$scenario" in
picture_mode)
    car=$(start_key CAR)
    skin=$(start_key SKIN)
    [ -n "$car" ] && [ -n "$skin" ] || fail "start settings name no car or skin"
    preview="content/cars/$car/skins/$skin/preview_original.jpg"
    rm -f "$preview"
    timeout 120 xvfb-run -a "$program" pictureMode 2>"$work/stderr"
    status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
    [ -s "$preview" ] || fail "no preview image at $preview"
    magic=$(head -c 3 "$preview" | od -An -tx1 | tr -d ' \n')
    [ "$magic" = "ffd8ff" ] || fail "preview is not a JPEG image ($magic)"
    grep -q "^1:pictureMode$" "$log" || fail "the log does not list the argument"
    ;;
filter_sets)
    # Each post-processing set of the sample content gives its own picture of the car: the
    # picture-mode preview under each, none black or flat, no two the same.
    car=$(start_key CAR)
    skin=$(start_key SKIN)
    preview="content/cars/$car/skins/$skin/preview_original.jpg"
    pictures=()
    for set in system/cfg/ppfilters/*.ini; do
        name=$(basename "$set" .ini)
        export HOME="$work/home-$name"
        mkdir -p "$HOME"
        log="$HOME/Documents/Velquor/logs/log.txt"
        sed -i "s/^FILTER=.*/FILTER=$name/" cfg/video.ini
        rm -f "$preview"
        timeout 120 xvfb-run -a "$program" pictureMode 2>"$work/stderr"
        status=$?
        [ "$status" -eq 0 ] || fail "set $name: exit status $status"
        [ -s "$preview" ] || fail "set $name: no preview image"
        grep -qF "LOADING PP SET:$name" "$log" || fail "set $name was not loaded"
        cp "$preview" "$work/$name.jpg"
        spread=$(identify -format '%[fx:int(standard_deviation*1000)]' "$work/$name.jpg")
        mean=$(identify -format '%[fx:int(mean*1000)]' "$work/$name.jpg")
        echo "set $name: mean $mean, spread $spread (of 1000)"
        [ "$mean" -gt 30 ] || fail "set $name gives a black picture"
        [ "$spread" -gt 20 ] || fail "set $name gives a flat picture"
        pictures+=("$name")
    done
    [ ${#pictures[@]} -ge 2 ] || fail "fewer than two sets"
    for ((i = 0; i < ${#pictures[@]}; ++i)); do
        for ((j = i + 1; j < ${#pictures[@]}; ++j)); do
            a=${pictures[i]} b=${pictures[j]}
            # Root mean square difference, in thousandths of the full range.
            difference=$(compare -metric RMSE "$work/$a.jpg" "$work/$b.jpg" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
            permille=$(awk -v d="$difference" 'BEGIN { printf "%d", d * 1000 }')
            echo "$a vs $b: $permille"
            [ "$permille" -ge 10 ] || fail "sets $a and $b give the same picture"
        done
    done
    ;;
missing_showroom)
    sed -i 's/^TRACK=.*/TRACK=no_such_hall/' cfg/showroom_start.ini
    timeout 120 xvfb-run -a "$program" 2>"$work/stderr"
    status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
    grep -qF "MESSAGE BOX [Error]: no_such_hall : TRACK NOT FOUND " "$work/stderr" || fail "no message box"
    grep -qF "checkShowroomINI failed" "$log" || fail "the log does not report the failed check"
    # The device reports its start in the log; without a window there is none.
    last=$(grep -v '^[0-9]*:' "$log" | grep -v '^$' | tail -n 1)
    [ "$last" = "checkShowroomINI failed" ] || fail "the program went on after the check: $last"
    ;;
missing_start_settings)
    # Neither the user nor the working folder has start settings: nothing could be shown.
    rm -f cfg/showroom_start.ini
    timeout 120 xvfb-run -a "$program" 2>"$work/stderr"
    status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
    grep -qF "MESSAGE BOX [Error]: cfg/showroom_start.ini : START SETTINGS NOT FOUND " "$work/stderr" || fail "no message box"
    last=$(grep -v '^[0-9]*:' "$log" | grep -v '^$' | tail -n 1)
    [ "$last" = "checkShowroomINI failed" ] || fail "the program went on after the check: $last"
    ;;
cursor_after_free_camera)
    # A small window without post-processing keeps the software renderer quick.
    sed -i 's/^WIDTH=.*/WIDTH=640/; s/^HEIGHT=.*/HEIGHT=360/; s/^AASAMPLES=.*/AASAMPLES=1/' cfg/video.ini
    sed -i '/^\[POST_PROCESS\]/,/^\[/ s/^ENABLED=.*/ENABLED=0/' cfg/video.ini
    timeout 360 xvfb-run -a -s "-screen 0 1280x720x24" "$0" --cursor-session "$program" "$4" >"$work/session"
    status=$?
    cp stderr.txt "$work/stderr" 2>/dev/null
    [ "$status" -eq 0 ] || fail "$(cat "$work/session") (status $status)"
    ;;
*)
    echo "unknown scenario $scenario"
    exit 2
    ;;
esac
echo "PASS: $scenario"
