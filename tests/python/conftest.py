# The package from the build tree, the program beside it, and the state of a new user taken
# before any test changes it.
import os
import pathlib
import subprocess

import pytest

import qor

FRESH = pathlib.Path(os.environ.get("TMPDIR", "/tmp")) / f"qor-fresh-{os.getpid()}.img"
qor.save_image(FRESH)


@pytest.fixture(scope="session")
def program():
    path = os.environ.get("QOR_PROGRAM")
    if not path:
        pytest.skip("QOR_PROGRAM (the built program) not given")
    return pathlib.Path(path).resolve()


@pytest.fixture(scope="session")
def source():
    return pathlib.Path(os.environ.get("QOR_SOURCE", pathlib.Path(__file__).parents[2])).resolve()


@pytest.fixture
def fresh():
    """Each test starts from the state of a new user."""
    qor.load_image(FRESH)
    yield
    qor.load_image(FRESH)


def batch(program, directory, name, statements, image=None, res=None):
    """Runs the program in batch mode on NAME.img (image, else the one there) and the
    statements; returns the exit status."""
    directory = pathlib.Path(directory)
    if image is not None:
        (directory / f"{name}.img").write_bytes(pathlib.Path(image).read_bytes())
    (directory / f"{name}.get").write_text(statements)
    args = [str(program), "-s-1"] + ([f"-o{res}"] if res else []) + [name]
    return subprocess.run(args, cwd=directory, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          timeout=600).returncode


def datalines(path):
    return [l.rstrip("\n") for l in open(path) if l.strip() and not l.startswith("#")]


def pytest_sessionfinish(session, exitstatus):
    FRESH.unlink(missing_ok=True)
