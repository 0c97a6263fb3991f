#!/usr/bin/env python3
# The documentation check on the shapes of a broken link, a link to a missing heading and a long table
# cell, and on the links and cells it lets pass.
import importlib.machinery
import importlib.util
import pathlib
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-docs"
loader = importlib.machinery.SourceFileLoader("check_docs", str(SCRIPT))
spec = importlib.util.spec_from_loader("check_docs", loader)
check = importlib.util.module_from_spec(spec)
loader.exec_module(check)

PAGE = """# A page

## The program's switches

See [the other page](other.md), [a heading](#the-programs-switches), [the web](https://example.org).
"""


class Docs(unittest.TestCase):
    def faults(self, text, other="# Other\n\n## Exit codes in detail\n"):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / "other.md").write_text(other, encoding="utf-8")
            (root / "page.md").write_text(text, encoding="utf-8")
            return [what for _, what in check.faults_in(root / "page.md")]

    def test_sound_links_and_cells_pass(self):
        table = "| a | b |\n|---|---|\n| " + "x" * 300 + " | y |\n"
        self.assertEqual(self.faults(PAGE + "[detail](other.md#exit-codes-in-detail)\n" + table), [])

    def test_each_fault_is_found(self):
        cases = {
            "[gone](missing.md)": "missing.md, which is not there",
            "[no such heading](other.md#stops)": "#stops, which other.md does not have",
            "[no such heading here](#nowhere)": "#nowhere, which page.md does not have",
            "| " + "x" * 301 + " | y |": "a table cell of 301 characters",
        }
        for line, expected in cases.items():
            with self.subTest(line=line[:40]):
                faults = self.faults(PAGE + line + "\n")
                self.assertEqual(len(faults), 1, faults)
                self.assertIn(expected, faults[0])

    def test_the_projects_pages_pass(self):
        root = SCRIPT.parents[1]
        for page in check.pages(root):
            with self.subTest(page=page.name):
                self.assertEqual(list(check.faults_in(page)), [])


if __name__ == "__main__":
    unittest.main()
