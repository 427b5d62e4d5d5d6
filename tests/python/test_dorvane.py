"""The Python module as scripts use it, run against the package that cmake --install put into
a prefix (the ctest test python_module_tests sets PYTHONPATH at it and nothing else)."""

from __future__ import annotations

import json
import math
import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import textwrap
import threading
import time

import pytest

import dorvane

SOURCE_DIR = pathlib.Path(
    os.environ.get("DORVANE_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2])
)
PACKAGE_DIR = pathlib.Path(dorvane.__file__).parent


@pytest.fixture
def project(tmp_path: pathlib.Path, monkeypatch: pytest.MonkeyPatch) -> pathlib.Path:
    """The demo's project as the current directory: the parent proj/index.lst with numbered
    versions beside it, own/one.txt found in its own directory, and proj/sub/two.txt found
    only by the walk below the parent."""
    for name in [
        "proj/index.lst",
        "proj/table.dat.1",
        "proj/table.dat.3",
        "proj/other.dat",
        "proj/sub/two.txt",
        "own/one.txt",
    ]:
        (tmp_path / name).parent.mkdir(parents=True, exist_ok=True)
        (tmp_path / name).write_text(name + "\n")
    monkeypatch.chdir(tmp_path)
    return tmp_path


def rows(*table: tuple) -> list:
    """pytest's parameters, each named by its row's first value."""
    return [pytest.param(*row, id=row[0]) for row in table]


def run_python(code: str, cwd: pathlib.Path, **environment: str | None) -> str:
    """Runs code in a fresh interpreter with this one's environment changed by environment
    (None removes a variable); returns its output, failing on a non-zero exit."""
    env = dict(os.environ)
    for name, value in environment.items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    run = subprocess.run(
        [sys.executable, "-c", code], cwd=cwd, env=env, capture_output=True, text=True
    )
    assert run.returncode == 0, run.stderr
    return run.stdout


def test_the_readmes_python_use_prints_what_its_comments_say(tmp_path: pathlib.Path) -> None:
    readme = (SOURCE_DIR / "README.md").read_text(encoding="utf-8")
    blocks = re.findall(r"^```python\n(.*?)^```", readme, re.S | re.M)
    uses = [block for block in blocks if "import dorvane\n" in block]
    assert len(uses) == 1, "the README shows one use of the module"
    code = uses[0]
    printing = [line.split("  # ", 1) for line in code.splitlines() if "  # " in line]
    expected = [comment for statement, comment in printing if statement.strip()]
    assert expected, "each printing line ends in a comment with what it prints"
    # An empty folder: the use brings what it needs, and leaves nothing behind.
    assert run_python(code, tmp_path).splitlines() == expected
    assert list(tmp_path.iterdir()) == []


def test_the_library_installed_beside_the_package_comes_first(tmp_path: pathlib.Path) -> None:
    # Written by cmake --install; pip and the Debian package install none.
    _installed = pytest.importorskip("dorvane._installed", reason="no library installed beside")

    installed = os.path.normpath(PACKAGE_DIR / _installed.LIBRARY)
    assert pathlib.Path(installed).is_file()
    assert pathlib.Path(dorvane._library.path) == pathlib.Path(installed)
    # Another library named by the environment, or one the loader would find, is ignored.
    loaded = run_python(
        "import dorvane; print(dorvane._library.path)",
        tmp_path,
        DORVANE_LIBRARY=str(tmp_path / "libOther.so"),
        LD_LIBRARY_PATH=str(tmp_path),
    )
    assert loaded.strip() == installed


def test_without_an_installed_library_the_environment_names_it(tmp_path: pathlib.Path) -> None:
    # A copy of the package without _installed.py, as in the source tree.
    shutil.copytree(
        PACKAGE_DIR,
        tmp_path / "dorvane",
        ignore=shutil.ignore_patterns("_installed.py", "__pycache__"),
    )
    code = "import dorvane; print(dorvane._library.path, dorvane.version())"
    library = dorvane._library.path
    loaded = run_python(code, tmp_path, PYTHONPATH=str(tmp_path), DORVANE_LIBRARY=library)
    assert loaded.split() == [library, dorvane.version()]

    missing = str(tmp_path / "missing" / "libDorvane.so.1")
    env = dict(os.environ, PYTHONPATH=str(tmp_path), DORVANE_LIBRARY=missing)
    run = subprocess.run(
        [sys.executable, "-c", code], cwd=tmp_path, env=env, capture_output=True, text=True
    )
    assert run.returncode != 0
    assert "ImportError" in run.stderr and "DORVANE_LIBRARY" in run.stderr


def test_version_is_the_packages() -> None:
    assert re.fullmatch(r"\d+\.\d+\.\d+", dorvane.version())
    assert dorvane.version() == dorvane.__version__


@pytest.mark.parametrize(
    "row, path, parent, expected",
    rows(
        ("str in, str out", "old/data/table.dat", "proj/index.lst", "proj/table.dat.3"),
        ("bytes in, bytes out", b"old/data/table.dat", "proj/index.lst", b"proj/table.dat.3"),
        ("path-like", pathlib.Path("old/data/table.dat"), "proj/index.lst", "proj/table.dat.3"),
        ("a bytes parent", "x/OTHER.DAT", b"proj/index.lst", "proj/other.dat"),
        ("found only below the parent", "own/two.txt", "proj/index.lst", "proj/sub/two.txt"),
        ("in its own directory", "own/one.txt", None, "own/one.txt"),
        ("not found", "old/gone.txt", "proj/index.lst", None),
        ("without parent", "old/data/table.dat", None, None),
        ("the empty path", "", "proj/index.lst", None),
        ("the empty path, bytes", b"", "proj/index.lst", None),
    ),
)
def test_resolve(project: pathlib.Path, row: str, path, parent, expected) -> None:
    assert dorvane.Resolver(parent=parent).resolve(path) == expected, row


@pytest.mark.parametrize(
    "row, path, parent, base, expected",
    rows(
        ("below the base", "gone/two.txt", None, "proj", "proj/sub/two.txt"),
        ("the base itself, its separator given", "gone/other.dat", None, "proj/", "proj/other.dat"),
        ("bytes base", b"gone/two.txt", None, b"proj", b"proj/sub/two.txt"),
        ("the base instead of the parent's tree", "x/two.txt", "proj/index.lst", "own", None),
        ("no base: the parent's tree", "x/two.txt", "proj/index.lst", None, "proj/sub/two.txt"),
    ),
)
def test_resolve_with_a_base(project: pathlib.Path, row: str, path, parent, base, expected) -> None:
    assert dorvane.Resolver(parent=parent, base=base).resolve(path) == expected, row


def test_the_current_directory_can_be_left_out(project: pathlib.Path) -> None:
    # The project is the current directory: a one.txt there answers a stale path.
    assert dorvane.Resolver(parent="proj/index.lst").resolve("x/one.txt") is None
    (project / "one.txt").write_text("here\n")
    assert dorvane.Resolver(parent="proj/index.lst").resolve("x/one.txt") == str(project / "one.txt")
    left_out = dorvane.Resolver(parent="proj/index.lst", use_current_directory=False)
    assert left_out.resolve("x/one.txt") is None
    assert left_out.resolve_many(["x/one.txt", "old/data/table.dat"]) == [None, "proj/table.dat.3"]
    with pytest.raises(TypeError):
        dorvane.Resolver(use_current_directory=1)


@pytest.mark.parametrize(
    "row, path, extensions, expected",
    rows(
        ("none: only the own name", "gone/two.wav", None, None),
        ("the name with another extension", "gone/two.wav", ["mp3", ".txt"], "proj/sub/two.txt"),
        ("bytes path, bytes answer", b"gone/two.wav", ["txt"], b"proj/sub/two.txt"),
        ("the own name comes first", "gone/other.dat", ["txt"], "proj/other.dat"),
    ),
)
def test_try_extensions(project: pathlib.Path, row: str, path, extensions, expected) -> None:
    resolver = dorvane.Resolver(base="proj", try_extensions=extensions)
    assert resolver.resolve(path) == expected, row


def test_names_round_trip_through_the_file_system_encoding(project: pathlib.Path) -> None:
    # A UTF-8 name, and a name that is no UTF-8 at all, which str carries as surrogates.
    for name in [b"caf\xc3\xa9.txt", b"raw\xff.txt"]:
        (project / "proj").joinpath(os.fsdecode(name + b".2")).write_text("x")
        resolver = dorvane.Resolver(parent="proj/index.lst")
        assert resolver.resolve(b"old/" + name) == b"proj/" + name + b".2"
        assert resolver.resolve("old/" + os.fsdecode(name)) == "proj/" + os.fsdecode(name + b".2")


def test_resolve_many_answers_in_order_each_of_its_paths_type(project: pathlib.Path) -> None:
    resolver = dorvane.Resolver(parent="proj/index.lst")
    paths = ["old/data/table.dat", b"own/two.txt", "old/gone.txt", "", "old/data/table.dat"]
    assert resolver.resolve_many(paths) == [
        "proj/table.dat.3",
        b"proj/sub/two.txt",
        None,
        None,
        "proj/table.dat.3",
    ]
    assert resolver.resolve_many(iter(paths[:2])) == ["proj/table.dat.3", b"proj/sub/two.txt"]
    assert resolver.resolve_many([]) == []
    # Readers listing ahead change no answer.
    for readers in (0, 1, 2, 8, "auto"):
        ahead = dorvane.Resolver(parent="proj/index.lst", readers=readers)
        assert ahead.resolve_many(paths) == resolver.resolve_many(paths), readers


def test_candidates_come_in_the_order_of_the_places_each_directory_once(
    project: pathlib.Path,
) -> None:
    # own/ is also the current directory: it answers at place 1 and not again at place 3.
    for name in ["own/table.dat.2", "proj/sub/table.dat", "proj/sub/deeper/TABLE.DAT.7"]:
        (project / name).parent.mkdir(parents=True, exist_ok=True)
        (project / name).write_text(name + "\n")
    os.chdir(project / "own")
    resolver = dorvane.Resolver(parent=project / "proj/index.lst")
    expected = [
        str(project / "own/table.dat.2"),
        str(project / "proj/table.dat.3"),
        str(project / "proj/sub/table.dat"),
        str(project / "proj/sub/deeper/TABLE.DAT.7"),
    ]
    request = str(project / "own/table.dat")
    assert resolver.candidates(request) == expected
    assert resolver.candidates(request)[0] == resolver.resolve(request)
    assert resolver.candidates(os.fsencode(request)) == [os.fsencode(path) for path in expected]
    assert resolver.candidates_many([request, "gone.txt", "", request]) == [
        expected,
        [],
        [],
        expected,
    ]
    assert resolver.candidates_many([]) == []


def test_closest_takes_the_file_whose_folder_keeps_the_paths_names(
    tmp_path: pathlib.Path, monkeypatch: pytest.MonkeyPatch
) -> None:
    monkeypatch.chdir(tmp_path)  # no README of the current directory in the way
    for name in ["Music/A/Abba/Gold/cover.jpg", "Music/B/Beck/Gold/cover.jpg", "Music/README.md"]:
        (tmp_path / name).parent.mkdir(parents=True, exist_ok=True)
        (tmp_path / name).write_text(name + "\n")
    request = str(tmp_path / "Old/Beck/Gold/cover.jpg")
    closest = dorvane.Resolver(base=tmp_path / "Music", choice="closest")
    assert closest.resolve(request) == str(tmp_path / "Music/B/Beck/Gold/cover.jpg")
    assert closest.candidates(request) == [
        str(tmp_path / "Music/B/Beck/Gold/cover.jpg"),
        str(tmp_path / "Music/A/Abba/Gold/cover.jpg"),
    ]
    # Only NAME.DIGITS is a version of NAME under closest; first reads any extension.
    readme = str(tmp_path / "Old/README")
    assert closest.resolve(readme) is None
    first = dorvane.Resolver(base=tmp_path / "Music", choice="first")
    assert first.resolve(readme) == str(tmp_path / "Music/README.md")


def test_a_stopped_search_for_candidates_carries_those_found_first(
    project: pathlib.Path,
) -> None:
    resolver = dorvane.Resolver(
        parent="proj/index.lst", progress=lambda directories, *_: directories == 2
    )
    with pytest.raises(dorvane.SearchStopped) as stopped:
        resolver.candidates_many(["own/one.txt", "own/table.dat"])
    # own/ answered the first path, proj/ the second, before the walk below proj/.
    assert stopped.value.answers == [["own/one.txt"], ["proj/table.dat.3"]]
    assert stopped.value.stopped == [0, 1]


def test_the_answers_the_library_keeps_are_freed_with_what_holds_them(
    project: pathlib.Path, monkeypatch: pytest.MonkeyPatch
) -> None:
    library = dorvane._library.library
    freed = []
    free = library.dorvane_answers_free

    def count_free(answers: int) -> None:
        freed.append(answers)
        free(answers)

    monkeypatch.setattr(library, "dorvane_answers_free", count_free)
    paths = ["own/one.txt", "own/two.txt"]
    resolver = dorvane.Resolver(parent="proj/index.lst")
    assert resolver.resolve_many(paths) == ["own/one.txt", "proj/sub/two.txt"]
    assert len(freed) == 1, "freed once the answers are read"
    assert resolver.resolve_many([]) == [] and len(freed) == 2

    stopping = dorvane.Resolver(parent="proj/index.lst", progress=lambda *_: True)
    with pytest.raises(dorvane.SearchStopped) as stopped:
        stopping.resolve_many(paths)
    assert len(freed) == 2, "kept while the exception may still be read"
    assert stopped.value.stopped == [1] and stopped.value.answers == ["own/one.txt", None]
    assert stopped.value.answers == ["own/one.txt", None], "read again"
    del stopped
    assert len(freed) == 3, "freed with the exception"

    assert resolver.candidates_many(paths) == [["own/one.txt"], ["proj/sub/two.txt"]]
    assert len(freed) == 4, "candidates too"
    with pytest.raises(dorvane.SearchStopped) as stopped:
        stopping.candidates_many(paths)
    assert stopped.value.answers == [["own/one.txt"], []] and stopped.value.stopped == [0, 1]
    assert len(freed) == 4
    del stopped
    assert len(freed) == 5


def test_a_time_limit_stops_after_the_first_directory(project: pathlib.Path) -> None:
    # The progress callable takes longer than the limit and never stops by itself, so the
    # limit ends the search after the first directory, own/, which answers own/one.txt.
    calls = []

    def slow(*counts: int) -> bool:
        calls.append(counts)
        time.sleep(0.03)
        return False

    resolver = dorvane.Resolver(parent="proj/index.lst", time_limit=0.001, progress=slow)
    with pytest.raises(dorvane.SearchStopped) as stopped:
        resolver.resolve_many(["own/one.txt", "own/two.txt"])
    assert stopped.value.answers == ["own/one.txt", None]
    assert stopped.value.stopped == [1]
    assert calls == [(1, 1, 2)]
    with pytest.raises(dorvane.SearchStopped) as stopped:
        resolver.resolve("own/two.txt")
    assert stopped.value.answers is None and stopped.value.stopped == [0]


@pytest.mark.parametrize("time_limit", [None, 5, 2.5, 1e30, math.inf])
def test_limits_that_do_not_stop(project: pathlib.Path, time_limit) -> None:
    resolver = dorvane.Resolver(parent="proj/index.lst", time_limit=time_limit)
    assert resolver.resolve_many(["own/one.txt", "own/two.txt"]) == [
        "own/one.txt",
        "proj/sub/two.txt",
    ]


def test_a_progress_callable_that_returns_true_stops(project: pathlib.Path) -> None:
    calls = []

    def stop(directories: int, settled: int, total: int) -> bool:
        calls.append((directories, settled, total))
        return True

    resolver = dorvane.Resolver(parent="proj/index.lst", progress=stop)
    with pytest.raises(dorvane.SearchStopped) as stopped:
        resolver.resolve_many(["own/one.txt", b"own/two.txt"])
    assert stopped.value.answers == ["own/one.txt", None]
    assert stopped.value.stopped == [1]
    assert calls == [(1, 1, 2)]


def test_what_the_progress_callable_raises_stops_the_search_and_is_raised(
    project: pathlib.Path, monkeypatch: pytest.MonkeyPatch
) -> None:
    # The library's own progress calls, one for each directory it lists, are counted too:
    # the callable is asked no more once it raised, but the search must not go on either.
    asked = []
    report = dorvane._ProgressBridge._report

    def counted(self: dorvane._ProgressBridge, *arguments: object) -> int:
        asked.append(arguments)
        return report(self, *arguments)

    monkeypatch.setattr(dorvane._ProgressBridge, "_report", counted)
    calls = []
    error = KeyError("from the callable")

    def fails_once(*counts: int) -> bool:
        calls.append(counts)
        if len(calls) == 1:
            raise error
        return False

    resolver = dorvane.Resolver(parent="proj/index.lst", progress=fails_once)
    with pytest.raises(KeyError) as raised:
        resolver.resolve_many(["own/one.txt", "own/two.txt"])
    assert raised.value is error
    assert len(calls) == 1, "the search stopped at once"
    assert len(asked) == 1, "no directory was listed after own/"
    # Raised once only: the next call runs to its end.
    assert resolver.resolve("own/two.txt") == "proj/sub/two.txt"


def test_a_resolver_shared_by_threads_answers_each_as_alone(project: pathlib.Path) -> None:
    resolver = dorvane.Resolver(parent="proj/index.lst", progress=lambda *counts: False)
    paths = ["old/data/table.dat", "own/two.txt", "old/gone.txt", b"own/one.txt"]
    expected = resolver.resolve_many(paths)
    results = []

    def work() -> None:
        results.append([resolver.resolve_many(paths) for _ in range(20)])

    threads = [threading.Thread(target=work) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == [[expected] * 20] * 4


@pytest.mark.parametrize(
    "row, call, error",
    rows(
        ("a limit of 0", lambda: dorvane.Resolver(time_limit=0), ValueError),
        ("a negative limit", lambda: dorvane.Resolver(time_limit=-1.0), ValueError),
        ("a limit that is no number", lambda: dorvane.Resolver(time_limit=math.nan), ValueError),
        ("a limit of the wrong type", lambda: dorvane.Resolver(time_limit=[1]), TypeError),
        ("progress not callable", lambda: dorvane.Resolver(progress=42), TypeError),
        ("a parent with a null byte", lambda: dorvane.Resolver(parent="a\0b"), ValueError),
        ("a path with a null byte", lambda: dorvane.Resolver().resolve(b"a\0b"), ValueError),
        ("a path of the wrong type", lambda: dorvane.Resolver().resolve(42), TypeError),
        ("None among paths", lambda: dorvane.Resolver().resolve_many(["a", None]), TypeError),
        ("one str for many paths", lambda: dorvane.Resolver().resolve_many("abc"), TypeError),
        ("one bytes for many paths", lambda: dorvane.Resolver().resolve_many(b"abc"), TypeError),
        (
            "one path-like for many paths",
            lambda: dorvane.Resolver().resolve_many(pathlib.Path("abc")),
            TypeError,
        ),
        ("no iterable for many paths", lambda: dorvane.Resolver().resolve_many(42), TypeError),
        ("a limit in text", lambda: dorvane.Resolver(time_limit="5"), TypeError),
        ("a limit in bytes", lambda: dorvane.Resolver(time_limit=b"5"), TypeError),
        ("a limit of True", lambda: dorvane.Resolver(time_limit=True), TypeError),
        ("a bytearray path", lambda: dorvane.Resolver().resolve(bytearray(b"a")), TypeError),
        ("readers in text", lambda: dorvane.Resolver(readers="4"), TypeError),
        ("readers neither a number nor auto", lambda: dorvane.Resolver(readers="AUTO"), TypeError),
        ("readers auto in bytes", lambda: dorvane.Resolver(readers=b"auto"), TypeError),
        ("readers as a float", lambda: dorvane.Resolver(readers=2.0), TypeError),
        ("negative readers", lambda: dorvane.Resolver(readers=-1), ValueError),
        ("an unknown choice", lambda: dorvane.Resolver(choice="nearest"), ValueError),
        ("a choice that is no text", lambda: dorvane.Resolver(choice=1), TypeError),
        ("readers as a bool", lambda: dorvane.Resolver(readers=True), TypeError),
        ("one str for extensions", lambda: dorvane.Resolver(try_extensions="flac"), TypeError),
        ("bytes among extensions", lambda: dorvane.Resolver(try_extensions=[b"flac"]), TypeError),
        ("an empty extension", lambda: dorvane.Resolver(try_extensions=["."]), ValueError),
        ("a separator in one", lambda: dorvane.Resolver(try_extensions=["a/b"]), ValueError),
    ),
)
def test_bad_arguments_are_refused(row: str, call, error) -> None:
    with pytest.raises(error):
        call()


def test_a_closed_resolver_refuses_to_resolve(project: pathlib.Path) -> None:
    with dorvane.Resolver(parent="proj/index.lst") as resolver:
        assert resolver.resolve("table.dat") == "proj/table.dat.3"
    with pytest.raises(ValueError):
        resolver.resolve("table.dat")
    resolver.close()  # again: nothing happens


def test_ctrl_c_in_a_progress_callable_raises_keyboard_interrupt_with_the_answers(
    project: pathlib.Path,
) -> None:
    calls = []

    def interrupted(*counts: int) -> bool:
        calls.append(counts)
        signal.raise_signal(signal.SIGINT)
        return False  # the search stops all the same

    resolver = dorvane.Resolver(parent="proj/index.lst", progress=interrupted)
    with pytest.raises(KeyboardInterrupt) as raised:
        resolver.resolve_many(["own/one.txt", "own/two.txt"])
    assert isinstance(raised.value, dorvane.SearchInterrupted)
    assert raised.value.answers == ["own/one.txt", None]
    assert raised.value.stopped == [1]
    assert calls == [(1, 1, 2)], "the search stopped at the next directory"
    assert signal.getsignal(signal.SIGINT) is signal.default_int_handler

    with pytest.raises(dorvane.SearchInterrupted) as raised:
        resolver.resolve("own/two.txt")
    assert raised.value.answers == [None] and raised.value.stopped == [0]


@pytest.mark.parametrize(
    "row, call, answers",
    rows(
        (
            "resolve_many",
            lambda r: r.resolve_many(["own/one.txt", "own/two.txt"]),
            ["own/one.txt", None],
        ),
        ("resolve", lambda r: r.resolve("own/two.txt"), [None]),
        ("candidates_many", lambda r: r.candidates_many(["own/one.txt"]), [["own/one.txt"]]),
    ),
)
def test_ctrl_c_wins_over_what_the_progress_callable_raises(
    project: pathlib.Path, row: str, call, answers
) -> None:
    # Both stop the search at the same call: the user asked to stop, so the call raises
    # SearchInterrupted with what was found.
    def interrupted_and_failing(*counts: int) -> bool:
        signal.raise_signal(signal.SIGINT)
        raise ValueError("from the callable")

    resolver = dorvane.Resolver(parent="proj/index.lst", progress=interrupted_and_failing)
    with pytest.raises(dorvane.SearchInterrupted) as raised:
        call(resolver)
    assert raised.value.answers == answers, row


def test_ctrl_c_that_the_program_ignores_changes_nothing(project: pathlib.Path) -> None:
    # SIGINT set to be ignored stays ignored during a search, which runs to its end.
    calls = []

    def interrupted(*counts: int) -> bool:
        calls.append(counts)
        signal.raise_signal(signal.SIGINT)
        return False

    previous = signal.signal(signal.SIGINT, signal.SIG_IGN)
    try:
        resolver = dorvane.Resolver(parent="proj/index.lst", progress=interrupted)
        assert resolver.resolve_many(["own/one.txt", "own/two.txt"]) == [
            "own/one.txt",
            "proj/sub/two.txt",
        ]
        assert len(calls) > 2, "the walk below proj/ was searched"
        assert signal.getsignal(signal.SIGINT) is signal.SIG_IGN
    finally:
        signal.signal(signal.SIGINT, previous)


def test_ctrl_c_goes_to_the_programs_own_handler_after_the_search(
    project: pathlib.Path,
) -> None:
    # A program that handles SIGINT itself gets the signal once the call has returned;
    # the search stopped at the next directory, as the progress callable would stop it.
    handled = []
    previous = signal.signal(signal.SIGINT, lambda signum, frame: handled.append(signum))
    try:
        resolver = dorvane.Resolver(
            parent="proj/index.lst", progress=lambda *counts: signal.raise_signal(signal.SIGINT)
        )
        with pytest.raises(dorvane.SearchStopped) as stopped:
            resolver.resolve_many(["own/one.txt", "own/two.txt"])
        assert handled == [signal.SIGINT]
        assert stopped.value.answers == ["own/one.txt", None]
    finally:
        signal.signal(signal.SIGINT, previous)


# A search that takes seconds without a parent: 512 spellings of one directory that holds
# 1,056 directories, each spelling walked on its own, after one path found at once.
LONG_SEARCH = textwrap.dedent(
    """
    import json, os, sys, time
    import dorvane

    root = sys.argv[1]
    for i in range(32):
        for j in range(33):
            os.makedirs(os.path.join(root, "slow", f"d{i}", f"e{j}"), exist_ok=True)
    open(os.path.join(root, "slow", "found.txt"), "w").close()
    spellings = ["/".join("." if spelling >> bit & 1 else "" for bit in range(9))
                 for spelling in range(512)]
    paths = [os.path.join(root, "slow", "found.txt")]
    paths += [os.path.join(root, "slow", s, "missing.txt") for s in spellings]
    resolver = dorvane.Resolver()
    print("searching", flush=True)
    try:
        answers = resolver.resolve_many(paths)
        print(json.dumps({"returned": answers[0]}))
    except KeyboardInterrupt as interrupt:
        print(json.dumps({
            "raised": type(interrupt).__name__,
            "first": interrupt.answers[0],
            "stopped": len(interrupt.stopped),
            "paths": len(paths),
        }))
    """
)


def test_ctrl_c_stops_a_long_search_promptly_and_loses_no_answer(tmp_path: pathlib.Path) -> None:
    child = subprocess.Popen(
        [sys.executable, "-c", LONG_SEARCH, str(tmp_path)],
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
    )
    try:
        assert child.stdout is not None
        assert child.stdout.readline() == "searching\n"
        time.sleep(0.3)
        interrupted = time.monotonic()
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=30)
    finally:
        child.kill()
    took = time.monotonic() - interrupted
    assert child.returncode == 0, err
    assert "Exception ignored" not in err
    result = json.loads(out)
    assert result.get("raised") == "SearchInterrupted", result
    assert result["first"] == str(tmp_path / "slow" / "found.txt"), "the answer found is kept"
    assert result["stopped"] > result["paths"] // 2, "the search ended early"
    assert took < 2.0, "the search stops at the next directory"



# A call of many paths that one directory settles: a/ is listed first and answers its one
# path, then b.../c... looks up every other path (all the same long name, found there) on its
# own. The program sends itself SIGINT, from another thread, when the library call starts
# (and reads the paths) or once a/ is listed (and b.../c... settles them).
LARGE_BATCH = textwrap.dedent(
    """
    import json, os, signal, sys, threading, time
    import dorvane

    root, count, when, choice, method = sys.argv[1], int(sys.argv[2]), *sys.argv[3:6]
    b = os.path.join(root, "b" * 250, "c" * 250)  # long answers: slow to settle and convert
    os.makedirs(os.path.join(root, "a"))
    os.makedirs(b)
    open(os.path.join(root, "a", "one.txt"), "w").close()
    open(os.path.join(b, "f" * 40 + ".txt"), "w").close()
    paths = [os.path.join(root, "a", "one.txt")] + [os.path.join(b, "f" * 40 + ".txt")] * count
    sent = []
    threads = []  # one signal only: the progress calls come every few thousand paths

    def interrupt():
        if when == "listed":
            time.sleep(0.01)  # the progress call has returned, and b.../c... is read
        sent.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)

    def progress(directories, settled, total):
        if when == "listed" and directories == 1 and not threads:
            threads.append(threading.Thread(target=interrupt))
            threads[0].start()

    library = dorvane._library.library
    kept = {"resolve_many": "dorvane_resolve_kept", "candidates_many": "dorvane_find_candidates_kept"}
    search = getattr(library, kept[method])

    def starting(*arguments):
        if when == "started":
            threading.Thread(target=interrupt).start()
        return search(*arguments)

    setattr(library, kept[method], starting)
    try:
        getattr(dorvane.Resolver(progress=progress, choice=choice), method)(paths)
        print(json.dumps({"returned": True}))
    except KeyboardInterrupt as interrupted:
        latency = time.monotonic() - sent[0]
        answers = interrupted.answers
        if method == "candidates_many":  # the first candidate, as resolve_many answers
            answers = [candidates[0] if candidates else None for candidates in answers]
        print(json.dumps({
            "raised": type(interrupted).__name__,
            "latency": latency,
            "first": answers[0],
            "found": sorted({answer for answer in answers[1:] if answer is not None}),
            "stopped": len(interrupted.stopped),
        }))
    """
)


@pytest.mark.parametrize(
    "row, when, choice, method, first",
    rows(
        ("while the call reads its paths", "started", "first", "resolve_many", None),
        ("while one directory settles its paths", "listed", "first", "resolve_many", "a/one.txt"),
        (
            "closest: while one directory settles its paths",
            "listed",
            "closest",
            "resolve_many",
            "a/one.txt",
        ),
        ("candidates: while the call reads its paths", "started", "first", "candidates_many", None),
        (
            "candidates: while one directory settles its paths",
            "listed",
            "first",
            "candidates_many",
            "a/one.txt",
        ),
    ),
)
def test_ctrl_c_is_answered_at_once_in_a_call_of_many_paths(
    tmp_path: pathlib.Path, row: str, when: str, choice: str, method: str, first
) -> None:
    # The search asks between paths, not only between directories, the library keeps the
    # answers instead of reporting each before it returns, and the exception reads and
    # converts them only when they are read.
    count = 200_000
    run = subprocess.run(
        [sys.executable, "-c", LARGE_BATCH, str(tmp_path), str(count), when, choice, method],
        capture_output=True,
        text=True,
        timeout=120,
    )
    assert run.returncode == 0, run.stderr
    result = json.loads(run.stdout)
    assert result.get("raised") == "SearchInterrupted", (row, result)
    latency = result["latency"]
    assert latency < 0.2, f"{row}: SearchInterrupted came {latency:.3f} s after the signal"
    assert result["first"] == (first and str(tmp_path / first)), row
    long_answer = tmp_path / ("b" * 250) / ("c" * 250) / ("f" * 40 + ".txt")
    assert result["found"] in ([], [str(long_answer)]), row
    assert result["stopped"] > count // 2, f"{row}: stopped before most paths were looked up"
