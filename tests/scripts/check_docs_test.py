#!/usr/bin/env python3
# The documentation check on the shapes of a broken link, a link to a missing heading, a long table
# cell and a message of the code that names a page or heading of docs/ that is not there, and on the
# links, cells and names it lets pass.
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

    def code_faults(self, code):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / "docs").mkdir()
            (root / "docs" / "operating.md").write_text("# Operating\n\n#### Rows a stopped import left\n",
                                                       encoding="utf-8")
            return [(number, what) for number, what in check.broken_references(root, code)]

    def test_a_page_or_heading_the_code_names_is_there(self):
        cases = [
            ("a page", 'auto t = "see docs/operating.md";\n', []),
            ("a heading", 'auto t = "docs/operating.md (\\"Rows a stopped import left\\") tells";\n', []),
            ("a heading split between literals",
             'int x;\nauto t = "docs/operating.md (\\"Rows a stopped "\n    "import left\\") tells";\n', []),
            ("a missing page", 'int x;\nauto t = "see docs/gone.md";\n', [(2, "docs/gone.md named")]),
            ("a missing heading",
             'auto t = "docs/operating.md (\\"Rows set "\n   "aside\\")";\nint y;\n"docs/gone.md";\n',
             [(1, 'the heading "Rows set aside" named'), (4, "docs/gone.md named")]),
        ]
        for name, code, expected in cases:
            with self.subTest(name):
                faults = self.code_faults(code)
                self.assertEqual([number for number, _ in faults], [number for number, _ in expected], faults)
                for (_, what), (_, part) in zip(faults, expected):
                    self.assertIn(part, what)

    def test_the_projects_code_names_pages_that_are_there(self):
        root = SCRIPT.parents[1]
        for path in check.code_files(root):
            self.assertEqual(list(check.broken_references(root, path.read_text(encoding="utf-8"))), [], path)

    def test_the_projects_pages_pass(self):
        root = SCRIPT.parents[1]
        for page in check.pages(root):
            with self.subTest(page=page.name):
                self.assertEqual(list(check.faults_in(page)), [])


if __name__ == "__main__":
    unittest.main()
