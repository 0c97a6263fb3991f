#!/usr/bin/env python3
# The file-open source check on every shape of an open, removal or rename outside the ways in, and on
# the shapes that open nothing (a name in a comment, a text or an #include, an open handed a
# descriptor, a folder opened as one, a database in memory, an empty picture, an icon of a picture).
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
            ("a name given after", "QFile file;\nfile.setFileName(path);\nfile_->setFileName(path);\n", [2, 3]),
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
            ("settings on a file", "QSettings ini(path, QSettings::IniFormat);\nQSettings{path, f}.value(k);\n"
             "auto s = std::make_unique<QSettings>(path, f);\nauto t = new QSettings(path, f);\n", [1, 2, 3, 4]),
            ("settings of the application's own file", "QSettings settings;\n", [1]),
            ("a temporary file", "QTemporaryFile file(pattern);\nauto t = std::make_unique<QTemporaryFile>();\n",
             [1, 2]),
            ("a database by its file name", "sqlite3_open(name, &db);\nsqlite3_open_v2(uri, &db, flags, nullptr);\n"
             "sqlite3_open16(wide, &db);\nOpenEngineConnection(uri, &db, flags);\n", [1, 2, 3, 4]),
            ("a process's stream to a file", "process.setStandardOutputFile(path);\n"
             "process->setStandardErrorFile(path, QIODevice::Append);\nprocess.setStandardInputFile(path);\n",
             [1, 2, 3]),
            ("a picture saved", "image.save(path);\npixmap->save(path, \"PNG\");\n", [1, 2]),
            ("a picture read", "QPixmap picture(path);\nconst QImage image{path};\nlabel.setPixmap(QPixmap(path));\n"
             "image.load(path);\n", [1, 2, 3, 4]),
            ("open with its flags held apart", "#include <fcntl.h>\nint f(const char* p, int flags) {\n"
             "  return open(p, flags);\n}\n", [3]),
            ("openat with its flags held apart", "#include <fcntl.h>\nint fd = openat(dir, name, flags);\n", [2]),
            ("openat through its namespace", "int fd = ::openat(dir, name, flags, 0600);\n", [1]),
            ("a file removed, renamed or linked by QFile",
             "QFile::remove(path);\nQFile::rename(from, to);\nQFile::link(to, path);\nQFile::moveToTrash(path);\n",
             [1, 2, 3, 4]),
            ("a file removed, renamed or linked by the system",
             "::unlink(name);\n::unlinkat(dir, name, 0);\n::rename(a, b);\n::link(a, b);\n::symlink(a, b);\n"
             "::remove(name);\nstd::rename(a, b);\n", [1, 2, 3, 4, 5, 6, 7]),
            ("unlink and rename without ::", "#include <unistd.h>\n#include <cstdio>\nint f() {\n"
             "  unlink(name);\n  return rename(a, b);\n}\n", [4, 5]),
            ("an icon read from a file", "QIcon icon(path);\nbutton->setIcon(QIcon(path));\nQIcon both{name};\n"
             "icon.addFile(path);\n", [1, 2, 3, 4]),
            ("a database through Qt's SQL", "QSqlDatabase db = QSqlDatabase::addDatabase(driver);\n"
             "db.setDatabaseName(path);\n", [1, 2]),
            ("a file attached in a statement", 'Exec(QStringLiteral("ATTACH DATABASE ?1 AS lib"));\n'
             'Exec("attach \'" + name + "\' as other");\nRun(R"(\n  ATTACH ?1 AS x)");\n', [1, 2, 4]),
            ("a shared block or semaphore by its key",
             "QSystemSemaphore lock(key, 1, QSystemSemaphore::Open);\nQSharedMemory block(key);\n"
             "memory_->setNativeKey(path);\nauto s = std::make_unique<QSystemSemaphore>(key, 1);\n"
             "const key_t k = ::ftok(name, 'Q');\nint id = semget(k, 1, 0);\n", [1, 2, 3, 4, 5, 6]),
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
            ("a look at a name", "if (QFile::exists(path)) QFileInfo(path).isFile();\n"),
            ("a removal through the ways in", "RemoveFile(path, &refusal);\nlist.remove(0);\nname.remove(u'x');\n"),
            ("an icon of a picture, a theme or the program's own", "QIcon icon(QPixmap::fromImage(image));\n"
             "QIcon none;\nconst QIcon themed = QIcon::fromTheme(name);\nQIcon kept(std::move(other));\n"),
            ("a database attached in memory", 'Exec(QStringLiteral("ATTACH DATABASE \':memory:\' AS dbo"));\n'
             "// ATTACH DATABASE ?1 AS lib\n"),
            ("shared blocks and semaphores named only", "class QSharedMemory;\n"
             "std::unique_ptr<QSystemSemaphore> lock_;\nstd::unique_ptr<QSharedMemory> memory_;\n"),
            ("unlink and rename named where the system's are not declared", "rename(item);\nunlink(node);\n"),
            ("values removed from a list", "items.erase(std::remove(items.begin(), items.end(), x), items.end());\n"),
            ("a forward declaration", "class QLockFile;\nclass QFile;\n"),
            ("a stream on standard output", "QTextStream out(stdout);\n"),
            ("a folder opened as one", "int d = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);\n"),
            ("a call named like open", "window.open();\nOpenToRead(path, &refusal);\nreopen(x);\n"),
            ("a mutex", "std::mutex m;\nm.lock();\n"),
            ("the headers", "#include <fstream>\n#include <QSaveFile>\n#include <QTemporaryFile>\n"
             "#include <QSettings>\n#include <sqlite3.h>\n"),
            ("forward declarations", "class QSaveFile;\nclass QTemporaryFile;\nclass QSettings;\n"),
            ("settings handed over", "bool ReadBool(const QSettings& ini, const QString& key);\n"
             "if (ini.status() != QSettings::NoError) {}\n"),
            ("a database in memory", "sqlite3_open_v2(\":memory:\", &db, flags, nullptr);\n"
             "OpenEngineConnection(\":memory:\", &db, flags);\n"),
            ("an empty picture", "QPixmap picture(20, 24);\nQImage image(size, QImage::Format_ARGB32);\n"),
            ("an atomic value loaded", "const unsigned n = seen.load(std::memory_order_acquire);\n"),
            ("a call named open where the system's is not declared",
             "open(state, &window);\nauto object = open(found);\n"),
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
