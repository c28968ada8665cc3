#!/bin/bash
# Runs the real program on a copy of the build's working folder, with a temporary HOME and no
# dialogs, and checks what it wrote.
#   run_showroom.sh picture_mode    <program> <run folder> <preview_check>
#   run_showroom.sh missing_showroom <program> <run folder>
#   run_showroom.sh filter_sets     <program> <run folder>
#   run_showroom.sh missing_start_settings <program> <run folder>
#   run_showroom.sh cursor_after_free_camera <program> <run folder> <cursor probe>
#   run_showroom.sh first_run       <program> <run folder>
#   run_showroom.sh fatal_end       <program> <run folder>
#   run_showroom.sh missing_shader  <program> <run folder>
#   run_showroom.sh damaged_model   <program> <run folder>
#   run_showroom.sh damaged_after_wheels <program> <run folder>
#   run_showroom.sh picture_mode_without_skin <program> <run folder>
#   run_showroom.sh picture_mode_never_waits <program> <run folder>
#   run_showroom.sh cut_start_settings <program> <run folder> <preview_check>
#   run_showroom.sh redirected_install <program> <run folder>
#   run_showroom.sh oversize_video_settings <program> <run folder>
#   run_showroom.sh redirected_custom_path <program> <run folder>
#   run_showroom.sh redirected_bypass <program> <run folder>
#   run_showroom.sh damaged_end_start_settings <program> <run folder>
#   run_showroom.sh no_text_settings <program> <run folder>
set -u
self="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"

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

if [[ $scenario == drive_* ]]; then
    # A drive session inside the virtual X server of a scenario: its folders are the caller's.
    work=$4
else
    checker=${4:-}
    work=$(mktemp -d "${TMPDIR:-/tmp}/showroom-e2e-XXXXXX")
    trap 'rm -rf "$work"' EXIT
    export HOME="$work/home"
    mkdir -p "$HOME"
    unset XDG_DOCUMENTS_DIR
    export SHOWROOM_NO_DIALOGS=1
    # The copy is the program's own: links into the build are resolved so nothing writes back.
    cp -rL "$run_folder" "$work/run" || exit 1
fi
# Where the viewer starts: the install itself, or a start folder that redirects to it.
cd "${E2E_START_FOLDER:-$work/run}" || exit 1
log="$HOME/Documents/Velquor/logs/log.txt"

fail() {
    echo "FAIL: $*"
    echo "--- standard error"; cat "$work/stderr" 2>/dev/null
    echo "--- log"; cat "$log" 2>/dev/null
    exit 1
}

# The key's value in a settings file (first match, line end dropped).
ini_key() {
    sed -n "s/^$2=//p" "$1" | head -n 1 | tr -d '\r'
}

# Runs the viewer under a virtual X server and drives it with the keyboard and mouse:
#   drive <session> where session is one of the drive_* functions below.
drive() {
    timeout 600 xvfb-run -a -s "-screen 0 1280x720x24" bash "$self" "$1" "$program" "$run_folder" "$work" \
        2>>"$work/stderr"
}

# Waits for the viewer's window, then puts the pointer at x, y (default: the middle of the view).
# Frames can take seconds each on a busy machine with the software renderer, so every later step
# waits for an effect it can see, never for a fixed time.
wait_for_window() {
    for _ in $(seq 1 240); do
        window=$(xdotool search --class '^showroom$' 2>/dev/null | head -n 1)
        [ -n "$window" ] && break
        kill -0 "$viewer" 2>/dev/null || return 1
        sleep 0.5
    done
    [ -n "$window" ] || return 1
    # Keys go to the window under the pointer (there is no window manager).
    xdotool mousemove "${1:-640}" "${2:-300}"
}

screenshot_count() {
    ls "$HOME"/Documents/Velquor/screens/*.png 2>/dev/null | wc -l
}

# Holds F8 until the next screenshot is saved: the viewer has drawn at least two frames by then.
take_screenshot() {
    local before
    before=$(screenshot_count)
    xdotool keydown F8
    for _ in $(seq 1 240); do
        [ "$(screenshot_count)" -gt "$before" ] && break
        kill -0 "$viewer" 2>/dev/null || break
        sleep 0.5
    done
    xdotool keyup F8
    [ "$(screenshot_count)" -gt "$before" ]
}

# Escape starts the exit fade; the viewer then quits by itself.
quit_viewer() {
    xdotool key Escape
    for _ in $(seq 1 480); do
        kill -0 "$viewer" 2>/dev/null || break
        sleep 0.5
    done
    kill -0 "$viewer" 2>/dev/null && return 5
    wait "$viewer"
    local status=$?
    viewer=""
    return $status
}

# Holds the keys (F9 among them) down until the camera stored in the start settings file
# changes, at most two minutes, then lets them go.
hold_until_camera_stored() {
    local start=$1 stored
    shift
    stored=$(ini_key "$start" CUSTOM_CAMERA_POSITION)
    xdotool $(printf 'keydown %s ' "$@")
    for _ in $(seq 1 240); do
        [ "$(ini_key "$start" CUSTOM_CAMERA_POSITION)" != "$stored" ] && break
        sleep 0.5
    done
    xdotool $(printf 'keyup %s ' "$@")
}

# First start of a new user: a screenshot, a step of the filter list (its plus button at
# 1280 x 720), the exposure up while the camera is stored with F9, then quit.
drive_first_start() {
    local start="${E2E_USER_CFG:-$HOME/Documents/Velquor/cfg}/showroom_start.ini"
    "$program" &
    viewer=$!
    # The pointer rests on the filter list's plus button from the start: in the bar's band at the
    # bottom, so the bar stays up, however fast the frames go.
    wait_for_window 566 661 || exit 3
    take_screenshot || exit 4
    xdotool click 1
    hold_until_camera_stored "$start" KP_Add F9
    quit_viewer
}

# The second start: a screenshot with F8, then quit.
drive_second_start() {
    "$program" &
    viewer=$!
    wait_for_window || exit 3
    xdotool getwindowgeometry "$window" >"$work/geometry"
    take_screenshot || exit 4
    ls -t "$HOME"/Documents/Velquor/screens/*.png | head -n 1 >"$work/second_shot"
    quit_viewer
}

# A start that stores the camera with F9 into the user's start settings, then quits.
drive_store_camera() {
    "$program" &
    viewer=$!
    wait_for_window || exit 3
    hold_until_camera_stored "$HOME/Documents/Velquor/cfg/showroom_start.ini" F9
    quit_viewer
}

# Width and height of a PNG file, from its header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 "x" $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}

start_key() {
    sed -n "s/^$1=//p" cfg/showroom_start.ini | head -n 1 | tr -d '\r'
}

# The first start from a folder that holds only redirect.ini, which points to the install; the
# filter and the camera it stores land in $user_cfg ($filter is the stored filter).
first_start_through_redirect() {
    mkdir -p "$work/start"
    printf '[REDIRECT]\nPATH=%s\n' "$work/run" >"$work/start/redirect.ini"
    export E2E_START_FOLDER="$work/start"
    cd "$E2E_START_FOLDER" || exit 1
    drive drive_first_start
    status=$?
    [ "$status" -eq 0 ] || fail "first start: exit status $status"
    grep -F "WARNING: cannot save" "$log" && fail "a setting was not stored"
    filter=$(ini_key "$user_cfg/video.ini" FILTER)
    [ -n "$filter" ] && [ "$filter" != default ] || fail "the changed filter was not stored in $user_cfg: '$filter'"
    [ -n "$(ini_key "$user_cfg/showroom_start.ini" CUSTOM_CAMERA_POSITION)" ] || fail "F9 stored no camera in $user_cfg"
}

if [[ $scenario == drive_* ]]; then
    # A viewer that is still running when the session ends goes with it.
    viewer=""
    trap '[ -n "$viewer" ] && kill -9 "$viewer" 2>/dev/null' EXIT
    "$scenario"
    exit $?
fi

case "$scenario" in
first_run)
    user_cfg="$HOME/Documents/Velquor/cfg"
    [ ! -e "$HOME/Documents" ] || fail "the home folder is not fresh"
    drive drive_first_start
    status=$?
    [ "$status" -eq 0 ] || fail "first start: exit status $status"
    cp "$log" "$work/first_log.txt"
    # Every per-user file is complete: the working folder's defaults, with the user's changes.
    for file in cfg/*.ini; do
        [ -s "$user_cfg/$(basename "$file")" ] || fail "no per-user copy of $file"
    done
    [ "$(ini_key "$user_cfg/video.ini" WIDTH)" = "$(ini_key cfg/video.ini WIDTH)" ] || fail "video.ini lost its WIDTH"
    filter=$(ini_key "$user_cfg/video.ini" FILTER)
    [ -n "$filter" ] && [ "$filter" != default ] || fail "the changed filter was not saved: '$filter'"
    [ -f "system/cfg/ppfilters/$filter.ini" ] || fail "the saved filter names no set: $filter"
    [ -n "$(ini_key "$user_cfg/showroom_start.ini" CUSTOM_CAMERA_POSITION)" ] || fail "F9 stored no camera"
    [ "$(ini_key "$user_cfg/showroom_start.ini" CAR)" = "$(start_key CAR)" ] || fail "showroom_start.ini lost its CAR"

    drive drive_second_start
    status=$?
    [ "$status" -eq 0 ] || fail "second start: exit status $status"
    grep -F "ERROR: CreateTexture2D" "$log" && fail "the second start could not create its targets"
    grep -qF "TRACK NOT FOUND" "$work/stderr" && fail "the second start was refused"
    grep -qF "LOADING PP SET:$filter" "$log" || fail "the second start did not load the saved filter $filter"
    grep -qF "Geometry: 1280x720" "$work/geometry" || fail "window: $(cat "$work/geometry")"
    shot=$(cat "$work/second_shot" 2>/dev/null)
    [ -n "$shot" ] && [ -s "$shot" ] || fail "the second start took no screenshot"
    [ "$(png_size "$shot")" = "1280x720" ] || fail "screenshot size $(png_size "$shot")"
    # A black or empty frame packs into a few kilobytes; the drawn showroom does not.
    [ "$(stat -c %s "$shot")" -gt 100000 ] || fail "the screenshot looks empty ($(stat -c %s "$shot") bytes)"
    [ "$(ini_key "$user_cfg/video.ini" FILTER)" = "$filter" ] || fail "the filter changed on the second start"
    ;;
redirected_install)
    # A start folder that holds only redirect.ini: the user's changes are stored in the per-user
    # folder the install names, and the next start reads them from there.
    user_cfg="$HOME/Documents/Velquor/cfg"
    first_start_through_redirect
    [ -n "$(ini_key "$user_cfg/showroom_start.ini" CAR)" ] || fail "the stored start settings are not the seeded ones"
    timeout 120 xvfb-run -a "$program" pictureMode 2>"$work/stderr"
    status=$?
    [ "$status" -eq 0 ] || fail "second start: exit status $status"
    grep -qF "LOADING PP SET:$filter" "$log" || fail "the second start did not load the stored filter $filter"
    ;;
redirected_custom_path | redirected_bypass)
    # The install's folder settings put the per-user folder inside the install: a relative
    # CUSTOM_PATH, or the bypass (the install's own cfg/). Started from a folder that holds only
    # redirect.ini, both starts read and store there. With the bypass the start file also names a
    # skin the viewer refuses: the changed filter is stored all the same, the refused skin is not.
    install_settings="$work/run/system/cfg/inireaderdocuments.ini"
    if [ "$scenario" = redirected_custom_path ]; then
        sed -i 's/^CUSTOM_PATH=.*/CUSTOM_PATH=userdata/' "$install_settings"
        export E2E_USER_CFG="$work/run/userdata/cfg"
    else
        sed -i 's/^BYPASS_DOCUMENT_FOLDER=.*/BYPASS_DOCUMENT_FOLDER=1/' "$install_settings"
        export E2E_USER_CFG="$work/run/cfg"
        sed -i 's/^SKIN=.*/SKIN=..\/skins/' "$E2E_USER_CFG/showroom_start.ini"
        race_before=$(cat "$E2E_USER_CFG/race.ini")
    fi
    user_cfg=$E2E_USER_CFG
    first_start_through_redirect
    # The stored size is the default one: only the warning tells that none was read.
    grep -F "asks for a 0 x 0 window" "$log" && fail "first start: the video settings were not read"
    [ -z "$(ls -A "$work/start" | grep -v '^redirect.ini$')" ] || fail "settings were written into the start folder: $(ls -A "$work/start")"
    [ ! -e "$HOME/Documents/Velquor/cfg" ] || fail "settings were written into the Documents folder"
    [ "$(ini_key "$user_cfg/showroom_start.ini" CAR)" = "$(ini_key "$work/run/cfg/showroom_start.ini" CAR)" ] ||
        fail "the start settings in $user_cfg are not the seeded ones"
    if [ "$scenario" = redirected_bypass ]; then
        grep -qF 'skin name "../skins" is not a folder name' "$log" || fail "the refused skin was not reported"
        [ "$(cat "$user_cfg/race.ini")" = "$race_before" ] || fail "race.ini changed: $(cat "$user_cfg/race.ini")"
    fi
    camera=$(ini_key "$user_cfg/showroom_start.ini" CUSTOM_CAMERA_POSITION)
    drive drive_second_start
    status=$?
    [ "$status" -eq 0 ] || fail "second start: exit status $status"
    grep -F "WARNING: cannot save" "$log" && fail "a setting was not stored on the second start"
    grep -F "asks for a 0 x 0 window" "$log" && fail "second start: the video settings were not read"
    grep -qF "Geometry: 1280x720" "$work/geometry" || fail "second start: window $(cat "$work/geometry")"
    grep -qF "LOADING PP SET:$filter" "$log" || fail "the second start did not load the stored filter $filter"
    [ "$(ini_key "$user_cfg/showroom_start.ini" CUSTOM_CAMERA_POSITION)" = "$camera" ] || fail "the stored camera changed"
    ;;
fatal_end)
    # Without the default post-processing set the viewer cannot go on: the user sees why.
    rm -f system/cfg/ppfilters/default.ini
    timeout 120 xvfb-run -a "$program" 2>"$work/stderr"
    status=$?
    [ "$status" -eq 154 ] || fail "exit status $status"
    grep -qF "cannot initialize Post Processing" "$work/stderr" || fail "the reason is not on standard error"
    grep -qF "cannot initialize Post Processing" "$log" || fail "the reason is not in the log"
    ;;
missing_shader)
    # A shader that only the car's model names: the viewer ends with the lookup's status, and the
    # user sees which shader and which model.
    rm -f system/shaders/win/tzCarPaint_ps.fxo
    timeout 120 xvfb-run -a "$program" 2>"$work/stderr"
    status=$?
    [ "$status" -eq 1 ] || fail "exit status $status"
    grep -qF "shader tzCarPaint NOT FOUND (named by content/cars/$(start_key CAR)/" "$work/stderr" ||
        fail "the reason is not on standard error"
    ;;
damaged_model)
    # The car's model cut in half: the viewer ends when it finds no wheel, and the user sees
    # which file was damaged and its first fault, not only the missing wheel.
    car=$(start_key CAR)
    model_file=$(ini_key "content/cars/$car/data/lods.ini" FILE)
    model="content/cars/$car/$model_file"
    [ -f "$model" ] || fail "no model file $model"
    truncate -s $(($(stat -c %s "$model") / 2)) "$model"
    timeout 120 xvfb-run -a "$program" 2>"$work/stderr"
    status=$?
    [ "$status" -eq 154 ] || fail "exit status $status"
    grep -qF "COULD NOT FIND WHEEL OBJECT" "$work/stderr" || fail "the missing wheel is not on standard error"
    grep -qE "^While reading model file $model: .* does not fit the file$" "$work/stderr" ||
        fail "the damaged file and its first fault are not on standard error"
    ;;
damaged_after_wheels)
    # The car's model cut inside a mesh that follows its wheels: nothing the viewer needs is
    # missing, yet the car is not whole. Picture mode saves no picture of part of the car and
    # says why; the viewer goes on with what was read and says which model is damaged and how.
    car=$(start_key CAR)
    skin=$(start_key SKIN)
    model_file=$(ini_key "content/cars/$car/data/lods.ini" FILE)
    model="content/cars/$car/$model_file"
    preview="content/cars/$car/skins/$skin/preview_original.jpg"
    # The mesh record: its name, child count, active byte, three flags and vertex count, then
    # 44 bytes a vertex. The cut falls inside its eleventh vertex.
    at=$(grep -obUaF CABIN_TUB "$model" | head -n 1 | cut -d: -f1)
    [ -n "$at" ] || fail "no mesh CABIN_TUB in $model"
    grep -obUaF WHEEL_LR "$model" | head -n 1 | awk -F: -v at="$at" '$1 < at { ok = 1 } END { exit !ok }' ||
        fail "the wheels do not come before the cut"
    truncate -s $((at + 9 + 4 + 1 + 3 + 4 + 44 * 10 + 7)) "$model"
    rm -f "$preview"
    timeout 120 xvfb-run -a "$program" pictureMode 2>"$work/stderr"
    status=$?
    [ "$status" -eq 1 ] || fail "picture mode: exit status $status"
    [ -e "$preview" ] && fail "picture mode saved a preview of part of the car"
    said="^ERROR: picture mode saved no preview: model file $model could not be read whole: vertex count [0-9]+ does not fit the file$"
    grep -qE "$said" "$work/stderr" || fail "picture mode: the damaged file and its fault are not on standard error"
    grep -qE "$said" "$log" || fail "picture mode: the damaged file and its fault are not in the log"
    : >"$work/stderr"
    drive drive_second_start
    status=$?
    [ "$status" -eq 0 ] || fail "viewer: exit status $status"
    [ -s "$(cat "$work/second_shot" 2>/dev/null)" ] || fail "the viewer did not go on drawing"
    said="^ERROR: model file $model could not be read whole: vertex count [0-9]+ does not fit the file; the car shows only what was read before it$"
    grep -qE "$said" "$work/stderr" || fail "viewer: the damaged file and its fault are not on standard error"
    grep -qE "$said" "$log" || fail "viewer: the damaged file and its fault are not in the log"
    ;;
picture_mode_without_skin)
    # Start settings that name no skin, then a car without skin folders: said once, with the
    # folder as the user would look for it.
    car=$(start_key CAR)
    skin=$(start_key SKIN)
    cp cfg/showroom_start.ini "$work/start.ini"
    sed -i '/^SKIN=/d' cfg/showroom_start.ini
    timeout 120 xvfb-run -a "$program" pictureMode 2>"$work/stderr"
    status=$?
    [ "$status" -eq 1 ] || fail "exit status $status"
    grep -qF "ERROR: picture mode saved no preview: car \"$car\" has no usable skin" "$work/stderr" ||
        fail "the failure is not on standard error"
    cp "$work/start.ini" cfg/showroom_start.ini
    rm -rf "$HOME/Documents" "content/cars/$car/skins"
    timeout 120 xvfb-run -a "$program" pictureMode 2>"$work/stderr"
    status=$?
    [ "$status" -eq 1 ] || fail "without skin folders: exit status $status"
    said=$(grep -F "no usable skin" "$work/stderr")
    [ "$said" = "ERROR: picture mode saved no preview: car \"$car\" has no usable skin (selected: \"$skin\", no folder content/cars/$car/skins/$skin)" ] ||
        fail "without skin folders the failure reads: $said"
    grep -F "preview_original.jpg" "$log" "$work/stderr" && fail "a preview was tried without a skin folder"
    ;;
picture_mode_never_waits)
    # Picture mode runs with no one at the screen: with dialogs allowed, a fatal end still only
    # says why. A message box would wait for a click until the time-out and fail the status; one
    # that cannot open prints its "MESSAGE BOX" line instead.
    unset SHOWROOM_NO_DIALOGS SDL_VIDEODRIVER
    # Picture mode ends with status 1 and the reason on standard error and in the log, no box.
    ends_saying() {
        timeout 120 xvfb-run -a "$program" pictureMode 2>"$work/stderr"
        status=$?
        [ "$status" -eq 1 ] || fail "$1: exit status $status"
        grep -qF "$2" "$work/stderr" || fail "$1: the reason is not on standard error"
        grep -qF "$2" "$log" || fail "$1: the reason is not in the log"
        grep -qF "MESSAGE BOX" "$work/stderr" && fail "$1: a message box was shown"
    }
    cp cfg/showroom_start.ini "$work/start.ini"
    sed -i 's/^TRACK=.*/TRACK=no_such_hall/' cfg/showroom_start.ini
    ends_saying "refused start" "no_such_hall : TRACK NOT FOUND "
    cp "$work/start.ini" cfg/showroom_start.ini
    rm -rf "$HOME/Documents"
    rm -f system/shaders/win/tzCarPaint_ps.fxo
    ends_saying "missing shader" "shader tzCarPaint NOT FOUND"
    ;;
cut_start_settings)
    # The user's start settings cut short, as a full disk leaves them, or with values that do not
    # fit together: the values given up are named with the ones used, and the preview is still
    # lit and framed.
    car=$(start_key CAR)
    skin=$(start_key SKIN)
    preview="content/cars/$car/skins/$skin/preview_original.jpg"
    user_start="$HOME/Documents/Velquor/cfg/showroom_start.ini"
    warned() {
        grep -qF "WARNING: $user_start $1" "$log" || fail "$2"
    }
    lit_framed_preview() {
        rm -f "$preview"
        timeout 120 xvfb-run -a "$program" pictureMode >"$work/stdout" 2>"$work/stderr"
        status=$?
        [ "$status" -eq 0 ] || fail "$1: exit status $status"
        [ -s "$preview" ] || fail "$1: no preview image at $preview"
        mean=$(identify -format '%[fx:int(mean*1000)]' "$preview")
        echo "$1: preview mean $mean (of 1000)"
        [ "$mean" -gt 200 ] || fail "$1: the preview is dark (mean $mean of 1000)"
        "$checker" "$preview" || fail "$1: the preview: $("$checker" "$preview")"
    }
    mkdir -p "$HOME/Documents/Velquor/cfg"
    head -c $(($(stat -c %s cfg/showroom_start.ini) / 2)) cfg/showroom_start.ini >"$user_start"
    grep -q CAMERA_EXPOSURE "$user_start" && fail "the cut kept the exposure"
    lit_framed_preview "cut at half"
    warned "[SETTINGS] CAMERA_EXPOSURE is missing, using 30" "no warning names the lost exposure"
    # Cut inside FAR_PLANE=500: a far plane of 5 is short of the camera, so it gives way.
    at=$(grep -bo "^FAR_PLANE=500" cfg/showroom_start.ini | cut -d: -f1)
    [ -n "$at" ] || fail "the start settings have no FAR_PLANE=500"
    head -c $((at + 11)) cfg/showroom_start.ini >"$user_start"
    lit_framed_preview "cut at FAR_PLANE=5"
    warned "[SETTINGS] FAR_PLANE=5 cannot make a picture, using 500" "no warning gives up the far plane of 5"
    grep -F "[SETTINGS] CAMERA_" "$log" && fail "a camera value was given up for the far plane of 5"
    # Picture mode's own pose: one beyond the far plane gives way to the default pose, and a far
    # plane short of the default pose gives way to its own default. An aim too long for the
    # reader (1256 characters) takes the default aim.
    long_aim=$(printf '0,0.6,%01250d' 0)
    sed -e 's/^USE_CUSTOM_CAMERA=.*/USE_CUSTOM_CAMERA=1/' -e 's/^CUSTOM_CAMERA_POSITION=.*/CUSTOM_CAMERA_POSITION=0,1.5,600/' \
        -e "s/^LOOK_AT=.*/LOOK_AT=$long_aim/" cfg/showroom_start.ini >"$user_start"
    lit_framed_preview "custom pose beyond the far plane"
    warned "[PREVIEW_MODE] CUSTOM_CAMERA_POSITION=0,1.5,600 cannot make a picture, using -4.6,1.5,5.4" \
        "no warning gives up the pose beyond the far plane"
    warned "[PREVIEW_MODE] LOOK_AT=$long_aim is too long to read, using 0,0.6,0" "no warning gives up the long aim"
    sed -e 's/^USE_CUSTOM_CAMERA=.*/USE_CUSTOM_CAMERA=1/' -e 's/^FAR_PLANE=.*/FAR_PLANE=5/' cfg/showroom_start.ini >"$user_start"
    lit_framed_preview "custom pose beyond a far plane of 5"
    warned "[SETTINGS] FAR_PLANE=5 cannot make a picture, using 500" "no warning gives up the far plane short of the pose"
    grep -F "[PREVIEW_MODE]" "$log" && fail "a pose value was given up for the far plane of 5"
    ;;
oversize_video_settings)
    # Sizes past what the display, the device or the picture can use: each comes down to the
    # largest that is, with one warning naming the user's file, the key and the size used.
    user_video="$HOME/Documents/Velquor/cfg/video.ini"
    mkdir -p "$(dirname "$user_video")"
    # Runs picture mode on the user's copy of video.ini with these sed edits; it must end well.
    picture_with() {
        rm -rf "$HOME/Documents/Velquor/logs"
        sed "$1" cfg/video.ini >"$user_video"
        timeout 200 xvfb-run -a -s "-screen 0 1280x800x24" "$program" pictureMode 2>"$work/stderr"
        status=$?
        [ "$status" -eq 0 ] || fail "$2: exit status $status"
    }
    says_once() {
        [ "$(grep -cF "$2" "$log")" -eq 1 ] || fail "$1: the log does not say once: $2"
    }
    # A low window keeps the software renderer quick at the widest side.
    picture_with 's/^WIDTH=.*/WIDTH=100000/; s/^HEIGHT=.*/HEIGHT=200/' "window"
    says_once "window" "WARNING: $user_video [VIDEO] WIDTH=100000 is out of range, using 16384"
    grep -F "safe mode" "$log" && fail "window: the device did not start at the size used"
    grep -qF "WM_SIZE 16384 200" "$log" || fail "window: not made at the size used"
    # Full screen at a size no display mode has: the first start says why before the retry.
    picture_with 's/^WIDTH=.*/WIDTH=100000/; s/^HEIGHT=.*/HEIGHT=200/; s/^FULLSCREEN=.*/FULLSCREEN=1/' "full screen"
    says_once "full screen" "WARNING: $user_video [VIDEO] WIDTH=100000 is out of range, using 16384"
    reason=$(grep -nF "Could not find a suitable video mode" "$log" | head -n 1 | cut -d: -f1)
    retry=$(grep -nF "Could not initialize DirectX11 subsystem, trying safe mode with desktop res 1280 800" "$log" |
        head -n 1 | cut -d: -f1)
    [ -n "$reason" ] && [ -n "$retry" ] && [ "$reason" -lt "$retry" ] ||
        fail "full screen: no reason before the safe-mode retry"
    # Reflections no larger than the 1280 x 720 window can show.
    picture_with '/^\[CUBEMAP\]/,/^\[/ s/^SIZE=.*/SIZE=100000/; /^\[MIRROR\]/,$ s/^SIZE=.*/SIZE=100000/' "reflections"
    says_once "reflections" "WARNING: $user_video [CUBEMAP] SIZE=100000 is out of range, using 1280"
    says_once "reflections" "WARNING: $user_video [MIRROR] SIZE=100000 is out of range, using 1280"
    grep -qF "Creating render target 1280 320" "$log" || fail "reflections: no 1280 x 320 mirror target"
    # No usable per-user folder: the working folder's copy is read, and the warning names it.
    rm -rf "$HOME/Documents"
    touch "$HOME/Documents"
    sed -i 's/^SHADOW_MAP_SIZE=.*/SHADOW_MAP_SIZE=100000/' cfg/video.ini
    timeout 200 xvfb-run -a "$program" pictureMode >"$work/stdout" 2>"$work/stderr"
    status=$?
    [ "$status" -eq 0 ] || fail "no per-user folder: exit status $status"
    grep -qE "^WARNING: cfg/video.ini \[VIDEO\] SHADOW_MAP_SIZE=100000 is out of range, using [0-9]+$" "$work/stdout" ||
        fail "no per-user folder: the warning does not name the file read"
    ;;
damaged_end_start_settings)
    # The user's start settings followed by zero-filled blocks, as a crash during a save leaves
    # them: the viewer starts, names the file once, and the next save writes it back whole.
    user_start="$HOME/Documents/Velquor/cfg/showroom_start.ini"
    mkdir -p "$(dirname "$user_start")"
    { cat cfg/showroom_start.ini; head -c 8192 /dev/zero; } >"$user_start"
    drive drive_store_camera
    status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
    grep -qF "WARNING: settings file $user_start ends in a run of zero bytes" "$log" || fail "no warning names the file"
    [ "$(grep -cF "WARNING: settings file $user_start" "$log")" -eq 1 ] || fail "the file is named more than once"
    [ -n "$(ini_key "$user_start" CUSTOM_CAMERA_POSITION)" ] || fail "F9 stored no camera"
    [ "$(ini_key "$user_start" CUSTOM_CAMERA_POSITION)" != "$(start_key CUSTOM_CAMERA_POSITION)" ] ||
        fail "F9 stored no new camera"
    tr -d '\0' <"$user_start" | cmp -s - "$user_start" || fail "the save wrote the zero bytes back"
    [ "$(ini_key "$user_start" CAR)" = "$(start_key CAR)" ] || fail "the start settings lost their CAR"
    # Nothing but zero bytes is a file that holds nothing: the defaults take its place.
    head -c 8192 /dev/zero >"$user_start"
    timeout 120 xvfb-run -a "$program" pictureMode 2>"$work/stderr"
    status=$?
    [ "$status" -eq 0 ] || fail "only zero bytes: exit status $status"
    grep -qF "WARNING: the settings file $user_start held nothing" "$log" || fail "the replacement is not said"
    cmp -s "$user_start" cfg/showroom_start.ini || fail "the defaults did not replace the zero bytes"
    # Saved as UTF-16 and cut at an odd byte: what is whole is read, and the preview is made.
    car=$(start_key CAR)
    skin=$(start_key SKIN)
    preview="content/cars/$car/skins/$skin/preview_original.jpg"
    rm -f "$preview"
    { printf '\377\376'; iconv -f UTF-8 -t UTF-16LE cfg/showroom_start.ini; } >"$work/start16.ini"
    head -c $(($(stat -c %s "$work/start16.ini") / 4 * 2 + 1)) "$work/start16.ini" >"$user_start"
    timeout 120 xvfb-run -a "$program" pictureMode 2>"$work/stderr"
    status=$?
    [ "$status" -eq 0 ] || fail "UTF-16 cut at an odd byte: exit status $status"
    grep -qF "WARNING: settings file $user_start is cut short inside a character" "$log" ||
        fail "no warning names the cut file"
    [ -s "$preview" ] || fail "UTF-16 cut at an odd byte: no preview image at $preview"
    ;;
no_text_settings)
    # Start settings of random bytes: the start is refused naming the file and saying it holds no
    # text, not that it is missing, and the file is kept as it is.
    user_cfg="$HOME/Documents/Velquor/cfg"
    mkdir -p "$user_cfg"
    { printf '\177ELF\002\001\001\000\000\000\003\000'; head -c 4096 /dev/urandom; } >"$work/random.bin"
    cp "$work/random.bin" "$user_cfg/showroom_start.ini"
    timeout 120 xvfb-run -a "$program" 2>"$work/stderr"
    status=$?
    [ "$status" -eq 1 ] || fail "exit status $status"
    for out in "$work/stderr" "$log"; do
        grep -qF "Start settings $user_cfg/showroom_start.ini:" "$out" || fail "$out does not name the start settings file"
        grep -qxF "the file is no text (binary data, or damaged UTF-16)" "$out" || fail "$out does not say what is wrong"
        grep -F "START SETTINGS NOT FOUND" "$out" && fail "$out calls the file missing"
    done
    cmp -s "$user_cfg/showroom_start.ini" "$work/random.bin" || fail "the start settings were changed"
    # A video file of random bytes: the viewer goes on with its defaults, names the file once, says
    # what is wrong where it would call the file missing, and keeps the file as it is.
    rm "$user_cfg/showroom_start.ini"
    cp "$work/random.bin" "$user_cfg/video.ini"
    timeout 120 xvfb-run -a "$program" pictureMode 2>"$work/stderr"
    status=$?
    [ "$status" -eq 0 ] || fail "video file: exit status $status"
    [ "$(grep -cF "WARNING: settings file $user_cfg/video.ini is no text" "$log")" -eq 1 ] ||
        fail "the video file is not named exactly once"
    grep -qF "ERROR: VIDEO INI $user_cfg/video.ini is no text" "$log" || fail "the video file is not said to be no text"
    grep -F "VIDEO INI NOT FOUND" "$log" && fail "the video file is called missing"
    grep -qF "in $user_cfg/video.ini (the file is no text), the setting is not stored" "$log" ||
        fail "the refused save does not say why"
    cmp -s "$user_cfg/video.ini" "$work/random.bin" || fail "the video file was changed"
    ;;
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
    # The preset camera shows the whole car in the middle of the picture, with full contrast.
    if [ -n "$checker" ]; then
        "$checker" "$preview" || fail "the preview: $("$checker" "$preview")"
    fi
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
    [ "$status" -eq 1 ] || fail "exit status $status"
    # The user's own copy of the start settings was read; the user and the log see why.
    for out in "$work/stderr" "$log"; do
        grep -qF "Start settings $HOME/Documents/Velquor/cfg/showroom_start.ini:" "$out" ||
            fail "$out does not name the start settings file"
        grep -qF "no_such_hall : TRACK NOT FOUND " "$out" || fail "$out does not give the reason"
    done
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
    [ "$status" -eq 1 ] || fail "exit status $status"
    for out in "$work/stderr" "$log"; do
        grep -qF "cfg/showroom_start.ini : START SETTINGS NOT FOUND " "$out" || fail "$out does not give the reason"
    done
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
