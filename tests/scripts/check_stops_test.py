#!/usr/bin/env python3
# The stop source check on every shape of a wait that no stop ends and of the Esc flag set back by
# hand, and on the shapes that are neither (the waits helper's own waits, a name in a comment or a
# text, a lambda that happens to be called select or sleep).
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

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-stops"
loader = importlib.machinery.SourceFileLoader("check_stops", str(SCRIPT))
spec = importlib.util.spec_from_loader("check_stops", loader)
check = importlib.util.module_from_spec(spec)
loader.exec_module(check)


def wait_lines(code):
    return [line for line, _ in check.waits_in(code)]


class Waits(unittest.TestCase):
    def test_a_wait_that_no_stop_ends_is_found_on_its_line(self):
        cases = [
            ("a Qt sleep", "void f() {\n  QThread::msleep(250);\n  QThread::sleep(1);\n}\n", [2, 3]),
            ("a sleep of the standard library",
             "std::this_thread::sleep_for(std::chrono::milliseconds(10));\n"
             "std::this_thread::sleep_until(t);\n", [1, 2]),
            ("a system sleep with ::", "::usleep(1000);\n::nanosleep(&t, nullptr);\n", [1, 2]),
            ("a plain system sleep where it is declared", "#include <unistd.h>\nvoid f() { sleep(1); }\n", [2]),
            ("a sleep of the engine", "sqlite3_busy_timeout(db, 15000);\nsqlite3_sleep(20);\n", [1, 2]),
            ("an event loop of its own", "QEventLoop loop;\nloop.exec();\n", [1]),
            ("an event loop on the heap", "auto loop = std::make_unique<QEventLoop>();\n", [1]),
            ("a blocking wait of Qt's", "process.waitForFinished(30000);\nsocket->waitForReadyRead();\n",
             [1, 2]),
            ("a wait on a condition", "std::condition_variable wake;\nQWaitCondition ready;\n", [1, 2]),
            ("a wait on a semaphore", "QSemaphore free(3);\n", [1]),
            ("a wait on another thread", "worker.join();\nQThread* t = start();\nt->wait();\n"
             "wake_.wait_for(lock, kLook);\nfuture.wait();\n", [1, 3, 4, 5]),
            ("a poll", "::poll(fds, 1, 500);\ncurl_multi_poll(multi, nullptr, 0, 100, nullptr);\n", [1, 2]),
            ("a plain poll where it is declared", "#include <poll.h>\nint n = poll(fds, 1, -1);\n", [2]),
            ("the helper handed no stop",
             "WaitInEventLoop(250, {});\nWaitInEventLoop(ms, nullptr);\n"
             "SleepUnlessStopped(50, [] { return false; });\nWaitInEventLoop(9, StopTest());\n", [1, 2, 3, 4]),
            ("the helper handed no stop over lines", "WaitInEventLoop(\n    kPollMs,\n    {});\n", [1]),
        ]
        for name, code, lines in cases:
            with self.subTest(name):
                self.assertEqual(wait_lines(code), lines)

    def test_what_waits_through_the_helper_or_not_at_all_is_passed(self):
        cases = [
            ("the helper's waits", "if (!WaitUnlessStopped(state_, kPollMs)) return;\n"
             "SleepUnlessStopped(50, StopSignalCame);\nWaitInEventLoop(ms, [&] { return StopRequested(s); });\n"),
            ("a comment or a text", "// QThread::msleep(250) would hold a stop\n"
             "Log(\"QEventLoop loop; sleep(1)\");\n/* ::poll(fds, 1, 0) */\n"),
            ("an include of the helper's", "#include <QEventLoop>\n#include <thread>\n"),
            ("a lambda called select", "const auto select = [&](int t) -> QString& { return s[t]; };\n"
             "select(5) += u\" AND X\";\n"),
            ("a step called sleep", "void Pause(const SleepStep& sleep) {\n  sleep(1000);\n}\n"),
            ("a forward declaration", "class QEventLoop;\n"),
            ("a join of texts", "const QString all = names.join(u', ');\nQStringList{a, b}.join(sep);\n"),
        ]
        for name, code in cases:
            with self.subTest(name):
                self.assertEqual(wait_lines(code), [])


class CancelResets(unittest.TestCase):
    def test_the_flag_set_back_by_hand_is_found_and_a_reading_is_not(self):
        cases = [
            ("an assignment", "state.Run.CancelFlag = false;\n", [1]),
            ("over a line break", "state.Run.CancelFlag =\n    false;\n", [1]),
            ("in braces or as a number", "s.Run.CancelFlag = {};\nflag.CancelFlag = 0;\n", [1, 2]),
            ("an and-assignment", "state.Run.CancelFlag &= false;\n", [1]),
            ("an exchange", "std::exchange(state.Run.CancelFlag, false);\n", [1]),
            ("the run's flags set back whole", "state.Run = {};\nstate.Run = SharedState::RunState{};\n", [1, 2]),
            ("a reading", "if (state.Run.CancelFlag == false) return;\nconst bool c = state.Run.CancelFlag;\n",
             []),
            ("the flag set", "state.Run.CancelFlag = true;\n", []),
            ("a comment", "// state.Run.CancelFlag = false;\n", []),
        ]
        for name, code, lines in cases:
            with self.subTest(name):
                self.assertEqual(check.cancel_resets_in(code), lines)


class WholeCheck(code_folders.FailsAFaultyFileAndPassesAClean, unittest.TestCase):
    check = check
    script = SCRIPT
    faulty = "void f() {\n  QThread::msleep(1000);\n}\n"
    clean = "void f(SharedState& s) {\n  WaitUnlessStopped(s, 1000);\n}\n"
    said = ":2: a sleep of the thread"

    def test_a_path_that_names_nothing_fails_the_check(self):
        with tempfile.TemporaryDirectory() as folder, contextlib.redirect_stdout(io.StringIO()) as out:
            self.assertEqual(check.main([SCRIPT.name, folder + "/missing"]), 1)
        self.assertIn("no such file or folder", out.getvalue())

    def test_every_listed_exception_names_a_file(self):
        checkout = SCRIPT.parents[1]
        for listed in list(check.WAIT_EXCEPTIONS) + list(check.CANCEL_EXCEPTIONS):
            with self.subTest(listed):
                self.assertTrue((checkout / listed).is_file())


if __name__ == "__main__":
    unittest.main()
