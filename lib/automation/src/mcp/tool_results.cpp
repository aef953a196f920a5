/*
 * Turns the outputs of a tool into the JSON result of an MCP tools/call. Each output becomes one
 * content item, an image as base64 PNG and a JSON value as printed text, and the first JSON object
 * is repeated in machine-readable form. Success results pass through mcp_tool_result and may still
 * be marked as errors when a batch had failed steps; error results are built apart, from one text.
 */
#include "quirelet/automation/mcp/tool_results.hpp"

namespace quirelet::automation {
namespace {

Json text_item(std::string text) {
  return Json{{"text", std::move(text)}, {"type", "text"}};
}

// A batch report whose "failed" count is a positive integer; other shapes say nothing.
bool reports_failed_steps(const ToolOutputs& outputs) {
  for (const ToolOutput& output : outputs) {
    const auto* json = std::get_if<Json>(&output);
    if (json == nullptr || !json->is_object()) continue;
    const auto failed = json->find("failed");
    if (failed == json->end()) continue;
    // The unsigned test comes first because is_number_integer is also true for unsigned values,
    // and one above the signed 64-bit maximum would turn negative in the second test.
    if (failed->is_number_unsigned() && failed->get<std::uint64_t>() > 0) return true;
    if (failed->is_number_integer() && failed->get<std::int64_t>() > 0) return true;
  }
  return false;
}

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups of four characters: 5 bytes give (5 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(group >> shift) & 0x3F];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One or two bytes are left, and the missing low bits stay zero. The bytes 4D 61 form the
    // group 4D6100, whose six-bit parts 19, 22 and 4 give "TWE", closed by one "=".
    std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) group |= std::uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[(group >> 18) & 0x3F];
    out += kAlphabet[(group >> 12) & 0x3F];
    out += rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
    out += '=';
  }
  return out;
}

Json mcp_tool_result(const ToolOutputs& outputs) {
  Json content = Json::array();
  std::optional<Json> structured;
  for (const ToolOutput& output : outputs) {
    if (const auto* image = std::get_if<ToolImage>(&output)) {
      content.push_back(Json{{"data", base64_encode(image->png)}, {"mimeType", "image/png"}, {"type", "image"}});
      continue;
    }
    const Json& json = std::get<Json>(output);
    content.push_back(text_item(pretty_json(json)));
    // Only the first object is kept; later objects, and arrays or plain values, appear as text
    // alone. Without an object the result has no structuredContent member.
    if (json.is_object() && !structured) structured = json;
  }
  Json result{{"content", std::move(content)}, {"isError", false}};
  if (structured) result["structuredContent"] = std::move(*structured);
  return result;
}

Json make_mcp_success_result(std::string_view tool, const ToolOutputs& outputs) {
  Json result = mcp_tool_result(outputs);
  // The content stays as it is, so the caller still gets the full report of the batch beside the
  // error flag.
  if (tool == "command_batch" && reports_failed_steps(outputs)) result["isError"] = true;
  return result;
}

Json make_mcp_error_result(std::string text) {
  return Json{{"content", Json::array({text_item(std::move(text))})}, {"isError", true}};
}

}  // namespace quirelet::automation
