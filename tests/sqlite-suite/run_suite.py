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
            'schema3.test', 'incrvacuum*.test', 'backup*.test', 'attach*.test', 'multiplex*.test', 'delete_db.test']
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
    # Its blocks of multi-file transactions (a master journal over the main and an attached file,
    # pager1.4.2, -4.4, .4.6, -5) stand outside any `ifcapable attach`: guarded like SQLite's other ATTACH
    # tests, as they would end the file.
    'pager1.test': [('do_test pager1-5.1.1 {\n', 'ifcapable attach {\ndo_test pager1-5.1.1 {\n'),
                    ('  file size test.db-journal\n} {0}\n\n\n#---', '  file size test.db-journal\n} {0}\n}\n\n\n#---'),
                    ('do_test pager1.4.2.1 {\n', 'ifcapable attach {\ndo_test pager1.4.2.1 {\n'),
                    ('}\n\ndo_test pager1.4.3.1 {', '}\n}\n\ndo_test pager1.4.3.1 {'),
                    ('set pwd [get_pwd]\ntestvfs tv -default 1\ntv script copy_on_mj_delete\n',
                     'ifcapable attach {\nset pwd [get_pwd]\ntestvfs tv -default 1\ntv script copy_on_mj_delete\n'),
                    ('db close\ntv delete\nforcedelete $dirname\n', 'db close\ntv delete\nforcedelete $dirname\n}\n'),
                    ('do_test pager1.4.6.1 {\n', 'ifcapable attach {\ndo_test pager1.4.6.1 {\n'),
                    ('do_test         pager1.4.6.15 { file exists $::mj_filename }  {0}\n\ndb close\n',
                     'do_test         pager1.4.6.15 { file exists $::mj_filename }  {0}\n\ndb close\n}\n')],
    # A backup into a filled keyed file of another page size is refused by design (expected-failures.txt,
    # backup.test), and the loop over ever later I/O errors ends only at a backup that succeeds: the set-ups
    # with a filled destination of 512 or 4,096 bytes a page against the source's 1,024 (3, 7, 9, 13) would
    # never end (the harness used to give up on the file in set-up 3, after 1,000 failures, and skip the
    # rest). Those set-ups are left out; every other set-up runs whole.
    'backup_ioerr.test': [('  eval $zSetupBak\n',
                           '  eval $zSetupBak\n'
                           '  if {$zSetupBak ne "" && [ddb one {PRAGMA page_size}] != [sdb one {PRAGMA page_size}]} {\n'
                           '    set bStop 1\n    continue\n  }\n')],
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
# Files run as parts, each a list of text edits, in parallel: the cases keep their names. backup_ioerr.test
# (about 86,000 cases) runs its transient and its persistent I/O errors apart.
SPLITS = {
    'backup_ioerr.test': [[('foreach bPersist {0 1} {', 'foreach bPersist {0} {')],
                          [('set iTest 1\nforeach bPersist {0 1} {', 'set iTest 7\nforeach bPersist {1} {')]],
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


def run_file_timed(fixture, path, key, timeout, full, part=None, log=None):
    started = time.monotonic()
    result = run_file(fixture, path, key, timeout, full, part, log)
    return result + (time.monotonic() - started,)


def edits_of(name, key, full, part=None):
    return (([] if full else CAPS.get(name, [])) + (KEYED_EDITS.get(name, []) if key else [])
            + (SPLITS[name][part] if part is not None else []))


def units_of(files):
    """(path, part) to run: a file that SPLITS cuts runs as its parts, the others whole (part None)."""
    return [(f, part) for f in files for part in (range(len(SPLITS[os.path.basename(f)]))
                                                   if os.path.basename(f) in SPLITS else [None])]


def outcome_of(out, returncode, timed_out):
    """(cases, [failed case names], end) of one run's output. end: 'done'; 'ended-early' (the file stopped
    before its summary, or gave up after too many failures); 'crashed (signal N)'; 'timed out'."""
    gave_up = '*** Giving up' in out
    summary = re.search(r'^(\d+) errors out of (\d+) tests', out, re.M)
    listed = re.search(r'^!Failures on these tests: (.*)$', out, re.M)
    if timed_out:
        end = 'timed out'
    elif returncode is not None and returncode < 0:
        end = 'crashed (signal %d)' % -returncode
    elif summary and not gave_up:
        end = 'done'
    else:
        end = 'ended-early'
    if summary and listed is not None:
        failed = listed.group(1).split()
    elif summary and int(summary.group(1)) == 0:
        failed = []
    else:
        # No list of failures: every case that printed a mismatch ("! NAME expected") or an error (a case
        # start, "NAME...", followed by "Error: ...") before the end, in order.
        failed = []
        current = None
        for line in out.splitlines():
            start = re.match(r'^(\S+)\.\.\.( Ok)?', line)
            if start and not line.endswith('... skipped'):
                current = None if start.group(2) else start.group(1)
                continue
            mismatch = re.match(r'^! (\S+) (expected:|set-up failed)', line)
            name = mismatch.group(1) if mismatch else (current if line.startswith('Error: ') else None)
            if name and name not in failed:
                failed.append(name)
            if line.startswith('Error: '):
                current = None
    if summary and end == 'done':
        cases = int(summary.group(2))
    else:
        cases = len([line for line in re.findall(r'^\S+\.\.\..*$', out, re.M) if not line.endswith('... skipped')])
    if end == 'ended-early':
        failed.append('<ended-early>')
    elif end != 'done':
        failed.append('<crashed>' if end.startswith('crashed') else '<timed-out>')
    return cases, failed, end


def run_file(fixture, path, key, timeout, full=False, part=None, log=None):
    """(cases, [failed case names], end) of one test file, or of one part of it; see outcome_of."""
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
        edits = edits_of(name, key, full, part)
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
        returncode = None
        try:
            p = subprocess.run([fixture, script, path, text] + skips, cwd=d, env=env,
                               capture_output=True, timeout=timeout, stdin=subprocess.DEVNULL)
            out = p.stdout.decode('utf-8', 'replace') + p.stderr.decode('utf-8', 'replace')
            returncode = p.returncode
            timed_out = False
        except subprocess.TimeoutExpired as e:
            out = (e.stdout or b'').decode('utf-8', 'replace') + (e.stderr or b'').decode('utf-8', 'replace')
            timed_out = True
    if log:
        with open(log, 'w') as f:
            f.write(out)
    return outcome_of(out, returncode, timed_out)


def load_expected(path):
    """Lines: CONFIGS FILE-GLOB CASE-GLOB [COUNT] REASON...; CONFIGS is 'all', 'keyed' or a comma list. A
    whole-file entry (CASE-GLOB '*') carries COUNT, the failed cases it expects of each file it names: N, or
    <=N where the number varies from run to run (no reminder to lower it)."""
    rules = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            configs, file_glob, case_glob, reason = line.split(None, 3)
            count = None
            if case_glob == '*':
                count, _, reason = reason.partition(' ')
                varies = count.startswith('<=')
                if not count[2 if varies else 0:].isdigit():
                    raise SystemExit('%s:%d: a whole-file entry needs its count of failed cases' % (path, number))
                count = (int(count[2 if varies else 0:]), varies)
            rules.append((configs, file_glob, case_glob, count, reason.strip()))
    return rules


def applies(rule, config):
    configs = rule[0]
    return configs == 'all' or (configs == 'keyed' and config != 'plain') or config in configs.split(',')


def expected_rule(rules, config, name, case):
    """The first entry that excuses a failed case. A crash or a time-out is excused by none, and a whole-file
    entry excuses only the file's cases, not its ending early."""
    if case in ('<crashed>', '<timed-out>'):
        return None
    for rule in rules:
        _, file_glob, case_glob, _, _ = rule
        if case_glob == '*' and case.startswith('<'):
            continue
        if applies(rule, config) and fnmatch.fnmatch(name, file_glob) and fnmatch.fnmatch(case, case_glob):
            return rule
    return None


def merged(parts):
    """One file's result from the results of its parts: cases and failures added up, the worst ending."""
    cases = sum(r[0] for r in parts)
    failed = [c for r in parts for c in r[1] if not c.startswith('<')]
    ends = [r[2] for r in parts]
    end = next((e for kind in ('crashed', 'timed out', 'ended-early') for e in ends if e.startswith(kind)), 'done')
    marks = [c for r in parts for c in r[1] if c.startswith('<')]
    return cases, failed + sorted(set(marks)), end, sum(r[3] for r in parts)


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
    rules = load_expected(args.expected)
    units = units_of(files)
    units.sort(key=lambda u: os.path.basename(u[0]) not in SLOW)
    unexpected = []
    matched = set()
    report = []
    for config in args.config.split(','):
        key = KEYS[config]
        logs = os.path.join(work, 'logs-%s' % config)
        shutil.rmtree(logs, ignore_errors=True)
        os.makedirs(logs)

        def run(unit):
            path, part = unit
            name = os.path.basename(path) + ('' if part is None else '.part%d' % (part + 1))
            limit = args.timeout * (5 if os.path.basename(path) in SLOW else 1)
            return run_file_timed(fixture, path, key, limit, args.full, part, os.path.join(logs, name + '.txt'))

        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            by_unit = dict(zip(units, pool.map(run, units)))
        results = {f: merged([r for (path, _), r in by_unit.items() if path == f]) for f in files}
        cases = sum(r[0] for r in results.values())
        failed = sum(len([c for c in r[1] if not c.startswith('<')]) for r in results.values())
        ends = {kind: sorted('%s (%s)' % (os.path.basename(f), r[2]) if kind != 'ended-early' else os.path.basename(f)
                             for f, r in results.items() if r[2].startswith(kind))
                for kind in ('ended-early', 'crashed', 'timed out')}
        dirty = [f for f, r in results.items() if r[1]]
        line = ('%s: %d files, %d cases run, %d failed; %d files with failures, %d ended early, %d crashed, '
                '%d timed out' % (config, len(files), cases, failed, len(dirty), len(ends['ended-early']),
                                  len(ends['crashed']), len(ends['timed out'])))
        report.append(line)
        print(line, flush=True)
        # A crash or a time-out fails the run whatever the list says: the cases after it never ran.
        for kind in ('crashed', 'timed out'):
            for what in ends[kind]:
                unexpected.append('%s %s: %s' % (config, kind.upper(), what))
        for f, (_, names, _, _) in sorted(results.items()):
            name = os.path.basename(f)
            under = {}
            for case in names:
                if case in ('<crashed>', '<timed-out>'):
                    continue
                rule = expected_rule(rules, config, name, case)
                if rule is None:
                    unexpected.append('%s %s %s' % (config, name, case))
                    continue
                matched.add(rule)
                if rule[3] is not None:
                    under[rule] = under.get(rule, 0) + 1
            for rule, count in under.items():
                limit, varies = rule[3]
                if count > limit:
                    unexpected.append('%s %s: %d failed cases, the entry "%s %s" expects %s%d (%s)'
                                      % (config, name, count, rule[1], rule[2], '<=' if varies else '', limit,
                                         rule[4]))
                elif count < limit and not varies:
                    print('FEWER: %s %s: %d failed cases, the entry "%s %s" expects %d: lower its count where no '
                          'configuration reaches it' % (config, name, count, rule[1], rule[2], limit))
        with open(os.path.join(work, 'failures-%s.txt' % config), 'w') as out:
            for f, (n, names, end, _) in sorted(results.items()):
                if names:
                    out.write('%s %d %s\n' % (os.path.basename(f), n, ' '.join(names)))
        # Seconds per file (its parts added up), longest first: the budget of the run.
        with open(os.path.join(work, 'times-%s.txt' % config), 'w') as out:
            for f, (n, _, _, seconds) in sorted(results.items(), key=lambda item: -item[1][3]):
                out.write('%7.1f %6d %s\n' % (seconds, n, os.path.basename(f)))
    for u in unexpected:
        print('UNEXPECTED: ' + u)
    # Entries for files that ran and matched nothing: a mend may have made them pass (they stay listed
    # until someone looks; they fail nothing).
    for rule in rules:
        configs, file_glob, case_glob, _, reason = rule
        ran = [c for c in args.config.split(',') if applies(rule, c)]
        if ran and rule not in matched and any(fnmatch.fnmatch(os.path.basename(f), file_glob) for f in files):
            print('NOT SEEN: %s %s %s (%s)' % (configs, file_glob, case_glob, reason))
    print('\n'.join(report))
    return 1 if unexpected else 0

if __name__ == '__main__':
    sys.exit(main())
