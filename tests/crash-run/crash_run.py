#!/usr/bin/env python3
"""Randomized crash run from outside the process.

SIGKILL at random moments of `pkgcrypt rekey` on a demo package and of the program's login (the purge of
the other members' rows and the rewrite of the file), some of them right after the rollback journal
appears, while its first record is being written. After every kill the package is opened first with a
wrong key, then with the right one: the wrong key must fail and leave any journal byte for byte as it
was; the right key must open the package intact, in the state before or after the operation, never in
between.

    crash_run.py --bin BUILD/bin --work DIR [--kills N] [--members M] [--seed S]

CI runs it with a small count; by hand, e.g. --kills 200 --members 1100 (a package of about 10 MB).
Exit status 0 when every round held, 1 otherwise.
"""
import argparse
import hashlib
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import time

KEY = 'VOLK_BEM'
OTHER_KEY = 'aes-ctr-256:VOLK_BEM'  # another mode with another reserve: the rekey rebuilds the file
WRONG_KEY = 'not-the-key'


class Run:
    def __init__(self, args):
        self.bin = args.bin
        self.work = os.path.abspath(args.work)
        self.rng = random.Random(args.seed)
        self.failures = []

    def tool(self, name):
        return os.path.join(self.bin, name)

    def call(self, *argv):
        return subprocess.run(list(argv), capture_output=True, text=True)

    def fail(self, what):
        self.failures.append(what)
        print('FAIL: ' + what, flush=True)

    def path(self, name):
        return os.path.join(self.work, name)

    # --- checks ---

    def probe(self, package):
        r = self.call(self.tool('package-probe'), package)
        return r.returncode, r.stdout, r.stderr

    def digest(self, package, key):
        """Integrity and a hash of every row, through a plain copy made by pkgcrypt."""
        plain = self.path('digest.db')
        if os.path.exists(plain):
            os.remove(plain)
        r = self.call(self.tool('pkgcrypt'), 'decrypt', package, plain, key)
        if r.returncode != 0:
            return 'decrypt failed: ' + r.stderr.strip()
        db = sqlite3.connect(plain)
        try:
            result = [db.execute('PRAGMA integrity_check').fetchone()[0]]
            tables = [t for (t,) in db.execute("SELECT name FROM sqlite_schema WHERE type='table' ORDER BY name")]
            for t in tables:
                h = hashlib.sha256()
                for row in db.execute('SELECT * FROM "%s" ORDER BY rowid' % t.replace('"', '""')):
                    h.update(repr(row).encode())
                result.append('%s %s' % (t, h.hexdigest()[:16]))
            return '\n'.join(result)
        finally:
            db.close()
            os.remove(plain)

    def journals(self, package):
        """The journals beside the package, with their bytes."""
        found = {}
        for name in (package + '-journal',):
            if os.path.exists(name):
                with open(name, 'rb') as f:
                    found[name] = f.read()
        return found

    def wrong_key_leaves_journals(self, package, label):
        before = self.journals(package)
        r = self.call(self.tool('pkgcrypt'), 'cipher', package, WRONG_KEY)
        if r.returncode == 0:
            self.fail('%s: a wrong key opened the package' % label)
        after = self.journals(package)
        if after != before:
            self.fail('%s: the wrong-key open changed or removed the journal' % label)
        return bool(before)

    # --- killing ---

    def run_and_kill(self, argv, journal, duration):
        """Starts argv and kills it: right after `journal` appears (a third of the rounds) or at a random
        moment within `duration`. True when the kill landed before the process ended on its own."""
        for name in (journal,):
            if os.path.exists(name):
                os.remove(name)
        at_journal = self.rng.random() < 1 / 3
        delay = self.rng.uniform(0, duration)
        start = time.monotonic()
        p = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if at_journal:
            while p.poll() is None and not os.path.exists(journal):
                if time.monotonic() - start > duration * 3:
                    break
            time.sleep(self.rng.uniform(0, 0.0005))
        else:
            while p.poll() is None and time.monotonic() - start < delay:
                time.sleep(0.0002)
        killed = p.poll() is None
        if killed:
            p.send_signal(signal.SIGKILL)
        p.wait()
        return killed, at_journal

    def timed(self, argv):
        start = time.monotonic()
        r = self.call(*argv)
        if r.returncode != 0:
            raise SystemExit('%s failed: %s%s' % (' '.join(argv), r.stdout, r.stderr))
        return time.monotonic() - start

    # --- the two runs ---

    def login_run(self, pristine, code, kills):
        settings = self.path('settings.ini')
        package = self.path('ZELM.DB3')
        shutil.copyfile(pristine, package)
        before = self.probe(package)
        duration = self.timed([self.tool('login-once'), package, settings, code])
        after = self.probe(package)
        if before[0] != 0 or after[0] != 0 or before[1] == after[1]:
            raise SystemExit('login calibration failed:\n%s\n%s' % (before, after))
        stats = {'killed': 0, 'with journal': 0, 'at journal': 0, 'before': 0, 'after': 0}
        while stats['killed'] < kills:
            for name in (package, package + '-journal'):
                if os.path.exists(name):
                    os.remove(name)
            shutil.copyfile(pristine, package)
            killed, at_journal = self.run_and_kill([self.tool('login-once'), package, settings, code],
                                                   package + '-journal', duration)
            if not killed:
                continue
            label = 'login kill %d' % stats['killed']
            stats['killed'] += 1
            stats['at journal'] += at_journal
            stats['with journal'] += self.wrong_key_leaves_journals(package, label)
            state = self.probe(package)
            if state[0] != 0 or not state[1].startswith('integrity ok\n'):
                self.fail('%s: the right key does not open the package intact: %s' % (label, state[2].strip()))
            elif state[1] == before[1]:
                stats['before'] += 1
            elif state[1] == after[1]:
                stats['after'] += 1
            else:
                self.fail('%s: a state between before and after:\n%s' % (label, state[1]))
            if os.path.exists(package + '-journal') and self.journals(package):
                first = open(package + '-journal', 'rb').read(1)
                if first and first != b'\0':
                    self.fail('%s: the right key left a hot journal' % label)
        print('login: %s' % stats, flush=True)

    def rekey_run(self, pristine, kills):
        package = self.path('REKEY.DB3')
        shutil.copyfile(pristine, package)
        expected = self.digest(package, KEY)
        if not expected.startswith('ok\n'):
            raise SystemExit('rekey calibration: ' + expected)
        work_journal = package + '.pkgcrypt-new-journal'
        duration = self.timed([self.tool('pkgcrypt'), 'rekey', package, KEY, OTHER_KEY])
        duration = max(duration, self.timed([self.tool('pkgcrypt'), 'rekey', package, OTHER_KEY, KEY]))
        current = KEY
        stats = {'killed': 0, 'with journal': 0, 'at journal': 0, 'old key': 0, 'new key': 0}
        while stats['killed'] < kills:
            other = OTHER_KEY if current == KEY else KEY
            killed, at_journal = self.run_and_kill([self.tool('pkgcrypt'), 'rekey', package, current, other],
                                                   work_journal, duration)
            label = 'rekey kill %d' % stats['killed']
            if killed:
                stats['killed'] += 1
                stats['at journal'] += at_journal
                stats['with journal'] += self.wrong_key_leaves_journals(package, label)
            opens = [k for k in (current, other)
                     if self.call(self.tool('pkgcrypt'), 'cipher', package, k).returncode == 0]
            if len(opens) != 1:
                self.fail('%s: keys that open the package: %s' % (label, opens))
                break
            if killed:
                stats['old key' if opens[0] == current else 'new key'] += 1
            current = opens[0]
            got = self.digest(package, current)
            if got != expected:
                self.fail('%s: the package under %s differs:\n%s' % (label, current, got))
                break
        print('rekey: %s' % stats, flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bin', required=True)
    parser.add_argument('--work', required=True)
    parser.add_argument('--kills', type=int, default=12)
    parser.add_argument('--members', type=int, default=150)
    parser.add_argument('--seed', type=int, default=None)
    parser.add_argument('--only', choices=('login', 'rekey'))
    args = parser.parse_args()
    if args.seed is None:
        args.seed = int.from_bytes(os.urandom(4), 'little')
    print('seed %d' % args.seed, flush=True)
    run = Run(args)
    shutil.rmtree(run.work, ignore_errors=True)
    os.makedirs(run.work)
    pristine = run.path('pristine.db3')
    r = run.call(run.tool('make-demo-package'), '--members', str(args.members), pristine)
    if r.returncode != 0:
        raise SystemExit('make-demo-package: ' + r.stderr)
    code = r.stdout.split('\n')[0].split('\t')[0]
    if args.only != 'rekey':
        run.login_run(pristine, code, args.kills)
    if args.only != 'login':
        run.rekey_run(pristine, args.kills)
    if run.failures:
        print('%d failures (seed %d)' % (len(run.failures), args.seed))
        return 1
    shutil.rmtree(run.work, ignore_errors=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
