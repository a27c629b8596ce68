#!/usr/bin/env python3
"""Runs scripts/check-layers over a small tree of its own: a layer table and a few files that include
each other, in both spellings of an include."""
import contextlib
import io
import os
import tempfile
import types
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-layers')

TABLE = '''# tree

| layer | may include |
| --- | --- |
| `platform/text` | nothing of ours |
| `grid` | `text` |
'''


def load_check():
    """The script as a module: its file has no .py ending to import it by."""
    module = types.ModuleType('check_layers')
    module.__file__ = SCRIPT
    with open(SCRIPT, encoding='utf-8') as source:
        exec(compile(source.read(), SCRIPT, 'exec'), module.__dict__)
    return module


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.cwd = os.getcwd()
        self.tree = tempfile.TemporaryDirectory()
        self.check = load_check()
        self.check.ROOT = self.tree.name
        self.write('README.md', TABLE)
        self.write('src/platform/text/Text.h', '')
        self.write('src/grid/DBGridEh.h', '#include "platform/text/Text.h"\n')

    def tearDown(self):
        os.chdir(self.cwd)
        self.tree.cleanup()

    def write(self, path, text):
        full = os.path.join(self.tree.name, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w', encoding='utf-8') as out:
            out.write(text)

    def run_check(self):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            code = self.check.main()
        return code, out.getvalue()

    def test_allowed_includes_pass(self):
        self.write('src/grid/Other.cpp', '#include <grid/DBGridEh.h>\n#include <platform/text/Text.h>\n'
                   '#include <QString>\n#include <sys/stat.h>\n')
        code, out = self.run_check()
        self.assertEqual(code, 0, out)

    def test_forbidden_include_fails_in_either_spelling(self):
        for line in ('#include "grid/DBGridEh.h"', '#include <grid/DBGridEh.h>', '  #  include <grid/DBGridEh.h>'):
            with self.subTest(line=line):
                self.write('src/platform/text/Text.cpp', '// text\n' + line + '\n')
                code, out = self.run_check()
                self.assertEqual(code, 1, out)
                self.assertIn('src/platform/text/Text.cpp:2: platform/text includes grid', out)


if __name__ == '__main__':
    unittest.main()
