"""The remote commander as a player meets it on the internet link: the codes
a remote pointed at the base station gives, one a capture start, from the
first again after each learning start, late by the delay and dropped by a
stop; and the remote-code file the peer writes at its start."""

import base64
import hashlib
import os
import socket
import struct
import tempfile
import time
import unittest

import seal
import uircom_service
from peer_test_support import Peer

REMOTES = [
    {"name": "KS-10", "type": "HDD_RECORDER", "make": "Kestrune",
     "codes": [["POWER", "", "4e5a3c0100"], ["CH_UP", "Up", "4e5a3c0200"]]},
    {"name": "KS-20", "type": "DVD_RECORDER", "make": "Kestrune", "codes": [["POWER", "", "4e5a3c0100"]]},
]


class Link:
    """The player's end of a Vexlink connection to the peer."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        self.sock.sendall(b"VXLK" + struct.pack(">HH", 1, 0))
        assert self._read(8) == b"VXLK" + struct.pack(">HH", 1, 0)

    def close(self):
        self.sock.close()

    def send(self, *data):
        message = uircom_service.message(bytes(data))
        self.sock.sendall(struct.pack(">H", len(message)) + message)

    def answers(self, count, quiet=0.3):
        """The data of the next count remote-commander answers, and of any
        that come within quiet seconds after them: (first byte, the rest as
        hex) each. The peer has 5 s for the count."""
        found = []
        deadline = time.monotonic() + 5
        while True:
            wait = deadline - time.monotonic() if len(found) < count else quiet
            if wait <= 0:
                return found
            self.sock.settimeout(wait)
            try:
                piece = self._read(2)
            except socket.timeout:
                if len(found) >= count:
                    return found
                continue
            (length,) = struct.unpack(">H", piece)
            self.sock.settimeout(5)
            message = self._read(length)
            _, _, data, problem = uircom_service.parse(message[16:])
            assert problem is None, problem
            found.append((data[0], data[1:].hex()))

    def _read(self, size):
        got = b""
        while len(got) < size:
            piece = self.sock.recv(size - len(got))
            if not piece:
                raise EOFError("the peer closed the link")
            got += piece
        return got


def code_answer(code):
    """The data after 153 of a learned code's answer."""
    return "00000101" + struct.pack("<H", len(code) // 2).hex() + code


class CapturesTest(unittest.TestCase):
    def start(self, **options):
        options.setdefault("code_file", {"path": os.path.join(self.folder.name, "store", "demo.rcd"),
                                         "remotes": REMOTES})
        self.peer = Peer({}, {"vexlink": {}, "uircom": options})
        self.addCleanup(self.peer.close)
        self.link = Link(self.peer.port)
        self.addCleanup(self.link.close)

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def test_each_capture_start_gets_the_next_code_and_a_learning_start_begins_again(self):
        self.start(captures=[{"remote": "KS-10", "key": "CH_UP"}, {"code": "4e71d20100"}],
                   learned={"code": "4e71d2ff00"})
        for steps in [
            # (request, answers) in order.
            [((51, 1), [(151, "0001")]),
             ((52, 0), [(152, "0000"), (153, code_answer("4e5a3c0200"))]),
             ((52, 0), [(152, "0000"), (153, code_answer("4e71d20100"))]),
             # After the remote's codes, "learned" answers.
             ((52, 0), [(152, "0000"), (153, code_answer("4e71d2ff00"))]),
             ((51, 0), [(151, "0000")])],
            [((51, 1), [(151, "0001")]),
             ((52, 0), [(152, "0000"), (153, code_answer("4e5a3c0200"))])],
        ]:
            for request, answers in steps:
                with self.subTest(request=request):
                    self.link.send(*request)
                    self.assertEqual(self.link.answers(len(answers)), answers)
        self.assertEqual([e["code"] for e in self.peer.events("uircom_captured")],
                         ["4e5a3c0200", "4e71d20100", "4e71d2ff00", "4e5a3c0200"])

    def test_without_codes_left_a_capture_start_gets_its_answer_alone(self):
        self.start(captures=[{"code": "4e71d20100"}])
        self.link.send(51, 1)
        self.link.send(52, 0)
        self.assertEqual(len(self.link.answers(3)), 3)
        self.link.send(52, 0)
        self.assertEqual(self.link.answers(1), [(152, "0000")])

    def test_the_code_comes_after_the_delay_and_a_stop_before_it_drops_it(self):
        self.start(captures=[{"code": "4e71d20100"}, {"code": "4e71d20200"}], capture_delay_ms=400)
        self.link.send(51, 1)
        self.link.send(52, 0)
        started = time.monotonic()
        self.assertEqual(self.link.answers(2, quiet=0), [(151, "0001"), (152, "0000")])
        self.assertEqual(self.link.answers(1), [(153, code_answer("4e71d20100"))])
        self.assertGreaterEqual(time.monotonic() - started, 0.4)
        for stop in [(52, 1), (51, 0)]:
            with self.subTest(stop=stop):
                self.link.send(52, 0)
                self.link.send(*stop)
                self.assertEqual([a[0] for a in self.link.answers(2, quiet=0.8)], [152, 100 + stop[0]])
        self.assertEqual([e["code"] for e in self.peer.events("uircom_captured")], ["4e71d20100"])

    def test_a_capture_naming_a_code_the_file_lacks_stops_the_start(self):
        with self.assertRaises(RuntimeError):
            Peer({}, {"uircom": {"captures": [{"remote": "KS-20", "key": "CH_UP"}],
                                 "code_file": {"path": os.path.join(self.folder.name, "x.rcd"),
                                               "remotes": REMOTES}}})


class CodeFileTest(unittest.TestCase):
    """The file as the player's store reads it: one section a remote, each
    code sealed under the remote-code key text and in Base64, each section's
    checksum over its lines, the salt and the secret."""

    def test_the_file_holds_each_remote_with_its_codes_and_checksum(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "store", "demo.rcd")
            peer = Peer({}, {"uircom": {"code_file": {"path": path, "remotes": REMOTES}}})
            peer.close()
            with open(path, "rb") as f:
                text = f.read().decode("utf-8")
        self.assertFalse(os.path.exists(path + ".part"))
        sections = text.split("Content-Type: ")[1:]
        self.assertEqual(len(sections), len(REMOTES))
        for remote, body in zip(REMOTES, sections):
            with self.subTest(remote=remote["name"]):
                lines = ("Content-Type: " + body).split("\n")
                self.assertEqual(lines[:7], [
                    "Content-Type: application/x-rmc-data; charset=utf-8", "Version: 1.0",
                    "Name: " + remote["name"], "Type: " + remote["type"], "Make-Name: Kestrune",
                    "RCode-Encoding: base64+c3", ""])
                entries = lines[7:7 + len(remote["codes"])]
                opened = []
                for line in entries:
                    key, label, code = line.split("\t")
                    sealed = base64.b64decode(code)
                    self.assertEqual(sealed[:4], b"\xff\xff\xff\xff")
                    opened.append([key, label, seal.open_sealed(sealed, b"BrandolQuist", "code").hex()])
                self.assertEqual(opened, remote["codes"])
                end = 7 + len(remote["codes"])
                self.assertEqual(lines[end], "")
                checksum = lines[end + 1]
                self.assertRegex(checksum, r"^Checksum: [0-9a-f]{48}$")
                salt = bytes.fromhex(checksum[10:26])
                hashed = "".join(lines[:end]).encode("utf-8") + salt + b"7mqRtaWz"
                self.assertEqual(checksum[26:], hashlib.md5(hashed).hexdigest())


if __name__ == "__main__":
    unittest.main()
