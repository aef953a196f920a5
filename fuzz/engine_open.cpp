// Whole files opened into engine sessions, then every earlier revision opened as its own
// document: the open must answer with a session or an error, never crash.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "quirelet/engine/engine.hpp"

namespace {

bool render_worker_running() {
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name.starts_with("Quirelet-r")) return true;
  }
  return false;
}

// A closed document's render workers are detached and end on their own. A leak check that runs
// while one is still on its way out takes what it holds for lost, depending only on how busy the
// machine is, so each input waits (boundedly) for them to be gone.
void wait_for_render_workers() {
  for (int attempt = 0; attempt < 10000 && render_worker_running(); ++attempt) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

int open_document(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet::engine;
  std::optional<std::string> password;
  // The last byte decides, so that one mutation flips between the two ways an encrypted file opens.
  if (size > 0 && (data[size - 1] & 1) != 0) password = "user";
  Engine engine;
  const auto id = engine.open_bytes(
      "fuzz.pdf", quirelet::base::SharedBytes(std::vector<std::uint8_t>(data, data + size)), password);
  if (!id) {
    if (!engine.sessions.empty() || engine.last_id != 0) std::abort();  // a failed open leaves nothing behind
    return 0;
  }
  const DocumentSession* session = engine.find(*id);
  // An open session is editable or says why not, never both.
  if (session == nullptr || session->document.has_value() == session->read_only_reason.has_value()) std::abort();
  if (session->inspection.pages.empty() || session->render == nullptr) std::abort();
  const std::size_t revisions = session->document ? session->document->revision_ends().size() : 0;
  for (std::uint64_t n = 1; n <= revisions && n <= 3; ++n) static_cast<void>(engine.open_revision(*id, n));
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int result = open_document(data, size);
  wait_for_render_workers();
  return result;
}
