"""A tree served through dorvane-latency-fs for the life of a with block, for bench/run.

The mount never outlives bench/run: it is unmounted when the block ends, by an exception,
Ctrl-C or SIGTERM/SIGHUP (stop_on_signals turns those into an exit that runs the block's
end); when bench/run is killed outright the file system ends itself with it (it asks the
kernel for SIGTERM when its parent dies) and unmounts; and a mount that an earlier run
left behind all the same is taken down before a new one is made.
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time


class Unavailable(Exception):
    """The mount cannot be made here; the message says why."""


def stop_on_signals():
    """SIGTERM and SIGHUP end bench/run as an exception does, so that cleanups run."""
    def stop(number, _frame):
        raise SystemExit("bench/run: stopped by signal %d" % number)
    for number in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, stop)


def why_not_possible(file_system):
    """Why no FUSE mount can be made here, or None when it may work."""
    if os.geteuid() != 0:
        return "not run as root"
    if not os.access("/dev/fuse", os.R_OK | os.W_OK):
        return "/dev/fuse cannot be used"
    if file_system is None:
        return "dorvane-latency-fs was not built (libfuse3 not found: apt-get install " \
               "libfuse3-dev fuse3)"
    if shutil.which("fusermount3") is None:
        return "fusermount3 not found (apt-get install fuse3)"
    return None


def is_mounted(path):
    """Whether a file system is mounted at path, a dead one too (which stat cannot tell)."""
    path = os.path.realpath(path)
    with open("/proc/self/mountinfo") as mounts:
        for line in mounts:
            point = re.sub(r"\\([0-7]{3})", lambda m: chr(int(m.group(1), 8)),
                           line.split()[4])
            if point == path:
                return True
    return False


def unmount(path):
    """Takes the mount at path down, lazily when it is busy; nothing when none is there."""
    for arguments in (["-u"], ["-u", "-z"]):
        if not is_mounted(path):
            return
        subprocess.run(["fusermount3"] + arguments + [path], stderr=subprocess.DEVNULL)


class LatencyMount:
    """source served read-only at mount_point, each request answered after latency_ms."""

    def __init__(self, file_system, source, mount_point, latency_ms):
        self.command = [file_system, "--latency-ms", str(latency_ms), source, mount_point]
        self.mount_point = mount_point
        self.process = None
        self.messages = tempfile.TemporaryFile(mode="w+")
        self.summary = ""

    def __enter__(self):
        unmount(self.mount_point)
        os.makedirs(self.mount_point, exist_ok=True)
        self.process = subprocess.Popen(self.command, stdout=subprocess.DEVNULL,
                                        stderr=self.messages)
        try:
            self._wait_for_mount()
        except BaseException:
            self._take_down()
            raise
        return self

    def __exit__(self, *_):
        self._take_down()
        return False

    def _wait_for_mount(self, seconds=10.0):
        deadline = time.monotonic() + seconds
        while not is_mounted(self.mount_point):
            if self.process.poll() is not None:
                raise Unavailable("the mount failed: " + self._messages().strip())
            if time.monotonic() > deadline:
                raise Unavailable("the mount did not appear within %g s" % seconds)
            time.sleep(0.05)

    def _take_down(self):
        unmount(self.mount_point)
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        unmount(self.mount_point)  # the file system died without unmounting
        lines = self._messages().strip().splitlines()
        self.summary = lines[-1] if lines else ""

    def _messages(self):
        self.messages.seek(0)
        return self.messages.read()
