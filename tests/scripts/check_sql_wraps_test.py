#!/usr/bin/env python3
# The SQL wrap source check on the shapes of a text split inside a condition, list or sub-query, and on
# the wraps the house allows.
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

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-sql-wraps"
loader = importlib.machinery.SourceFileLoader("check_sql_wraps", str(SCRIPT))
spec = importlib.util.spec_from_loader("check_sql_wraps", loader)
check = importlib.util.module_from_spec(spec)
loader.exec_module(check)


def lines_found(code):
    return sorted({code.count("\n", 0, offset) + 1 for offset, _ in check.faults_in(code)})


class SqlWraps(code_folders.ReadsEveryCodeFolder, unittest.TestCase):
    check = check
    script = SCRIPT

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
            ("before an operator",
             'Q q = QStringLiteral("SELECT A FROM [OWNER].X WHERE A "\n                     "= 1");\n', [1]),
            ("before a LIKE",
             'Q q = QStringLiteral("SELECT A FROM [OWNER].X WHERE PATH "\n    "LIKE \'A%\'");\n', [1]),
            ("inside a name",
             'Q q = QStringLiteral("SELECT DOCNUM"\n                     "BER FROM [OWNER].PROFILE");\n', [1]),
            ("inside a qualified name",
             'Q q = QStringLiteral("SELECT A FROM [OWNER]."\n                     "PROFILE WHERE A = 1");\n', [1]),
            ("inside a quoted value",
             'Q q = QStringLiteral("SELECT A FROM [OWNER].X WHERE B = \'two "\n    "words\' AND C = 1");\n', [1]),
            ("inside a quoted value of words",
             'Q q = QStringLiteral("SELECT A FROM [OWNER].X WHERE B = \'some longer "\n    "words\' AND C = 1");\n', [1]),
            ("lower-case SQL after its equals sign",
             'const QString k = QStringLiteral(\n    "select entityid from registry where name = "\n'
             '    "\'LIBRARY\'");\n', [2]),
            ("pieces of two QStrings",
             'Q q = QString("DELETE FROM [OWNER].X WHERE A = 1 AND ") + QString("B = 2");\n', [1]),
            ("pieces of two QStrings of u-literals",
             'Q q = QString(u"DELETE FROM [OWNER].X WHERE A = 1 AND ") + QString(u"B = 2");\n', [1]),
            ("pieces of two _s literals",
             'Q q = u"DELETE FROM [OWNER].X WHERE A = 1 AND "_s + u"B = 2"_s;\n', [1]),
            ("adjacent u-literals",
             'Q q = u"DELETE FROM [OWNER].X WHERE A = 1 AND "\n      u"B = 2";\n', [1]),
            ("pieces of a QStringLiteral and a raw literal",
             'Q q = QStringLiteral("DELETE FROM [OWNER].X WHERE A = 1 AND ") + R"(B = 2)";\n', [1]),
            ("adjacent raw literals with a delimiter",
             'Q q = u"SELECT A FROM [OWNER].X WHERE "\n      uR"sql(A = 1)sql";\n', [1]),
            ("SQL with its keywords capitalized",
             'Q q = QStringLiteral("Select A From X Where "\n                     "A = 1");\n', [1]),
            ("SQL with its keywords capitalized, after its equals sign",
             'Q q = QStringLiteral("Update X Set A = 1 Where B = "\n                     "2");\n', [1]),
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
            ("lower-case SQL before its clause",
             'const QString k = QStringLiteral(\n    "select entityid from registry "\n'
             '    "where name like \'LIBRARY\' and data not like (select library_name from r where id = 0)");\n'),
            ("a place marker that holds a list item",
             'Q q = QStringLiteral("UPDATE [OWNER].PROFILE "\n    "SET DOCNAME = \'%1\', %2"\n'
             '    "FULLTEXT = \'Y\' "\n    "WHERE DOCNUMBER = %3");\n'),
            ("a statement after a line break's escape",
             'Q q = QStringLiteral("Run the following statement: \\n") +\n'
             '    QStringLiteral("UPDATE %1.FOLDER SET PATH = \'X\' WHERE DOCNUMBER = x");\n'),
            ("prose that selects from a list",
             'Q q = QStringLiteral("Select the folders from the list "\n    "and press OK");\n'),
            ("a split after a hex escape that the next letter would run on",
             'Q q = QStringLiteral("SELECT UPPER(\'Stra\\xC3\\x9F"\n    "e\') FROM X WHERE A = 1");\n'),
            ("a raw literal alone over lines",
             'Q q = QStringLiteral(R"(SELECT A FROM X WHERE\n A = 1 AND\n B = 2)");\n'),
            ("a raw literal after a clause",
             'Q q = QStringLiteral("SELECT A FROM [OWNER].X ") + R"(WHERE B = 2)";\n'),
            ("prose that deletes from a list",
             'Q q = QStringLiteral("Delete from the list the folders that "\n    "are empty");\n'),
            ("SQL in a comment",
             '// "SELECT A FROM X WHERE A = 1 AND "\n// "B = 2"\nint x;\n'),
        ]
        for name, code in cases:
            with self.subTest(name):
                self.assertEqual(lines_found(code), [])



if __name__ == "__main__":
    sys.exit(0 if unittest.main(exit=False).result.wasSuccessful() else 1)
