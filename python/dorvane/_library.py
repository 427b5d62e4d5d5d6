"""Finds and loads the Dorvane library and declares its C interface (<dorvane.h>) to ctypes.

The library is looked for in this order, and the first place that names one is used:

1. the library installed with this package: ``cmake --install`` writes ``_installed.py``
   beside this file, with the library's path relative to the package;
2. the file that the environment variable ``DORVANE_LIBRARY`` names;
3. the system's own search (``libDorvane.so.1``, ``Dorvane.dll``, ...).

A library found in one place that cannot be loaded is an error, not a reason to go on to
the next: a silent fall-back would load another build than the one meant.
"""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import sys
from typing import List, Optional, Tuple

# The statuses of <dorvane.h>.
OK = 0
FOUND = 0
NOT_FOUND = 1
STOPPED = 2
E_INVALID = -1
E_NOMEM = -2

# The oldest library with this interface, and the major version it belongs to.
FIRST_VERSION_NUMBER = 10300
MAJOR_VERSION = 1


class Progress(ctypes.Structure):
    """dorvane_progress."""

    _fields_ = [
        ("directories", ctypes.c_ulong),
        ("settled", ctypes.c_size_t),
        ("total", ctypes.c_size_t),
    ]


# The callbacks use the C calling convention, as the functions do (__cdecl on 32-bit
# Windows), which is what CFUNCTYPE and CDLL mean.
# The progress counts come as a bare address: the callback runs after every directory, and
# most calls never read them, so no pointer object is built for each.
PROGRESS_FUNCTION = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
RESULT_FUNCTION = ctypes.CFUNCTYPE(
    None, ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int, ctypes.c_char_p
)

CANDIDATE_FUNCTION = ctypes.CFUNCTYPE(
    None, ctypes.c_void_p, ctypes.c_size_t, ctypes.c_size_t, ctypes.c_int, ctypes.c_char_p
)

ULONG_MAX = ctypes.c_ulong(-1).value

_SYSTEM_NAMES = {
    "win32": ["Dorvane.dll"],
    "darwin": ["libDorvane.1.dylib", "libDorvane.dylib"],
}.get(sys.platform, ["libDorvane.so.1"])


def _installed_library() -> Optional[str]:
    """The library installed with this package, when cmake --install wrote where it is."""
    try:
        from . import _installed  # type: ignore[attr-defined]
    except ImportError:
        return None
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.normpath(os.path.join(here, _installed.LIBRARY))


def _load_from(path: str, where: str) -> Tuple[ctypes.CDLL, str]:
    try:
        return ctypes.CDLL(path), path
    except OSError as error:
        raise ImportError(f"cannot load the Dorvane library {where}: {error}") from error


def _load() -> Tuple[ctypes.CDLL, str]:
    installed = _installed_library()
    if installed is not None and os.path.exists(installed):
        return _load_from(installed, "installed with this package")
    named = os.environ.get("DORVANE_LIBRARY")
    if named:
        return _load_from(named, "that DORVANE_LIBRARY names")
    tried: List[str] = []
    found = ctypes.util.find_library("Dorvane")
    for name in ([found] if found else []) + _SYSTEM_NAMES:
        try:
            return ctypes.CDLL(name), name
        except OSError as error:
            tried.append(f"{name}: {error}")
    raise ImportError(
        "cannot find the Dorvane library: none installed with this package"
        + (f" (no {installed})" if installed else "")
        + ", DORVANE_LIBRARY is not set, and the system's search found none ("
        + "; ".join(tried)
        + ")"
    )


def _declare(library: ctypes.CDLL) -> None:
    resolver = ctypes.c_void_p
    answers = ctypes.c_void_p
    declarations = {
        "dorvane_version_number": (ctypes.c_int, []),
        "dorvane_status_text": (ctypes.c_char_p, [ctypes.c_int]),
        "dorvane_resolver_new": (resolver, []),
        "dorvane_resolver_free": (None, [resolver]),
        "dorvane_set_parent": (ctypes.c_int, [resolver, ctypes.c_char_p]),
        "dorvane_set_base": (ctypes.c_int, [resolver, ctypes.c_char_p]),
        "dorvane_set_time_limit": (ctypes.c_int, [resolver, ctypes.c_ulong]),
        "dorvane_set_progress": (ctypes.c_int, [resolver, PROGRESS_FUNCTION, ctypes.c_void_p]),
        "dorvane_set_readers": (ctypes.c_int, [resolver, ctypes.c_uint]),
        "dorvane_set_choice": (ctypes.c_int, [resolver, ctypes.c_int]),
        "dorvane_use_current_directory": (ctypes.c_int, [resolver, ctypes.c_int]),
        "dorvane_set_try_extensions": (
            ctypes.c_int,
            [resolver, ctypes.POINTER(ctypes.c_char_p), ctypes.c_size_t],
        ),
        "dorvane_resolve": (
            ctypes.c_int,
            [resolver, ctypes.c_char_p, ctypes.POINTER(ctypes.POINTER(ctypes.c_char))],
        ),
        "dorvane_resolve_many": (
            ctypes.c_int,
            [
                resolver,
                ctypes.POINTER(ctypes.c_char_p),
                ctypes.c_size_t,
                RESULT_FUNCTION,
                ctypes.c_void_p,
            ],
        ),
        "dorvane_resolve_kept": (
            ctypes.c_int,
            [resolver, ctypes.POINTER(ctypes.c_char_p), ctypes.c_size_t, ctypes.POINTER(answers)],
        ),
        "dorvane_answers_count": (ctypes.c_size_t, [answers]),
        "dorvane_answers_read": (
            ctypes.c_int,
            [
                answers,
                ctypes.c_size_t,
                ctypes.c_size_t,
                ctypes.POINTER(ctypes.c_int),
                ctypes.POINTER(ctypes.c_char_p),
            ],
        ),
        "dorvane_find_candidates_kept": (
            ctypes.c_int,
            [resolver, ctypes.POINTER(ctypes.c_char_p), ctypes.c_size_t, ctypes.POINTER(answers)],
        ),
        "dorvane_answers_candidate_count": (ctypes.c_size_t, [answers]),
        "dorvane_answers_read_candidates": (
            ctypes.c_int,
            [
                answers,
                ctypes.c_size_t,
                ctypes.c_size_t,
                ctypes.POINTER(ctypes.c_size_t),
                ctypes.POINTER(ctypes.c_int),
                ctypes.POINTER(ctypes.c_char_p),
            ],
        ),
        "dorvane_answers_free": (None, [answers]),
        "dorvane_find_candidates": (
            ctypes.c_int,
            [
                resolver,
                ctypes.POINTER(ctypes.c_char_p),
                ctypes.c_size_t,
                CANDIDATE_FUNCTION,
                RESULT_FUNCTION,
                ctypes.c_void_p,
            ],
        ),
        "dorvane_free": (None, [ctypes.c_void_p]),
    }
    for name, (result, arguments) in declarations.items():
        function = getattr(library, name)
        function.restype = result
        function.argtypes = arguments


def _open() -> Tuple[ctypes.CDLL, str]:
    library, path = _load()
    try:
        number = library.dorvane_version_number()
    except AttributeError:
        raise ImportError(f"{path} has no C interface: it is older than Dorvane 1.1") from None
    if number // 10000 != MAJOR_VERSION or number < FIRST_VERSION_NUMBER:
        raise ImportError(
            f"{path} is Dorvane {number // 10000}.{number // 100 % 100}.{number % 100}; "
            f"this module needs {MAJOR_VERSION}.x from "
            f"{FIRST_VERSION_NUMBER // 10000}.{FIRST_VERSION_NUMBER // 100 % 100} on"
        )
    _declare(library)
    return library, path


#: The loaded library, and the path or name it was loaded by.
library, path = _open()
