#!/usr/bin/env bash
# A machine whose sound device cannot be opened: the game runs silently and
# says so in one line of its own on standard error, without the sound
# library's messages. ALSA is pointed at a device that does not exist, so
# the case is the same on machines with and without a sound card. With
# "--nosound" nothing is said at all.
# Usage: sound_missing.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
name=sound_missing
work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "$name: $*"
  echo "--- standard error:"
  cat "$work/err"
  exit 1
}

# Starts the game, waits until it has got past its sound start (its
# settings are loaded and it runs its frames), then closes it with SIGTERM
# as a desktop session does. The exit status must be 0.
run_game() {
  : >"$work/err"
  XDG_DATA_HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=alsa AUDIODEV=yolkshaper-no-such-device \
    "$build/yolkshaper" "$@" 2>"$work/err" >/dev/null &
  pid=$!
  sleep 2
  kill -0 "$pid" 2>/dev/null || fail "the game ended by itself"
  kill -TERM "$pid"
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the game still runs 5 seconds after SIGTERM"
  wait "$pid"
  local status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "the game ended with status $status"
}

run_game
if grep -q "Audio target 'alsa' not available" "$work/err"; then
  echo "$name: skip: this SDL has no ALSA driver"
  exit 0
fi
grep -q "ALSA lib" "$work/err" && fail "the sound library's own messages reached the terminal"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "expected exactly one line"
grep -q "^Yolkshaper runs without sound: ..*" "$work/err" || fail "the line does not say that sound is off and why"

run_game --nosound
[ -s "$work/err" ] && fail "with --nosound the game should say nothing"

echo "$name: one line without sound, none with --nosound"
exit 0
