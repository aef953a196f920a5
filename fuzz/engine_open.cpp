// Whole files opened into engine sessions, then every earlier revision opened as its own
// document: the open must answer with a session or an error, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/engine/engine.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
