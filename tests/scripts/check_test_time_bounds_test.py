#!/usr/bin/env python3
# The source check that keeps time bounds in tests at ten seconds or more, on every shape of bound it
# reads and on the shapes that bound no time.
import importlib.machinery
import importlib.util
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import code_folders  # noqa: E402

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-test-time-bounds"
loader = importlib.machinery.SourceFileLoader("check_test_time_bounds", str(SCRIPT))
spec = importlib.util.spec_from_loader("check_test_time_bounds", loader)
check = importlib.util.module_from_spec(spec)
loader.exec_module(check)


def lines(code):
    return [line for line, _ in check.faults_in(code)]


class TestTimeBounds(code_folders.FailsAFaultyFileAndPassesAClean, code_folders.RefusesAPathThatNamesNothing,
                     unittest.TestCase):
    check = check
    script = SCRIPT
    faulty = "EXPECT_LT(took.elapsed(), 1000);\n"
    clean = "EXPECT_LT(took.elapsed(), 10000);\n"
    said = ":1:"

    def test_a_bound_under_ten_seconds_is_found_on_its_line(self):
        cases = [
            ("an elapsed timer", "EXPECT_LT(took.elapsed(), 1000);\n", [1]),
            ("an assertion, on a later line", "int x;\nASSERT_LE(clock.elapsed(), 9999) << \"slow\";\n", [2]),
            ("a name in milliseconds", "EXPECT_LT(ended.afterStopMs, 1000) << \"a second\";\n", [1]),
            ("a variable that took", "EXPECT_LT(took, 5000);\n", [1]),
            ("a difference of moments", "EXPECT_LT(endedAt - stoppedAt, 1000);\n", [1]),
            ("seconds", "EXPECT_LT(ended.seconds, 5);\n", [1]),
            ("seconds as a fraction", "EXPECT_LE(seconds, 9.5);\n", [1]),
            ("a constant of the file", "constexpr double kFaultSeconds = 8;\nEXPECT_LT(ended.seconds, kFaultSeconds);\n",
             [2]),
            ("either constant of a choice",
             "constexpr double kA = 20;\nconstexpr double kB = 8;\nEXPECT_LT(ended.seconds, c.x ? kA : kB);\n", [3]),
            ("the bound first", "EXPECT_GT(1000, took.elapsed());\n", [1]),
            ("a condition", "EXPECT_TRUE(took.elapsed() < 1500);\nASSERT_TRUE(3000 > took);\n", [1, 2]),
            ("a product", "EXPECT_LT(took, 3 * 1000);\n", [1]),
            ("a wait that fails the check", "ASSERT_TRUE(process.waitForFinished(3000));\n", [1]),
            ("a wait with its limit last", "EXPECT_TRUE(AppearsWithin(target, 5000));\n", [1]),
            ("a window wait", "ASSERT_TRUE(screen.WaitForWindows(kTitle, 1, 5000));\n", [1]),
            ("after a character literal", "auto s = u' ' + x;\nEXPECT_LT(took, 1000);\n", [2]),
        ]
        for name, code, expected in cases:
            with self.subTest(name):
                self.assertEqual(lines(code), expected)

    def test_what_bounds_no_time_or_bounds_it_long_enough_is_passed(self):
        cases = [
            ("ten seconds", "EXPECT_LT(took.elapsed(), 10000);\nEXPECT_LT(ended.seconds, 10);\n"),
            ("a constant of ten seconds or more", "constexpr int kLockMs = 150000;\nEXPECT_LT(took, kLockMs);\n"),
            ("a count", "EXPECT_LT(pumps, 1000);\nEXPECT_LE(width, 480);\nEXPECT_LE(rows.size(), 1u);\n"),
            ("a bound from a table's row", "EXPECT_LT(ended.seconds, c.seconds);\n"),
            ("a wait that is no check", "while (!done && !program.waitForFinished(5)) step();\n"),
            ("a wait of nothing", "ASSERT_TRUE(other.tryLock(0));\n"),
            ("a count of windows", "ASSERT_TRUE(screen.WaitForWindows(kTitle, 1));\n"),
            ("a long wait", "ASSERT_TRUE(process.waitForFinished(60000));\nEXPECT_TRUE(sink.WaitUntilSilent(20000));\n"),
            ("a comment and a text", "// EXPECT_LT(took, 1000);\nauto t = \"EXPECT_LT(took, 1000)\";\n"),
            ("a digit separator", "EXPECT_LT(took, 10'000);\n"),
        ]
        for name, code in cases:
            with self.subTest(name):
                self.assertEqual(lines(code), [])



if __name__ == "__main__":
    unittest.main()
