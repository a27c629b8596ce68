/*
 * Sets up a throwaway system for each test and restores the caller's environment afterwards. SetUp
 * builds the folders under a temporary directory, installs the fake `systemctl` script, and points
 * PATH, HOME and FAKE_SYSTEMD at that directory. It also hands the terminal tree and unit folder
 * to shell::ScopedSystemTrees, which stays alive until TearDown. Tests then shape what the fake
 * reports with AddUnit, AddAlias and SetOffline, which write files under fake/. They read back its
 * state with UnitProperty and its call log with TakeCalls.
 */
#pragma once
// A machine of its own for tests of serial ports, autostart and services: a
// terminal tree in place of /sys/class/tty, a home folder, a unit folder in
// place of /etc/systemd/system and a fake `systemctl` first on PATH. The
// fake keeps one file of properties per unit and writes every call it gets
// to a log, one line per call.
#include "platform/shell/SystemTrees.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class SystemFixture : public ::testing::Test
{
protected:
    // Every step here is undone by TearDown, which runs in the reverse order.
    void SetUp() override
    {
        // A fatal failure in SetUp stops the test body from running, so no test runs against a
        // missing temporary directory.
        ASSERT_TRUE(tmp.isValid());
        // fake/units holds one property file per unit, named exactly as the unit. The script
        // treats each file there as a loaded unit.
        for (const char *folder : {"sys/class/tty", "etc/systemd/system", "fake/units", "bin", "home"})
            ASSERT_TRUE(QDir().mkpath(Path(QString::fromLatin1(folder))));
        WriteFile(Path("bin/systemctl"), kFakeSystemctl);
        // The script must be executable, or the PATH lookup would skip it and find the real
        // systemctl instead.
        QFile(Path("bin/systemctl"))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The values are saved before any of them is overwritten. qgetenv returns a null array for
        // an unset variable, and TearDown uses that to tell unset apart from empty.
        savedPath_ = qgetenv("PATH");
        savedHome_ = qgetenv("HOME");
        savedConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("PATH", QFile::encodeName(Path("bin")) + ':' + savedPath_);
        qputenv("HOME", QFile::encodeName(Path("home")));
        // With XDG_CONFIG_HOME unset, code that follows the XDG base-directory rules falls back to
        // $HOME/.config, which is inside the temporary home.
        qunsetenv("XDG_CONFIG_HOME");
        // The script reads this variable as its root for units/, calls, offline and
        // refuse-disable.
        qputenv("FAKE_SYSTEMD", QFile::encodeName(Path("fake")));
        trees_ = std::make_unique<shell::ScopedSystemTrees>(shell::SystemTrees{Path("sys/class/tty"), UnitFolder()});
    }

    void TearDown() override
    {
        // The trees are released first, while the environment still matches the one they were made
        // in.
        trees_.reset();
        qputenv("PATH", savedPath_);
        qputenv("HOME", savedHome_);
        // Only a variable that was unset before is unset again; an empty value is put back as
        // empty.
        if (savedConfig_.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfig_);
        qunsetenv("FAKE_SYSTEMD");
    }

    // Joins with '/' and no normalisation, so Path("a/../b") keeps the "..".
    QString Path(const QString &relative) const { return tmp.path() + u'/' + relative; }
    QString UnitFolder() const { return Path("etc/systemd/system"); }

    static void WriteFile(const QString &path, const QByteArray &bytes)
    {
        // section(u'/', 0, -2) drops the last path element: ".../fake/units/a.service" gives
        // ".../fake/units". The mkpath result is not checked; a failure shows up in the open
        // below.
        QDir().mkpath(path.section(u'/', 0, -2));
        QFile f(path);
        // ASSERT_TRUE inside a helper returns only from WriteFile, so the caller keeps running
        // after the failure is recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
    }

    static QByteArray ReadFile(const QString &path)
    {
        QFile f(path);
        // The "<missing>" marker stands for an absent file; TakeCalls depends on it.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // A unit the fake knows, with systemd's property texts.
    void AddUnit(const QString &unit, const QString &active, const QString &sub, const QString &fragment,
                 const QString &program = {}, const QString &description = {})
    {
        // The keys match those the script greps for with `--property`. Id comes first so a show of
        // Id reads this unit's own name.
        QString props = QStringLiteral("Id=%1\nLoadState=loaded\nActiveState=%2\nSubState=%3\nFragmentPath=%4\n")
                            .arg(unit, active, sub, fragment);
        // The program fills both path= and argv[]=, followed by --run; with no program given, both
        // fields are empty.
        props += QStringLiteral("ExecStart={ path=%1 ; argv[]=%1 --run ; ignore_errors=no ; start_time=[n/a] ; "
                                "stop_time=[n/a] ; pid=0 ; code=(null) ; status=0/0 }\n")
                     .arg(program);
        props += QStringLiteral("Description=") + description + u'\n';
        WriteFile(Path("fake/units/") + unit, props.toUtf8());
        // Only fragments inside the unit folder get a real file, so a unit can point at a fragment
        // that exists or at one outside the folder that does not.
        if (fragment.startsWith(UnitFolder()))
            WriteFile(fragment, "[Service]\n");
    }

    // Another name for a loaded unit, answered with that unit's properties.
    void AddAlias(const QString &alias, const QString &unit)
    {
        // QFile::link stores `unit` as a relative target, so the link resolves inside fake/units.
        // The script's `-f` tests and `sed --follow-symlinks` then read and change the aliased
        // unit's own file.
        ASSERT_TRUE(QFile::link(unit, Path("fake/units/") + alias));
    }

    // A property of a unit as the fake holds it now.
    QString UnitProperty(const QString &unit, const QString &key) const
    {
        // A missing unit reads as "<missing>", which matches no key, so the result is empty.
        for (const QString &line : QString::fromUtf8(ReadFile(Path("fake/units/") + unit)).split(u'\n')) {
            // The appended '=' keeps a key from matching a longer one, so "Id" does not match
            // "IdX=". The first matching line wins.
            if (line.startsWith(key + u'='))
                return line.mid(key.size() + 1);
        }
        return {};
    }

    // The calls systemctl got, one text per call; cleared by reading.
    QStringList TakeCalls()
    {
        const QString log = Path("fake/calls");
        // SkipEmptyParts drops the empty piece after the final newline of the log.
        QStringList calls = QString::fromUtf8(ReadFile(log)).split(u'\n', Qt::SkipEmptyParts);
        // A missing log means no call has been made since the last read.
        if (calls == QStringList{QStringLiteral("<missing>")})
            calls.clear();
        // Removing the log makes the next TakeCalls return only the calls made after this one.
        QFile::remove(log);
        return calls;
    }

    // While fake/offline exists, each call is still logged, then fails with exit status 1 before
    // it looks at any unit.
    void SetOffline(bool offline)
    {
        if (offline)
            WriteFile(Path("fake/offline"), {});
        else
            QFile::remove(Path("fake/offline"));
    }

    // Lives as long as the fixture; the directory and everything under it are removed when tmp is
    // destroyed.
    QTemporaryDir tmp;

private:
    // The script logs its arguments and then parses them: `--property=` sets the property list,
    // other options are skipped, the first bare word is the verb and later ones are units. Names
    // with "*", "?" or "[" are expanded against the files in units/, except for disable, which
    // rejects them. show prints a blank line between units and gives not-found/inactive/dead
    // defaults for unknown ones. start and stop exit 5 on an unknown unit. disable fails when
    // refuse-disable exists or a unit has no file.
    static constexpr const char *kFakeSystemctl = R"(#!/bin/bash
root="$FAKE_SYSTEMD"
echo "$*" >> "$root/calls"
if [ -e "$root/offline" ]; then
  echo "System has not been booted with systemd as init system (PID 1). Can't operate." >&2
  exit 1
fi
verb=""; props=""; units=()
while [ $# -gt 0 ]; do
  case "$1" in
    --) shift; units+=("$@"); break ;;
    --property=*) props="${1#--property=}" ;;
    -*) ;;
    *) if [ -z "$verb" ]; then verb="$1"; else units+=("$1"); fi ;;
  esac
  shift
done
# As systemctl documents: start, stop and show take shell-style patterns ("*", "?", "[...]", with "\"
# escaping) and expand them against the loaded units; disable takes unit file names only.
loaded=()
for f in "$root/units/"*; do [ -e "$f" ] && loaded+=("${f##*/}"); done
names=()
for u in "${units[@]}"; do
  if [[ "$u" == *[*?[]* ]]; then
    [ "$verb" = disable ] && { echo "Unit name $u is not valid." >&2; exit 1; }
    for n in "${loaded[@]}"; do [[ "$n" == $u ]] && names+=("$n"); done
  else
    names+=("$u")
  fi
done
set_state() { sed -i --follow-symlinks "s/^ActiveState=.*/ActiveState=$2/; s/^SubState=.*/SubState=$3/" "$root/units/$1"; }
case "$verb" in
  show)
    IFS=, read -ra want <<< "$props"
    first=1
    for u in "${names[@]}"; do
      [ $first = 1 ] || echo
      first=0
      file="$root/units/$u"
      for p in "${want[@]}"; do
        if [ -f "$file" ]; then
          v=$(grep -m1 "^$p=" "$file" | cut -d= -f2-)
        else
          case "$p" in Id) v=$u ;; LoadState) v=not-found ;; ActiveState) v=inactive ;; SubState) v=dead ;; *) v= ;; esac
        fi
        echo "$p=$v"
      done
    done ;;
  start|stop)
    for u in "${names[@]}"; do
      [ -f "$root/units/$u" ] || { echo "Unit $u not loaded." >&2; exit 5; }
      if [ "$verb" = start ]; then set_state "$u" active running; else set_state "$u" inactive dead; fi
    done ;;
  disable)
    [ -e "$root/refuse-disable" ] && { echo "Access denied" >&2; exit 1; }
    for u in "${names[@]}"; do [ -f "$root/units/$u" ] || exit 1; done ;;
  daemon-reload) ;;
  *) exit 1 ;;
esac
)";

    QByteArray savedPath_;
    QByteArray savedHome_;
    QByteArray savedConfig_;
    // Holds the tree override from SetUp until TearDown resets it.
    std::unique_ptr<shell::ScopedSystemTrees> trees_;
};
