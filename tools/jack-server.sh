#!/usr/bin/env bash
# Starts or stops a JACK server with the dummy backend for the tests.
#   jack-server.sh start NAME PIDFILE [PLAYBACK CAPTURE]
#                                       starts it and waits until it answers; the port
#                                       counts are the dummy backend's own unless given
#   jack-server.sh stop  NAME PIDFILE   stops it
# The dummy backend paces callbacks in real time like a sound card does. Clients get
# 5 s instead of 0.5 s to answer a cycle before the server drops them, so that a
# test on a loaded machine is slowed, not cut off.
set -u
cmd=$1; name=$2; pidfile=$3
export JACK_NO_START_SERVER=1
case "$cmd" in
  start)
    ports=()
    if [ $# -ge 5 ]; then
      ports=(-P "$4" -C "$5")
    fi
    if [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then
      kill "$(cat "$pidfile")" 2>/dev/null; sleep 0.5
    fi
    setsid jackd -n "$name" --no-realtime -t 5000 -d dummy -r 48000 -p 256 "${ports[@]}" \
      </dev/null >"$pidfile.log" 2>&1 &
    echo $! >"$pidfile"
    for _ in $(seq 1 100); do
      if JACK_DEFAULT_SERVER="$name" jack_lsp >/dev/null 2>&1; then
        echo "jack server '$name' running (pid $(cat "$pidfile"))"
        exit 0
      fi
      sleep 0.1
    done
    echo "jack server '$name' did not start:"; cat "$pidfile.log"
    exit 1
    ;;
  stop)
    if [ -f "$pidfile" ]; then
      pid=$(cat "$pidfile")
      kill "$pid" 2>/dev/null
      for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null
      rm -f "$pidfile"
    fi
    echo "jack server '$name' stopped"
    ;;
esac
