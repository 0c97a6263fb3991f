#!/usr/bin/env python3
# The chained-arg source check on the shapes that hide a chain and on the code that holds none.
import importlib.machinery
import importlib.util
import pathlib
import sys
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-arg-chains"
loader = importlib.machinery.SourceFileLoader("check_arg_chains", str(SCRIPT))
spec = importlib.util.spec_from_loader("check_arg_chains", loader)
check = importlib.util.module_from_spec(spec)
loader.exec_module(check)


def lines_found(code):
    blanked = check.code_only(code)
    return sorted({blanked.count("\n", 0, at) + 1 for at in check.chains(blanked)})


class ArgChains(unittest.TestCase):
    def test_chains_are_found_on_their_line(self):
        cases = [
            ("straight", 'QString f() {\n  return s.arg(name).arg(n);\n}\n', [2]),
            ("split over lines", 'QString f() {\n  return s.arg(name)\n      .arg(n);\n}\n', [3]),
            ("a call between", 'QString f() {\n  return s.arg(name).trimmed().arg(n);\n}\n', [2]),
            ("calls between", 'QString f() {\n  return s.arg(name).trimmed().toUpper().arg(n);\n}\n', [2]),
            ("through a variable",
             'QString f() {\n  const QString s = QStringLiteral("%1 %2").arg(name);\n  return s.arg(n);\n}\n', [3]),
            ("through an assigned variable",
             'QString f() {\n  QString s;\n  s = QStringLiteral("%1 %2").arg(name);\n  return s.arg(n);\n}\n', [4]),
            ("through a variable made by its constructor",
             'QString f() {\n  QString s(t.arg(name));\n  return s.arg(n);\n}\n', [3]),
            ("after a quote character literal",
             'QString f() {\n  const QChar q(u\'"\'); return s.arg(name).arg(n);\n}\n', [2]),
            ("after a prefixed apostrophe literal",
             'QString f() {\n  x(L\'\\\'\'); return s.arg(name).arg(n);\n}\n', [2]),
            ("after a digit separator", 'int f() {\n  g(1\'000); return s.arg(name).arg(n);\n}\n', [2]),
        ]
        for name, code, lines in cases:
            with self.subTest(name):
                self.assertEqual(lines_found(code), lines)

    def test_code_without_chains_passes(self):
        cases = [
            ("one call of several values", 'QString f() {\n  return s.arg(name, n);\n}\n'),
            ("an arg inside another's value", 'QString f() {\n  return s.arg(t.arg(name), n);\n}\n'),
            ("a chain inside a string", 'QString f() {\n  return s.arg(".arg(a).arg(b)");\n}\n'),
            ("a chain inside a comment", 'QString f() {\n  // s.arg(a).arg(b)\n  return s;\n}\n'),
            ("a variable set anew without arg",
             'QString f() {\n  QString s = t.arg(name);\n  s = QStringLiteral("%1");\n  return s.arg(n);\n}\n'),
            ("a variable of another function",
             'QString f() {\n  QString s = t.arg(name);\n  return s;\n}\nQString g() {\n  return s.arg(n);\n}\n'),
            ("a member of the same name", 'QString f() {\n  QString s = t.arg(name);\n  return o.s.arg(n);\n}\n'),
            ("a call after the chain's end", 'QString f() {\n  return s.arg(name).trimmed();\n}\n'),
        ]
        for name, code in cases:
            with self.subTest(name):
                self.assertEqual(lines_found(code), [])


if __name__ == "__main__":
    sys.exit(0 if unittest.main(exit=False).result.wasSuccessful() else 1)
