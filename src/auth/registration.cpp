/*
 * Registers the player with the base station over one HTTP connection. tlxRegistrationConnect
 * checks the stored host and connects. tlxRegistrationExchange then sends a request without
 * credentials and answers the 401 digest challenge with a chunked POST. The POST body is the
 * identity text, encrypted with AES-128 ECB under a key made from the registration code, and the
 * answer's phrase is mapped to a result. A success answer may carry encrypted base data after its
 * phrase; RegistrationAddBase decrypts it with the same key, and registration_parse_base_data
 * keeps some fields and hands the rest to the observers in the shared state.
 */
#include "auth/registration.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "auth/auth_log.h"
#include "auth/auth_state.h"
#include "auth/digest.h"
#include "auth/http_client.h"
#include "auth/sys_info.h"
#include "auth/tlx_authentication.h"

namespace tlx::auth {

namespace {

// One row per known model: the acceptable-model text and registration version that ModelInfo
// copies into the shared state; number is only logged.
struct ModelRow {
  const char* model;
  const char* acceptableModels;
  const char* registrationVersion;
  int number;
};

// The first row is also what ModelInfo uses for a model name missing from this table.
constexpr ModelRow kModelTable[] = {
    {"QZA-K20US", "*", "1.0.1.1", 3},   {"QZA-K20JP", "*JP", "1.0.1.1", 3}, {"QZA-K20TW", "*TW", "1.0.1.1", 3},
    {"QZA-K20KR", "*KR", "1.0.1.1", 3}, {"QZA-K20EU", "*EU", "1.0.1.1", 3},
};

// Supplies the key bytes the registration code does not cover; only its first 16 bytes are ever
// copied.
constexpr char kKeyPadding[] = "Quell Nardi Vastro OM";
constexpr size_t kBlock = 16;

// One "NAME: value" entry of the base-data record.
struct BaseEntry {
  const char* name;
  size_t maximum;  // with the NUL
  std::string value;
};

// Transforms the whole blocks of the input, then a remainder zero-padded to
// one more block, into a zeroed output of outLength bytes.
int RegistrationCipher(Rijndael::Direction direction, const unsigned char key[16], const unsigned char* in,
                       size_t length, size_t outLength, std::vector<uint8_t>& out) {
  const bool encrypt = direction == Rijndael::Encrypt;
  // Bytes past the transformed blocks stay zero: encrypting 32 bytes into a 48-byte output leaves
  // the third block all zero, the block RegistrationAddBase later drops.
  out.assign(outLength, 0);
  Rijndael cipher;
  if (cipher.MakeKey(key, direction) != 0) {
    tlxAuthLog(encrypt ? "aes_encrypt_key failed\n\n" : "aes_decrypt_key failed\n\n");
    return -1;
  }
  auto run = [&](const unsigned char* from, size_t blocks, unsigned char* to) {
    return encrypt ? cipher.EncryptBlocks(from, blocks, to) : cipher.DecryptBlocks(from, blocks, to);
  };
  const size_t whole = length / kBlock;
  const size_t rest = length % kBlock;
  unsigned char last[kBlock] = {};
  // The remainder goes through a zeroed copy so its padding is zero: length 40 gives whole 2 and
  // rest 8, and the third block holds 8 input bytes and 8 zeros.
  if (rest > 0) std::memcpy(last, in + whole * kBlock, rest);
  if (run(in, whole, out.data()) < 0 || (rest > 0 && run(last, 1, out.data() + whole * kBlock) < 0)) {
    tlxAuthLog(encrypt ? "aes_ecb_encrypt failed\n\n" : "aes_ecb_decrypt failed\n\n");
    return -1;
  }
  return 0;
}

}  // namespace

// Returns a copy, so the result outlives later stores; a null or unknown key gives an empty
// string.
std::string tlxRegValueGet(const char* key) {
  if (key == nullptr) return {};
  const auto& values = tlxAuthState().regValues;
  const auto found = values.find(key);
  return found != values.end() ? found->second : std::string();
}

// The first value for a key is stored as given, and each later one is appended after a 0x01 byte,
// so storing "a" then "b" leaves "a\x01b". A null key or value stores nothing.
void tlxRegValueSet(const char* key, const char* value) {
  if (key == nullptr || value == nullptr) return;
  auto& values = tlxAuthState().regValues;
  const auto [entry, inserted] = values.try_emplace(key, value);
  if (!inserted) {
    entry->second += '\x01';
    entry->second += value;
  }
}

// Picks the table row whose model matches the stored model name exactly. An unknown name is logged
// and falls back to the first row instead of failing, so the state always gets both texts.
void ModelInfo() {
  TlxAuthState& state = tlxAuthState();
  char model[16];
  sysInfoRead(SYSINFO_INFO_MODEL_P, model, sizeof model);
  const ModelRow* row = std::find_if(std::begin(kModelTable), std::end(kModelTable),
                                     [&](const ModelRow& entry) { return std::strcmp(entry.model, model) == 0; });
  if (row == std::end(kModelTable)) {
    tlxAuthLog("ModelInfo: invalid model name! [%s]\n\n", model);
    row = kModelTable;
  }
  state.acceptableModel = row->acceptableModels;
  state.registrationVersion = row->registrationVersion;
  tlxAuthLog("ModelInfo: %s, \"%s\", %s, %d\n\n", row->model, row->acceptableModels, row->registrationVersion,
             row->number);
}

// Starts from the padding's first 16 bytes and overwrites the front with the code and its NUL, cut
// to 16 bytes. Code "1234" sets bytes 0 to 4 and keeps bytes 5 to 15 from the padding; a null code
// acts as empty.
void tlxRegistrationKey(const char* code, unsigned char key[16]) {
  std::memcpy(key, kKeyPadding, kBlock);
  if (code == nullptr) code = "";
  std::memcpy(key, code, std::min(std::strlen(code) + 1, kBlock));
}

// The output is one block more than the input's whole blocks: 40 bytes give 48, and 32 bytes also
// give 48, with the last block left zero.
int Auth_AES_encrypt(const unsigned char key[16], const unsigned char* in, size_t length, std::vector<uint8_t>& out) {
  return RegistrationCipher(Rijndael::Encrypt, key, in, length, (length + kBlock) / kBlock * kBlock, out);
}

// The output is the length rounded up to a block: 32 bytes give 32, while 40 give 48 after zero
// padding.
int Auth_AES_decrypt(const unsigned char key[16], const unsigned char* in, size_t length, std::vector<uint8_t>& out) {
  return RegistrationCipher(Rijndael::Decrypt, key, in, length, (length + kBlock - 1) / kBlock * kBlock, out);
}

// Writes one "NAME: value" line each for the two model texts stored by ModelInfo, the alias and
// five identity items. Returns the length without the NUL, or -1 when an item cannot be read or
// the text and its NUL do not fit in capacity; in that case it logs the size needed.
int registration_FormatPortableInfo(char* buffer, int capacity, const char* alias) {
  const TlxAuthState& state = tlxAuthState();
  struct Item {
    const char* name;
    int item;
  };
  static constexpr Item kItems[] = {{"ETHER_MAC_ADDR_P", SYSINFO_ETHER_MAC_ADDR_P},
                                    {"WLAN_MAC_ADDR_P", SYSINFO_WLAN_MAC_ADDR_P},
                                    {"INFO_SERIAL_P", SYSINFO_PLAYER_IDENT},
                                    {"INFO_MODEL_P", SYSINFO_INFO_MODEL_P},
                                    {"TLX_SHRD_KEY_1", SYSINFO_SHARED_KEY}};
  std::string text = tlxFormat("%s: %s\n", "REGISTRATION_VER", state.registrationVersion);
  text += tlxFormat("%s: %s\n", "ACCEPTABLE_MODEL", state.acceptableModel);
  text += tlxFormat("%s: %s\n", "ALIAS", alias != nullptr ? alias : "");
  for (const Item& entry : kItems) {
    char value[260];
    if (sysInfoRead(entry.item, value, sizeof value) != 0) return -1;
    text += tlxFormat("%s: %s\n", entry.name, value);
  }
  // Using >= also rejects text that fits only without its NUL; a negative capacity counts as 0.
  if (buffer == nullptr || text.size() >= static_cast<size_t>(std::max(capacity, 0))) {
    tlxAuthLog("%s: buffer overflow! increase to %zu\n\n", "registration_FormatPortableInfo", text.size() + 1);
    return -1;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<int>(text.size());
}

// capacity bounds the plain text with its NUL. The ciphertext goes out as a single chunk, followed
// by the last chunk that ends the body.
int RegistrationSendPortableInfo(int capacity, int socket, const char* code, const char* alias) {
  std::vector<char> text(static_cast<size_t>(std::max(capacity, 0)));
  const int length = registration_FormatPortableInfo(text.data(), capacity, alias);
  if (length < 0) return -1;
  unsigned char key[kBlock];
  tlxRegistrationKey(code, key);
  std::vector<uint8_t> cipher;
  if (Auth_AES_encrypt(key, reinterpret_cast<const unsigned char*>(text.data()), static_cast<size_t>(length),
                       cipher) != 0) {
    tlxAuthLog("RegistrationSendPortableInfo: encryption failed\n\n");
    return -1;
  }
  if (SendHTTP_chunk(static_cast<int>(cipher.size()), socket, reinterpret_cast<const char*>(cipher.data())) != 0 ||
      SendHTTP_chunk(0, socket, nullptr) != 0) {
    return -1;
  }
  return 0;
}

// Returns 0 once every line ended by CR or LF is read, or 7 for null text or a line without a
// colon. Kept fields take the first non-empty value, with leading spaces dropped and cut to
// maximum - 1 characters. Every other line goes to the observers, including a repeat of a kept
// field. Missing fields are only logged.
int registration_parse_base_data(const char* text) {
  BaseEntry entries[] = {{"STATUS", 2, {}},        {"REGISTRATION_VER", 16, {}}, {"ALIAS", 20, {}},
                         {"ETHER_MAC_ADDR_B", 16, {}}, {"INFO_SERIAL_B", 16, {}},    {"INFO_MODEL_B", 16, {}}};
  if (text == nullptr) return 7;
  const auto& observers = tlxAuthState().observers;
  auto tell = [&](const std::string& name, const std::string& value) {
    for (RegParseObserver observer : observers) observer(name.c_str(), value.c_str());
  };

  const std::string_view all(text);
  size_t start = 0;
  for (;;) {
    const size_t end = all.find_first_of("\r\n", start);
    if (end == std::string_view::npos) break;  // a last piece without a line break is not read
    const std::string_view line = all.substr(start, end - start);
    // A CRLF pair counts as one line end, but a lone CR or LF also ends a line, so an empty line
    // has no colon and ends the parse with 7.
    start = end + (all.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      tlxAuthLog("RegParse: invalid line [%.*s]\n\n", static_cast<int>(line.size()), line.data());
      return 7;
    }
    const std::string name(line.substr(0, colon));
    std::string_view value = line.substr(colon + 1);
    value.remove_prefix(std::min(value.find_first_not_of(' '), value.size()));
    const auto entry = std::find_if(std::begin(entries), std::end(entries),
                                    [&](const BaseEntry& e) { return name == e.name && e.value.empty(); });
    if (entry != std::end(entries)) {
      entry->value = value.substr(0, entry->maximum - 1);
    } else {
      tell(name, std::string(value));
    }
  }
  const auto missing = std::count_if(std::begin(entries), std::end(entries),
                                     [](const BaseEntry& e) { return e.value.empty(); });
  if (missing > 0) tlxAuthLog("RegParse: %d fields not found\n\n", static_cast<int>(missing));
  // INFO_MODEL_B reaches the observers even when it is empty, and after any unknown fields; the
  // other kept fields are only logged.
  tell("INFO_MODEL_B", entries[5].value);
  tlxAuthLog("saved base info: %s, %s, %s, %s, %s\n\n", entries[1].value.c_str(), entries[2].value.c_str(),
             entries[3].value.c_str(), entries[4].value.c_str(), entries[5].value.c_str());
  return 0;
}

// Returns -1 for a negative length, null data with a non-zero length, or a failed decryption;
// otherwise it returns the parser's 0 or 7.
int RegistrationAddBase(const char* code, int length, const unsigned char* data) {
  if (length < 0 || (length > 0 && data == nullptr)) return -1;
  size_t size = static_cast<size_t>(length);
  // The sender ends data of a whole number of blocks with an all-zero block
  // that was never encrypted: it carries nothing.
  static constexpr unsigned char kZeroBlock[kBlock] = {};
  // For example, 48 bytes ending in 16 zero bytes are cut to 32 before decrypting, while 40 bytes
  // are decrypted whole.
  if (size >= kBlock && size % kBlock == 0 && std::memcmp(data + size - kBlock, kZeroBlock, kBlock) == 0) {
    size -= kBlock;
  }
  unsigned char key[kBlock];
  tlxRegistrationKey(code, key);
  std::vector<uint8_t> plain;
  if (Auth_AES_decrypt(key, data, size, plain) != 0) {
    tlxAuthLog("RegistrationAddBase: decryption failed\n\n");
    return -1;
  }
  // The text ends at its first NUL (the padding of the last block).
  const std::string text(plain.begin(), std::find(plain.begin(), plain.end(), 0));
  return registration_parse_base_data(text.c_str());
}

namespace {


struct Reply {
  const char* text;
  int code;
};
// Phrases that prefix a 200 answer's body; only the success phrase can be followed by base data.
constexpr Reply kReplies[] = {
    {"Registration OK\n", TLX_AUTH_OK},
    {"Registration NG: duplicated\n", TLX_REG_DUPLICATED},
    {"Registration NG: bad request\n", TLX_REG_BAD_REQUEST},
    {"Registration NG: write failed\n", TLX_REG_WRITE_FAILED},
    {"Registration NG: exceeds maximum monitors\n", TLX_REG_TOO_MANY_MONITORS},
    {"Registration NG: incompatible version\n", TLX_REG_INCOMPATIBLE_VERSION},
    {"Registration NG: incompatible model\n", TLX_REG_INCOMPATIBLE_MODEL},
    {"Registration NG: registration disabled\n", TLX_REG_DISABLED},
};

// Reads the body of a 200 answer into body; its length, or -1.
int ReadReplyBody(int socket, const tlxHttpResponse& response, char (&body)[kTlxHttpHeaderSize]) {
  // Leading blanks are skipped, and then the value must be exactly "chunked"; anything else falls
  // back to Content-Length.
  const char* encoding = response.transferEncoding;
  if (encoding != nullptr) encoding += std::strspn(encoding, " \t");
  if (encoding != nullptr && std::strcmp(encoding, "chunked") == 0) {
    const int length = tlxHttpReadChunked(socket, body, sizeof body, kTlxHttpTimeoutSeconds);
    if (length < 0) tlxAuthLog("invalid chunked response body\n\n");
    return length;
  }
  const int length = response.contentLength;
  // Otherwise Content-Length must be 1 to 2047 so that the body and its NUL fit. Asking for length
  // + 1 lets ReceiveSocket store exactly length bytes, and a shorter read fails.
  if (length < 1) {
    tlxAuthLog("HTTP body size is unknown\n\n");
    return -1;
  }
  if (length >= static_cast<int>(sizeof body) ||
      ReceiveSocket(body, socket, length + 1, nullptr, kTlxHttpTimeoutSeconds) != length) {
    tlxAuthLog("reg: failed to receive response body\n\n");
    return -1;
  }
  return length;
}

// Each phrase without its newline must prefix the body. After the success phrase's 16 bytes any
// further bytes are base data: a 64-byte body passes 48 bytes to RegistrationAddBase, whose 7
// becomes TLX_REG_BAD_REQUEST and whose -1 becomes TLX_AUTH_FAILED.
int ReplyCode(const char* code, const char* body, int length) {
  for (const Reply& reply : kReplies) {
    if (std::strncmp(body, reply.text, std::strlen(reply.text) - 1) != 0) continue;
    if (reply.code != 0 || length <= 16) return reply.code;
    tlxAuthLog("base info received\n\n");
    const int parsed = RegistrationAddBase(code, length - 16, reinterpret_cast<const unsigned char*>(body) + 16);
    return parsed == 0 ? TLX_AUTH_OK : parsed == 7 ? TLX_REG_BAD_REQUEST : TLX_AUTH_FAILED;
  }
  return TLX_REG_NO_REPLY;
}

}  // namespace

// Makes two round trips on one socket: the challenge and its 401, then the POST and its answer.
// Unexpected statuses return TLX_AUTH_FAILED next to the TLX_REG_* codes.
int tlxRegistrationExchange(int socket, const tlxRegistrationRecord& record) {
  TlxAuthState& state = tlxAuthState();
  // Through a proxy the request target puts host and port before the path, but the digest uri set
  // below is always the bare path.
  const std::string path = state.proxyUse == 1
                               ? tlxFormat("%s:%d%s", state.host.c_str(), state.port, "/tlx/registration")
                               : std::string("/tlx/registration");
  char cnonce[33];
  tlxDigestCnonce(cnonce);
  tlxAuthLog("***** Registration Start *****\n\n");
  // The count restarts with each exchange and is raised once below, so this exchange's response
  // carries nc 00000001.
  state.regNonceCount = 0;

  char buffer[kTlxHttpHeaderSize];
  if (SendHTTP(tlxChallengeRequest(path, state.host, state.port).c_str(), socket, nullptr) != 0) {
    tlxAuthLog("reg: failed to send request\n\n");
    return TLX_REG_NOT_SENT;
  }
  // Reading stops right after the blank line, so any body of this answer stays in the socket.
  if (ReceiveSocket(buffer, socket, sizeof buffer, "\r\n\r\n", kTlxHttpTimeoutSeconds) <= 0) {
    tlxAuthLog("reg: failed to receive response\n\n");
    return TLX_REG_NOT_SENT;
  }
  tlxHttpResponse response;
  if (tlxHttpParseResponse(buffer, &response) != 0) {
    tlxAuthLog("reg: failed to parse response\n\n");
    return TLX_AUTH_FAILED;
  }
  // A 503 with the disabled phrase or the bare unavailable phrase means registration is off; any
  // other 503 is a plain failure.
  if (response.status == 503) {
    const int reason = tlxHttpReasonCode(response.reason);
    if (reason == TLX_AUTH_DISABLED || reason == TLX_AUTH_UNAVAILABLE) {
      tlxAuthLog("registration disabled\n\n");
      return TLX_REG_DISABLED;
    }
    tlxAuthLog(reason == TLX_AUTH_VERSION_UP ? "registration refused due to VUP\n\n" : "registration server busy\n\n");
    return TLX_AUTH_FAILED;
  }
  if (response.status != 401) {
    tlxAuthLog("reg: unexpected response %d\n\n", response.status);
    return TLX_AUTH_FAILED;
  }
  tlxDigestRecord digest;
  // A challenge that fails to parse or has no nonce counts as a refusal, not as a transport error.
  if (tlxDigestParse(&digest, response.wwwAuthenticate) == 0 || digest.nonce[0] == '\0') {
    tlxAuthLog("reg: registration denied\n\n");
    return TLX_REG_DENIED;
  }
  tlxDigestSetField(digest.uri, sizeof digest.uri, "/tlx/registration");
  tlxDigestSetField(digest.cnonce, sizeof digest.cnonce, cnonce);
  ++state.regNonceCount;
  tlxDigestSetField(digest.nc, sizeof digest.nc, tlxFormat("%08d", state.regNonceCount).c_str());
  tlxDigestSetField(digest.username, sizeof digest.username, record.username);
  // The registration code is both the digest password and the AES key source.
  tlxDigestSetField(digest.password, sizeof digest.password, record.code);
  tlxDigestResponse(&digest);

  tlxAuthLog("send request message\n\n");
  // Headers only: the encrypted identity follows as chunks, so no Content-Length is needed.
  if (SendHTTP((tlxRequestHead("POST", path, state.host, state.port) + "User-Agent: TLXStreamingClient\r\n" +
                kTlxKeepAliveHeaders + "Authorization: Digest " + tlxDigestAuthorization(digest, true) + "\r\n" +
                kTlxNoCacheHeaders + "Transfer-Encoding: chunked\r\n")
                   .c_str(),
               socket, nullptr) != 0) {
    tlxAuthLog("reg: failed to send registration request\n\n");
    return TLX_REG_NOT_SENT;
  }
  if (RegistrationSendPortableInfo(kTlxHttpHeaderSize, socket, record.code, record.alias) != 0) {
    tlxAuthLog("reg: failed to send registration data\n\n");
    return TLX_REG_NOT_SENT;
  }
  // The buffer is reused, so the challenge's parsed pointers are stale after this read.
  if (ReceiveSocket(buffer, socket, sizeof buffer, "\r\n\r\n", kTlxHttpTimeoutSeconds) <= 0) {
    tlxAuthLog("reg: failed to receive response header\n\n");
    return TLX_REG_NO_REPLY;
  }
  if (tlxHttpParseResponse(buffer, &response) != 0) {
    tlxAuthLog("reg: failed to parse response header\n\n");
    return TLX_REG_NO_REPLY;
  }
  if (response.status == 401) {
    tlxAuthLog("unauthorized\n\n");
    return TLX_REG_DENIED;
  }
  if (response.status != 200) {
    tlxAuthLog("unknown server response %d\n\n", response.status);
    return TLX_AUTH_FAILED;
  }
  char body[kTlxHttpHeaderSize];
  const int length = ReadReplyBody(socket, response, body);
  if (length < 0) return TLX_REG_NO_REPLY;
  tlxAuthLog("%s\n\n", body);
  return ReplyCode(record.code, body, length);
}

// Copies the three texts into a zeroed record, with null as empty. It then checks the stored host
// and connects to the stored host and port before running the exchange.
int tlxRegistrationConnect(const char* username, const char* alias, const char* code) {
  const TlxAuthState& state = tlxAuthState();
  tlxRegistrationRecord record{};
  tlxDigestSetField(record.username, sizeof record.username, username != nullptr ? username : "");
  tlxDigestSetField(record.alias, sizeof record.alias, alias != nullptr ? alias : "");
  tlxDigestSetField(record.code, sizeof record.code, code != nullptr ? code : "");
  const char* host = state.host.c_str();
  // isgraph rejects an empty host, whose first byte is the NUL, and a host starting with a blank
  // or control character.
  if (!std::isgraph(static_cast<unsigned char>(host[0]))) {
    tlxAuthLog("reg: invalid hostname \"%s\"\n\n", host);
    return TLX_REG_INVALID_HOST;
  }
  // The descriptor holds the socket through the exchange; only its raw number is passed on.
  const tlx::win32::Descriptor socket = tlxHttpConnectTagged(host, state.port, "reg: ");
  if (!socket) return TLX_REG_NO_CONNECTION;
  return tlxRegistrationExchange(socket.get(), record);
}

}  // namespace tlx::auth
