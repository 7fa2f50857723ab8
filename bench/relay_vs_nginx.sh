#!/usr/bin/env bash
# The server against nginx relaying the same request to the same carrier, on
# loopback only. Only ratios count (the machine may be loaded).
#
#  1. A local HTTPS carrier (bench/bench_carrier.cpp: asynchronous, answers
#     every request with the 34 KB UPS shop rate answer) behind a throwaway CA.
#  2. /api/v1 with a UPS rate request (the server calls the carrier over
#     HTTPS, verifying it) against nginx proxy_pass relaying the same POST to
#     the same carrier (verifying it too), with wrk in alternating rounds; the
#     ratio is the median of the rounds' requests/s ratios (server / nginx).
#  3. 2,000 connections in flight against a carrier that answers after 500 ms
#     (ideal: 4,000 requests/s), for the server and for nginx: requests/s as a
#     fraction of the ideal, the server's peak RSS, and its RSS five seconds
#     after the load.
#
# Needs the Debian packages nginx, wrk, openssl and curl (not installed by
# setup.sh: installing nginx starts a web server). The last line is
#   ratio relay_vs_nginx <server requests/s / nginx requests/s>
#
#   bench/relay_vs_nginx.sh                 uses build/
#   ZV_BUILD_DIR=build-x bench/relay_vs_nginx.sh
# Settings: ZV_BENCH_SECONDS (10), ZV_BENCH_ROUNDS (3), ZV_BENCH_CONNECTIONS
#   (64), ZV_BENCH_THREADS (4), ZV_INFLIGHT_CONNECTIONS (2000),
#   ZV_INFLIGHT_DELAY_MS (500), ZV_INFLIGHT_SECONDS (15).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${ZV_BUILD_DIR:-build}
seconds=${ZV_BENCH_SECONDS:-10}
rounds=${ZV_BENCH_ROUNDS:-3}
connections=${ZV_BENCH_CONNECTIONS:-64}
threads=${ZV_BENCH_THREADS:-4}
inflight=${ZV_INFLIGHT_CONNECTIONS:-2000}
delay_ms=${ZV_INFLIGHT_DELAY_MS:-500}
inflight_seconds=${ZV_INFLIGHT_SECONDS:-15}

source bench/bench_common.sh
need_packages nginx:nginx wrk:wrk openssl:openssl curl:curl
program=$(need_built "$build/zolverastone")
carrier=$(need_built "$build/bench/zv_bench_carrier")
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)
start_work

# ---- Carrier certificates ----
make_certificates "$work"

# ---- Carriers: one fast, one slow ----
fast_port=$(free_port)
slow_port=$(free_port)
start_bg "$carrier" "$fast_port" "$work/carrier.pem" "$work/carrier.key" 0 8
start_bg "$carrier" "$slow_port" "$work/carrier.pem" "$work/carrier.key" "$delay_ms" 8
wait_until_port "$fast_port"
wait_until_port "$slow_port"

# ---- The server, twice: one per carrier ----
key="bench-$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
auth=$(printf '%s:' "$key" | base64 -w0)
start_server() {  # folder carrier_port -> sets server_port, server_pid
  local dir=$1 cport=$2
  mkdir -p "$dir"
  ln "$program" "$dir/zolverastone" 2>/dev/null || cp "$program" "$dir/zolverastone"
  printf '{"authorized_keys": ["%s"]}\n' "$key" >"$dir/config.json"
  server_port=$(free_port)
  ZV_UPS_HOST="https://127.0.0.1:$cport" ZV_UPS_TEST_HOST="https://127.0.0.1:$cport" \
    ZV_CA_BUNDLE="$work/ca.pem" "$dir/zolverastone" -s -p "$server_port" >"$dir/server.out" 2>&1 &
  server_pid=$!
  pids+=("$server_pid")
  wait_until_up "http://127.0.0.1:$server_port/api/v1/health"
}
start_server "$work/fast" "$fast_port"
fast_server=$server_port
start_server "$work/slow" "$slow_port"
slow_server=$server_port
slow_server_pid=$server_pid

# ---- nginx relaying to each carrier ----
fast_nginx=$(free_port)
slow_nginx=$(free_port)
mkdir -p "$work/nginx"
user_line=""
if [[ $(id -u) == 0 ]]; then user_line="user root;"; fi
cat >"$work/nginx/nginx.conf" <<CONF
$user_line
worker_processes auto;
worker_rlimit_nofile 20000;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections 8192; }
http {
  access_log off;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  proxy_ssl_verify on;
  proxy_ssl_trusted_certificate $work/ca.pem;
  proxy_ssl_name localhost;
  proxy_read_timeout 60s;
  upstream fast_carrier { server 127.0.0.1:$fast_port; }
  upstream slow_carrier { server 127.0.0.1:$slow_port; }
  server {
    listen 127.0.0.1:$fast_nginx;
    location / { proxy_pass https://fast_carrier; }
  }
  server {
    listen 127.0.0.1:$slow_nginx;
    location / { proxy_pass https://slow_carrier; }
  }
}
CONF
start_bg "$nginx_bin" -p "$work/nginx" -c "$work/nginx/nginx.conf"
wait_until_port "$fast_nginx"

# ---- The request, checked once on each path ----
body=$(tr -d '\n' <<'JSON'
{"carrier": "ups", "action": "getallrates", "params": {"username": "user", "password": "secret",
 "key": "key", "account_number": "123456", "shipper": "Acme Shipping", "ship_addr1": "1 Main Street",
 "ship_city": "Springfield", "ship_state": "IL", "ship_code": "62701", "ship_country": "US",
 "to_name": "Jane Doe", "to_addr1": "22 Elm Road", "to_city": "Portland", "to_state": "OR",
 "to_code": "97201", "to_country": "US", "negotiated_rates": true,
 "packages": [{"weight": 2.5, "length": 10, "width": 8, "height": 4}]}}
JSON
)
answer=$(curl -s --noproxy '*' -H "Authorization: Basic $auth" -d "$body" "http://127.0.0.1:$fast_server/api/v1")
if [[ "$answer" != *'"service_code": "71"'* ]]; then
  echo "unexpected answer from the server: ${answer:0:400}" >&2
  exit 1
fi
answer=$(curl -s --noproxy '*' -d "$body" "http://127.0.0.1:$fast_nginx/api/v1")
if [[ "$answer" != *'<rate:Code>71</rate:Code>'* ]]; then
  echo "unexpected answer through nginx: ${answer:0:400} ($(tail -3 "$work/nginx/error.log"))" >&2
  exit 1
fi

# The same POST for both; each answer must hold the last rated service.
write_lua() {  # file wanted-text
  {
    printf 'want = [[%s]]\n' "$2"
    printf 'wrk.method = "POST"\nwrk.body = [[%s]]\n' "$body"
    printf 'wrk.headers["Content-Type"] = "application/json"\nwrk.headers["Authorization"] = "Basic %s"\n' "$auth"
    checking_lua
  } >"$1"
}
write_lua "$work/server.lua" '"service_code": "71"'
write_lua "$work/nginx.lua" '<rate:Code>71</rate:Code>'

# ---- Throughput, alternating rounds ----
ratios=()
for round in $(seq 1 "$rounds"); do
  run_wrk "$work/server-$round.txt" -t"$threads" -c"$connections" -d"${seconds}s" --timeout 10s \
    -s "$work/server.lua" "http://127.0.0.1:$fast_server/api/v1"
  run_wrk "$work/nginx-$round.txt" -t"$threads" -c"$connections" -d"${seconds}s" --timeout 10s \
    -s "$work/nginx.lua" "http://127.0.0.1:$fast_nginx/api/v1"
  s=$(good_rps "$work/server-$round.txt")
  n=$(good_rps "$work/nginx-$round.txt")
  r=$(awk -v s="$s" -v n="$n" 'BEGIN { printf "%.3f", (n > 0 ? s / n : 0) }')
  ratios+=("$r")
  echo "round $round: server $s requests/s, nginx $n requests/s, ratio $r"
done

# ---- 2,000 in flight against a slow carrier ----
ideal=$((inflight * 1000 / delay_ms))
echo
echo "== $inflight connections in flight, carrier answering after $delay_ms ms (ideal $ideal requests/s)"
run_wrk "$work/inflight-server.txt" -t8 -c"$inflight" -d"${inflight_seconds}s" --timeout 20s \
  -s "$work/server.lua" "http://127.0.0.1:$slow_server/api/v1"
run_wrk "$work/inflight-nginx.txt" -t8 -c"$inflight" -d"${inflight_seconds}s" --timeout 20s \
  -s "$work/nginx.lua" "http://127.0.0.1:$slow_nginx/api/v1"
s=$(good_rps "$work/inflight-server.txt")
n=$(good_rps "$work/inflight-nginx.txt")
peak_kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$slow_server_pid/status")
sleep 5
after_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$slow_server_pid/status")
echo "server: $s requests/s, nginx: $n requests/s"
echo "server peak RSS $((peak_kb / 1024)) MB, $((after_kb / 1024)) MB five seconds after the load"
awk -v n="$n" -v i="$ideal" 'BEGIN { printf "ratio nginx_in_flight_vs_ideal %.3f\n", n / i }'
awk -v s="$s" -v i="$ideal" 'BEGIN { printf "ratio relay_in_flight_vs_ideal %.3f\n", s / i }'
echo "peak_rss_mb $((peak_kb / 1024))"
printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END {
  m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "ratio relay_vs_nginx %.3f\n", m }'
