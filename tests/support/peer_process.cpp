/*
 * Runs the test peer as a child process and reads back what it records. The constructor writes the
 * scenario into the object's temporary folder and starts the interpreter on the peer script with
 * that scenario, the port and a record path. It then reads the peer's first output line to learn
 * its port. The destructor closes the peer's input and waits for it to exit. The record helpers
 * reread the whole record file on every call and find events and fields by plain text search, so
 * they rely on the peer writing each field as `"name": value` with one space after the colon.
 */
#include "support/peer_process.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace tlx::test {
namespace {

constexpr const char* kPython = "/usr/bin/python3";
constexpr int kReadyTimeoutMs = 15000;

// The scenario file is written before the argument list is returned, so it already exists when the
// child starts.
std::vector<std::string> PeerArguments(const TempFolder& folder, const std::string& scenarioJson, int port) {
  const std::string scenario = (folder.path() / "scenario.json").string();
  std::ofstream(scenario) << scenarioJson;
  return {TLX_PEER_SCRIPT, "--scenario", scenario, "--port", std::to_string(port),
          "--record", (folder.path() / "record.jsonl").string()};
}

}  // namespace

// PeerArguments reads folder_ while process_ is being built; this works because folder_ is
// declared before process_ and so is constructed first.
PeerProcess::PeerProcess(const std::string& scenarioJson, int port)
    : process_(kPython, PeerArguments(folder_, scenarioJson, port)) {
  if (!process_.started()) {
    error_ = std::string("cannot start ") + kPython;
    return;
  }
  const std::string line = process_.ReadLine(kReadyTimeoutMs);
  // A first line "ready 5123" sets port_ to 5123, read from just after the six characters of
  // "ready ". Any other line, or a port of zero or less, leaves port_ at 0, so running() is false.
  if (line.rfind("ready ", 0) != 0 || (port_ = std::atoi(line.c_str() + 6)) <= 0) {
    port_ = 0;
    error_ = line.empty() ? "the peer did not become ready (see its standard error)"
                          : "unexpected first line from the peer: " + line;
  }
}

PeerProcess::~PeerProcess() {
  process_.CloseInput();  // the peer exits when its input ends
  // If Wait gives -1, the peer is taken as still running after 5000 ms; it is killed and then
  // waited for without a limit.
  if (process_.Wait(5000) == -1) {
    process_.Kill();
    process_.Wait();
  }
}

std::vector<std::string> PeerProcess::RecordLines() const {
  std::vector<std::string> lines;
  std::ifstream in(folder_.path() / "record.jsonl");
  // The peer may be halfway through appending a line: a last line without
  // its end is left for the next call.
  for (std::string line; std::getline(in, line) && !in.eof();) lines.push_back(line);
  return lines;
}

std::string PeerProcess::Command(const std::string& commandJson) {
  // The newline ends the command, so commandJson must fit on one line.
  process_.Write(commandJson + "\n");
  return process_.ReadLine();
}

std::vector<std::string> RecordEvents(const PeerProcess& peer, const std::string& kind) {
  std::vector<std::string> lines;
  for (const std::string& line : peer.RecordLines()) {
    // The text test needs exactly one space after the colon, so a record written with other
    // spacing is not found.
    if (line.find("\"event\": \"" + kind + "\"") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

std::string RecordField(const std::string& line, const std::string& name) {
  const std::string key = "\"" + name + "\": ";
  size_t at = line.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  // For `{"id": 52, "mode": 0}`, "id" gives "52", cut at the next ',' or '}'. A string value ends
  // at the next quote, even an escaped one.
  if (line[at] == '"') return line.substr(at + 1, line.find('"', at + 1) - at - 1);
  return line.substr(at, line.find_first_of(",}", at) - at);
}

std::vector<std::vector<int>> TvRequestWords(const PeerProcess& peer) {
  std::vector<std::vector<int>> requests;
  for (const std::string& line : peer.RecordLines()) {
    if (line.find("\"tv_record\"") == std::string::npos || line.find("\"type\": 0") == std::string::npos) continue;
    const size_t at = line.find("\"words\": [");
    if (at == std::string::npos) continue;
    std::vector<int> words;
    // Parsing starts past the 10 characters of `"words": [`. For `[3, 17]` the result is {3, 17},
    // and an empty `[]` still adds an empty request.
    const char* p = line.c_str() + at + 10;
    while (*p != ']' && *p != '\0') {
      char* end = nullptr;
      words.push_back(static_cast<int>(std::strtol(p, &end, 10)));
      if (end == p) break;
      p = end;
      while (*p == ',' || *p == ' ') ++p;
    }
    requests.push_back(words);
  }
  return requests;
}

std::vector<std::pair<int, int>> LearningRequests(const PeerProcess& peer) {
  std::vector<std::pair<int, int>> requests;
  for (const std::string& line : RecordEvents(peer, "uircom_learning")) {
    const int id = std::atoi(RecordField(line, "id").c_str());
    // Records with any other id are dropped.
    if (id == 51 || id == 52) requests.emplace_back(id, std::atoi(RecordField(line, "mode").c_str()));
  }
  return requests;
}

size_t CaptureStarts(const PeerProcess& peer) {
  const std::vector<std::string> requests = RecordEvents(peer, "uircom_learning");
  return static_cast<size_t>(std::count_if(requests.begin(), requests.end(), [](const std::string& line) {
    return RecordField(line, "id") == "52" && RecordField(line, "mode") == "0";
  }));
}

}  // namespace tlx::test
