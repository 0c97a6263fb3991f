#!/usr/bin/env python3
# The file-open source check on every shape of an open outside the ways in, and on the shapes that
# open nothing (a name in a comment or a text, an open handed a descriptor, a folder opened as one).
import importlib.machinery
import importlib.util
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-file-opens"
loader = importlib.machinery.SourceFileLoader("check_file_opens", str(SCRIPT))
spec = importlib.util.spec_from_loader("check_file_opens", loader)
check = importlib.util.module_from_spec(spec)
loader.exec_module(check)


def lines_found(code):
    return [line for line, _ in check.faults_in(code)]


class FileOpens(unittest.TestCase):
    def test_opens_are_found_on_their_line(self):
        cases = [
            ("a QFile opened by its name", 'void f() {\n  QFile file(path);\n  file.open(QIODevice::ReadOnly);\n}\n',
             [2, 3]),
            ("a braced QFile", "QFile file{path};\n", [1]),
            ("a QFile made for the moment", "const bool ok = QFile(path).open(QFile::ReadOnly);\n", [1]),
            ("a QFile made on the heap", "auto f = std::make_unique<QFile>(path);\nauto g = new QFile(path);\n",
             [1, 2]),
            ("a name given after", "QFile file;\nfile.setFileName(path);\n", [2]),
            ("a pointer opened", "file_->open(QIODevice::WriteOnly | QIODevice::Append);\n", [1]),
            ("a QSaveFile", "QSaveFile save(path);\n", [1]),
            ("a QLockFile taken with a wait", "QLockFile lock(path);\nif (lock.tryLock(100)) {}\n", [2]),
            ("a QLockFile taken for good", "QLockFile lock(path);\nlock.lock();\n", [2]),
            ("a QLockFile taken through a pointer", "lock_->tryLock(0);\n", [1]),
            ("::open", "const int fd = ::open(name, O_RDONLY | O_CLOEXEC);\n", [1]),
            ("open without ::", "int fd = open(name.constData(), O_RDWR);\n", [1]),
            ("open split over lines", "int fd = ::open(\n    name,\n    O_WRONLY);\n", [1]),
            ("openat", "int fd = ::openat(dir, name, O_RDONLY);\n", [1]),
            ("fopen", "FILE* f = fopen(name, \"r\");\nstd::FILE* g = std::fopen(name, \"w\");\n", [1, 2]),
            ("streams", "std::ifstream in(name);\nstd::ofstream out(name);\nstd::fstream both(name);\n",
             [1, 2, 3]),
            ("a temporary file made by hand", "int fd = mkstemp(name.data());\n", [1]),
            ("a copy", "QFile::copy(from, to);\n", [1]),
        ]
        for name, code, lines in cases:
            with self.subTest(name):
                self.assertEqual(lines_found(code), lines)

    def test_what_opens_nothing_is_passed(self):
        cases = [
            ("a comment", "// QFile file(path); fopen(name); ::open(name, O_RDONLY)\n/* QSaveFile */\n"),
            ("a text", 'Say(QStringLiteral("QFile file(path) fopen(x) ::open(p, O_RDONLY) ifstream"));\n'),
            ("a raw text", 'auto t = R"(QSaveFile s(p); lock.tryLock(1);)";\n'),
            ("a descriptor handed to a QFile", "QFile file;\nfile.open(opened.Fd(), QIODevice::ReadOnly);\n"),
            ("a name only encoded", "const QByteArray name = QFile::encodeName(path);\n"),
            ("a look at a name", "if (QFile::exists(path)) QFile::remove(path);\n"),
            ("a forward declaration", "class QLockFile;\nclass QFile;\n"),
            ("a stream on standard output", "QTextStream out(stdout);\n"),
            ("a folder opened as one", "int d = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);\n"),
            ("a call named like open", "window.open();\nOpenToRead(path, &refusal);\nreopen(x);\n"),
            ("a mutex", "std::mutex m;\nm.lock();\n"),
        ]
        for name, code in cases:
            with self.subTest(name):
                self.assertEqual(lines_found(code), [])

    def test_the_command_fails_on_a_fault_and_a_path_that_names_nothing(self):
        with tempfile.TemporaryDirectory() as folder:
            bad = pathlib.Path(folder) / "Bad.cpp"
            bad.write_text("void f() { QSaveFile s(p); }\n")
            good = pathlib.Path(folder) / "Good.cpp"
            good.write_text("void f() {}\n")
            for paths, code in [([good], 0), ([bad], 1), ([pathlib.Path(folder) / "none"], 1)]:
                ran = subprocess.run([sys.executable, str(SCRIPT)] + [str(p) for p in paths],
                                     capture_output=True, text=True)
                self.assertEqual(ran.returncode, code, ran.stdout)
            self.assertIn("Bad.cpp:1: a QSaveFile", subprocess.run(
                [sys.executable, str(SCRIPT), str(bad)], capture_output=True, text=True).stdout)


if __name__ == "__main__":
    unittest.main()
