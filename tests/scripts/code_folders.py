# The folders of the clone that hold tracked C++ sources, for the source checks' own tests.
import subprocess


def folders_with_code(top):
    """The top-level folders holding a tracked .cpp or .h file; None when top is not a clone."""
    try:
        listed = subprocess.run(["git", "-C", str(top), "ls-files", "*.cpp", "*.h"], capture_output=True,
                                text=True, check=True).stdout.split()
    except (OSError, subprocess.CalledProcessError):
        return None
    return {path.split("/")[0] for path in listed if "/" in path}
