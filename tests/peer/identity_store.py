"""The players a base station has learned at registration, kept in a file.

The file is a JSON object {"identities": [entry, ...]}, each entry in the form
of the scenario's "identities" (model, ether_mac, wlan_mac, ident,
shared_key). A missing file is an empty store; a file that does not hold that
form is refused when the peer starts. The file is replaced as a whole, so a
peer that ends mid-write leaves the previous store.
"""

import json
import os
import threading


class IdentityStore:
    def __init__(self, path):
        self.path = path
        self._lock = threading.Lock()
        self._entries = {}
        if path and os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                stored = json.load(f)
            entries = stored.get("identities") if isinstance(stored, dict) else None
            if not isinstance(entries, list) or not all(isinstance(e, dict) for e in entries):
                raise ValueError("identity store %s: expected {\"identities\": [...]}" % path)
            for entry in entries:
                self._entries[entry.get("ether_mac")] = entry

    def entries(self):
        with self._lock:
            return list(self._entries.values())

    def keep(self, entry):
        """Adds or replaces the player of entry's ether_mac and writes the file."""
        with self._lock:
            self._entries[entry["ether_mac"]] = entry
            if not self.path:
                return
            temporary = self.path + ".new"
            with open(temporary, "w", encoding="utf-8") as f:
                json.dump({"identities": list(self._entries.values())}, f, indent=1, sort_keys=True)
            os.replace(temporary, self.path)
