# What the source checks' own tests share: the folders of the clone that hold tracked C++ sources, and
# the tests of a check's run over files.
import contextlib
import io
import pathlib
import subprocess
import tempfile


def folders_with_code(top):
    """The top-level folders holding a tracked .cpp or .h file; None when top is not a clone."""
    try:
        listed = subprocess.run(["git", "-C", str(top), "ls-files", "*.cpp", "*.h"], capture_output=True,
                                text=True, check=True).stdout.split()
    except (OSError, subprocess.CalledProcessError):
        return None
    return {path.split("/")[0] for path in listed if "/" in path}


class RefusesAPathThatNamesNothing:
    """A source check given a path where nothing is: set `check` (the loaded script) and `script` (its
    path) on the test case."""

    def test_a_path_that_names_nothing_is_refused(self):
        with tempfile.TemporaryDirectory() as folder, contextlib.redirect_stderr(io.StringIO()) as err:
            self.assertEqual(self.check.main([self.script.name, folder + "/missing"]), 2)
        self.assertIn("no such file or folder", err.getvalue())


class FailsAFaultyFileAndPassesAClean:
    """A source check run on files: set `check`, `script`, `faulty` and `clean` (a file's text each)
    and `said` (what it prints after the faulty file's name and the fault's line, `:2:` say)."""

    def test_a_faulty_file_fails_the_check_and_a_clean_one_passes(self):
        with tempfile.TemporaryDirectory() as folder:
            bad = pathlib.Path(folder) / "BadTest.cpp"
            good = pathlib.Path(folder) / "GoodTest.cpp"
            bad.write_text(self.faulty)
            good.write_text(self.clean)
            with contextlib.redirect_stdout(io.StringIO()) as out:
                self.assertEqual(self.check.main([self.script.name, str(bad)]), 1)
            self.assertIn("BadTest.cpp" + self.said, out.getvalue())
            with contextlib.redirect_stdout(io.StringIO()):
                self.assertEqual(self.check.main([self.script.name, str(good)]), 0)


class ReadsEveryCodeFolder(RefusesAPathThatNamesNothing):
    """A source check's own tests of what it reads: set `check` (the loaded script) and `script` (its
    path) on the test case."""

    def test_every_folder_with_code_is_read(self):
        folders = folders_with_code(self.script.parents[1])
        if folders is None:
            self.skipTest("not a clone")
        self.assertTrue(folders)
        self.assertLessEqual(folders, set(self.check.CODE_FOLDERS))
