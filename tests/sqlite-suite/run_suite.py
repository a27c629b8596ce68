#!/usr/bin/env python3
"""SQLite's own test suite through the codec.

Builds SQLite's test harness from Debian's source of the system library with the codec on every
connection (build-testfixture.sh), runs a list of test files under each configuration with a time limit
per file, and compares the failures with expected-failures.txt. A failure that list does not expect
fails the run.

    run_suite.py [--set ci|veryquick] [--config plain,aes-256,aes-ctr-256] [--work DIR] [--jobs N]
                 [--timeout SECONDS] [FILE-GLOB ...]

CI runs `--set ci` (the pager, journal, ioerr, crash, savepoint, vacuum, autovacuum, trans, rollback and
corrupt files); the whole veryquick set runs by hand with `--set veryquick`.
"""
import argparse
import concurrent.futures
import fnmatch
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
KEYS = {'plain': '', 'aes-256': 'suite-key', 'aes-ctr-256': 'aes-ctr-256:suite-key'}
CI_GLOBS = ['pager*.test', 'journal*.test', 'ioerr*.test', 'crash*.test', 'savepoint*.test', 'vacuum*.test',
            'autovacuum*.test', 'trans*.test', 'rollback*.test', 'corrupt*.test', 'lock*.test', 'tkt2409.test',
            'schema3.test', 'incrvacuum*.test', 'backup*.test', 'attach*.test']
# Files with thousands of cases; under encryption they need more than the usual limit, and start first.
SLOW = {'savepoint4.test', 'savepoint6.test', 'corruptC.test', 'backup_ioerr.test', 'pagerfault.test',
        'ioerr.test', 'crash4.test', 'corrupt.test', 'vacuum3.test', 'attachmalloc.test'}
LIST_TCL = '''set argv0 {%s}
set argv {}
rename exit real_exit
proc exit {args} {}
proc finish_test {} {}
source $argv0
array set o $::testspec(veryquick)
foreach f $o(-files) { puts "FILE $f" }
real_exit 0
'''


def veryquick(fixture, source):
    with tempfile.TemporaryDirectory() as d:
        script = os.path.join(d, 'list.tcl')
        with open(script, 'w') as f:
            f.write(LIST_TCL % os.path.join(source, 'test', 'permutations.test'))
        out = subprocess.run([fixture, script], cwd=d, capture_output=True, text=True, timeout=120).stdout
    names = [line[5:] for line in out.splitlines() if line.startswith('FILE ')]
    where = {}
    for folder, _, found in os.walk(source):
        for name in found:
            if name.endswith('.test'):
                where.setdefault(name, os.path.join(folder, name))
    return [where[os.path.basename(n)] for n in names if os.path.basename(n) in where]


def run_file(fixture, path, key, timeout):
    """(cases, [failed case names]) of one test file; ended early: failed names hold '<ended-early>'."""
    env = dict(os.environ)
    env.pop('MIRDANE_SUITE_KEY', None)
    if key:
        env['MIRDANE_SUITE_KEY'] = key
    with tempfile.TemporaryDirectory(prefix='suite-') as d:
        try:
            p = subprocess.run([fixture, path], cwd=d, env=env, capture_output=True, timeout=timeout,
                               stdin=subprocess.DEVNULL)
            out = p.stdout.decode('utf-8', 'replace') + p.stderr.decode('utf-8', 'replace')
            timed_out = False
        except subprocess.TimeoutExpired as e:
            out = (e.stdout or b'').decode('utf-8', 'replace')
            timed_out = True
    summary = re.search(r'^(\d+) errors out of (\d+) tests', out, re.M)
    failed = []
    m = re.search(r'^!Failures on these tests: (.*)$', out, re.M)
    if m:
        failed = m.group(1).split()
    if summary and not timed_out:
        cases = int(summary.group(2))
        if int(summary.group(1)) and not failed:
            failed = ['<errors>']
        return cases, failed
    cases = len(re.findall(r'^\S+\.\.\. Ok$', out, re.M)) + len(re.findall(r'^! \S+ expected', out, re.M))
    failed = sorted(set(re.findall(r'^! (\S+) expected', out, re.M)))
    return cases, failed + ['<ended-early>']


def load_expected(path):
    """Lines: CONFIGS FILE-GLOB CASE-GLOB REASON...; CONFIGS is 'all', 'keyed' or a comma list."""
    rules = []
    with open(path) as f:
        for line in f:
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            configs, file_glob, case_glob, reason = line.split(None, 3)
            rules.append((configs, file_glob, case_glob, reason))
    return rules


def expected(rules, config, name, case):
    for configs, file_glob, case_glob, reason in rules:
        applies = configs == 'all' or (configs == 'keyed' and config != 'plain') or config in configs.split(',')
        if applies and fnmatch.fnmatch(name, file_glob) and fnmatch.fnmatch(case, case_glob):
            return reason
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--set', choices=('ci', 'veryquick'), default='ci')
    parser.add_argument('--config', default='plain,aes-256,aes-ctr-256')
    parser.add_argument('--work', default=os.path.join(HERE, '..', '..', 'build', 'sqlite-suite'))
    parser.add_argument('--jobs', type=int, default=4)
    parser.add_argument('--timeout', type=int, default=120)
    parser.add_argument('--expected', default=os.path.join(HERE, 'expected-failures.txt'))
    parser.add_argument('globs', nargs='*')
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    subprocess.run(['bash', os.path.join(HERE, 'build-testfixture.sh'), work], check=True)
    fixture = os.path.join(work, 'testfixture')
    source = [os.path.join(work, 'src', d) for d in os.listdir(os.path.join(work, 'src'))
              if d.startswith('sqlite3-') and os.path.isdir(os.path.join(work, 'src', d))][0]
    if args.set == 'veryquick' and not args.globs:
        files = veryquick(fixture, source)
    else:
        # The CI subset picks from every test file: crash, ioerr and some journal tests are not "very quick".
        test_dir = os.path.join(source, 'test')
        globs = args.globs or CI_GLOBS
        files = sorted(os.path.join(test_dir, f) for f in os.listdir(test_dir)
                       if any(fnmatch.fnmatch(f, g) for g in globs) and f.endswith('.test'))
    files.sort(key=lambda f: os.path.basename(f) not in SLOW)
    rules = load_expected(args.expected)
    unexpected = []
    report = []
    for config in args.config.split(','):
        key = KEYS[config]
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            limits = [args.timeout * (5 if os.path.basename(f) in SLOW else 1) for f in files]
            results = dict(zip(files, pool.map(lambda f, t: run_file(fixture, f, key, t), files, limits)))
        cases = sum(r[0] for r in results.values())
        failed = sum(len([c for c in r[1] if not c.startswith('<')]) for r in results.values())
        early = [os.path.basename(f) for f, r in results.items() if '<ended-early>' in r[1]]
        dirty = [os.path.basename(f) for f, r in results.items() if r[1]]
        line = ('%s: %d files, %d cases run, %d failed; %d files with failures, %d ended early'
                % (config, len(files), cases, failed, len(dirty), len(early)))
        report.append(line)
        print(line, flush=True)
        for f, (_, names) in sorted(results.items()):
            name = os.path.basename(f)
            for case in names:
                if not expected(rules, config, name, case):
                    unexpected.append('%s %s %s' % (config, name, case))
        with open(os.path.join(work, 'failures-%s.txt' % config), 'w') as out:
            for f, (n, names) in sorted(results.items()):
                if names:
                    out.write('%s %d %s\n' % (os.path.basename(f), n, ' '.join(names)))
    for u in unexpected:
        print('UNEXPECTED: ' + u)
    print('\n'.join(report))
    return 1 if unexpected else 0


if __name__ == '__main__':
    sys.exit(main())
