/*
 * Downloads one file over plain HTTP/1.0 and writes it to a local path. TlxPcCmnGetFileByHttp
 * parses the URL, and Fetch connects, sends a GET with Connection: close and reads up to the end
 * of the headers. Fetch then checks the status and body framing, and reads the body up to its
 * Content-Length or until the server closes, bounded by kTlxPcCmnHttpMaxBody. The file is opened
 * only after the whole body has arrived, so an earlier failure leaves it alone. Every failure
 * returns 0.
 */
#include <netdb.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/common_log.h"
#include "common/tlx_pc_cmn_http.h"
#include "win32/files.h"
#include "win32/paths.h"
#include "win32/sockets.h"
#include "win32/text.h"

namespace {

using tlx::win32::DeadlineAfter;
using tlx::win32::Descriptor;

constexpr char kUserAgent[] = "HTTP Get Test Application ver-1.00";
// The status line and headers may take this many bytes.
constexpr size_t kMaxHeaderBytes = 64 * 1024;

struct HttpUrl {
  std::string host;
  std::string port;
  std::string path;
};

bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// "http://host[:port]/path" split into its parts; nothing for another scheme
// or a malformed address.
std::optional<HttpUrl> ParseUrl(std::string_view url) {
  constexpr std::string_view kScheme = "http://";
  if (url.size() < kScheme.size() || !EqualsNoCaseAscii(url.substr(0, kScheme.size()), kScheme)) return std::nullopt;
  url.remove_prefix(kScheme.size());
  const size_t slash = url.find('/');
  const std::string_view authority = url.substr(0, slash);
  // Without a colon the port defaults to "80"; without a slash the path is "/".
  HttpUrl parsed{std::string(authority), "80", slash == std::string_view::npos ? "/" : std::string(url.substr(slash))};
  // The last colon separates the port, as in "host:8080". Checking for at most five digits before
  // stoul keeps the conversion in range. A port of 0 or one above 65535 is rejected.
  const size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos) {
    const std::string_view port = authority.substr(colon + 1);
    if (!AllDigits(port) || port.size() > 5 || std::stoul(std::string(port)) == 0 ||
        std::stoul(std::string(port)) > 65535) {
      return std::nullopt;
    }
    parsed.host = std::string(authority.substr(0, colon));
    parsed.port = std::string(port);
  }
  if (parsed.host.empty()) return std::nullopt;
  // Spaces and control characters in the host or path fail, so neither can break the request line.
  for (char c : parsed.host + parsed.path) {
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return std::nullopt;
  }
  return parsed;
}

// A TCP connection to the server, or an empty descriptor.
Descriptor Connect(const HttpUrl& url) {
  addrinfo hints{};
  // Only IPv4 is asked for, and only the first address found is tried.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(url.host.c_str(), url.port.c_str(), &hints, &found) != 0 || found == nullptr) {
    tlx::common::Log("http: cannot resolve %s", url.host.c_str());
    return Descriptor();
  }
  Descriptor socket = tlx::win32::OpenSocket(AF_INET, SOCK_STREAM);
  // When no socket could be opened, errno is taken as the error.
  const int error = socket ? tlx::win32::ConnectWithin(socket.get(), found->ai_addr, found->ai_addrlen,
                                                       DeadlineAfter(kTlxPcCmnHttpTimeoutMs))
                           : errno;
  freeaddrinfo(found);
  if (error != 0) {
    tlx::common::Log("http: cannot connect to %s:%s (%s)", url.host.c_str(), url.port.c_str(), std::strerror(error));
    return Descriptor();
  }
  return socket;
}

// Reads until the connection closes or `data` holds `limit` bytes, or, with
// `stop`, until `data` contains it. False on a time-out or an error.
bool Receive(int socket, std::string& data, size_t limit, std::string_view stop = {}) {
  char chunk[16 * 1024];
  // The read size is capped so data never grows past limit. Each read gets a fresh time-out, so a
  // slow server can stretch the total time beyond one time-out.
  while (data.size() < limit && (stop.empty() || data.find(stop) == std::string::npos)) {
    const long got = tlx::win32::ReadSome(socket, chunk, std::min(sizeof(chunk), limit - data.size()),
                                          DeadlineAfter(kTlxPcCmnHttpTimeoutMs));
    if (got < 0) return false;
    // Zero means the peer closed the connection. This counts as success; callers check the length
    // themselves.
    if (got == 0) break;
    data.append(chunk, static_cast<size_t>(got));
  }
  return true;
}

// The response's status code and Content-Length (-1 when absent) from its
// header block; false when the block is malformed or the body's framing is
// one this client does not read.
bool ParseHeader(std::string_view header, int* status, long long* contentLength) {
  const size_t lineEnd = header.find("\r\n");
  const std::string_view statusLine = header.substr(0, lineEnd);
  // For "HTTP/1.1 200 OK", bytes 0 to 6 must be "HTTP/1." and byte 7, the minor version, is not
  // checked. Byte 8 must be a space and bytes 9 to 11 digits. Byte 12 must be a space when the
  // line is longer, so "HTTP/1.0 404" alone passes.
  if (statusLine.size() < 12 || statusLine.substr(0, 7) != "HTTP/1." || statusLine[8] != ' ' ||
      !AllDigits(statusLine.substr(9, 3)) || (statusLine.size() > 12 && statusLine[12] != ' ')) {
    return false;
  }
  *status = std::stoi(std::string(statusLine.substr(9, 3)));
  *contentLength = -1;
  // A block without CRLF has only a status line and no header lines.
  size_t start = lineEnd == std::string_view::npos ? header.size() : lineEnd + 2;
  while (start < header.size()) {
    size_t end = header.find("\r\n", start);
    if (end == std::string_view::npos) end = header.size();
    const std::string_view line = header.substr(start, end - start);
    start = end + 2;
    const size_t colon = line.find(':');
    // Any header line without a colon, including a folded continuation, makes the whole block
    // malformed.
    if (colon == std::string_view::npos) return false;
    const std::string_view name = line.substr(0, colon);
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    // Any transfer coding except identity is refused, because the body is read raw and never
    // decoded.
    if (EqualsNoCaseAscii(name, "Transfer-Encoding") && !EqualsNoCaseAscii(value, "identity")) return false;
    if (EqualsNoCaseAscii(name, "Content-Length")) {
      // At most 12 digits keeps stoll in range. Repeated Content-Length headers must agree.
      if (!AllDigits(value) || value.size() > 12) return false;
      const long long length = std::stoll(std::string(value));
      if (*contentLength >= 0 && *contentLength != length) return false;
      *contentLength = length;
    }
  }
  return true;
}

// The body of a 200 answer; nothing for any other outcome.
std::optional<std::string> Fetch(const HttpUrl& url) {
  Descriptor socket = Connect(url);
  if (!socket) return std::nullopt;
  // The Host header leaves out the default port 80.
  const std::string hostLine = url.port == "80" ? url.host : url.host + ":" + url.port;
  const std::string request = "GET " + url.path + " HTTP/1.0\r\nHost: " + hostLine + "\r\nUser-Agent: " + kUserAgent +
                              "\r\nConnection: close\r\n\r\n";
  if (tlx::win32::WriteAll(socket.get(), request.data(), request.size(), DeadlineAfter(kTlxPcCmnHttpTimeoutMs)) != 0) {
    tlx::common::Log("http: cannot send the request to %s", url.host.c_str());
    return std::nullopt;
  }
  std::string data;
  // This read may also take the start of the body. Whatever follows the blank line becomes the
  // first part of body below.
  if (!Receive(socket.get(), data, kMaxHeaderBytes, "\r\n\r\n")) return std::nullopt;
  const size_t headerEnd = data.find("\r\n\r\n");
  int status = 0;
  long long contentLength = -1;
  // The end of the headers is missing when 64 KiB arrived without it or the server closed first.
  if (headerEnd == std::string::npos || !ParseHeader(std::string_view(data).substr(0, headerEnd), &status,
                                                      &contentLength)) {
    tlx::common::Log("http: malformed answer from %s", url.host.c_str());
    return std::nullopt;
  }
  if (status != 200) {
    tlx::common::Log("http: %s answered %d", url.path.c_str(), status);
    return std::nullopt;
  }
  // A declared length above the maximum is refused before anything more is read.
  if (contentLength > static_cast<long long>(kTlxPcCmnHttpMaxBody)) return std::nullopt;
  std::string body = data.substr(headerEnd + 4);
  // One byte beyond the limit tells a body that is too large from one that fits.
  const size_t limit = contentLength >= 0 ? static_cast<size_t>(contentLength) : kTlxPcCmnHttpMaxBody + 1;
  // When body already holds Content-Length bytes or more, Receive returns at once. The resize
  // below drops any surplus.
  if (!Receive(socket.get(), body, limit)) return std::nullopt;
  if (contentLength >= 0) {
    if (body.size() < static_cast<size_t>(contentLength)) {
      tlx::common::Log("http: %s ended after %zu of %lld bytes", url.path.c_str(), body.size(), contentLength);
      return std::nullopt;
    }
    body.resize(static_cast<size_t>(contentLength));
  } else if (body.size() > kTlxPcCmnHttpMaxBody) {
    return std::nullopt;
  }
  return body;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = tlx::win32::OpenFileStream(path, "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose is checked as well because buffered writes can fail only when the file is closed.
  return std::fclose(file) == 0 && written;
}

}  // namespace

int TlxPcCmnGetFileByHttp(const WCHAR* url, const WCHAR* localFile) {
  if (url == nullptr || localFile == nullptr) return 0;
  // Exceptions from conversions, stoul or allocation are turned into the result 0.
  try {
    const std::optional<HttpUrl> parsed = ParseUrl(tlx::win32::NarrowText(url));
    if (!parsed) return 0;
    const std::optional<std::string> body = Fetch(*parsed);
    if (!body) return 0;
    const std::string path = tlx::win32::NativePath(tlx::win32::NarrowText(localFile));
    if (!WriteFile(path, *body)) {
      tlx::common::Log("http: cannot write %s", path.c_str());
      return 0;
    }
    return 1;
  } catch (...) {
    return 0;
  }
}
