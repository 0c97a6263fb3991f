# The folders of the clone that hold tracked C++ sources, for the source checks' own tests.
import contextlib
import io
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


class ReadsEveryCodeFolder:
    """A source check's own tests of what it reads: set `check` (the loaded script) and `script` (its
    path) on the test case."""

    def test_every_folder_with_code_is_read(self):
        folders = folders_with_code(self.script.parents[1])
        if folders is None:
            self.skipTest("not a clone")
        self.assertTrue(folders)
        self.assertLessEqual(folders, set(self.check.CODE_FOLDERS))

    def test_a_path_that_names_nothing_is_refused(self):
        with tempfile.TemporaryDirectory() as folder, contextlib.redirect_stderr(io.StringIO()) as err:
            self.assertEqual(self.check.main([self.script.name, folder + "/missing"]), 2)
        self.assertIn("no such file or folder", err.getvalue())
