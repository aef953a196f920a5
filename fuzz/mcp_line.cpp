// Arbitrary request lines for the MCP server, against one session holding a tiny page: every
// line must be answered with one line of JSON (or nothing for a notification), never crash or
// hang, and a number id comes back as the same number. Paths are confined to an empty folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "quirelet/automation/mcp/mcp_server.hpp"

namespace {

constexpr std::string_view kPage =
    "%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [3 0 R] "
    "/Count 1 >>\nendobj\n3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 36 36] /Contents 4 0 R /Resources "
    "<< /Font << /F1 5 0 R >> >> >>\nendobj\n4 0 obj\n<< /Length 30 >>\nstream\nBT /F1 9 Tf 4 20 Td (hi) Tj "
    "ET\nendstream\nendobj\n5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\ntrailer\n<< "
    "/Root 1 0 R >>\n%%EOF\n";

quirelet::automation::McpServer& fuzz_server() {
  static quirelet::automation::McpServer* server = [] {
    auto* made = new quirelet::automation::McpServer();
    const auto root = std::filesystem::temp_directory_path() / "quirelet-fuzz-mcp-line";
    std::filesystem::create_directories(root);
    made->session.root = std::filesystem::canonical(root);
    return made;
  }();
  return *server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet::automation;
  if (size == 0) return 0;
  McpServer& server = fuzz_server();
  // The first byte switches the compact list; keep exactly one small document open.
  server.compact = (data[0] & 1) != 0;
  while (server.session.engine.sessions.size() > 1) {
    const std::uint64_t id = server.session.engine.sessions.back().id;
    server.session.forget_document(id);
    server.session.engine.close(id);
  }
  if (server.session.engine.sessions.empty()) {
    const auto bytes = std::vector<std::uint8_t>(kPage.begin(), kPage.end());
    if (!server.session.engine.open_bytes("page.pdf", quirelet::base::SharedBytes(bytes), std::nullopt)) std::abort();
  }
  const std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto reply = handle_mcp_line(server, line);
  // Every reply is one line of JSON that reads back.
  if (!reply) return 0;
  const auto back = parse_json_text(*reply);
  if (reply->find('\n') != std::string::npos || !back) std::abort();
  // A request's number id comes back as the same number.
  const auto request = parse_json_text(line, kMcpNestingLimit);
  if (request && request->is_object() && request->contains("id") && (*request)["id"].is_number() &&
      (*back)["id"] != (*request)["id"]) {
    std::abort();
  }
  return 0;
}
