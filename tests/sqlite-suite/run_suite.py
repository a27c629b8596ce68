#!/usr/bin/env python3
"""SQLite's own test suite through the codec.

Builds SQLite's test harness from Debian's source of the system library with the codec on every
connection (build-testfixture.sh), runs a list of test files under each configuration with a time limit
per file, and compares the failures with expected-failures.txt. A failure that list does not expect
fails the run.

    run_suite.py [--set ci|veryquick] [--config plain,aes-256,aes-ctr-256] [--work DIR] [--jobs N]
                 [--timeout SECONDS] [--full] [FILE-GLOB ...]

scripts/test runs the aes-256 configuration over the pager, journal, ioerr, crash, backup, lock,
savepoint, vacuum, autovacuum, trans, rollback and corrupt files; the rest by hand (README.md).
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
import time

HERE = os.path.dirname(os.path.abspath(__file__))
KEYS = {'plain': '', 'aes-256': 'suite-key', 'aes-ctr-256': 'aes-ctr-256:suite-key'}
CI_GLOBS = ['pager*.test', 'journal*.test', 'ioerr*.test', 'crash*.test', 'savepoint*.test', 'vacuum*.test',
            'autovacuum*.test', 'trans*.test', 'rollback*.test', 'corrupt*.test', 'lock*.test', 'tkt2409.test',
            'schema3.test', 'incrvacuum*.test', 'backup*.test', 'attach*.test']
# Files with thousands of cases; under encryption they need more than the usual limit, and start first.
SLOW = {'savepoint4.test', 'savepoint6.test', 'corruptC.test', 'backup_ioerr.test', 'pagerfault.test',
        'pagerfault2.test', 'crash3.test', 'crash4.test', 'crash7.test', 'trans2.test', 'ioerr.test',
        'corrupt.test', 'vacuum3.test', 'attachmalloc.test'}
# Runs one test file. On a keyed connection the codec refuses ATTACH of a file and write-ahead logging;
# when it does, the harness reports them as not built in, so the tests that need them are left out the way
# SQLite leaves them out of a build without them, instead of failing and ending the file early.
RUN_TCL = '''set file [lindex $argv 0]
set text [lindex $argv 1]
set skip [lrange $argv 2 end]
if {[info exists env(MIRDANE_SUITE_KEY)] && $env(MIRDANE_SUITE_KEY) ne ""} {
  sqlite3 probe suite-probe.db
  probe eval {CREATE TABLE IF NOT EXISTS t(x)}
  if {[catch {probe eval {ATTACH 'suite-probe2.db' AS probe2; DETACH probe2}}]} {
    set ::sqlite_options(attach) 0
  }
  if {[catch {probe eval {PRAGMA journal_mode = WAL}} mode] || $mode ne "wal"} {
    set ::sqlite_options(wal) 0
  }
  probe close
  foreach f [glob -nocomplain suite-probe*] { file delete -force $f }
}
# A fault-injection case whose set-up fails (an ATTACH refused, say) counts as that case's failure instead
# of ending the file.
rename source suite_source
proc source {args} {
  set result [uplevel 1 [list suite_source {*}$args]]
  if {[file tail [lindex $args end]] eq "malloc_common.tcl"} {
    catch {rename suite_do_one_faultsim_test {}}
    rename do_one_faultsim_test suite_do_one_faultsim_test
    proc do_one_faultsim_test {testname args} {
      foreach pattern $::skip {
        if {[string match $pattern $testname]} { puts "$testname... skipped"; return }
      }
      if {[catch {uplevel 1 [list suite_do_one_faultsim_test $testname {*}$args]} msg]} {
        puts "! $testname set-up failed: $msg"
        fail_test $testname
        # What the case installed stays installed when its set-up fails: removed here.
        array set O $args
        foreach step {-uninstall -injectuninstall} {
          if {[info exists O($step)]} { catch {uplevel 1 $O($step)} }
        }
      }
    }
  }
  return $result
}
set argv0 $file
set argv {}
source $text
'''
# Keyed runs only. Text replaced in a test file, and fault-injection cases left out, each with the reason.
KEYED_EDITS = {
    # Write-ahead logging is refused on a keyed file; the loop over journal set-ups would stop at it and
    # lose the set-ups after it. That set-up runs with a rollback journal instead.
    'pager2.test': [('set sql { PRAGMA journal_mode = WAL }', 'set sql {}')],
    # A block outside any case that goes through WAL and then writes the reserve byte and a b-tree header
    # field of the plain layout with hexio: left out, as it would end the file.
    'pagerfault.test': [('ifcapable crashtest {\n  faultsim_delete_and_reopen\n  execsql {\n'
                         '    PRAGMA page_size = 1024;\n    PRAGMA journal_mode = WAL;',
                         'if 0 {\n  faultsim_delete_and_reopen\n  execsql {\n'
                         '    PRAGMA page_size = 1024;\n    PRAGMA journal_mode = WAL;'),
                        # Cases 28a and 28b need a database in WAL mode with a large shared-memory file,
                        # which their set-up reads outside any case.
                        ('do_test pagerfault-28-pre {', 'if {[wal_is_capable]} {\ndo_test pagerfault-28-pre {'),
                        ('  faultsim_test_result {0 2048}\n  db close\n}\n\ndb2 close\n',
                         '  faultsim_test_result {0 2048}\n  db close\n}\n\ndb2 close\n}\n')],
    # Blocks that attach files without saying so: guarded like SQLite's other ATTACH tests, so they run
    # once ATTACH works on a keyed connection and are left out while it is refused.
    'crash8.test': [('ifcapable pragma {\n  reset_db\n  forcedelete test2.db\n',
                     'ifcapable {pragma && attach} {\n  reset_db\n  forcedelete test2.db\n')],
    'backup.test': [('  db2 eval "ATTACH \'$zDestFile\' AS bak"',
                     '  if {![capable attach]} continue\n  db2 eval "ATTACH \'$zDestFile\' AS bak"')],
}
# Every run but --full: files whose cases repeat one kind with other random seeds run fewer rounds (the
# full counts are in the comments; README.md says when to run them).
CAPS = {
    # 25 and 13 rounds of a crash at every sync inside nested savepoints.
    'savepoint4.test': [('set ITERATIONS 25 ', 'set ITERATIONS 10 '), ('set ITERATIONS2 13 ', 'set ITERATIONS2 6 ')],
    # 1000 random savepoint operations per set-up.
    'savepoint6.test': [('set ::G(savepoint6_iterations) 1000', 'set ::G(savepoint6_iterations) 250')],
}
KEYED_SKIPS = {
    # Its set-up attaches a file; refused, it leaves an empty source file, and a backup from an empty file
    # into a temporary database of another page size crashes SQLite 3.40.1 itself, plain or keyed
    # (README.md has the script). The crash would lose every case after it.
    'pagerfault.test': ['pagerfault-14b-*'],
}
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


def run_file_timed(fixture, path, key, timeout, full):
    started = time.monotonic()
    result = run_file(fixture, path, key, timeout, full)
    return result + (time.monotonic() - started,)


def edits_of(name, key, full):
    return ([] if full else CAPS.get(name, [])) + (KEYED_EDITS.get(name, []) if key else [])


def run_file(fixture, path, key, timeout, full=False):
    """(cases, [failed case names]) of one test file; ended early: failed names hold '<ended-early>'."""
    env = dict(os.environ)
    env.pop('MIRDANE_SUITE_KEY', None)
    if key:
        env['MIRDANE_SUITE_KEY'] = key
    name = os.path.basename(path)
    with tempfile.TemporaryDirectory(prefix='suite-') as d:
        script = os.path.join(d, 'suite-run.tcl')
        with open(script, 'w') as f:
            f.write(RUN_TCL)
        text = path
        edits = edits_of(name, key, full)
        if edits:
            with open(path) as f:
                body = f.read()
            for old, new in edits:
                if old not in body:
                    raise RuntimeError('%s no longer holds %r' % (name, old))
                body = body.replace(old, new)
            text = os.path.join(d, 'suite-edited.test')
            with open(text, 'w') as f:
                f.write(body)
        skips = KEYED_SKIPS.get(name, []) if key else []
        try:
            p = subprocess.run([fixture, script, path, text] + skips, cwd=d, env=env, capture_output=True, timeout=timeout,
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


def expected(rules, config, name, case, matched):
    for rule in rules:
        configs, file_glob, case_glob, reason = rule
        applies = configs == 'all' or (configs == 'keyed' and config != 'plain') or config in configs.split(',')
        if applies and fnmatch.fnmatch(name, file_glob) and fnmatch.fnmatch(case, case_glob):
            matched.add(rule)
            return reason
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--set', choices=('ci', 'veryquick'), default='ci')
    parser.add_argument('--config', default='plain,aes-256,aes-ctr-256')
    parser.add_argument('--work', default=os.path.join(HERE, '..', '..', 'build', 'sqlite-suite'))
    parser.add_argument('--jobs', type=int, default=4)
    parser.add_argument('--timeout', type=int, default=120)
    parser.add_argument('--full', action='store_true', help='the long files with all their rounds')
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
    matched = set()
    report = []
    for config in args.config.split(','):
        key = KEYS[config]
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            limits = [args.timeout * (5 if os.path.basename(f) in SLOW else 1) for f in files]
            results = dict(zip(files, pool.map(lambda f, t: run_file_timed(fixture, f, key, t, args.full), files, limits)))
        cases = sum(r[0] for r in results.values())
        failed = sum(len([c for c in r[1] if not c.startswith('<')]) for r in results.values())
        early = [os.path.basename(f) for f, r in results.items() if '<ended-early>' in r[1]]
        dirty = [os.path.basename(f) for f, r in results.items() if r[1]]
        line = ('%s: %d files, %d cases run, %d failed; %d files with failures, %d ended early'
                % (config, len(files), cases, failed, len(dirty), len(early)))
        report.append(line)
        print(line, flush=True)
        for f, (_, names, _) in sorted(results.items()):
            name = os.path.basename(f)
            for case in names:
                if not expected(rules, config, name, case, matched):
                    unexpected.append('%s %s %s' % (config, name, case))
        with open(os.path.join(work, 'failures-%s.txt' % config), 'w') as out:
            for f, (n, names, _) in sorted(results.items()):
                if names:
                    out.write('%s %d %s\n' % (os.path.basename(f), n, ' '.join(names)))
        # Seconds per file, longest first: the budget of the run.
        with open(os.path.join(work, 'times-%s.txt' % config), 'w') as out:
            for f, (n, _, seconds) in sorted(results.items(), key=lambda item: -item[1][2]):
                out.write('%7.1f %6d %s\n' % (seconds, n, os.path.basename(f)))
    for u in unexpected:
        print('UNEXPECTED: ' + u)
    # Entries for files that ran and matched nothing: a mend may have made them pass (they stay listed
    # until someone looks; they fail nothing).
    for rule in rules:
        configs, file_glob, case_glob, reason = rule
        ran = [c for c in args.config.split(',')
               if configs == 'all' or (configs == 'keyed' and c != 'plain') or c in configs.split(',')]
        if ran and rule not in matched and any(fnmatch.fnmatch(os.path.basename(f), file_glob) for f in files):
            print('NOT SEEN: %s %s %s (%s)' % (configs, file_glob, case_glob, reason))
    print('\n'.join(report))
    return 1 if unexpected else 0


if __name__ == '__main__':
    sys.exit(main())
