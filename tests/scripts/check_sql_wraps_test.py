#!/usr/bin/env python3
# The SQL wrap source check on the shapes of a text split inside a condition, list or sub-query, and on
# the wraps the house allows.
import importlib.machinery
import importlib.util
import pathlib
import sys
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-sql-wraps"
loader = importlib.machinery.SourceFileLoader("check_sql_wraps", str(SCRIPT))
spec = importlib.util.spec_from_loader("check_sql_wraps", loader)
check = importlib.util.module_from_spec(spec)
loader.exec_module(check)


def lines_found(code):
    return sorted({code.count("\n", 0, offset) + 1 for offset, _ in check.faults_in(code)})


class SqlWraps(unittest.TestCase):
    def test_splits_are_found_on_their_line(self):
        cases = [
            ("after AND inside a condition",
             'Q q = QStringLiteral("SELECT COUNT(*) FROM [OWNER].FOLDER_ITEM WHERE PARENT = %1 AND "\n'
             '                     "PARENT_LIBRARY = %2");\n', [1]),
            ("between IN and its sub-query",
             'Q q = QStringLiteral("AND (SELECT DOCNUMBER FROM INSERTED) IN "\n'
             '                     "(SELECT DISTINCT DOCNUMBER FROM FOLDER_ITEM WHERE HAS_PROPS = \'X\')");\n', [1]),
            ("a lone blank",
             'Q q = QStringLiteral(\n    " "\n    "AND PARENT NOT IN (SELECT DOCNUMBER FROM [OWNER].FOLDER)");\n', [2]),
            ("a condition going on after a clause begun mid-line",
             'Q q = QStringLiteral("UPDATE [OWNER].FOLDER SET PATH = \'%1\' WHERE DOCNUMBER = %3 "\n'
             '                     "AND UPPER(PATH) LIKE \'AMBRELLIS%\'");\n', [1]),
            ("a condition split inside its parentheses",
             'Q q = QStringLiteral("(UPPER(A.USER_ID) LIKE UPPER(%1) OR UPPER(A.FULL_NAME) LIKE UPPER(%1) "\n'
             '                     "ESCAPE \'x\')");\n', [1]),
            ("a list going on with its comma",
             'Q q = QStringLiteral("SELECT NF.SID, NF.STATUS "\n                     ", P.DOCNAME FROM [OWNER].PROFILE P");\n',
             [1]),
            ("pieces of two QStringLiterals",
             'Q q = QStringLiteral("DELETE FROM [OWNER].X WHERE A = 1 AND ") + QStringLiteral("B = 2");\n', [1]),
            ("a sub-query closed after a call",
             'Q q = QStringLiteral("AND DOCNUMBER IN (SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE ") +\n'
             '      Condition(run) + QStringLiteral("))");\n', [1]),
        ]
        for name, code, lines in cases:
            with self.subTest(name):
                self.assertEqual(lines_found(code), lines)

    def test_wraps_at_clauses_and_commas_pass(self):
        cases = [
            ("before each clause",
             'Q q = QStringLiteral("SELECT A, B "\n    "FROM [OWNER].X "\n    "WHERE A = 1 AND B = 2 "\n'
             '    "ORDER BY A");\n'),
            ("a long condition before its AND, its clause on a line of its own",
             'Q q = QStringLiteral("SELECT A FROM [OWNER].X "\n    "WHERE A = 1 "\n    "AND B IN (SELECT B FROM Y)");\n'),
            ("a condition alone, before its OR",
             'Q q = QStringLiteral("(LIBRARY = %1 AND DOCNUMBER IS NULL) "\n    "OR (PARENT_LIBRARY = %1)");\n'),
            ("a sub-query's where inside the earlier piece",
             'Q q = QStringLiteral("ENTITYID IN (SELECT ENTITYID FROM R WHERE NAME = \'L\') "\n'
             '    "AND ENTITYID IN (SELECT ENTITYID FROM R WHERE NAME = \'T\')");\n'),
            ("a column list after its commas",
             'Q q = QStringLiteral("CREATE TABLE X (A INT NOT NULL, "\n    "B VARCHAR(64) NULL)");\n'),
            ("a value after an equals sign",
             'Q q = QStringLiteral("SELECT A FROM [OWNER].X WHERE DOCNUMBER = ") + QString::number(n);\n'),
            ("a sub-query with its value put in by arg",
             'Q q = QStringLiteral("AND DOCNUMBER IN (SELECT DOCNUMBER FROM F WHERE %1)").arg(Condition(run));\n'),
            ("a procedure's statement after THEN",
             'Q q = QStringLiteral("IF SQL%ROWCOUNT > 0 THEN ") + QStringLiteral("DELETE FROM [OWNER].Q ");\n'),
            ("lines of a stored text, one each",
             'l << QStringLiteral("IF (SELECT DOCNUMBER FROM INSERTED) NOT IN ")\n'
             '  << QStringLiteral("(SELECT DISTINCT DOCNUMBER FROM FOLDER_ITEM)");\n'),
            ("prose that names SQL",
             'Q q = QStringLiteral("Clearing the rows where the folder is in "\n    "another library and ");\n'),
            ("SQL in a comment",
             '// "SELECT A FROM X WHERE A = 1 AND "\n// "B = 2"\nint x;\n'),
        ]
        for name, code in cases:
            with self.subTest(name):
                self.assertEqual(lines_found(code), [])


if __name__ == "__main__":
    sys.exit(0 if unittest.main(exit=False).result.wasSuccessful() else 1)
