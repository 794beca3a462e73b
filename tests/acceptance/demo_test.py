"""scripts/demo against the built run folder: the demo base station starts,
writes its made-up remotes into the demo's store of remote-code files, and
answers a search as the player sends it, the player runs over the demo
folder's registry and never the user's and answers other programs through
tlx_copydata_send, a normal start beside it ends as a second start does, and
a termination of the player ends the demo with the player's status and the
peer with it; and a start where no sound output opens says so."""

import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "peer"))
from peer_test_support import read_record  # noqa: E402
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


def files_of(folder):
    """Every file below folder with its bytes."""
    found = {}
    for where, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(where, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


def sanitizer_rules(kind):
    """The rules tests/support/qt_sanitizer_suppressions.h gives a Qt program
    for kind ("TSAN" or "LSAN"), as a suppression file's text: the player's
    programs carry none of their own."""
    with open(os.path.join(ROOT, "tests", "support", "qt_sanitizer_suppressions.h"), encoding="utf-8") as f:
        header = f.read()
    body = re.search(r"#define TLX_QT_%s_SUPPRESSIONS((?:[^\n]*\\\n)*[^\n]*)" % kind, header).group(1)
    return "".join(re.findall(r'"([^"]*)"', body)).replace("\\n", "\n")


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
        # In a sanitizer's build the demo's programs get the Qt rules and write
        # their reports to files here, which must stay empty.
        self.reports = os.path.join(folder.name, "sanitizer-report")
        for kind in ("TSAN", "LSAN"):
            rules = os.path.join(folder.name, kind.lower() + ".supp")
            with open(rules, "w", encoding="utf-8") as f:
                f.write(sanitizer_rules(kind))
            self.env[kind + "_OPTIONS"] = "suppressions=%s:print_suppressions=0:log_path=%s" % (rules, self.reports)
        for kind in ("ASAN", "UBSAN"):
            self.env[kind + "_OPTIONS"] = "log_path=" + self.reports

    def send(self, text):
        """text sent to the player's main frame by tlx_copydata_send, as another
        program of the demo's namespace does: (exit status, printed lines)."""
        sent = subprocess.run([os.path.join(os.environ["TLX_RUN_FOLDER"], "tlx_copydata_send"),
                               "--class", "", "--title", "Telvara Player", text],
                              env=self.env, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=30)
        return sent.returncode, sent.stdout.splitlines()

    def start_demo(self):
        """scripts/demo started, once its player takes commands: (demo, player pid, peer pid, peer port)."""
        self.assertEqual(os.environ.get("TLX_TEST_NETNS"), "1", "runs only inside scripts/test's namespace")
        demo = subprocess.Popen([DEMO, os.environ["TLX_RUN_FOLDER"]], env=self.env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                text=True)
        self.addCleanup(lambda: demo.poll() is None and demo.kill())
        self.addCleanup(demo.stderr.close)
        line = demo.stderr.readline()
        while line.startswith("scripts/demo: making"):
            line = demo.stderr.readline()
        listens = re.match(r"^scripts/demo: the demo base station listens on 127\.0\.0\.1 port "
                           r"(50[2-9][0-9]|5[1-9][0-9][0-9])$", line)
        self.assertIsNotNone(listens, line)

        def process(name):
            return [pid for pid in children(demo.pid) if any(name in part for part in command_of(pid))]

        wait_for(lambda: process(b"tlxplayer") and process(b"peer.py"), 30, "the player and the peer")
        [player], [peer] = process(b"tlxplayer"), process(b"peer.py")
        self.addCleanup(lambda: os.path.exists("/proc/%d" % player) and os.kill(player, signal.SIGKILL))
        # The frame takes commands once the player has started up (it answers
        # 0 before): asked every 100 ms.
        answered = []

        def version_told():
            answered[:] = [self.send("Misc:get")]
            return answered[0][1][-1:] == ["result 1"]

        wait_for(version_told, 30, "the player's frame")
        self.assertEqual(answered[0][1], ["Misc:version=" + os.environ["TLX_BUILD_VERSION"], "result 1"])
        return demo, player, peer, int(listens.group(1))

    def end_demo(self, demo, player, peer):
        os.kill(player, signal.SIGTERM)
        self.assertEqual(demo.wait(timeout=30), 255)
        wait_for(lambda: not os.path.exists("/proc/%d" % peer) or
                 command_of(peer)[:1] == [b""], 10, "the peer's end")
        reports = {name: text for name, text in files_of(os.path.dirname(self.reports)).items()
                   if name.startswith("sanitizer-report")}
        self.assertEqual(reports, {})

    def test_a_demo_run_and_its_end(self):
        demo, player, peer, port = self.start_demo()
        self.assertEqual(self.send("Ravix:get"), (0, ["Ravix:connection=0", "result 1"]), "not paired yet")
        registry = os.path.join(self.demo_folder, "registry")
        wait_for(lambda: os.path.exists(os.path.join(registry, "HKEY_CURRENT_USER.db")), 30,
                 "the player's registry in the demo folder")
        # One video clip per picture size and one sound per sample rate the player's quality settings ask for.
        for clip in ["clip-%s.m4v" % size for size in ("160x120", "176x144", "320x240", "352x288", "640x240",
                                                        "720x240")] + ["clip-24000.aac", "clip-44100.aac"]:
            self.assertGreater(os.path.getsize(os.path.join(self.demo_folder, clip)), 0, clip)
        record_path = os.path.join(self.demo_folder, "peer-record.jsonl")
        self.assertEqual(read_record(record_path)[0]["event"], "easy_nonce")
        # The made-up remotes' file, in the player's store of remote-code
        # files inside the demo folder: the remote search of the wizard and
        # of the remote windows finds them from the codes the base station
        # captures.
        with open(os.path.join(self.demo_folder, "all-users", "TL", "RC_DATA", "kestrune.rcd"),
                  encoding="utf-8") as f:
            names = [line for line in f.read().splitlines() if line.startswith(("Name: ", "Make-Name: "))]
        self.assertEqual(names, ["Name: KS-10", "Make-Name: Kestrune", "Name: KS-20", "Make-Name: Kestrune"])

        # The demo base station answers a search as the player sends it, on
        # the loopback broadcast at the player's search port, with its own
        # port; the player itself searches only once a user has got the
        # wizard to its network check, or later runs list a known one.
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as search:
            search.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
            search.bind(("127.0.0.2", 0))
            search.settimeout(10)
            reply_port = search.getsockname()[1]
            search.sendto(b"SEARCH Telvara_BaseStation\r\nVersion: 1.0.2\r\nModel: QZA-K20JP\r\n"
                          b"Port: %d b\r\n\r\n" % reply_port, ("127.255.255.255", 7777))
            notify = search.recv(65535).decode("latin-1").split("\r\n")
        self.assertEqual(notify[0], "NOTIFY Telvara_BaseStation")
        self.assertIn("Identifier: DEMO-0001", notify)
        self.assertIn("Model: HX-R20JP", notify, "a model the wizard sets up to its end")
        self.assertIn("BaseStation_Mode: REGISTRATION", notify)
        self.assertIn("Ravix_Port: %d" % port, notify)
        answers = [(e["event"], e["reply_to"]) for e in read_record(record_path) if e["event"].startswith("discovery_")]
        self.assertEqual(answers, [("discovery_search", ["127.0.0.2", reply_port]),
                                   ("discovery_answer", ["127.0.0.2", reply_port])])

        self.end_demo(demo, player, peer)
        # The user's registry folder and shared data folder were never made.
        self.assertFalse(os.path.exists(os.path.join(self.home, ".config")))
        self.assertFalse(os.path.exists(os.path.join(self.home, ".local", "share", "tlx-player", "all-users")))

    def test_a_normal_start_while_the_demo_runs_ends_as_a_second_start(self):
        # The user's own registry, there before the demo, is left as it was.
        user_registry = os.path.join(self.home, ".config", "tlx-player", "registry")
        os.makedirs(user_registry)
        with open(os.path.join(user_registry, "HKEY_CURRENT_USER.db"), "wb") as f:
            f.write(b"the user's own registry")
        before = files_of(user_registry)
        demo, player, peer, _ = self.start_demo()

        # A normal run is outside the demo's network namespace: a start in a
        # namespace of its own, with the same runtime folder and a registry
        # and message log of its own.
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        script, log = os.path.join(folder.name, "script"), os.path.join(folder.name, "boxes")
        open(script, "w").close()
        env = dict(self.env, TLX_REGISTRY_DIR=os.path.join(folder.name, "registry"),
                   TLX_MESSAGE_SCRIPT=script, TLX_MESSAGE_LOG=log)
        unshare = ["unshare", "--net", "--"] if os.geteuid() == 0 else \
            ["unshare", "--user", "--map-root-user", "--net", "--"]
        normal = subprocess.run(unshare + [os.path.join(os.environ["TLX_RUN_FOLDER"], "tlxplayer")], env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, timeout=60)
        self.assertEqual(normal.returncode, 0)
        with open(log, encoding="utf-8") as f:
            boxes = f.read()
        self.assertTrue(boxes.startswith("257\t64\t1\t"), "the notice that the player runs: " + boxes)
        self.assertNotIn("20942", boxes, "the second start made no frame")
        self.assertEqual(self.send("Ravix:get")[0], 0, "the demo's player runs on")

        self.end_demo(demo, player, peer)
        self.assertEqual(files_of(user_registry), before)

    def test_a_start_without_a_sound_output_names_it_and_ends(self):
        # SDL finds no sound driver to open, as on a computer without a sound
        # device: the player tells its user that the sound output could not be
        # opened, in the language asked for, and closes.
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        for language, text in (("1033", "could not open the sound output"), ("1041", "音声出力を開けなかった")):
            script, log = os.path.join(folder.name, "script"), os.path.join(folder.name, "boxes" + language)
            open(script, "w").close()
            env = dict(self.env, SDL_AUDIODRIVER="none-that-opens", TLX_UI_LANGUAGE=language,
                       TLX_REGISTRY_DIR=os.path.join(folder.name, "registry"),
                       TLX_MESSAGE_SCRIPT=script, TLX_MESSAGE_LOG=log)
            subprocess.run([os.path.join(os.environ["TLX_RUN_FOLDER"], "tlxplayer")], env=env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
            with open(log, encoding="utf-8") as f:
                boxes = f.read().splitlines()
            self.assertEqual(len(boxes), 1, boxes)
            box = boxes[0].split("\t")
            self.assertEqual(box[0], "20943", boxes)
            self.assertIn(text, box[3])
            self.assertEqual(box[4], "(2-1-1170-25)")


if __name__ == "__main__":
    unittest.main()
