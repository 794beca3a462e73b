"""The discovery responder's answers, and discovery_set changing them while
the peer runs."""

import unittest

from peer_test_support import Peer

LINES = [["Identifier", "ID-1"], ["NETIF", "12"]]


class DiscoverySet(unittest.TestCase):
    def setUp(self):
        self.peer = Peer({}, {"discovery": {"lines": LINES}})

    def tearDown(self):
        self.peer.close()

    def test_the_answers_change_while_the_peer_runs(self):
        self.assertEqual(self.peer.search()["NETIF"], "12")
        self.assertEqual(self.peer.command(do="discovery_set", lines=[["Identifier", "ID-1"], ["NETIF", "76"]]),
                         "done")
        self.assertEqual(self.peer.search(), {"Identifier": "ID-1", "NETIF": "76"})

    def test_a_malformed_change_is_refused_and_keeps_the_answers(self):
        self.assertTrue(self.peer.command(do="discovery_set", bases="ID-2").startswith("error "))
        self.assertEqual(self.peer.search()["NETIF"], "12")


if __name__ == "__main__":
    unittest.main()
