#!/usr/bin/env python3
# The source check that keeps the machine's devices out of the tests, on every shape of text that can
# name one and on the shapes that name none.
import importlib.machinery
import importlib.util
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import code_folders  # noqa: E402

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-test-devices"
loader = importlib.machinery.SourceFileLoader("check_test_devices", str(SCRIPT))
spec = importlib.util.spec_from_loader("check_test_devices", loader)
check = importlib.util.module_from_spec(spec)
loader.exec_module(check)


class TestDevices(code_folders.FailsAFaultyFileAndPassesAClean, code_folders.RefusesAPathThatNamesNothing,
                  unittest.TestCase):
    check = check
    script = SCRIPT
    faulty = 'auto d = QStringLiteral("/dev/null");\n'
    clean = 'auto d = QStringLiteral("/null");\n'
    said = ":1:"

    def test_a_device_is_found_on_its_line(self):
        cases = [
            ("a Qt literal", 'QFile::link(QStringLiteral("/dev/null"), p);\n', [1]),
            ("a Latin-1 text", 'const auto d = QLatin1String("/dev/zero");\n', [1]),
            ("a plain text on a later line", 'int x;\nconst char* d = "/dev/full";\n', [2]),
            ("a prefixed text", 'auto d = u"/dev/null";\nauto e = u8"/dev/zero";\nauto f = L"/dev/full";\n',
             [1, 2, 3]),
            ("a raw text", 'auto d = R"(/dev/null)";\n', [1]),
            ("a raw text with a delimiter", 'auto d = R"x(/dev/zero)x";\n', [1]),
            ("a shell command", 'sh("exec 9<>\\"$0\\" >/dev/null 2>&1");\n', [1]),
            ("a shell command in a raw text", 'auto c = R"(flock 9 && cat <"$0" >/dev/null)";\n', [1]),
            ("an expected message", 'EXPECT_EQ(what, "is a link to /dev/null");\n', [1]),
            ("a device of another name", 'auto d = "/dev/shm/block";\nauto e = "/dev/sda";\n', [1, 2]),
            ("a text built from a device folder", 'auto d = QStringLiteral("/dev") + u\'/\' + name;\n', [1]),
            ("after an escaped quote", 'auto d = "say \\"/dev/null\\"";\n', [1]),
            ("after a character literal", "auto c = '\"'; auto d = \"/dev/null\";\n", [1]),
        ]
        for name, code, lines in cases:
            with self.subTest(name):
                self.assertEqual(check.faults_in(code), lines)

    def test_what_names_no_device_is_passed(self):
        cases = [
            ("a comment", "// a link to /dev/null\n/* /dev/zero */\nint x;\n"),
            ("a folder named dev", 'auto d = QStringLiteral("/home/dev/null");\nauto e = "tests/dev/x";\n'),
            ("a node of the test's own", 'test::MakeDeviceNode(dir + QStringLiteral("/null"));\n'),
            ("a word that starts alike", 'auto d = "/device";\nauto e = "/devices/null";\n'),
            ("a character literal", "char c = '/';\n"),
        ]
        for name, code in cases:
            with self.subTest(name):
                self.assertEqual(check.faults_in(code), [])



if __name__ == "__main__":
    unittest.main()
