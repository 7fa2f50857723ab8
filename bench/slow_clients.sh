#!/usr/bin/env bash
# Slow clients against the server, on loopback only. Only ratios count.
#
#  1. Starts the program in server mode and drives a normal client (wrk,
#     a few connections) against /api/v1/health and /api/v1 (a request the
#     engine answers without a carrier) for a baseline.
#  2. Opens ZV_SLOW_CLIENTS (10,000) slow connections (bench/slow_clients.cpp:
#     one header byte every 10 s, reopened when the server closes them) and,
#     once they are all open, drives the same normal client again.
#  3. Closes the slow clients and drives the normal client a third time; the
#     baseline is the mean of the first and the third run.
#
# Every answer of the normal client must be a 2xx with the expected body.
# The last line is
#   ratio slow_clients <good requests/s with the slow clients / without>
# (0 when any request failed or was refused).
#
# Needs the Debian packages wrk and curl (not installed by setup.sh).
#   bench/slow_clients.sh                 uses build/
#   ZV_BUILD_DIR=build-x bench/slow_clients.sh
# Settings: ZV_SLOW_CLIENTS (10000), ZV_SLOW_INTERVAL_MS (10000),
#   ZV_BENCH_SECONDS (10), ZV_BENCH_CONNECTIONS (4), ZV_BENCH_THREADS (2).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${ZV_BUILD_DIR:-build}
slow=${ZV_SLOW_CLIENTS:-10000}
interval=${ZV_SLOW_INTERVAL_MS:-10000}
seconds=${ZV_BENCH_SECONDS:-10}
connections=${ZV_BENCH_CONNECTIONS:-4}
threads=${ZV_BENCH_THREADS:-2}

source bench/bench_common.sh
need_packages wrk:wrk curl:curl
program=$(need_built "$build/zolverastone")
clients=$(need_built "$build/bench/zv_slow_clients")
start_work

if (($(ulimit -n) < slow + 1000)); then
  echo "the open-file limit ($(ulimit -n)) is too low for $slow slow clients: raise the hard limit" >&2
  exit 1
fi

ln "$program" "$work/zolverastone" 2>/dev/null || cp "$program" "$work/zolverastone"
key="bench-$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
auth=$(printf '%s:' "$key" | base64 -w0)
printf '{"authorized_keys": ["%s"]}\n' "$key" >"$work/config.json"
port=$(free_port)
"$work/zolverastone" -s -p "$port" >"$work/server.out" 2>&1 &
server_pid=$!
pids+=("$server_pid")
wait_until_up "http://127.0.0.1:$port/api/v1/health"

body='{"carrier":"fedex","action":"pickuprate"}'
{
  printf 'want = [["code": 200]]\n'
  printf 'local paths = {"/api/v1/health", "/api/v1"}\nlocal n = 0\n'
  printf 'request = function()\n  n = n + 1\n'
  printf '  if n %% 2 == 0 then return wrk.format("GET", paths[1]) end\n'
  printf '  return wrk.format("POST", paths[2], {["Authorization"] = "Basic %s", ["Content-Type"] = "application/json"}, [[%s]])\n' "$auth" "$body"
  printf 'end\n'
  checking_lua
} >"$work/normal.lua"

echo "== normal client alone: $connections connections, ${seconds}s"
run_wrk "$work/alone.txt" -t"$threads" -c"$connections" -d"${seconds}s" --timeout 10s -s "$work/normal.lua" \
  "http://127.0.0.1:$port"
alone=$(good_rps "$work/alone.txt")

echo
echo "== opening $slow slow clients (one header byte every $interval ms)"
"$clients" "$port" "$slow" "$interval" >"$work/slow.out" 2>&1 &
slow_pid=$!
pids+=("$slow_pid")
for _ in $(seq 1 240); do
  sleep 0.5
  line=$(tail -1 "$work/slow.out" 2>/dev/null || true)
  open=$(awk '{ print $2 }' <<<"$line")
  if [[ -n "$open" ]] && ((open >= slow)); then break; fi
done
echo "slow clients: $line"
if [[ -z "$open" ]] || ((open < slow)); then
  echo "the slow clients could not all be opened" >&2
  exit 1
fi
threads_held=$(awk '/^Threads:/ { print $2 }' "/proc/$server_pid/status")
rss_held=$(awk '/^VmRSS:/ { print $2 }' "/proc/$server_pid/status")
echo "server with $open slow clients open: $threads_held threads, RSS $((rss_held / 1024)) MB"

echo
echo "== normal client beside the slow clients: $connections connections, ${seconds}s"
run_wrk "$work/beside.txt" -t"$threads" -c"$connections" -d"${seconds}s" --timeout 10s -s "$work/normal.lua" \
  "http://127.0.0.1:$port"
beside=$(good_rps "$work/beside.txt")
echo "slow clients: $(tail -1 "$work/slow.out")"

echo
echo "== normal client alone again, the slow clients gone"
kill "$slow_pid"
wait "$slow_pid" 2>/dev/null || true
sleep 2
run_wrk "$work/alone2.txt" -t"$threads" -c"$connections" -d"${seconds}s" --timeout 10s -s "$work/normal.lua" \
  "http://127.0.0.1:$port"
alone=$(awk -v a="$alone" -v b="$(good_rps "$work/alone2.txt")" 'BEGIN { printf "%.1f", (a + b) / 2 }')

failed=$(awk '/Non-2xx or 3xx responses:/ { n += $NF } /bad answers:/ { n += $NF }
  /Socket errors:/ { for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+,?$/) n += $i } END { print n + 0 }' "$work/beside.txt")
echo "normal client: $alone good requests/s alone (mean of the runs before and after), $beside beside the slow clients, $failed failed"
awk -v a="$alone" -v b="$beside" -v f="$failed" 'BEGIN { printf "ratio slow_clients %.3f\n", (f > 0 || a == 0) ? 0 : b / a }'
