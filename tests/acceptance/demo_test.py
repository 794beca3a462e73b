"""scripts/demo against the built run folder: the demo base station starts,
the player runs over the demo folder's registry and never the user's, and a
termination of the player ends the demo with the player's status and the
peer with it."""

import json
import os
import signal
import subprocess
import tempfile
import time
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DEMO = os.path.join(ROOT, "scripts", "demo")


def children(pid):
    """The pids whose parent is pid."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name, encoding="latin-1") as f:
                stat = f.read()
        except OSError:
            continue
        # The command may hold spaces and parentheses: the fields after it count from its last ")".
        if int(stat[stat.rindex(")") + 2:].split()[1]) == pid:
            found.append(int(name))
    return found


def command_of(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().split(b"\0")
    except OSError:
        return []


def wait_for(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.1)


class DemoTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.home = os.path.join(folder.name, "home")
        self.state = os.path.join(folder.name, "state")
        runtime = os.path.join(folder.name, "runtime")
        for path in (self.home, self.state, runtime):
            os.mkdir(path, 0o700)
        self.env = dict(os.environ, HOME=self.home, XDG_STATE_HOME=self.state, XDG_RUNTIME_DIR=runtime,
                        QT_QPA_PLATFORM="offscreen", SDL_AUDIODRIVER="dummy")
        self.env.pop("XDG_CONFIG_HOME", None)
        self.env.pop("TLX_REGISTRY_DIR", None)
        self.demo_folder = os.path.join(self.state, "tlx-player", "demo")

    def test_a_demo_run_and_its_end(self):
        self.assertEqual(os.environ.get("TLX_TEST_NETNS"), "1", "runs only inside scripts/test's namespace")
        demo = subprocess.Popen([DEMO, os.environ["TLX_RUN_FOLDER"]], env=self.env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                text=True)
        self.addCleanup(lambda: demo.poll() is None and demo.kill())
        line = demo.stderr.readline()
        while line.startswith("scripts/demo: making"):
            line = demo.stderr.readline()
        self.assertRegex(line, r"^scripts/demo: the demo base station listens on 127\.0\.0\.1 port "
                               r"(50[2-9][0-9]|5[1-9][0-9][0-9])$")

        def process(name):
            return [pid for pid in children(demo.pid) if any(name in part for part in command_of(pid))]

        wait_for(lambda: process(b"tlxplayer") and process(b"peer.py"), 30, "the player and the peer")
        [player], [peer] = process(b"tlxplayer"), process(b"peer.py")
        registry = os.path.join(self.demo_folder, "registry")
        wait_for(lambda: os.path.exists(os.path.join(registry, "HKEY_CURRENT_USER.db")), 30,
                 "the player's registry in the demo folder")
        # One video clip per picture size the player's quality settings ask for, and the sound.
        for clip in ["clip-%s.m4v" % size for size in ("160x120", "176x144", "320x240", "352x288", "640x240",
                                                        "720x240")] + ["clip-24000.aac"]:
            self.assertGreater(os.path.getsize(os.path.join(self.demo_folder, clip)), 0, clip)
        with open(os.path.join(self.demo_folder, "peer-record.jsonl"), encoding="utf-8") as f:
            self.assertEqual(json.loads(f.readline())["event"], "easy_nonce")

        os.kill(player, signal.SIGTERM)
        self.assertEqual(demo.wait(timeout=30), 255)
        demo.stderr.close()
        wait_for(lambda: not os.path.exists("/proc/%d" % peer) or
                 command_of(peer)[:1] == [b""], 10, "the peer's end")
        # The user's registry folder was never made.
        self.assertFalse(os.path.exists(os.path.join(self.home, ".config")))


if __name__ == "__main__":
    unittest.main()
