# Shared pieces of the benchmark scripts (sourced, not run). Everything runs
# on loopback; started processes end with the script.

# need_packages command:package ... stops naming every missing Debian package.
need_packages() {
  local missing=() entry
  for entry in "$@"; do
    local cmd=${entry%%:*} pkg=${entry#*:}
    if ! command -v "$cmd" >/dev/null && [[ ! -x "/usr/sbin/$cmd" ]]; then missing+=("$pkg"); fi
  done
  if ((${#missing[@]})); then
    echo "missing Debian package(s): ${missing[*]} (apt-get install ${missing[*]}; setup.sh does not install them)" >&2
    exit 1
  fi
}

# need_built path: prints path, or stops when it was not built.
need_built() {
  if [[ ! -x "$1" ]]; then
    echo "no $1: build first (./setup.sh, with the benchmarks on: -DZV_BENCH=ON)" >&2
    exit 1
  fi
  echo "$1"
}

# start_work: a temporary folder in $work, removed at the end with every
# process started by start_bg (or added to pids).
pids=()
start_work() {
  work=$(mktemp -d)
  trap cleanup EXIT
  # Many connections need many descriptors.
  ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
}
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}

# start_bg program args...: runs it in the background, output in $work.
start_bg() {
  "$@" >>"$work/background.out" 2>&1 &
  pids+=($!)
}

# A loopback port nothing answers on, below the kernel's range of local ports
# for outgoing connections (thousands of which the load runs leave behind in
# TIME_WAIT, and which a listener could not bind).
free_port() {
  local port low
  low=$(cut -f1 /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || echo 32768)
  ((low > 12000)) || low=32768
  for _ in $(seq 1 200); do
    port=$((10000 + RANDOM % (low - 10000)))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return
    fi
  done
  echo "no free port found" >&2
  exit 1
}

wait_until_port() {
  for _ in $(seq 1 200); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; then return; fi
    sleep 0.05
  done
  echo "nothing listens on port $1 ($(tail -3 "$work/background.out" 2>/dev/null))" >&2
  exit 1
}

wait_until_up() {
  local url=$1
  for _ in $(seq 1 200); do
    if curl -s -o /dev/null --noproxy '*' "$url"; then return; fi
    sleep 0.05
  done
  echo "server at $url did not come up" >&2
  exit 1
}

# make_certificates dir: a throwaway CA (ca.pem) and a carrier certificate
# for 127.0.0.1 and localhost issued by it (carrier.pem, carrier.key).
make_certificates() {
  local d=$1
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj "/CN=Zolverastone bench CA" \
    -keyout "$d/ca.key" -out "$d/ca.pem" 2>/dev/null
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=localhost" -keyout "$d/carrier.key" -out "$d/carrier.csr" 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >"$d/carrier.ext"
  openssl x509 -req -in "$d/carrier.csr" -CA "$d/ca.pem" -CAkey "$d/ca.key" -CAcreateserial -days 2 \
    -extfile "$d/carrier.ext" -out "$d/carrier.pem" 2>/dev/null
}

# A wrk script counting 2xx/3xx answers without the wanted text (set `want`
# first).
# Prints "bad answers: N" at the end of the run.
checking_lua() {
  cat <<LUA
local threads = {}
function setup(thread) table.insert(threads, thread) end
function init(args) bad = 0 end
function response(status, headers, body)
  if status < 400 and not string.find(body, want, 1, true) then bad = bad + 1 end
end
function done(summary, latency, requests)
  local total = 0
  for _, t in ipairs(threads) do total = total + t:get("bad") end
  io.write(string.format("bad answers: %d\n", total))
end
LUA
}

# run_wrk out_file wrk-args...: runs wrk, shows and keeps its report.
run_wrk() {
  local out=$1
  shift
  wrk "$@" >"$out" 2>&1 || true
  cat "$out"
}

# good_rps wrk_report: requests/s of answers that were 2xx/3xx and carried
# the wanted text.
good_rps() {
  awk '
    /requests in/ { total = $1; for (i = 1; i <= NF; i++) if ($i == "in") { d = $(i + 1) }; sub(/,$/, "", d) }
    /Non-2xx or 3xx responses:/ { non = $NF }
    /bad answers:/ { bad = $NF }
    END {
      secs = d + 0; if (d ~ /ms$/) secs = secs / 1000; else if (d ~ /m$/) secs = secs * 60
      good = total - non - bad; if (good < 0) good = 0
      printf "%.1f", (secs > 0 ? good / secs : 0)
    }' "$1"
}
