#!/usr/bin/env bash
# The SQLite workload of bench_cipher (SqliteWorkloadBench.cpp, same statements) on SQLCipher, for the
# comparison in bench/README.md. Debian's SQLCipher is a library build plus a shell; linking its library
# beside the system SQLite in one process would clash on every sqlite3_* symbol, so this runs its shell
# with the shell's own statement timer. The baseline of each ratio is the same shell without a key (the
# same engine version, no encryption). Every iteration runs both, the one going first alternating, and
# each ratio is the median of the iterations' own ratios, with the lowest and highest. Installs the
# sqlcipher package when it is missing.
#
#   bash bench/cipher/sqlcipher_workload.sh        # RUNS=15 by default
set -euo pipefail

if ! command -v sqlcipher >/dev/null 2>&1; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends sqlcipher >/dev/null
fi

runs=${RUNS:-15}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

insert="BEGIN; CREATE TABLE t(id INTEGER PRIMARY KEY, body TEXT);
WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM k WHERE x<200000)
 INSERT INTO t(body) SELECT printf('%08d-%s', x, hex(randomblob(45))) FROM k; COMMIT;"
scan_rows="SELECT * FROM t;"
scan_summed="SELECT sum(length(body)) FROM t;"
lookups="WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM k WHERE x<10000)
 SELECT sum(length(body)) FROM k JOIN t ON t.id=(x*7919)%200000+1;"

# Keying: SQLCipher derives its key at the first page it reads or writes. Every run first runs a small
# statement that touches page 1, untimed, on both sides alike: key derivation is never part of a timed
# statement (ours happens when the connection opens). The page size matches ours (4096).
key_sql() {
  if [ "$1" = keyed ]; then
    printf "PRAGMA key='benchmark-password';\nPRAGMA cipher_page_size=4096;\n"
  else
    printf "PRAGMA page_size=4096;\n"
  fi
}

# Seconds of the timed statements: the shell prints "Run Time: real R user U sys S" after each chunk of
# input it runs once the timer is on; the chunks are added up.
timed() { # mode file setup-sql timed-sql
  { key_sql "$1"; printf "%s\n.output /dev/null\n.timer on\n%s\n" "$3" "$4"; } \
    | sqlcipher "$2" 2>&1 | awk '/^Run Time:/ { t += $4; n++ } END { if (n == 0) exit 1; printf "%.6f\n", t }'
}

run_once() { # mode workload -> seconds
  local mode=$1 work=$2 file="$dir/$1.db"
  case $work in
    # The file is made by the untimed statement (it writes page 1, so the key is derived there).
    insert) rm -f "$file"; timed "$mode" "$file" "PRAGMA user_version=1;" "$insert" ;;
    rows)   timed "$mode" "$file" "SELECT count(*) FROM sqlite_master;" "$scan_rows" ;;
    summed) timed "$mode" "$file" "SELECT count(*) FROM sqlite_master;" "$scan_summed" ;;
    lookups) timed "$mode" "$file" "PRAGMA cache_size=-200000; $scan_summed" "$lookups" ;;
    # A fresh shell per run, with a cache of a few pages: nearly every page a lookup visits is read
    # (and, keyed, decrypted) again, as in bench_cipher's cold lookups.
    lookups_cold) timed "$mode" "$file" "PRAGMA cache_size=16; SELECT count(*) FROM sqlite_master;" "$lookups" ;;
  esac
}

echo "SQLCipher $(echo 'PRAGMA cipher_version;' | sqlcipher ':memory:'), engine $(sqlcipher --version | cut -d' ' -f1); $runs interleaved iterations"
echo "times: medians; ratio: median of the iterations' own ratios (sqlcipher : plain), lowest and highest"
printf "%-26s %12s %12s %8s %8s %8s\n" workload plain_ms sqlcipher_ms ratio lowest highest
for work in insert rows summed lookups lookups_cold; do
  for ((i = 0; i < runs; i++)); do
    if ((i % 2 == 0)); then
      plain=$(run_once plain "$work"); keyed=$(run_once keyed "$work")
    else
      keyed=$(run_once keyed "$work"); plain=$(run_once plain "$work")
    fi
    echo "$plain $keyed"
  done | awk -v w="$work" '
    function median(a, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    { n++; p[n] = $1; k[n] = $2; r[n] = $1 > 0 ? $2 / $1 : 0
      if (n == 1 || r[n] < lo) lo = r[n]; if (n == 1 || r[n] > hi) hi = r[n] }
    END {
      names["insert"] = "insert 200,000 rows"; names["rows"] = "full scan, rows fetched";
      names["summed"] = "full scan, summed"; names["lookups"] = "10,000 point lookups";
      names["lookups_cold"] = "10,000 lookups, cold";
      printf "%-26s %12.1f %12.1f %8.2f %8.2f %8.2f\n", names[w], median(p, n) * 1000, median(k, n) * 1000, median(r, n), lo, hi
    }'
done
