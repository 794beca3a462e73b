"""Remote-code files (".rcd") as the player reads them from its store of
user remotes: the remotes a user obtained as files besides those the player
learned.

A file is narrow text of sections, one remote each: header lines ("Name:
value", from "Content-Type" on), an empty line, one line per code (key, tab,
label, tab, code), an empty line and the "Checksum" line. The codes are
written "base64+c3": each code sealed as a message under the remote-code key
text with the key text's own bytes as the cipher key (seal.py's "code"
variant), then Base64. The checksum is 8 random salt bytes and the MD5 of the
section's lines from "Content-Type" to the last code (each without its line
end; empty lines add nothing), the salt and the checksum secret, all as
lower-case hex.

A remote is a dict: "name" (its model name), "type" (its kind's name, e.g.
"HDD_RECORDER"), "make" (its maker's name) and "codes", a list of [key,
label, code hex].
"""

import base64
import hashlib
import os

import seal

CONTENT_TYPE = "application/x-rmc-data; charset=utf-8"
CHECKSUM_SECRET = b"7mqRtaWz"
ENCODING = "base64+c3"


def section(remote, salt=None):
    """The lines of one remote's section, without line ends."""
    header = [("Content-Type", CONTENT_TYPE), ("Version", "1.0"), ("Name", remote["name"]),
              ("Type", remote["type"]), ("Make-Name", remote["make"]), ("RCode-Encoding", ENCODING)]
    lines = ["%s: %s" % field for field in header] + [""]
    for key, label, code in remote["codes"]:
        if not key or len(key) > 40 or any(c <= " " or c > "~" or c == ":" for c in key):
            raise ValueError("a key of 1 to 40 printable characters without a colon: %r" % key)
        sealed = seal.seal(bytes.fromhex(code), seal.REMOTE_KEY_TEXT, "code")
        lines.append("%s\t%s\t%s" % (key, label, base64.b64encode(sealed).decode("ascii")))
    lines.append("")
    salt = os.urandom(8) if salt is None else bytes(salt)
    digest = hashlib.md5("".join(lines).encode("utf-8") + salt + CHECKSUM_SECRET).hexdigest()
    return lines + ["Checksum: " + salt.hex() + digest]


def write(path, remotes):
    """Writes the remotes, one section each, to path (its folders made),
    through a temporary file so that a reader never sees half a file."""
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    text = "".join(line + "\n" for remote in remotes for line in section(remote))
    with open(path + ".part", "w", encoding="utf-8", newline="\n") as out:
        out.write(text)
    os.replace(path + ".part", path)
