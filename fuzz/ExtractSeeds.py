#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpus (fuzz/corpus) from the texts the tests already use: the
statements of the simulator's and the program's tests, the rules exchange files of the rules
tests, and the texts of the text-semantics tests. Run from the repository root; files are named
by a hash of their content, so running it again adds only new seeds."""
import hashlib
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parent.parent
TESTS = ROOT / "tests"
CORPUS = ROOT / "fuzz" / "corpus"

# A C++ string literal (no raw strings); adjacent literals are joined.
LITERAL = re.compile(r'(?:u8|u|L)?"((?:[^"\\\n]|\\.)*)"')
ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"', "'": "'", "0": "\0"}
STATEMENT = re.compile(r"^\s*(SELECT|INSERT|UPDATE|DELETE|CREATE|ALTER|DROP|IF|SET|GRANT|REVOKE|TRUNCATE|"
                       r"WITH|BEGIN|EXEC|MERGE)\b", re.IGNORECASE)


HEADER = '"SECTION_KEY","SUB_KEY","KEY_TYPE","INT_VAL","DATE_VAL","BOOLEAN_VAL", "CHAR_VAL"\r\n'


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append(ESCAPES.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def literals(path):
    """The string literals of a source file, adjacent ones joined."""
    source = path.read_text(encoding="utf-8", errors="replace")
    # Comments would hide or fake literals.
    source = re.sub(r"//[^\n]*", "", source)
    joined, last_end = [], None
    for m in LITERAL.finditer(source):
        value = unescape(m.group(1))
        between = source[last_end:m.start()] if last_end is not None else None
        if between is not None and between.strip() == "" and joined:
            joined[-1] += value
        else:
            joined.append(value)
        last_end = m.end()
    return joined


def write(target, texts):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    count = 0
    for text in texts:
        data = text.encode("utf-8")
        if not data or len(data) > 8192:
            continue
        name = hashlib.sha1(data).hexdigest()[:16]
        (folder / name).write_bytes(data)
        count += 1
    print(f"{target}: {count} seeds")


def main():
    statements = set()
    for path in sorted(TESTS.rglob("*.cpp")):
        for text in literals(path):
            if STATEMENT.match(text):
                statements.add(text.replace("%1", "1").replace("%2", "2"))
    write("sql_object", sorted(statements))

    files = set()
    for path in sorted((TESTS / "common" / "rules").glob("*.cpp")) + sorted((TESTS / "editor").glob("*.cpp")):
        for text in literals(path):
            if "SECTION_KEY" in text.upper():
                files.add(text)
            elif text.count(",") >= 2:
                files.add(HEADER + text)
    write("rules_file", sorted(files))

    texts = set()
    for text in literals(TESTS / "common" / "TextSemanticsTest.cpp"):
        texts.add(text)
    write("text_semantics", sorted(texts))


if __name__ == "__main__":
    main()
