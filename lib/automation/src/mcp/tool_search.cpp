/*
 * Describes the catalogue's tools to MCP clients and implements the search over them, together
 * with the argument parsing for running a tool by name. A search first checks keys and types, then
 * either returns one tool in full or feeds a normalised category and query words to
 * ToolSearchIter, which yields short records. Query words and tool texts go through the same
 * lower-casing, which is what makes the match case-insensitive. Parsing for tool_call only splits
 * the request into a name and inner arguments; running the tool is left to the caller. Failures
 * are returned as text, and the caller picks the form of the error.
 */
#include "quirelet/automation/mcp/tool_search.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>

#include "quirelet/base/utf.hpp"

namespace quirelet::automation {
namespace {

constexpr std::string_view kSearch = "tool_search";
constexpr std::string_view kCall = "tool_call";

// Tools that are not read-only yet give the same result when repeated with the same arguments.
constexpr std::array<std::string_view, 9> kIdempotentWriters = {
    "doc_save",        "image_save",        "doc_optimize",      "measure_export",       "doc_export_data",
    "doc_export_text", "doc_export_images", "doc_export_office", "doc_export_all_images"};

Json string_property(std::string_view description) {
  return Json{{"description", description}, {"type", "string"}};
}

Json annotations(std::string_view title, bool read_only, bool destructive, bool idempotent) {
  return Json{{"destructiveHint", destructive},
              {"idempotentHint", idempotent},
              {"openWorldHint", false},
              {"readOnlyHint", read_only},
              {"title", title}};
}

// Splits at Unicode white space, and runs of it, leading or trailing, give no empty words: "  add
// page " becomes "add" and "page". A blank text gives an empty list, which ToolSearchIter takes as
// no word filter.
std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::string current;
  base::for_each_code_point(text, [&](char32_t c) {
    if (base::is_unicode_white_space(c)) {
      if (!current.empty()) words.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is cleared before the next word is
      // collected.
      current.clear();
    } else {
      base::append_utf8(current, c);
    }
  });
  if (!current.empty()) words.push_back(std::move(current));
  return words;
}

// A missing or null member is absent; a text is taken trimmed; anything else is refused.
std::expected<std::optional<std::string>, std::string> read_text_member(const Json& arguments, const char* key) {
  if (!arguments.is_object()) return std::nullopt;
  const auto found = arguments.find(key);
  if (found == arguments.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) return std::unexpected(std::string(kSearch) + ": " + key + " must be a string");
  // A blank text stays present as an empty string. For query and category that ends up as no
  // filter, but for name it is looked up like any other name.
  return std::string(base::trim_unicode_white_space(found->get_ref<const std::string&>()));
}

Json one_tool(const ToolSpec& spec) {
  return Json{{"category", tool_category(spec.name)},
              {"description", spec.description},
              {"destructive", spec.destructive},
              {"input_schema", spec.input_schema},
              {"name", spec.name},
              {"read_only", spec.read_only},
              {"title", spec.title}};
}

}  // namespace

std::span<const std::string> tool_search_keys() {
  // The static vector lives until the program ends, so the returned span stays valid for callers.
  static const std::vector<std::string> keys{"query", "category", "name"};
  return keys;
}

std::span<const std::string> tool_call_keys() {
  static const std::vector<std::string> keys{"name", "arguments"};
  return keys;
}

Json mcp_tool_descriptor(const ToolSpec& spec) {
  // A read-only tool counts as idempotent without being listed; a writer needs an entry in
  // kIdempotentWriters, otherwise the hint is false.
  const bool idempotent = spec.read_only || std::find(kIdempotentWriters.begin(), kIdempotentWriters.end(),
                                                      spec.name) != kIdempotentWriters.end();
  return Json{{"annotations", annotations(spec.title, spec.read_only, spec.destructive, idempotent)},
              {"description", spec.description},
              {"inputSchema", spec.input_schema},
              {"name", spec.name},
              {"title", spec.title}};
}

Json meta_tool_descriptors() {
  constexpr std::string_view search_title = "Find Vellumor tools";
  constexpr std::string_view call_title = "Run any Vellumor tool";
  Json search{
      {"name", kSearch},
      {"title", search_title},
      {"description",
       "Search and list all Vellumor automation tools, including the core tools, with a one-sentence description "
       "each. Filter by query (words matched against name, title and description) and/or category (the name "
       "prefix: doc, page, text, form, \u2026). With name, return that one tool in full, including its "
       "input_schema. Run a tool with tool_call."},
      {"inputSchema",
       Json{{"type", "object"},
            {"properties",
             Json{{"query", string_property("Words to look for, all of which must match (case-insensitive).")},
                  {"category", string_property("Tool name prefix, e.g. page, text, form, redact.")},
                  {"name", string_property("Exact tool name: return its description and input_schema.")}}},
            {"required", Json::array()},
            {"additionalProperties", false}}},
      {"annotations", annotations(search_title, true, false, true)}};
  // The hints say not read-only, destructive and not idempotent, because the call can run tools of
  // any of these kinds.
  Json call{{"name", kCall},
            {"title", call_title},
            {"description",
             "Run any Vellumor tool by name with its arguments, exactly as if it were called directly. Find names and "
             "argument schemas with tool_search. The result is the tool's own result."},
            {"inputSchema",
             Json{{"type", "object"},
                  {"properties",
                   Json{{"name", string_property("The tool to run, e.g. page_rotate.")},
                        {"arguments",
                         Json{{"type", "object"},
                              {"description", "The tool's arguments (see its input_schema from tool_search)."}}}}},
                  {"required", Json::array({"name"})},
                  {"additionalProperties", false}}},
            {"annotations", annotations(call_title, false, true, false)}};
  return Json::array({std::move(search), std::move(call)});
}

// Returns a message for the first key outside the allowed names, or nothing when all keys are
// known. For example, a key "foo" sent to tool_call gives "tool_call: unknown argument foo
// (expected: name, arguments)".
std::optional<std::string> check_argument_keys(std::string_view tool, const Json& arguments,
                                               std::span<const std::string> allowed) {
  // Null and other non-objects have no keys and pass here; rejecting a wrong type is up to the
  // code that reads the arguments.
  if (!arguments.is_object()) return std::nullopt;
  for (const auto& [key, value] : arguments.items()) {
    if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
    std::string names;
    for (const std::string& name : allowed) {
      if (!names.empty()) names += ", ";
      names += name;
    }
    return std::string(tool) + ": unknown argument " + key + " (expected: " + names + ")";
  }
  return std::nullopt;
}

// Cuts at the first ". " that does not end "e.g" or "i.e": "Turn pages, e.g. all. Undoable." gives
// "Turn pages, e.g. all." The result is a view into the given text and must not outlive it.
std::string_view first_sentence(std::string_view description) {
  std::string lower(description);
  // Only ASCII letters are changed, one byte for one byte, so a position found in lower is also
  // valid in description.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; });
  std::size_t from = 0;
  while (true) {
    const std::size_t p = lower.find(". ", from);
    if (p == std::string::npos) return description;
    // The check on p keeps p - 3 from wrapping below zero when the text is very short.
    if (p >= 3 && (lower.compare(p - 3, 3, "e.g") == 0 || lower.compare(p - 3, 3, "i.e") == 0)) {
      from = p + 2;
      continue;
    }
    return description.substr(0, p + 1);
  }
}

std::string unicode_lower(std::string_view text) {
  // ICU's full lower-casing of the root locale: every script, the one-to-many mappings (İ) and
  // the final sigma, and no change with the process locale.
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

std::optional<Json> ToolSearchIter::next() {
  while (position_ < catalog_.size()) {
    // The position moves on before the filters run, so a rejected tool is not looked at again and
    // the next call resumes after the last match.
    const ToolSpec& spec = catalog_[position_++];
    const std::string_view category = tool_category(spec.name);
    if (category_ && category != *category_) continue;
    if (!words_.empty()) {
      // Name, title and description are joined with spaces, and since the words contain no white
      // space, none can match across a join. Matching is by substring, so "page" also finds
      // "pages".
      const std::string haystack =
          unicode_lower(std::string(spec.name) + " " + std::string(spec.title) + " " + std::string(spec.description));
      const bool all = std::all_of(words_.begin(), words_.end(),
                                   [&](const std::string& word) { return haystack.find(word) != std::string::npos; });
      if (!all) continue;
    }
    return Json{{"category", category},
                {"description", first_sentence(spec.description)},
                {"name", spec.name},
                {"read_only", spec.read_only}};
  }
  return std::nullopt;
}

std::expected<Json, std::string> tool_search(const Json& arguments) {
  // Null is accepted like an empty object and lists the whole catalogue.
  if (!arguments.is_null() && !arguments.is_object()) {
    return std::unexpected(std::string(kSearch) + " takes an object with optional query, category and name");
  }
  if (auto stray = check_argument_keys(kSearch, arguments, tool_search_keys()))
    return std::unexpected(std::move(*stray));
  auto query = read_text_member(arguments, "query");
  if (!query) return std::unexpected(std::move(query.error()));
  auto category = read_text_member(arguments, "category");
  if (!category) return std::unexpected(std::move(category.error()));
  auto name = read_text_member(arguments, "name");
  if (!name) return std::unexpected(std::move(name.error()));

  const std::vector<ToolSpec> catalog = build_tool_catalog();
  // A name takes priority: query and category are then ignored, though their types have already
  // been checked. The comparison is exact, including case.
  if (*name) {
    for (const ToolSpec& spec : catalog) {
      if (spec.name == **name) return Json{{"tool", one_tool(spec)}};
    }
    return std::unexpected("unknown tool " + **name + "; call " + std::string(kSearch) +
                           " without name to list the tools");
  }
  std::optional<std::string> category_filter;
  if (*category) {
    // The category may be given as the prefix is seen in tool names, so "Page_" becomes "page". A
    // text of nothing but underscores sets no filter.
    std::string trimmed = **category;
    while (!trimmed.empty() && trimmed.back() == '_') trimmed.pop_back();
    if (!trimmed.empty()) category_filter = unicode_lower(trimmed);
  }
  // Lower-casing comes before splitting, and it must be the same function that ToolSearchIter
  // applies to the tool texts, or words would miss.
  const std::vector<std::string> words = *query ? split_words(unicode_lower(**query)) : std::vector<std::string>{};

  Json tools = Json::array();
  ToolSearchIter matches(catalog, category_filter, words);
  while (auto record = matches.next()) tools.push_back(std::move(*record));
  std::vector<std::string> categories;
  // Categories are gathered from the whole catalogue, not from the matches, so a search without
  // hits still shows which filters exist.
  for (const ToolSpec& spec : catalog) categories.emplace_back(tool_category(spec.name));
  // std::unique drops only neighbouring duplicates, hence the sort before it.
  std::sort(categories.begin(), categories.end());
  categories.erase(std::unique(categories.begin(), categories.end()), categories.end());
  // The count is read before tools is moved into the result.
  const std::size_t count = tools.size();
  return Json{{"categories", categories}, {"count", count}, {"tools", std::move(tools)}};
}

std::expected<std::pair<std::string, Json>, std::string> parse_tool_call_arguments(const Json& arguments) {
  if (!arguments.is_object()) return std::unexpected(std::string(kCall) + " needs an object with name and arguments");
  if (auto stray = check_argument_keys(kCall, arguments, tool_call_keys())) return std::unexpected(std::move(*stray));
  const auto name = arguments.find("name");
  if (name == arguments.end() || !name->is_string()) {
    return std::unexpected(std::string(kCall) + " needs the name of the tool to run; find it with " +
                           std::string(kSearch));
  }
  const std::string& tool = name->get_ref<const std::string&>();
  // The meta-tools are refused as targets, so tool_call cannot be nested in itself.
  if (tool == kSearch || tool == kCall) {
    return std::unexpected(std::string(kSearch) + " and " + std::string(kCall) + " are called directly, not through " +
                           std::string(kCall));
  }
  // Missing and null arguments both end up as null; any other value that is not an object is
  // refused.
  Json inner(nullptr);
  if (const auto given = arguments.find("arguments"); given != arguments.end() && !given->is_null()) {
    if (!given->is_object()) return std::unexpected(std::string(kCall) + ": arguments must be an object");
    inner = *given;
  }
  // The pair takes a copy of the name, because tool is only a reference into arguments.
  return std::pair{tool, std::move(inner)};
}

}  // namespace quirelet::automation
