#!/usr/bin/env python3
# The function length source check on the shapes of a function longer than a screen, on the braces that
# are no function's (tables, classes, braces in texts and comments) and on a function that says why.
import importlib.machinery
import importlib.util
import pathlib
import sys
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-function-length"
loader = importlib.machinery.SourceFileLoader("check_function_length", str(SCRIPT))
spec = importlib.util.spec_from_loader("check_function_length", loader)
check = importlib.util.module_from_spec(spec)
loader.exec_module(check)


def body(lines, text="  Step();\n"):
    return text * lines


def found(code):
    return check.long_functions(code)


class FunctionLength(unittest.TestCase):
    def test_long_functions_are_found_from_their_signature(self):
        cases = [
            ("a free function", "int Run(int a)\n{\n" + body(59) + "}\n", [(1, 62)]),
            ("a member with qualifiers", "auto Store::Save() const noexcept -> bool {\n" + body(60) + "}\n",
             [(1, 62)]),
            ("a signature over lines", "void Build(int a,\n           int b) {\n" + body(60) + "}\n", [(1, 63)]),
            ("a constructor with braced members",
             "Window::Window(QWidget* p)\n    : QDialog(p), m_list{this},\n      m_ok{p} {\n" + body(60) + "}\n",
             [(1, 64)]),
            ("a template in a namespace",
             "namespace amb {\ntemplate <typename T>\nT Max(T a) {\n" + body(60) + "}\n}  // namespace amb\n",
             [(2, 63)]),
            ("an inline member of a class in a header",
             "class Scanner {\n public:\n  void Scan() {\n" + body(60) + "  }\n};\n", [(3, 62)]),
            ("braces in texts, characters and comments do not end it",
             "void Texts() {\n  Say(\"}\");\n  char c = '}';\n  // }\n  /* } */\n  auto r = R\"(}\n})\";\n" +
             body(56) + "}\n", [(1, 64)]),
            ("its lambdas and blocks count with it",
             "void Loop() {\n  auto f = [] {\n" + body(30) + "  };\n  if (a) {\n" + body(30) + "  }\n}\n",
             [(1, 66)]),
            ("an operator", "bool operator==(const A& a, const B& b) {\n" + body(60) + "}\n", [(1, 62)]),
            ("a function after a table", "const int kTable[] = {\n  1,\n};\nvoid After() {\n" + body(60) + "}\n",
             [(4, 62)]),
            ("a lambda held in a variable",
             "const auto kLoad = [](const Row& row) -> bool {\n" + body(60) + "};\n", [(1, 62)]),
            ("a value given by a lambda called at once",
             "static const Map kMap = [] {\n" + body(60) + "}();\n", [(1, 62)]),
            ("a reason without its words", "// Longer than a screen:\nvoid Bare() {\n" + body(60) + "}\n",
             [(2, 62)]),
            ("a reason above another function",
             "// Longer than a screen: a table of every help text.\nvoid Short() {}\n\nvoid Long() {\n" + body(60) +
             "}\n", [(4, 62)]),
        ]
        for name, code, expected in cases:
            with self.subTest(name):
                self.assertEqual(found(code), expected)

    def test_what_is_no_long_function_passes(self):
        cases = [
            ("a function of a screen", "void Fits() {\n" + body(58) + "}\n"),
            ("a long table", "const Row kRows[] = {\n" + body(80, "  {1, \"a\"},\n") + "};\n"),
            ("a long class of short members", "class Big {\n" + body(80, "  int Get() const { return 1; }\n") + "};\n"),
            ("a long enum", "enum class Kind : int {\n" + body(80, "  A,\n") + "};\n"),
            ("a variable given by a call with a long initializer",
             "static const Map kMap = Map({\n" + body(80, "  {1, 2},\n") + "});\n"),
            ("a function that says why", "// The columns in order.\n// Longer than a screen: a table of every "
             "column the library holds.\nQStringList Columns() {\n" + body(80) + "}\n"),
            ("a directive with a brace", "#define OPEN {\nvoid Fits() {\n" + body(50) + "}\n"),
        ]
        for name, code in cases:
            with self.subTest(name):
                self.assertEqual(found(code), [])


if __name__ == "__main__":
    sys.exit(unittest.main())
