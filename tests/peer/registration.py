"""The base station's registration resource, "/tlx/registration".

The player asks with a GET and gets a challenge, then POSTs on the same
connection, authorised with its registration code as password, a chunked
body: its portable info encrypted with a key made from the code. We answer
with a reply text and, after "Registration OK\n", our base data encrypted the
same way.

User "tlx_registration" proves the code the scenario names; user
"tlx_easy_registration" proves the easy password of the nonce we announced.
A registration that succeeds (the reply "Registration OK\n" to a portable
info without problems) sets the peer's registered event.

With "learn" on, the base station takes any player that registers, as a real
one does: the portable info's values become that player's identity (added to
the known ones, replacing an earlier identity of the same Ethernet MAC, and
kept in the identity store), so its stream authentication and speed test
pass afterwards.
"""

import digest
import ravix_keys
from digest_resource import DigestResource
from ravix_auth import Identity

DIGEST_URI = "/tlx/registration"
USER_CODE = "tlx_registration"
USER_EASY = "tlx_easy_registration"
REPLY_OK = "Registration OK\n"
REPLY_BAD_REQUEST = "Registration NG: bad request\n"
PORTABLE_NAMES = ("REGISTRATION_VER", "ACCEPTABLE_MODEL", "ALIAS", "ETHER_MAC_ADDR_P",
                  "WLAN_MAC_ADDR_P", "INFO_SERIAL_P", "INFO_MODEL_P", "TLX_SHRD_KEY_1")
DEFAULT_BASE_DATA = ("STATUS: 1\nREGISTRATION_VER: 1.0.1.1\nALIAS: peer\n"
                     "ETHER_MAC_ADDR_B: 0A1B2C3D4E5F\nINFO_SERIAL_B: PEER0001\nINFO_MODEL_B: HX-R10\n")


def model_without_edition(model: str) -> str:
    """The model name a player reports: the P or B after its last such digit removed."""
    for i in range(len(model) - 2, -1, -1):
        if model[i].isdigit() and model[i + 1] in "PB":
            return model[:i + 1] + model[i + 2:]
    return model


def learned_identity(values):
    """The identity entry a portable info's values describe."""
    return {"model": values["INFO_MODEL_P"], "ether_mac": values["ETHER_MAC_ADDR_P"],
            "wlan_mac": values["WLAN_MAC_ADDR_P"], "ident": values["INFO_SERIAL_P"],
            "shared_key": values["TLX_SHRD_KEY_1"]}


def parse_portable_info(text: str, identities, learn=False):
    """([name, value] pairs, problems, the learned identity entry or None) of
    a player's portable info. With learn, any well-formed player is taken
    as it describes itself; otherwise it must be a known one."""
    lines = text.split("\n")
    problems = []
    if lines[-1] != "":
        problems.append("last line not ended by a line feed")
    pairs = []
    for line in lines[:-1]:
        name, colon, value = line.partition(": ")
        if not colon:
            problems.append("line without a name: %r" % line)
        pairs.append([name, value])
    names = tuple(name for name, _ in pairs)
    if names != PORTABLE_NAMES:
        problems.append("lines %r, expected %r" % (names, PORTABLE_NAMES))
        return pairs, problems, None
    values = dict(pairs)
    if learn:
        entry = learned_identity(values)
        try:
            Identity(entry)
        except ValueError as e:
            problems.append(str(e))
            return pairs, problems, None
        return pairs, problems, entry
    identity = identities.get(values["ETHER_MAC_ADDR_P"])
    if identity is None:
        problems.append("unknown player %r" % values["ETHER_MAC_ADDR_P"])
        return pairs, problems, None
    expected = {
        "WLAN_MAC_ADDR_P": identity.wlan_mac,
        "INFO_SERIAL_P": identity.ident,
        "INFO_MODEL_P": model_without_edition(identity.model),
        "TLX_SHRD_KEY_1": identity.shared_key.hex().upper(),
    }
    for name, value in expected.items():
        if values[name] != value:
            problems.append("%s %r, expected %r" % (name, values[name], value))
    return pairs, problems, None


class Registration(DigestResource):
    name = "registration"

    def __init__(self, options, identities, record, registered=None, store=None):
        super().__init__(options, record)
        self.identities = identities
        self.registered = registered
        self.store = store
        reg = options.get("registration", {})
        self.learn = bool(reg.get("learn", False))
        self.code = reg.get("code")
        self.easy_nonce = reg.get("easy_nonce") or digest.new_nonce()
        self.easy_password = ravix_keys.easy_password(self.easy_nonce)
        self.reply_text = reg.get("reply", REPLY_OK).encode("latin-1")
        self.base_data = reg.get("base_data", DEFAULT_BASE_DATA).encode("latin-1")
        self.framing = reg.get("framing", "chunked")
        if self.framing not in ("chunked", "content_length"):
            raise ValueError("registration framing must be chunked or content_length")
        record("easy_nonce", nonce=self.easy_nonce, password=self.easy_password)

    def routes(self):
        return {DIGEST_URI: self.handle}

    def challenge(self, conn):
        conn.state["registration_nonce"] = nonce = self.new_nonce()
        return digest.challenge(nonce)

    def verify(self, conn, request, params):
        password = {USER_CODE: self.code, USER_EASY: self.easy_password}.get(params.get("username"))
        nonce = conn.state.get("registration_nonce")
        if password is None:
            return "no password for user %r" % params.get("username"), None
        if nonce is None:
            return "no challenge on this connection", None
        return digest.check(params, password, "GET", DIGEST_URI, nonce, "00000001",
                            cnonce_required=True), password

    def grant(self, conn, request, password):
        key = ravix_keys.registration_key(password)
        chunked = (request.header("Transfer-Encoding") or "").lower() == "chunked"
        try:
            text = ravix_keys.decrypt_body(request.body, key).decode("latin-1")
            pairs, problems, learned = parse_portable_info(text, self.identities, self.learn)
        except ValueError as e:
            text, pairs, problems, learned = None, [], [str(e)], None
        if not chunked:
            problems.append("body not chunked")
        self.record("registration", conn=conn.id, text=text, lines=pairs, problems=problems)
        if problems:
            body = REPLY_BAD_REQUEST.encode("latin-1")
        else:
            body = self.reply_text
            accepted = body.startswith(REPLY_OK.encode("latin-1"))
            if accepted and learned is not None:
                identity = Identity(learned)
                self.identities[identity.username] = identity
                if self.store is not None:
                    self.store.keep(learned)
                self.record("identity_learned", conn=conn.id, username=identity.username)
            if accepted and self.base_data:
                body += ravix_keys.encrypt_body(self.base_data, key)
            if accepted and self.registered is not None:
                self.registered.set()
        conn.reply(200, "OK", body=body, chunked=self.framing == "chunked")
        self.record("answer", conn=conn.id, resource="registration", status=200,
                    body_hex=body.hex(), framing=self.framing)
