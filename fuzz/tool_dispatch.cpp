// Arbitrary JSON arguments for every catalogued tool, dispatched against a session holding one
// tiny in-memory page: every call must answer outputs or a tool error, never crash. The first
// byte picks the tool, the rest is the argument text. Paths are confined to an empty folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "quirelet/automation/catalogue/tool_catalog.hpp"
#include "quirelet/automation/dispatcher.hpp"

namespace {

constexpr std::string_view kPage =
    "%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [3 0 R] "
    "/Count 1 >>\nendobj\n3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 36 36] /Contents 4 0 R /Resources "
    "<< /Font << /F1 5 0 R >> >> >>\nendobj\n4 0 obj\n<< /Length 30 >>\nstream\nBT /F1 9 Tf 4 20 Td (hi) Tj "
    "ET\nendstream\nendobj\n5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\ntrailer\n<< "
    "/Root 1 0 R >>\n%%EOF\n";

quirelet::automation::ToolSession& fuzz_session() {
  static quirelet::automation::ToolSession* session = [] {
    auto* made = new quirelet::automation::ToolSession();
    const auto root = std::filesystem::temp_directory_path() / "quirelet-fuzz-tool-dispatch";
    std::filesystem::create_directories(root);
    made->root = std::filesystem::canonical(root);
    return made;
  }();
  return *session;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet::automation;
  if (size == 0) return 0;
  ToolSession& session = fuzz_session();
  // Keep exactly one small document open whatever the previous input closed or opened.
  while (session.engine.sessions.size() > 1) {
    const std::uint64_t id = session.engine.sessions.back().id;
    session.forget_document(id);
    session.engine.close(id);
  }
  if (session.engine.sessions.empty()) {
    const auto bytes = std::vector<std::uint8_t>(kPage.begin(), kPage.end());
    if (!session.engine.open_bytes("page.pdf", quirelet::base::SharedBytes(bytes), std::nullopt)) std::abort();
  }
  const auto& catalog = shared_tool_catalog();
  const ToolSpec& spec = catalog[data[0] % catalog.size()];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  auto arguments = parse_json_text(text);
  if (!arguments) return 0;
  // Point `doc` at the open document most of the time so handlers get past the lookup.
  if (arguments->is_object() && arguments->contains("doc") && (data[0] & 0x80) != 0) {
    (*arguments)["doc"] = session.engine.sessions.front().id;
  }
  const ToolResult result = dispatch_tool(session, spec.name, std::move(*arguments));
  if (result && result->empty()) std::abort();  // no tool answers with nothing
  return 0;
}
