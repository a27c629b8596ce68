#!/bin/bash
# Builds SQLite's test harness (testfixture) from Debian's source of the system library with the codec
# built in (see suite_init.cpp) into WORK/testfixture.   usage: build-testfixture.sh WORK
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mkdir -p "$1" && cd "$1" && pwd)
bash "$here/fetch-source.sh" "$work/src"
src=$(ls -d "$work"/src/sqlite3-*/ | head -1)
if [ -x "$work/testfixture" ] && [ "$work/testfixture" -nt "$here/suite_init.cpp" ] \
    && [ -z "$(find "$root/src/cipher" -newer "$work/testfixture" -print -quit)" ]; then
    exit 0
fi
jobs=${JOBS:-4}
mkdir -p "$work/codec" "$work/bld"
# The codec against the harness's own SQLite (same release, its header), not the system library.
objs=()
for f in "$root"/src/cipher/*.cpp "$here/suite_init.cpp"; do
    o="$work/codec/$(basename "${f%.cpp}").o"
    objs+=("$o")
    # A header changed since the object was built counts too: a struct laid out anew in one object only
    # makes a harness that crashes.
    if [ ! -f "$o" ] || [ "$f" -nt "$o" ] || [ -n "$(find "$root/src" -name '*.h' -newer "$o" -print -quit)" ]; then
        echo "g++ -std=c++20 -O2 -I$root/src -I$work/bld -c $f -o $o"
    fi
done >"$work/codec/commands"
(cd "$work/bld" && { [ -f Makefile ] || "$src/configure" --with-tcl=/usr/lib/tcl8.6 --disable-shared >/dev/null; } \
    && make -j"$jobs" sqlite3.h >/dev/null)
xargs -P "$jobs" -I{} sh -c '{}' <"$work/codec/commands"
rm -f "$work/codec/libcodec.a"
ar rcs "$work/codec/libcodec.a" "${objs[@]}"
rm -f "$work/bld/testfixture"
(cd "$work/bld" && make -j"$jobs" testfixture \
    OPTS="-DSQLITE_EXTRA_INIT=mirdane_suite_init" \
    LIBS="$work/codec/libcodec.a -lcrypto -lstdc++ -lm" >"$work/build.log" 2>&1) \
    || { tail -30 "$work/build.log"; exit 1; }
cp "$work/bld/testfixture" "$work/testfixture"
