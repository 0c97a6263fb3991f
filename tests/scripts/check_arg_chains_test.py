#!/usr/bin/env python3
# The chained-arg source check on the shapes that hide a chain and on the code that holds none.
import contextlib
import importlib.machinery
import importlib.util
import io
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import code_folders  # noqa: E402

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-arg-chains"
loader = importlib.machinery.SourceFileLoader("check_arg_chains", str(SCRIPT))
spec = importlib.util.spec_from_loader("check_arg_chains", loader)
check = importlib.util.module_from_spec(spec)
loader.exec_module(check)


def lines_found(code):
    blanked = check.code_only(code)
    return sorted({blanked.count("\n", 0, at) + 1 for at in check.chains(blanked)})


class ArgChains(code_folders.ReadsEveryCodeFolder, unittest.TestCase):
    check = check
    script = SCRIPT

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
            ("on a lambda's result",
             'QString f() {\n  const auto text = [&] { return QStringLiteral("%1 %2").arg(name); };\n'
             '  return text().arg(n);\n}\n', [3]),
            ("through a variable given a lambda's result",
             'QString f() {\n  const auto text = [&](int i) -> QString { return t.arg(i); };\n'
             '  const QString s = text(1);\n  return s.arg(n);\n}\n', [4]),
            ("on a function's result", 'QString Label(const QString& x) {\n  return t.arg(x);\n}\n'
             'QString g() {\n  return Label(name).trimmed().arg(n);\n}\n', [5]),
            ("on a ternary of two", 'QString f() {\n  return (g ? a.arg(x) : b.arg(y)).arg(n);\n}\n', [2]),
            ("on a ternary of one", 'QString f() {\n  return (g ? a.arg(x) : b).arg(n);\n}\n', [2]),
            ("on a sum", 'QString f() {\n  return (a.arg(x) + b)\n      .arg(n);\n}\n', [3]),
            ("on tr of one", 'QString f() {\n  return tr(qPrintable(s.arg(x))).arg(n);\n}\n', [2]),
            ("on a wrapper of one", 'QString f() {\n  return InQuotes(s.arg(x)).arg(n);\n}\n', [2]),
            ("after a function-like macro",
             '#define LABEL(x) QStringLiteral("%1 %2").arg(x)\nQString f() {\n  return LABEL(name).arg(n);\n}\n',
             [3]),
            ("after an object-like macro",
             '#define LABEL \\\n  t.arg(name)\nQString f() {\n  return LABEL.arg(n);\n}\n', [4]),
            ("on a member through this",
             'Row::Row() : text_(t.arg(name)) {}\nQString Row::f() const {\n  return this->text_.arg(n);\n}\n', [3]),
            ("on a member of an object",
             'void f(Row& row) {\n  row.Text = t.arg(name);\n}\nQString g(const Row& row) {\n'
             '  return row.Text.arg(n);\n}\n', [5]),
            ("on a member set in a designated initializer",
             'Row f() {\n  return Row{.Text = t.arg(name)};\n}\nQString g(const Row* row) {\n'
             '  return row->Text.arg(n);\n}\n', [5]),
            ("on a function template's result",
             'template <typename T>\nQString Label(T x) {\n  return t.arg(x);\n}\nQString g() {\n'
             '  return Label<int>(3).arg(n);\n}\n', [6]),
            ("through a variable added to",
             'QString f() {\n  QString s = t.arg(x);\n  s += u"x";\n  return s.arg(n);\n}\n', [4]),
            ("through a variable moved", 'QString f() {\n  QString s = t.arg(x);\n  return std::move(s).arg(n);\n}\n',
             [3]),
            ("on a lambda called where it is made",
             'QString f() {\n  return [&] { return t.arg(x); }()\n      .arg(n);\n}\n', [3]),
            ("on a lambda with a return type called where it is made",
             'QString f() {\n  return [&]() -> QString { return t.arg(x); }().arg(n);\n}\n', [2]),
            ("through a parameter",
             'QString Show(int k, const QString& text) {\n  return text.arg(k);\n}\nvoid g() {\n'
             '  Show(1, t.arg(x));\n}\n', [2]),
            ("through a std::function parameter",
             'QString Use(const std::function<QString()>& make) {\n  return make().arg(n);\n}\nvoid g() {\n'
             '  Use([&] { return t.arg(x); });\n}\n', [2]),
            ("through a function given for a std::function",
             'QString Label() {\n  return t.arg(x);\n}\nQString Use(const std::function<QString()>& make) {\n'
             '  return make().arg(n);\n}\nvoid g() {\n  Use(Label);\n}\n', [5]),
            ("through a variable set by a call through its parameter",
             'void Out(QString& s, const QString& t, int x) {\n  s = t.arg(x);\n}\nQString g() {\n'
             '  QString s;\n  Out(s, t, x);\n  return s.arg(n);\n}\n', [7]),
            ("through a variable set by a call through its address",
             'void Out(QString* s, int x) {\n  *s = t.arg(x);\n}\nQString g() {\n'
             '  QString s;\n  Out(&s, x);\n  return s.arg(n);\n}\n', [7]),
            ("on a list's first element",
             'QString f() {\n  QStringList list;\n  list << t.arg(x);\n  return list.first().arg(n);\n}\n', [4]),
            ("on a list's element by index",
             'QString f() {\n  QStringList list{u"a"_s};\n  list.append(t.arg(x));\n  return list[1].arg(n);\n}\n',
             [4]),
            ("on a list's element made with the list",
             'QString f() {\n  const QStringList list = {t.arg(x), u"b"_s};\n  return list.at(0).trimmed().arg(n);\n}\n',
             [3]),
            ("on a member set in another function",
             'void Row::f() {\n  text_ = t.arg(name);\n}\nQString Row::g() const {\n  return text_.arg(n);\n}\n',
             [5]),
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
            ("a lambda without arg",
             'QString f() {\n  const auto text = [&] { return QStringLiteral("%1"); };\n  return text().arg(n);\n}\n'),
            ("a lambda of another function",
             'QString f() {\n  const auto text = [&] { return t.arg(name); };\n  return text();\n}\n'
             'QString g() {\n  return text().arg(n);\n}\n'),
            ("a function that gives arg values but returns none",
             'QString Label(const QString& x) {\n  Log(t.arg(x));\n  return x;\n}\n'
             'QString g() {\n  return Label(name).arg(n);\n}\n'),
            ("a ternary without arg", 'QString f() {\n  return (g ? a : b).arg(n);\n}\n'),
            ("a condition holding arg", 'QString f() {\n  if (Ok(t.arg(x))) return s.arg(n);\n}\n'),
            ("a macro without arg", '#define LABEL(x) QStringLiteral("%1")\nQString f() {\n  return LABEL(x).arg(n);\n}\n'),
            ("a variable added to without arg",
             'QString f() {\n  QString s = u"%1"_s;\n  s += u"x";\n  return s.arg(n);\n}\n'),
            ("a variable set anew after an arg's result was added",
             'QString f() {\n  QString s = u"%1"_s;\n  s += t.arg(x);\n  s = u"%1"_s;\n  return s.arg(n);\n}\n'),
            ("a parameter given no arg's result",
             'QString Show(const QString& text) {\n  return text.arg(n);\n}\nvoid g() {\n  Show(u"%1"_s);\n}\n'),
            ("another parameter given an arg's result",
             'QString Show(const QString& text, const QString& value) {\n  return text.arg(value);\n}\n'
             'void g() {\n  Show(u"%1"_s, t.arg(x));\n}\n'),
            ("a std::function given a lambda without arg",
             'QString Use(const std::function<QString()>& make) {\n  return make().arg(n);\n}\nvoid g() {\n'
             '  Use([&] { return u"%1"_s; });\n}\n'),
            ("a lambda without arg called where it is made",
             'QString f() {\n  return [&] { return u"%1"_s; }().arg(n);\n}\n'),
            ("a variable given to a call that sets it without arg",
             'void Out(QString& s, const QString& t) {\n  s = t;\n}\nQString g() {\n'
             '  QString s;\n  Out(s, t);\n  return s.arg(n);\n}\n'),
            ("a variable given to a call by value",
             'void Show(QString s, int x) {\n  s = t.arg(x);\n}\nQString g() {\n'
             '  QString s = u"%1"_s;\n  Show(s, x);\n  return s.arg(n);\n}\n'),
            ("a variable set anew after a call set it",
             'void Out(QString& s, int x) {\n  s = t.arg(x);\n}\nQString g() {\n'
             '  QString s;\n  Out(s, x);\n  s = u"%1"_s;\n  return s.arg(n);\n}\n'),
            ("a list given no arg's result",
             'QString f() {\n  QStringList list;\n  list << u"%1"_s;\n  return list.first().arg(n);\n}\n'),
            ("a list of another function",
             'void f() {\n  QStringList list;\n  list << t.arg(x);\n}\nQString g() {\n  return list.first().arg(n);\n}\n'),
            ("a member set without arg",
             'void f(Row& row) {\n  row.Text = QStringLiteral("%1");\n}\nQString g(const Row& row) {\n'
             '  return row.Text.arg(n);\n}\n'),
        ]
        for name, code in cases:
            with self.subTest(name):
                self.assertEqual(lines_found(code), [])

    def test_a_function_of_another_file_is_known(self):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / "a.cpp").write_text('QString Label(const QString& x) {\n  return t.arg(x);\n}\n')
            (root / "b.cpp").write_text('QString g() {\n  return Label(name).arg(n);\n}\n')
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                self.assertEqual(check.main(["check-arg-chains", folder]), 1)
            self.assertIn("b.cpp:2: arg chained", out.getvalue())
            self.assertNotIn("a.cpp", out.getvalue())

    def test_a_parameter_given_in_another_file_is_known(self):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / "a.cpp").write_text('QString Show(const QString& text) {\n  return text.arg(n);\n}\n')
            (root / "b.cpp").write_text('void g() {\n  Show(t.arg(x));\n}\n')
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                self.assertEqual(check.main(["check-arg-chains", folder]), 1)
            self.assertIn("a.cpp:2: arg chained", out.getvalue())



if __name__ == "__main__":
    sys.exit(0 if unittest.main(exit=False).result.wasSuccessful() else 1)
