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

This is ctypes on the library's C interface, ``<dorvane.h>``; no compiled extension.
"""

from __future__ import annotations

import ctypes
import math
import os
import sys
import threading
from typing import Callable, Iterable, List, Optional, Union

from . import _library
from ._library import E_NOMEM, FOUND, STOPPED

__all__ = ["Resolver", "SearchStopped", "version"]
__version__ = "1.1.0"

#: A path as the resolver takes it.
Path = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
#: A path found (of its request's type), or None.
Answer = Optional[Union[str, bytes]]
#: Every file that could stand for a path (of its request's type), the answer first.
Candidates = List[Union[str, bytes]]
#: Told (directories listed, paths settled, paths in the call) after every directory a
#: search lists; returns true to stop the search.
ProgressCallable = Callable[[int, int, int], object]


class SearchStopped(Exception):
    """The time limit or the progress callable ended a search before its answers were certain.

    ``answers`` holds, for :meth:`Resolver.resolve_many`, one entry per path: the path
    found, or None for a path not found and for a path whose answer was not certain yet;
    ``stopped`` holds the indices of the latter. For :meth:`Resolver.resolve` ``answers``
    is None and ``stopped`` is ``[0]``. For :meth:`Resolver.candidates_many` (and
    :meth:`Resolver.candidates`) ``answers`` holds each path's list of candidates, of
    which a stopped path's holds those found before the stop: the first of its full list.
    """

    def __init__(
        self,
        message: str,
        answers: Optional[Union[List[Answer], List[Candidates]]] = None,
        stopped: Iterable[int] = (),
    ) -> None:
        super().__init__(message)
        self.answers: Optional[Union[List[Answer], List[Candidates]]] = answers
        self.stopped: List[int] = list(stopped)


def version() -> str:
    """The version of the Dorvane library loaded, such as ``"1.1.0"``."""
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


def _milliseconds(time_limit: Optional[float]) -> int:
    """The limit for the library: 0 for none; otherwise at least 1 ms, at most its maximum."""
    if time_limit is None:
        return 0
    seconds = float(time_limit)
    if not seconds > 0:  # NaN too
        raise ValueError(
            f"time_limit must be a positive number of seconds or None, not {time_limit!r}"
        )
    if math.isinf(seconds):
        return 0
    return min(max(1, math.ceil(seconds * 1000)), _library.ULONG_MAX)


def _raise_for(status: int) -> None:
    """Raises what an error status means; nothing for an answer."""
    if status == E_NOMEM:
        raise MemoryError("Dorvane ran out of memory")
    if status < 0:
        text = _library.library.dorvane_status_text(status).decode("ascii", "replace")
        raise RuntimeError(f"Dorvane: {text} ({status})")


class _ProgressBridge:
    """Calls the host's progress callable from the library's callback.

    ctypes cannot carry an exception out of a callback: it prints it and goes on. So the
    bridge keeps it, stops the search and the resolver raises it once the call returned.
    It is kept per thread, since one resolver may search on several threads at once.
    """

    def __init__(self, progress: ProgressCallable) -> None:
        self._progress = progress
        self._pending = threading.local()
        self.function = _library.PROGRESS_FUNCTION(self._report)

    def _report(self, _user: Optional[int], progress: "ctypes._Pointer[_library.Progress]") -> int:
        counts = progress.contents
        try:
            return 1 if self._progress(counts.directories, counts.settled, counts.total) else 0
        except BaseException as error:  # KeyboardInterrupt too: it ends the search
            self._pending.error = error
            return 1

    def start(self) -> None:
        self._pending.error = None

    def raise_pending(self) -> None:
        error = getattr(self._pending, "error", None)
        self._pending.error = None
        if error is not None:
            raise error


class Resolver:
    """Resolves paths as ``CDorvane::ResolveFile`` with the same parent would.

    ``parent``: the file in whose directory names are resolved, or None.
    ``time_limit``: seconds (a float) that each call may take at most, or None; the search
    checks it after each directory it lists and raises :class:`SearchStopped` when it ran
    out before the answers were certain.
    ``progress``: None, or a callable that gets three counts after every directory a call
    lists (directories listed so far, paths whose answer is certain, paths in the call) and
    returns true to stop the search, which then raises :class:`SearchStopped` too. An
    exception it raises stops the search and is raised again once the call has returned.

    The settings hold for every call. A resolver may be used from several threads at once;
    the library releases the GIL while it searches.
    """

    def __init__(
        self,
        parent: Optional[Path] = None,
        time_limit: Optional[float] = None,
        progress: Optional[ProgressCallable] = None,
    ) -> None:
        milliseconds = _milliseconds(time_limit)
        if progress is not None and not callable(progress):
            raise TypeError(f"progress must be callable or None, not {type(progress).__name__}")
        parent_data = _encode(parent)[0] if parent is not None else None
        self._library = _library.library
        self._progress = _ProgressBridge(progress) if progress is not None else None
        self._handle: Optional[int] = self._library.dorvane_resolver_new()
        if not self._handle:
            raise MemoryError("Dorvane ran out of memory")
        _raise_for(self._library.dorvane_set_parent(self._handle, parent_data))
        _raise_for(self._library.dorvane_set_time_limit(self._handle, milliseconds))
        if self._progress is not None:
            _raise_for(
                self._library.dorvane_set_progress(self._handle, self._progress.function, None)
            )

    def resolve(self, path: Path) -> Answer:
        """The file that path stands for, of path's type, or None when there is none.

        Raises :class:`SearchStopped` when the time limit or the progress callable ended
        the search first.
        """
        data, as_text = _encode(path)
        found = ctypes.POINTER(ctypes.c_char)()
        status = self._call(self._library.dorvane_resolve, data, ctypes.byref(found))
        if status == FOUND:
            try:
                result = ctypes.string_at(found)
            finally:
                self._library.dorvane_free(found)
            return _decode_text(result) if as_text else result
        if status == STOPPED:
            raise SearchStopped("the search was stopped before the path was resolved", None, [0])
        _raise_for(status)
        return None

    def resolve_many(self, paths: Iterable[Path]) -> List[Answer]:
        """The answers for many paths, in their order, each as :meth:`resolve` gives it.

        Every directory involved is read once for all the paths, however many look there.
        Raises :class:`SearchStopped`, which carries the answers found so far, when the time
        limit or the progress callable ended the search first.
        """
        requests = [_encode(path) for path in paths]
        array = (ctypes.c_char_p * len(requests))(*(data for data, _ in requests))
        reported: List[Optional[bytes]] = [None] * len(requests)
        stopped: List[int] = []

        def collect(_user: Optional[int], index: int, status: int, found: Optional[bytes]) -> None:
            # Only stores: nothing here can fail but memory, and ctypes would swallow that.
            reported[index] = found
            if status == STOPPED:
                stopped.append(index)

        status = self._call(
            self._library.dorvane_resolve_many,
            array,
            len(requests),
            _library.RESULT_FUNCTION(collect),
            None,
        )
        _raise_for(status)
        answers: List[Answer] = [
            None if found is None else _decode_text(found) if as_text else found
            for found, (_, as_text) in zip(reported, requests)
        ]
        if status == STOPPED:
            raise SearchStopped(
                f"the search was stopped before {len(stopped)} of {len(requests)} paths "
                "were resolved",
                answers,
                stopped,
            )
        return answers

    def candidates(self, path: Path) -> Candidates:
        """Every file that could stand for path, of path's type: one for each directory that
        holds a readable file for it (its highest version there), in the order
        :meth:`resolve` tries them, so that the first is what :meth:`resolve` answers.
        Empty when there is none.

        It searches every place and the whole tree below the base. Raises
        :class:`SearchStopped` when the time limit or the progress callable ended the
        search first; its ``answers[0]`` holds the candidates found until then.
        """
        return self.candidates_many([path])[0]

    def candidates_many(self, paths: Iterable[Path]) -> List[Candidates]:
        """The candidates of many paths, in their order, each list as :meth:`candidates`
        gives it, for one search of every place and one walk below each base.

        Raises :class:`SearchStopped`, which carries the lists found so far, when the time
        limit or the progress callable ended the search first.
        """
        requests = [_encode(path) for path in paths]
        array = (ctypes.c_char_p * len(requests))(*(data for data, _ in requests))
        found: List[List[bytes]] = [[] for _ in requests]
        stopped: List[int] = []

        def collect(_user: Optional[int], index: int, _rank: int, _place: int, path: bytes) -> None:
            found[index].append(path)

        def note(_user: Optional[int], index: int, status: int, _found: Optional[bytes]) -> None:
            if status == STOPPED:
                stopped.append(index)

        status = self._call(
            self._library.dorvane_find_candidates,
            array,
            len(requests),
            _library.CANDIDATE_FUNCTION(collect),
            _library.RESULT_FUNCTION(note),
            None,
        )
        _raise_for(status)
        answers: List[Candidates] = [
            [_decode_text(path) if as_text else path for path in files]
            for files, (_, as_text) in zip(found, requests)
        ]
        if status == STOPPED:
            raise SearchStopped(
                f"the search was stopped before the candidates of {len(stopped)} of "
                f"{len(requests)} paths were all found",
                answers,
                stopped,
            )
        return answers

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

    def _call(self, function: Callable[..., int], *arguments: object) -> int:
        """Calls function on the resolver and raises what the progress callable raised."""
        if not self._handle:
            raise ValueError("the resolver is closed")
        if self._progress is None:
            return function(self._handle, *arguments)
        self._progress.start()
        status = function(self._handle, *arguments)
        self._progress.raise_pending()
        return status
