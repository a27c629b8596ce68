#!/usr/bin/env bash
# The SQLite workload of bench_cipher (SqliteWorkloadBench.cpp, same statements) on SQLCipher, for the
# comparison in bench/README.md. Debian's SQLCipher is a library build plus a shell; linking its library
# beside the system SQLite in one process would clash on every sqlite3_* symbol, so this runs its shell
# with the shell's own statement timer. The baseline of each ratio is the same shell without a key (the
# same engine version, no encryption). Installs the sqlcipher package when it is missing.
#
#   bash bench/cipher/sqlcipher_workload.sh        # RUNS=5 by default; the median of the runs is shown
set -euo pipefail

if ! command -v sqlcipher >/dev/null 2>&1; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends sqlcipher >/dev/null
fi

runs=${RUNS:-5}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

insert="BEGIN; CREATE TABLE t(id INTEGER PRIMARY KEY, body TEXT);
WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM k WHERE x<200000)
 INSERT INTO t(body) SELECT printf('%08d-%s', x, hex(randomblob(45))) FROM k; COMMIT;"
scan_rows="SELECT * FROM t;"
scan_summed="SELECT sum(length(body)) FROM t;"
lookups="WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM k WHERE x<10000)
 SELECT sum(length(body)) FROM k JOIN t ON t.id=(x*7919)%200000+1;"

# Keying: SQLCipher derives its key at the first page it reads; a first small statement (not timed) pays
# for that, as opening a connection does in bench_cipher. The page size matches ours (4096).
key_sql() {
  if [ "$1" = keyed ]; then
    printf "PRAGMA key='benchmark-password';\nPRAGMA cipher_page_size=4096;\n"
  else
    printf "PRAGMA page_size=4096;\n"
  fi
}

# Seconds of the timed statement: the shell prints "Run Time: real R user U sys S" after each statement.
timed() { # mode file setup-sql timed-sql
  { key_sql "$1"; printf "%s\n.output /dev/null\n.timer on\n%s\n" "$3" "$4"; } \
    | sqlcipher "$2" 2>&1 | awk '/^Run Time:/ { t = $4 } END { print t }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

measure() { # mode workload -> median seconds
  local mode=$1 work=$2 file="$dir/$1.db" i
  for ((i = 0; i < runs; i++)); do
    case $work in
      insert) rm -f "$file"; timed "$mode" "$file" "" "$insert" ;;
      rows)   timed "$mode" "$file" "SELECT count(*) FROM sqlite_master;" "$scan_rows" ;;
      summed) timed "$mode" "$file" "SELECT count(*) FROM sqlite_master;" "$scan_summed" ;;
      lookups) timed "$mode" "$file" "PRAGMA cache_size=-200000; $scan_summed" "$lookups" ;;
      # A fresh shell per run, with a cache of a few pages: nearly every page a lookup visits is read
      # (and, keyed, decrypted) again, as in bench_cipher's cold lookups.
      lookups_cold) timed "$mode" "$file" "PRAGMA cache_size=16; SELECT count(*) FROM sqlite_master;" "$lookups" ;;
    esac
  done | median
}

echo "SQLCipher $(echo 'PRAGMA cipher_version;' | sqlcipher ':memory:'), engine $(sqlcipher --version | cut -d' ' -f1); median of $runs runs"
printf "%-26s %12s %12s %8s\n" workload plain_ms sqlcipher_ms ratio
for work in insert rows summed lookups lookups_cold; do
  plain=$(measure plain "$work")
  keyed=$(measure keyed "$work")
  awk -v w="$work" -v p="$plain" -v k="$keyed" 'BEGIN {
    names["insert"] = "insert 200,000 rows"; names["rows"] = "full scan, rows fetched";
    names["summed"] = "full scan, summed"; names["lookups"] = "10,000 point lookups";
    names["lookups_cold"] = "10,000 lookups, cold";
    printf "%-26s %12.1f %12.1f %8.2f\n", names[w], p * 1000, k * 1000, k / p }'
done
