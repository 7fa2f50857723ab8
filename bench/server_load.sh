#!/usr/bin/env bash
# Load benchmark of the HTTP service, on loopback only and bounded in time.
#
#  1. Starts the program in server mode with a config.json holding one API
#     key, on a free loopback port, and drives /api/v1 with wrk using a
#     request the engine answers without calling a carrier
#     ({"carrier":"fedex","action":"pickuprate"}: code 200, data null).
#  2. Starts the delay server (bench/server_delay.cpp: the same HTTP server,
#     whose handler waits a fixed time as a handler waiting on a slow
#     carrier does) and drives it with many
#     connections, to show that concurrency holds: requests/s should come
#     close to connections / delay.
#
# Prints wrk's requests/s and latency percentiles for both runs.
#   bench/server_load.sh                  uses build/
#   ZV_BUILD_DIR=build-x bench/server_load.sh
# Settings: ZV_BENCH_SECONDS (10), ZV_BENCH_CONNECTIONS (64),
#   ZV_BENCH_THREADS (4), ZV_DELAY_MS (200), ZV_DELAY_CONNECTIONS (500).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${ZV_BUILD_DIR:-build}
seconds=${ZV_BENCH_SECONDS:-10}
connections=${ZV_BENCH_CONNECTIONS:-64}
threads=${ZV_BENCH_THREADS:-4}
delay_ms=${ZV_DELAY_MS:-200}
delay_connections=${ZV_DELAY_CONNECTIONS:-500}

source bench/bench_common.sh
need_packages wrk:wrk curl:curl
program=$(need_built "$build/zolverastone")
delay_server="$build/zv_server_delay"
start_work

# ---- 1. The API ----
ln "$program" "$work/zolverastone" 2>/dev/null || cp "$program" "$work/zolverastone"
key="bench-$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
printf '{"authorized_keys": ["%s"]}\n' "$key" >"$work/config.json"
port=$(free_port)
"$work/zolverastone" -s -p "$port" >"$work/server.out" 2>&1 &
pids+=($!)
wait_until_up "http://127.0.0.1:$port/api/v1/health"

body='{"carrier":"fedex","action":"pickuprate"}'
auth=$(printf '%s:' "$key" | base64 -w0)
answer=$(curl -s --noproxy '*' -H "Authorization: Basic $auth" -d "$body" "http://127.0.0.1:$port/api/v1")
if [[ "$answer" != *'"code": 200'* ]]; then
  echo "unexpected answer from /api/v1: $answer" >&2
  exit 1
fi

cat >"$work/api.lua" <<LUA
wrk.method = "POST"
wrk.body = '$body'
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Authorization"] = "Basic $auth"
LUA

echo "== /api/v1, $connections connections, $threads threads, ${seconds}s: $body"
wrk -t"$threads" -c"$connections" -d"${seconds}s" --timeout 10s --latency -s "$work/api.lua" \
  "http://127.0.0.1:$port/api/v1"

# ---- 2. Concurrency with a slow handler ----
if [[ ! -x "$delay_server" ]]; then
  echo "no $delay_server (configure with -DZV_BENCH=ON): second run skipped"
  exit 0
fi
dport=$(free_port)
"$delay_server" "$dport" "$delay_ms" >"$work/delay.out" 2>&1 &
pids+=($!)
wait_until_up "http://127.0.0.1:$dport/"

ideal=$((delay_connections * 1000 / delay_ms))
echo
echo "== handler waiting ${delay_ms} ms, $delay_connections connections, ${seconds}s" \
  "(ideal: $delay_connections / ${delay_ms} ms = $ideal requests/s)"
wrk -t"$threads" -c"$delay_connections" -d"${seconds}s" --timeout 10s --latency "http://127.0.0.1:$dport/"
