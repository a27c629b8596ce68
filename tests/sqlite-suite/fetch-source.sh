#!/bin/bash
# Fetches Debian's source package of the system SQLite into $1 (default: build/sqlite-suite/src).
# deb-src lines are added that mirror the machine's own Debian sources, so the source matches the
# library the program links.
set -euo pipefail
dest=${1:-build/sqlite-suite/src}
mkdir -p "$dest"
if ls "$dest"/sqlite3-*/test/pager1.test >/dev/null 2>&1; then
    exit 0
fi
list=/etc/apt/sources.list.d/mirdane-deb-src.sources
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    for src in /etc/apt/sources.list.d/*.sources; do
        [ -f "$src" ] && [ "$src" != "$list" ] || continue
        grep -q 'debian' "$src" || continue
        sed 's/^Types:.*/Types: deb-src/' "$src"
        echo
    done >"$list.new"
    mv "$list.new" "$list"
    if [ -f /etc/apt/sources.list ]; then
        grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >>/etc/apt/sources.list.d/mirdane-deb-src.list || true
    fi
    apt-get update -qq
fi
version=$(dpkg-query -W -f '${Version}' libsqlite3-0)
cd "$dest"
apt-get source -qq --download-only "sqlite3=$version"
dpkg-source -x --no-check sqlite3_*.dsc >/dev/null
