#!/bin/bash
# Builds SQLite's test harness (testfixture) from Debian's source of the system library with the codec
# built in (see suite_init.cpp), and links WORK/testfixture and WORK/src to it.   usage: build-testfixture.sh WORK
#
# The source and the harness are kept in a cache outside the clone (MIRDANE_SUITE_CACHE, by default
# ${XDG_CACHE_HOME:-~/.cache}/mirdane-sqlite-suite): a harness under a digest of the SQLite version, the
# codec's sources and this glue, so a fresh clone or a change elsewhere in the project reuses it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mkdir -p "$1" && cd "$1" && pwd)
cache=${MIRDANE_SUITE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mirdane-sqlite-suite}
version=$(dpkg-query -W -f '${Version}' libsqlite3-0)
tree="$cache/sqlite-$version"
mkdir -p "$tree"
digest=$( {
    echo "$version"
    cd "$root" && for f in src/cipher/* tests/sqlite-suite/suite_init.cpp tests/sqlite-suite/build-testfixture.sh; do
        echo "$f"
        cat "$f"
    done
} | sha256sum | cut -c1-16)
harness="$cache/harness-$digest/testfixture"

link_work() {
    # A folder left by an older harness in the work tree gives way to the link.
    [ -L "$work/src" ] || rm -rf "$work/src"
    rm -f "$work/testfixture"
    ln -sfn "$tree/src" "$work/src"
    ln -sfn "$harness" "$work/testfixture"
}

# One build at a time per SQLite version: worktrees share the configured tree.
exec 9>"$tree/lock"
flock 9
bash "$here/fetch-source.sh" "$tree/src"
if [ -x "$harness" ]; then
    link_work
    exit 0
fi
src=$(ls -d "$tree"/src/sqlite3-*/ | head -1)
# A crash tears sectors of the file as stored: the crash VFS writes its garbage to the file beneath the
# codec when there is one (suite_init.cpp tells it which), not through the codec as if the engine wrote it.
if ! grep -q sqlite3_crash_stored_file "$src/src/test6.c"; then
    python3 - "$src/src/test6.c" <<'PY'
import sys
path = sys.argv[1]
text = open(path).read()
hook = """sqlite3_file *(*sqlite3_crash_stored_file)(sqlite3_file *) = 0;
static int trashSector(CrashFile *p, u8 *z, i64 iAmt, i64 iOff){
  sqlite3_file *pStored = p->pRealFile;
  if( sqlite3_crash_stored_file ) pStored = sqlite3_crash_stored_file(pStored);
  return sqlite3OsWrite(pStored, z, (int)iAmt, iOff);
}

"""
call = "rc = writeDbFile(\n              pWrite->pFile, zGarbage"
assert text.count(call) == 1 and text.count("static int writeListSync(") == 1
text = text.replace(call, call.replace("writeDbFile", "trashSector"))
text = text.replace("static int writeListSync(", hook + "static int writeListSync(", 1)
open(path, "w").write(text)
PY
fi
jobs=${JOBS:-4}
codec="$tree/codec-$digest"
rm -rf "$codec"
mkdir -p "$codec" "$tree/bld"
(cd "$tree/bld" && { [ -f Makefile ] || "$src/configure" --with-tcl=/usr/lib/tcl8.6 --disable-shared >/dev/null; } \
    && make -j"$jobs" sqlite3.h >/dev/null)
# The codec against the harness's own SQLite (same release, its header), not the system library.
for f in "$root"/src/cipher/*.cpp "$here/suite_init.cpp"; do
    echo "g++ -std=c++20 -O2 -I$root/src -I$tree/bld -c $f -o $codec/$(basename "${f%.cpp}").o"
done | xargs -P "$jobs" -I{} sh -c '{}'
ar rcs "$codec/libcodec.a" "$codec"/*.o
# The codec finds its own file behind the pager; the harness's VFS layers stacked over it hide it, and
# suite_init.cpp answers that lookup instead (see there).
wrapped="_ZN6cipher11CodecFileOfEP7sqlite3PKcRb"
nm "$codec/libcodec.a" >"$codec/symbols" 2>/dev/null
for symbol in $wrapped; do
    # A renamed or re-typed lookup would leave the layers' connections unkeyed without a word.
    grep -q " U $symbol\$" "$codec/symbols" \
        || { echo "build-testfixture.sh: the codec no longer calls $symbol; see suite_init.cpp" >&2; exit 1; }
done
wrap=$(printf -- '-Wl,--wrap=%s ' $wrapped)
rm -f "$tree/bld/testfixture"
(cd "$tree/bld" && make -j"$jobs" testfixture \
    OPTS="-DSQLITE_EXTRA_INIT=mirdane_suite_init" \
    LIBS="$wrap $codec/libcodec.a -lcrypto -lstdc++ -lm" >"$codec/build.log" 2>&1) \
    || { tail -30 "$codec/build.log"; exit 1; }
mkdir -p "$(dirname "$harness")"
cp "$tree/bld/testfixture" "$harness.new"
mv "$harness.new" "$harness"
rm -rf "$codec"
link_work
