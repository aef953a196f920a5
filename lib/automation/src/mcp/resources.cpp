#include "quirelet/automation/mcp/resources.hpp"

#include <cmath>
#include <cstdlib>

#include "methods.hpp"
#include "quirelet/automation/dispatcher.hpp"
#include "quirelet/automation/mcp/tool_results.hpp"

namespace quirelet::automation {
namespace {

constexpr std::string_view kDocumentPrefix = "quirelet://doc/";
// Beyond this many pages a document lists no page images: the template still reaches them.
constexpr std::uint64_t kListedPageLimit = 50;

RpcError invalid_params(std::string message) {
  return RpcError{kRpcInvalidParams, std::move(message)};
}

// An optional "+" and decimal digits only, fitting 64 bits.
std::optional<std::uint64_t> read_number(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  while (true) {
    const std::size_t at = text.find(separator);
    pieces.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    text.remove_prefix(at + 1);
  }
}

// The first "dpi=" piece decides; text that is not a whole number in the usual syntax asks for
// nothing.
std::optional<double> requested_dpi(std::string_view query) {
  for (const std::string_view piece : split(query, '&')) {
    if (!piece.starts_with("dpi=")) continue;
    const std::string text(piece.substr(4));
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

const Json* first_json(const ToolOutputs& outputs) {
  for (const ToolOutput& output : outputs) {
    if (const auto* json = std::get_if<Json>(&output)) return json;
  }
  return nullptr;
}

Json content_item(std::string_view uri, std::string_view mime, const char* member, std::string value) {
  return Json{{"uri", uri}, {"mimeType", mime}, {member, std::move(value)}};
}

McpOutcome read_session_view(McpServer& server, std::string_view uri, std::string_view tool) {
  auto result = dispatch_tool(server.session, tool, Json::object());
  if (!result) return std::unexpected(invalid_params(result.error().text()));
  const Json* json = first_json(*result);
  if (json == nullptr) return std::unexpected(invalid_params("resource returned no JSON"));
  return content_item(uri, "application/json", "text", compact_json(*json));
}

McpOutcome read_page_texts(McpServer& server, std::string_view uri, Json arguments, bool with_headers) {
  auto outputs = call_tool_for_resource(server.session, "text_extract", std::move(arguments));
  if (!outputs) return std::unexpected(std::move(outputs.error()));
  const Json* json = first_json(*outputs);
  return content_item(uri, "text/plain", "text", join_page_texts(json ? *json : Json(nullptr), with_headers));
}

McpOutcome read_target(McpServer& server, std::string_view uri, const McpResourceTarget& target) {
  if (std::holds_alternative<resource::SessionDocuments>(target)) return read_session_view(server, uri, "doc_inspect");
  if (std::holds_alternative<resource::CommandCatalog>(target)) return read_session_view(server, uri, "command_list");
  if (const auto* info = std::get_if<resource::DocumentInfo>(&target)) {
    auto outputs = call_tool_for_resource(server.session, "doc_info", Json{{"doc", info->doc}});
    if (!outputs) return std::unexpected(std::move(outputs.error()));
    const Json* json = first_json(*outputs);
    return content_item(uri, "application/json", "text", pretty_json(json ? *json : Json(nullptr)));
  }
  if (const auto* text = std::get_if<resource::DocumentText>(&target)) {
    return read_page_texts(server, uri, Json{{"doc", text->doc}}, true);
  }
  if (const auto* page = std::get_if<resource::PageText>(&target)) {
    return read_page_texts(server, uri, Json{{"doc", page->doc}, {"pages", Json::array({page->page})}}, false);
  }
  const auto& image = std::get<resource::PageImage>(target);
  Json arguments{{"doc", image.doc}, {"page", image.page}};
  if (image.dpi) arguments["dpi"] = json_number(*image.dpi);
  auto outputs = call_tool_for_resource(server.session, "page_render", std::move(arguments));
  if (!outputs) return std::unexpected(std::move(outputs.error()));
  for (const ToolOutput& output : *outputs) {
    if (const auto* png = std::get_if<ToolImage>(&output)) {
      return content_item(uri, "image/png", "blob", base64_encode(png->png));
    }
  }
  return std::unexpected(invalid_params("the page could not be rendered"));
}

Json listed(std::string uri, std::string name, std::string_view mime) {
  return Json{{"uri", std::move(uri)}, {"name", std::move(name)}, {"mimeType", mime}};
}

Json resource_template(std::string_view uri, std::string_view name, std::string_view mime,
                       std::string_view description) {
  return Json{{"uriTemplate", uri}, {"name", name}, {"mimeType", mime}, {"description", description}};
}

// A non-negative integer member, or the fallback.
std::uint64_t count_member(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) return 0;
  if (found->is_number_unsigned()) return found->get<std::uint64_t>();
  if (found->is_number_integer() && found->get<std::int64_t>() >= 0) return found->get<std::uint64_t>();
  return 0;
}

}  // namespace

std::optional<McpResourceTarget> parse_resource_uri(std::string_view uri) {
  if (uri == "quirelet://document") return resource::SessionDocuments{};
  if (uri == "quirelet://commands") return resource::CommandCatalog{};
  if (!uri.starts_with(kDocumentPrefix)) return std::nullopt;
  std::string_view rest = uri.substr(kDocumentPrefix.size());
  std::string_view query;
  if (const std::size_t mark = rest.find('?'); mark != std::string_view::npos) {
    query = rest.substr(mark + 1);
    rest = rest.substr(0, mark);
  }
  const std::vector<std::string_view> pieces = split(rest, '/');
  const auto doc = read_number(pieces[0]);
  if (!doc) return std::nullopt;
  if (pieces.size() == 2) {
    if (pieces[1] == "info") return resource::DocumentInfo{*doc};
    if (pieces[1] == "text") return resource::DocumentText{*doc};
    return std::nullopt;
  }
  if (pieces.size() != 4 || pieces[1] != "page") return std::nullopt;
  const auto page = read_number(pieces[2]);
  if (!page) return std::nullopt;
  if (pieces[3] == "image") return resource::PageImage{*doc, *page, requested_dpi(query)};
  if (pieces[3] == "text") return resource::PageText{*doc, *page};
  return std::nullopt;
}

Json mcp_list_resources(McpServer& server) {
  Json resources = Json::array();
  const auto listing = dispatch_tool(server.session, "doc_list", Json::object());
  const Json* json = listing ? first_json(*listing) : nullptr;
  if (json != nullptr && json->is_object() && json->contains("documents") && (*json)["documents"].is_array()) {
    for (const Json& document : (*json)["documents"]) {
      if (!document.is_object()) continue;
      const std::string doc = std::to_string(count_member(document, "doc"));
      const auto name_member = document.find("name");
      const std::string name = name_member != document.end() && name_member->is_string()
                                   ? name_member->get<std::string>()
                                   : std::string("document");
      const std::uint64_t pages = count_member(document, "pages");
      resources.push_back(listed("quirelet://doc/" + doc + "/info", name + " (information)", "application/json"));
      resources.push_back(listed("quirelet://doc/" + doc + "/text", name + " (text)", "text/plain"));
      if (pages > kListedPageLimit) continue;
      for (std::uint64_t p = 1; p <= pages; ++p) {
        resources.push_back(listed("quirelet://doc/" + doc + "/page/" + std::to_string(p) + "/image",
                                   name + ", page " + std::to_string(p), "image/png"));
      }
    }
  }
  Json documents = listed("quirelet://document", "Open documents", "application/json");
  documents["description"] = "Session document state, as doc_inspect without arguments.";
  resources.push_back(std::move(documents));
  Json commands = listed("quirelet://commands", "Command catalog", "application/json");
  commands["description"] = "Commands and mapped tool schemas, as command_list without arguments.";
  resources.push_back(std::move(commands));
  return Json{{"resources", std::move(resources)}};
}

Json mcp_resource_templates() {
  return Json{
      {"resourceTemplates",
       Json::array({resource_template("quirelet://doc/{doc}/info", "Document information", "application/json",
                                      "Metadata, pages, bookmarks, annotations, fields, links, layers, attachments, "
                                      "fonts and security of an open document (as doc_info)."),
                    resource_template("quirelet://doc/{doc}/text", "Document text", "text/plain",
                                      "The text of every page in reading order, each page under a \"Page n\" "
                                      "heading."),
                    resource_template("quirelet://doc/{doc}/page/{page}/text", "Page text", "text/plain",
                                      "The text of one page (1-based) in reading order."),
                    resource_template("quirelet://doc/{doc}/page/{page}/image{?dpi}", "Page image", "image/png",
                                      "One page (1-based) rendered to PNG; dpi 1\u2013600, default 96.")})}};
}

McpOutcome mcp_read_resource(McpServer& server, std::string_view uri) {
  const auto target = parse_resource_uri(uri);
  if (!target) return std::unexpected(invalid_params("unknown resource " + std::string(uri)));
  return read_target(server, uri, *target);
}

McpOutcome mcp_resources_read(McpServer& server, const Json& params) {
  const auto uri = params.is_object() ? params.find("uri") : params.end();
  if (!params.is_object() || uri == params.end() || !uri->is_string()) {
    return std::unexpected(invalid_params("resources/read needs a uri"));
  }
  auto item = mcp_read_resource(server, uri->get_ref<const std::string&>());
  if (!item) return std::unexpected(std::move(item.error()));
  return make_resource_contents(std::move(*item));
}

std::string join_page_texts(const Json& result, bool with_headers) {
  if (!result.is_object()) return {};
  const auto pages = result.find("pages");
  if (pages == result.end() || !pages->is_array()) return {};
  std::string joined;
  bool first = true;
  for (const Json& page : *pages) {
    if (!first) joined += "\n\n";
    first = false;
    std::string text;
    if (page.is_object()) {
      const auto found = page.find("text");
      if (found != page.end() && found->is_string()) text = found->get<std::string>();
    }
    if (with_headers) {
      const Json number = page.is_object() && page.contains("page") ? page["page"] : Json(nullptr);
      joined += "Page " + compact_json(number) + "\n";
    }
    joined += text;
  }
  return joined;
}

Json make_resource_contents(Json item) {
  return Json{{"contents", Json::array({std::move(item)})}};
}

std::expected<ToolOutputs, RpcError> call_tool_for_resource(ToolSession& session, std::string_view tool,
                                                            Json arguments) {
  auto result = dispatch_tool(session, tool, std::move(arguments));
  if (!result) return std::unexpected(invalid_params(result.error().text()));
  return std::move(*result);
}

}  // namespace quirelet::automation
