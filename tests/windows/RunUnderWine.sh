#!/bin/sh
# RunUnderWine.sh WINE [ARGUMENT...]: runs the Wine loader WINE with the arguments (a
# Windows program and its own) and answers as it does. Where WINE cannot run on this
# machine, it runs nothing, says why in a line that begins "SKIPPED: " and exits with 77,
# which the tests report as skipped: neither a pass nor a failure. That is the case when
# the loader is not installed, and for the 32-bit loader on a kernel that runs no 32-bit
# programs (built without IA-32 emulation, or booted with ia32_emulation=0).
readonly skipped=77
wine=$1

if [ ! -e "$wine" ]; then
    echo "SKIPPED: no Wine loader $wine on this machine (Debian: apt-get install wine64;" \
        "for 32-bit programs dpkg --add-architecture i386, apt-get update," \
        "apt-get install wine32)"
    exit $skipped
fi
# The loader itself is a program of its width: if it starts, the kernel runs that width.
if ! answer=$("$wine" --version 2>&1); then
    echo "SKIPPED: this machine cannot run $wine, so no Windows program of its width:" \
        "$answer (a 32-bit loader needs a kernel that runs 32-bit programs)"
    exit $skipped
fi
exec "$@"
