"""Dorvane: turns a file path that may have gone stale into the path of a file that exists.

A :class:`Resolver` looks for the file a path names in four places, in this order: the
path's own directory, the parent file's directory, the current directory, and every
directory below the parent's directory (or the path's own). In each it accepts the file
itself and its numbered versions (``table.dat.3`` beside ``table.dat``) and takes the
highest version that can be read; names compare without regard to case. The answers are
those of the C++ class ``CDorvane`` with the same parent::

    import dorvane

    resolver = dorvane.Resolver(parent="proj/index.lst", time_limit=5.0)
    resolver.resolve("old/data/table.dat")           # 'proj/table.dat.3'
    resolver.resolve_many([b"table.dat", "gone.txt"])  # [b'proj/table.dat.3', None]
    resolver.candidates("old/data/table.dat")       # ['proj/table.dat.3', 'proj/b/table.dat']

Paths are ``str``, ``bytes`` or path-like objects, and each answer has its path's type:
``str`` in, ``str`` out; ``bytes`` in, ``bytes`` out. A ``str`` is encoded as the library
reads names: with the file system encoding on POSIX (``os.fsencode``), in the ANSI code
page on Windows.

Ctrl-C during a search on the main thread stops it within a few thousand paths (after
the directory it is reading, at the latest) and raises :class:`SearchInterrupted`, a
``KeyboardInterrupt`` that holds the answers found.

This is ctypes on the library's C interface, ``<dorvane.h>``; no compiled extension.
"""

from __future__ import annotations

import ctypes
import math
import numbers
import os
import signal
import sys
import threading
import weakref
from types import FrameType
from typing import Any, Callable, Iterable, List, Optional, Tuple, Union

from . import _library
from ._library import E_NOMEM, FOUND, STOPPED

__all__ = ["Resolver", "SearchInterrupted", "SearchStopped", "version"]
__version__ = "1.3.0"

#: A path as the resolver takes it.
Path = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
#: A path found (of its request's type), or None.
Answer = Optional[Union[str, bytes]]
#: Every file that could stand for a path (of its request's type), the answer first.
Candidates = List[Union[str, bytes]]
#: What a call had found when it was stopped: an answer or a list of candidates a path.
Found = Union[List[Answer], List[Candidates]]
#: Told (directories listed, paths settled, paths in the call) after every directory a
#: search lists, and every few thousand paths it goes through without listing one;
#: returns true to stop the search.
ProgressCallable = Callable[[int, int, int], object]


class _Later:
    """Answers (or the indices stopped) as the library reported or keeps them, turned into
    the caller's types when first read: a stopped call of millions of paths raises at once,
    not after converting them all."""

    def __init__(self, convert: Callable[[], Any]) -> None:
        self.convert = convert


class _CarriesAnswers(BaseException):
    """An exception that ends a call and hands on what the call had found."""

    def __init__(
        self,
        message: str,
        answers: Union[Optional[Found], _Later] = None,
        stopped: Union[Iterable[int], _Later] = (),
    ) -> None:
        super().__init__(message)
        self._answers = answers
        self._stopped = stopped if isinstance(stopped, _Later) else list(stopped)

    @property
    def answers(self) -> Optional[Found]:
        if isinstance(self._answers, _Later):
            self._answers = self._answers.convert()
        return self._answers

    @answers.setter
    def answers(self, answers: Optional[Found]) -> None:
        self._answers = answers

    @property
    def stopped(self) -> List[int]:
        if isinstance(self._stopped, _Later):
            self._stopped = self._stopped.convert()
        return self._stopped

    @stopped.setter
    def stopped(self, stopped: Iterable[int]) -> None:
        self._stopped = list(stopped)


class SearchStopped(_CarriesAnswers, Exception):
    """The time limit or the progress callable ended a search before its answers were certain.

    ``answers`` holds, for :meth:`Resolver.resolve_many`, one entry per path: the path
    found, or None for a path not found and for a path whose answer was not certain yet;
    ``stopped`` holds the indices of the latter. For :meth:`Resolver.resolve` ``answers``
    is None and ``stopped`` is ``[0]``. For :meth:`Resolver.candidates_many` and
    :meth:`Resolver.candidates` ``answers`` holds each path's list of candidates; a stopped
    path's holds those found before the stop, the first of its full list.
    """


class SearchInterrupted(_CarriesAnswers, KeyboardInterrupt):
    """Ctrl-C (SIGINT) stopped a search: a :class:`KeyboardInterrupt` that keeps what was found.

    The search stops within a few thousand paths, after the directory it is reading at
    the latest, and the call raises this instead of returning. ``answers`` and ``stopped``
    are those of :class:`SearchStopped`, but for :meth:`Resolver.resolve` ``answers``
    holds its one answer, which may have been found already: nothing found before the
    interrupt is lost.
    """


def version() -> str:
    """The version of the Dorvane library loaded, such as ``"1.3.0"``."""
    number = _library.library.dorvane_version_number()
    return f"{number // 10000}.{number // 100 % 100}.{number % 100}"


if sys.platform == "win32":
    # The library reads and returns names in the ANSI code page.
    def _encode_text(text: str) -> bytes:
        return text.encode("mbcs")

    def _decode_text(data: bytes) -> str:
        return data.decode("mbcs")

else:
    _encode_text = os.fsencode
    _decode_text = os.fsdecode


def _encode(path: Path) -> tuple[bytes, bool]:
    """The path's bytes for the library, and whether the caller gave text."""
    value = os.fspath(path)
    data = _encode_text(value) if isinstance(value, str) else value
    if b"\0" in data:
        raise ValueError(f"embedded null byte in the path {path!r}")
    return data, isinstance(value, str)


def _requests(
    paths: Iterable[Path], method: str
) -> Tuple[List[Tuple[bytes, bool]], "ctypes.Array[ctypes.c_char_p]"]:
    """The encoded paths of a call over many, and the array of them for the library. A
    single path (a ``str``, ``bytes`` or path-like object) is refused: it is no list."""
    if isinstance(paths, (str, bytes, bytearray, memoryview, os.PathLike)):
        raise TypeError(f"{method} takes an iterable of paths, not one {type(paths).__name__}")
    requests = [_encode(path) for path in paths]
    return requests, (ctypes.c_char_p * len(requests))(*(data for data, _ in requests))


def _milliseconds(time_limit: Optional[float]) -> int:
    """The limit for the library: 0 for none; otherwise at least 1 ms, at most its maximum."""
    if time_limit is None:
        return 0
    if not isinstance(time_limit, numbers.Real) or isinstance(time_limit, bool):
        raise TypeError(
            f"time_limit must be a number of seconds or None, not {type(time_limit).__name__}"
        )
    seconds = float(time_limit)
    if not seconds > 0:  # NaN too
        raise ValueError(
            f"time_limit must be a positive number of seconds or None, not {time_limit!r}"
        )
    if math.isinf(seconds):
        return 0
    return min(max(1, math.ceil(seconds * 1000)), _library.ULONG_MAX)


_CHOICES = {"first": 0, "closest": 1}


def _choice(choice: str) -> int:
    """The C interface's number of a choice."""
    if not isinstance(choice, str):
        raise TypeError(f"choice must be 'first' or 'closest', not {type(choice).__name__}")
    if choice not in _CHOICES:
        raise ValueError(f"choice must be 'first' or 'closest', not {choice!r}")
    return _CHOICES[choice]


# DORVANE_READERS_AUTO of <dorvane.h>: the search finds how many readers pay.
_READERS_AUTO = 0xFFFFFFFF


def _readers(readers: Optional[Union[int, str]]) -> int:
    """The number of readers for the C interface; None is none, "auto" the search's choice."""
    if readers is None:
        return 0
    if readers == "auto":
        return _READERS_AUTO
    if not isinstance(readers, numbers.Integral) or isinstance(readers, bool):
        raise TypeError(
            f"readers must be a whole number, \"auto\" or None, not {type(readers).__name__}"
        )
    if not 0 <= readers <= 0xFFFF:
        raise ValueError(f"readers must be from 0 to 65535, not {readers!r}")
    return int(readers)


def _extensions(try_extensions: Optional[Iterable[str]]) -> List[bytes]:
    """The extensions for the C interface, encoded as paths are; None is none."""
    if try_extensions is None:
        return []
    if isinstance(try_extensions, (str, bytes)):
        raise TypeError("try_extensions must be a list of extensions, not one string")
    extensions = []
    for extension in try_extensions:
        if not isinstance(extension, str):
            raise TypeError(f"an extension must be a str, not {type(extension).__name__}")
        if not extension.lstrip(".") or "/" in extension or "\\" in extension or "\0" in extension:
            raise ValueError(f"not an extension: {extension!r}")
        extensions.append(_encode(extension)[0])
    return extensions


def _raise_for(status: int) -> None:
    """Raises what an error status means; nothing for an answer."""
    if status == E_NOMEM:
        raise MemoryError("Dorvane ran out of memory")
    if status < 0:
        text = _library.library.dorvane_status_text(status).decode("ascii", "replace")
        raise RuntimeError(f"Dorvane: {text} ({status})")


class _CallState:
    """What the callbacks of one library call saw, kept for the call to act on once it returns.

    ctypes cannot carry an exception out of a callback: it prints it and goes on. So a
    callback keeps what went wrong here and asks the search to stop, and the call raises
    it once the library has returned.
    """

    def __init__(self) -> None:
        self.error: Optional[BaseException] = None
        #: (signal number, frame) of the SIGINT noted during the call, or None.
        self.interrupt: Optional[Tuple[int, Optional[FrameType]]] = None

    def keep(self, error: BaseException) -> None:
        if self.error is None:
            self.error = error

    @property
    def stopping(self) -> bool:
        return self.error is not None or self.interrupt is not None


#: The state of the library call under way on each thread; the library calls back on the
#: thread that called it.
_current = threading.local()


def _current_state() -> Optional[_CallState]:
    return getattr(_current, "state", None)


class _InterruptNote:
    """Turns SIGINT during one library call into a note that stops the search.

    Python runs its signal handlers between bytecodes, which during a search means inside
    the library's callbacks, where a KeyboardInterrupt would be swallowed by ctypes and
    lose the answer being reported. So while the call runs on the main thread, a handler
    that only notes the signal takes the place of the Python one; the next progress call
    stops the search, and afterwards the previous handler gets the signal. SIGINT that is
    ignored, or left to the system, is left alone.
    """

    def __init__(self, state: _CallState) -> None:
        self._state = state
        self._previous: Any = None

    def __enter__(self) -> "_InterruptNote":
        if threading.current_thread() is threading.main_thread():
            previous = signal.getsignal(signal.SIGINT)
            if callable(previous):
                self._previous = previous
                signal.signal(signal.SIGINT, self._note)
        return self

    def __exit__(self, *exception: object) -> None:
        if self._previous is not None:
            signal.signal(signal.SIGINT, self._previous)

    def _note(self, signum: int, frame: Optional[FrameType]) -> None:
        if self._state.interrupt is None:
            self._state.interrupt = (signum, frame)

    def deliver(
        self, answers: Union[Optional[Found], _Later], stopped: Union[Iterable[int], _Later]
    ) -> None:
        """Hands a noted SIGINT on: Python's own handler becomes :class:`SearchInterrupted`
        with the answers; any other handler is called as the signal would have called it."""
        if self._state.interrupt is None:
            return
        signum, frame = self._state.interrupt
        if self._previous is signal.default_int_handler:
            raise SearchInterrupted("the search was interrupted", answers, stopped)
        self._previous(signum, frame)


class _ProgressBridge:
    """The library's progress callback: stops the search once the call's state says so, and
    otherwise asks the host's progress callable, if any."""

    def __init__(self, progress: Optional[ProgressCallable]) -> None:
        self._progress = progress
        self.function = _library.PROGRESS_FUNCTION(self._report)

    def _report(self, _user: Optional[int], progress: int) -> int:
        state = _current_state() or _CallState()
        if state.stopping:
            return 1
        if self._progress is None:
            return 0
        try:
            counts = _library.Progress.from_address(progress)
            stop = bool(self._progress(counts.directories, counts.settled, counts.total))
        except BaseException as error:  # whatever it is, it ends the search
            state.keep(error)
            return 1
        return 1 if stop or state.stopping else 0


class _Call:
    """One library call: its state, where the callbacks on this thread find it, and Ctrl-C
    noted while it runs. Used as ``with call:`` around the library call alone, then
    :meth:`raise_pending` once the answers are gathered."""

    def __init__(self) -> None:
        self.state = _CallState()
        self._interrupts = _InterruptNote(self.state)
        self._outer: Optional[_CallState] = None

    def __enter__(self) -> "_Call":
        # A callback may resolve again on the same thread: the outer call's state returns.
        self._outer = _current_state()
        _current.state = self.state
        self._interrupts.__enter__()
        return self

    def __exit__(self, *exception: object) -> None:
        self._interrupts.__exit__()
        _current.state = self._outer

    def raise_pending(
        self, answers: Union[Optional[Found], _Later], stopped: Union[Iterable[int], _Later]
    ) -> None:
        """Raises what stopped the call from its callbacks: Ctrl-C first, since the user
        asked for it, then what a callback raised."""
        self._interrupts.deliver(answers, stopped)
        error, self.state.error = self.state.error, None
        if error is not None:
            raise error


class _KeptAnswers:
    """The answers of one call of many paths, kept by the library (``dorvane_answers``) and
    read from it when wanted; freed once nothing holds this object any more, such as the
    exception that carries them."""

    def __init__(self, handle: int, requests: List[Tuple[bytes, bool]]) -> None:
        self._handle = handle
        self._requests = requests
        self.free = weakref.finalize(self, _library.library.dorvane_answers_free, handle)

    def answers(self) -> List[Answer]:
        """Every answer, of its path's type."""
        count = len(self._requests)
        found = (ctypes.c_char_p * count)()
        _raise_for(_library.library.dorvane_answers_read(self._handle, 0, count, None, found))
        # A slice reads every pointer of the array as bytes, or None, in one go.
        return [
            None if data is None else _decode_text(data) if as_text else data
            for data, (_, as_text) in zip(found[:], self._requests)
        ]

    def candidates(self) -> List[Candidates]:
        """Every path's candidates, of its type, in rank order."""
        library = _library.library
        total = library.dorvane_answers_candidate_count(self._handle)
        indices = (ctypes.c_size_t * total)()
        found = (ctypes.c_char_p * total)()
        _raise_for(
            library.dorvane_answers_read_candidates(self._handle, 0, total, indices, None, found)
        )
        lists: List[Candidates] = [[] for _ in self._requests]
        for index, data in zip(indices, found[:]):
            lists[index].append(_decode_text(data) if self._requests[index][1] else data)
        return lists

    def stopped(self) -> List[int]:
        """The indices of the paths whose answer was not certain when the search stopped."""
        count = len(self._requests)
        statuses = (ctypes.c_int * count)()
        _raise_for(_library.library.dorvane_answers_read(self._handle, 0, count, statuses, None))
        return [index for index, status in enumerate(statuses) if status == STOPPED]


class Resolver:
    """Resolves paths as ``CDorvane::ResolveFile`` with the same parent would.

    ``parent``: the file in whose directory names are resolved, or None.
    ``time_limit``: seconds (a float) that each call may take at most, or None; the search
    checks it when it asks the progress callable and raises :class:`SearchStopped` when it
    ran out before the answers were certain.
    ``progress``: None, or a callable that gets three counts after every directory a call
    lists (directories listed so far, paths whose answer is certain, paths in the call), and
    every 4,096 paths the search goes through without listing a directory (directories as
    the call before told it, 0 at first), and returns true to stop the search, which then
    raises :class:`SearchStopped` too. An exception it raises stops the search at once and
    is raised again once the call has returned.
    ``base``: None, or a directory (with or without its final separator) whose own files
    and every directory below it the last place searches, for every path, instead of the
    directories below the parent's directory (or the path's own).
    ``readers``: threads that list directories ahead of the search, for a share or a
    network file system where every directory waits on a round trip; None, 0 or 1 start
    none; ``"auto"`` lets each call find how many pay (none beyond the search's own on a
    local disk, as many as make listings arrive faster on a share). The answers, the
    progress calls and the exceptions are the same for any number; callbacks still run on
    the calling thread.
    ``choice``: which file answers where several could stand for a path: ``"first"`` (the
    default), the first place that holds one and the first directory of the walk, as
    ``CDorvane::ResolveFile`` answers; or ``"closest"``, the file whose directory keeps the
    most of the path's own directory names in order (made whole: a relative path against
    the parent's directory, else the current one), then the one with the fewest names of
    its own beyond those. Under ``"closest"`` only ``NAME.DIGITS`` is a version of
    ``NAME``, the name spelled as the path's comes before its case variants, every place
    and the whole tree are searched, and :meth:`candidates` lists closest first.
    ``use_current_directory``: whether the process's current directory is a place (the
    third); False leaves it out, so that paths resolved on behalf of a document (a
    playlist, a project) are answered the same wherever the process runs.
    ``try_extensions``: None, or extensions (``["flac", "ogg"]``, with or without the dot)
    for files that changed format: when no place holds a file with a path's own name, the
    same name with its last extension replaced by each in turn; the first for which any
    place holds a file answers the path.

    Ctrl-C during a call on the main thread stops the search within a few thousand paths
    (after the directory it is reading, at the latest) and raises
    :class:`SearchInterrupted`, a :class:`KeyboardInterrupt` that holds the answers found;
    they are turned into ``str`` or ``bytes`` when ``answers`` is first read.

    The settings hold for every call. A resolver may be used from several threads at once;
    the library releases the GIL while it searches.
    """

    def __init__(
        self,
        parent: Optional[Path] = None,
        time_limit: Optional[float] = None,
        progress: Optional[ProgressCallable] = None,
        base: Optional[Path] = None,
        readers: Optional[Union[int, str]] = None,
        choice: str = "first",
        use_current_directory: bool = True,
        try_extensions: Optional[Iterable[str]] = None,
    ) -> None:
        milliseconds = _milliseconds(time_limit)
        choice_number = _choice(choice)
        reader_count = _readers(readers)
        if not isinstance(use_current_directory, bool):
            raise TypeError(
                "use_current_directory must be True or False, not "
                f"{type(use_current_directory).__name__}"
            )
        extensions = _extensions(try_extensions)
        if progress is not None and not callable(progress):
            raise TypeError(f"progress must be callable or None, not {type(progress).__name__}")
        parent_data = _encode(parent)[0] if parent is not None else None
        base_data = _encode(base)[0] if base is not None else None
        self._library = _library.library
        # Always there, even without a progress callable: Ctrl-C stops a search through it.
        self._progress = _ProgressBridge(progress)
        self._handle: Optional[int] = self._library.dorvane_resolver_new()
        if not self._handle:
            raise MemoryError("Dorvane ran out of memory")
        _raise_for(self._library.dorvane_set_parent(self._handle, parent_data))
        _raise_for(self._library.dorvane_set_base(self._handle, base_data))
        _raise_for(self._library.dorvane_set_time_limit(self._handle, milliseconds))
        _raise_for(self._library.dorvane_set_progress(self._handle, self._progress.function, None))
        _raise_for(self._library.dorvane_set_readers(self._handle, reader_count))
        _raise_for(self._library.dorvane_set_choice(self._handle, choice_number))
        _raise_for(
            self._library.dorvane_use_current_directory(self._handle, int(use_current_directory))
        )
        extension_array = (ctypes.c_char_p * max(len(extensions), 1))(*extensions)
        _raise_for(
            self._library.dorvane_set_try_extensions(
                self._handle, extension_array, len(extensions)
            )
        )

    def resolve(self, path: Path) -> Answer:
        """The file that path stands for, of path's type, or None when there is none.

        Raises :class:`SearchStopped` when the time limit or the progress callable ended
        the search first, and :class:`SearchInterrupted` after Ctrl-C, whose ``answers``
        holds the one answer (the path found, or None) and whose ``stopped`` is ``[0]``
        unless the path was settled.
        """
        data, as_text = _encode(path)
        found = ctypes.POINTER(ctypes.c_char)()
        call = _Call()
        with call:
            status = self._library.dorvane_resolve(self._open_handle(), data, ctypes.byref(found))
        answer: Answer = None
        if status == FOUND:
            try:
                result = ctypes.string_at(found)
            finally:
                self._library.dorvane_free(found)
            answer = _decode_text(result) if as_text else result
        call.raise_pending([answer], [0] if status == STOPPED else [])
        if status == STOPPED:
            raise SearchStopped("the search was stopped before the path was resolved", None, [0])
        _raise_for(status)
        return answer

    def resolve_many(self, paths: Iterable[Path]) -> List[Answer]:
        """The answers for many paths, in their order, each as :meth:`resolve` gives it.

        Every directory involved is read once for all the paths, however many look there.
        Raises :class:`SearchStopped`, which carries the answers found so far, when the time
        limit or the progress callable ended the search first, and
        :class:`SearchInterrupted`, which carries them too, after Ctrl-C. A single path
        (a ``str``, ``bytes`` or path-like object) is refused with :class:`TypeError`: it
        is no list of paths.
        """
        requests, array = _requests(paths, "resolve_many")
        handle = ctypes.c_void_p()
        call = _Call()
        # The library keeps the answers until they are read: a call stopped after millions
        # of paths hands them on at once, to be read only if the caller wants them.
        with call:
            status = self._library.dorvane_resolve_kept(
                self._open_handle(), array, len(requests), ctypes.byref(handle)
            )
        if status < 0:
            call.raise_pending([None] * len(requests), [])
            _raise_for(status)
        kept = _KeptAnswers(handle.value or 0, requests)
        call.raise_pending(_Later(kept.answers), _Later(kept.stopped))
        if status == STOPPED:
            raise SearchStopped(
                f"the search was stopped before the answers of all {len(requests)} paths "
                "were certain",
                _Later(kept.answers),
                _Later(kept.stopped),
            )
        answers = kept.answers()
        kept.free()
        return answers

    def candidates(self, path: Path) -> Candidates:
        """Every file that could stand for path, of path's type: one for each directory that
        holds a readable file for it (its highest version there), in the order
        :meth:`resolve` tries them, so that the first is what :meth:`resolve` answers.
        Empty when there is none.

        It searches every place and the whole tree below the base. Raises
        :class:`SearchStopped` when the time limit or the progress callable ended the
        search first, and :class:`SearchInterrupted` after Ctrl-C; their ``answers[0]``
        holds the candidates found until then.
        """
        return self.candidates_many([path])[0]

    def candidates_many(self, paths: Iterable[Path]) -> List[Candidates]:
        """The candidates of many paths, in their order, each list as :meth:`candidates`
        gives it, for one search of every place and one walk below each base.

        Raises :class:`SearchStopped`, which carries the lists found so far, when the time
        limit or the progress callable ended the search first, and
        :class:`SearchInterrupted`, which carries them too, after Ctrl-C.
        """
        requests, array = _requests(paths, "candidates_many")
        handle = ctypes.c_void_p()
        call = _Call()
        # Kept by the library until read, as resolve_many's answers are.
        with call:
            status = self._library.dorvane_find_candidates_kept(
                self._open_handle(), array, len(requests), ctypes.byref(handle)
            )
        if status < 0:
            call.raise_pending([[] for _ in requests], [])
            _raise_for(status)
        kept = _KeptAnswers(handle.value or 0, requests)
        call.raise_pending(_Later(kept.candidates), _Later(kept.stopped))
        if status == STOPPED:
            raise SearchStopped(
                f"the search was stopped before the candidates of all {len(requests)} paths "
                "were found",
                _Later(kept.candidates),
                _Later(kept.stopped),
            )
        candidates = kept.candidates()
        kept.free()
        return candidates

    def close(self) -> None:
        """Frees the library's resolver; the object cannot resolve afterwards."""
        handle, self._handle = getattr(self, "_handle", None), None
        if handle:
            self._library.dorvane_resolver_free(handle)

    def __enter__(self) -> "Resolver":
        return self

    def __exit__(self, *exception: object) -> None:
        self.close()

    def __del__(self) -> None:
        self.close()

    def _open_handle(self) -> int:
        if not self._handle:
            raise ValueError("the resolver is closed")
        return self._handle
