// doc_combine: several PDF files joined into one new document, written and/or opened.
#include <algorithm>

#include "handlers.hpp"
#include "new_document_delivery.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/session/input_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/engine/new_documents.hpp"

namespace quirelet::automation {
namespace {

using OptionalTexts = std::vector<std::optional<std::string>>;

// Every text item copied, every other item none.
OptionalTexts read_opt_strings(const Json& items) {
  OptionalTexts texts;
  for (const Json& item : items) {
    texts.push_back(item.is_string() ? std::optional<std::string>(item.get<std::string>()) : std::nullopt);
  }
  return texts;
}

// One range text (or null) per path.
ArgResult<OptionalTexts> read_combine_ranges(const Json& args, std::size_t count) {
  const Json* value = find_arg(args, "pages");
  if (value == nullptr) return OptionalTexts(count);
  if (!value->is_array() || value->size() != count) {
    return std::unexpected(ToolError::invalid("pages must list a range (or null) for each path"));
  }
  for (std::size_t i = 0; i < count; ++i) {
    const Json& item = (*value)[i];
    if (!item.is_string() && !item.is_null()) {
      return std::unexpected(ToolError::invalid("pages[" + std::to_string(i) + "] must be a range string or null"));
    }
  }
  return read_opt_strings(*value);
}

// One password (or null) per path.
ArgResult<OptionalTexts> read_combine_passwords(const Json& args, std::size_t count) {
  const Json* value = find_arg(args, "passwords");
  if (value == nullptr) return OptionalTexts(count);
  const bool fits = value->is_array() && value->size() == count &&
                    std::ranges::all_of(*value, [](const Json& item) { return item.is_string() || item.is_null(); });
  if (!fits) return std::unexpected(ToolError::invalid("passwords must list a password (or null) for each path"));
  return read_opt_strings(*value);
}

}  // namespace

ToolResult handle_doc_combine(ToolSession& session, const Json& args) {
  const auto paths = require_str_list_arg(args, "paths");
  if (!paths) return std::unexpected(paths.error());
  if (paths->size() < 2) return std::unexpected(ToolError::invalid("combine needs at least two files"));
  auto ranges = read_combine_ranges(args, paths->size());
  if (!ranges) return std::unexpected(ranges.error());
  const auto passwords = read_combine_passwords(args, paths->size());
  if (!passwords) return std::unexpected(passwords.error());
  std::vector<engine::CombineInput> inputs;
  for (std::size_t i = 0; i < paths->size(); ++i) {
    const auto path = resolve_tool_path(session, (*paths)[i], false);
    if (!path) return std::unexpected(path.error());
    auto bytes = read_whole_file(*path);
    if (!bytes) return std::unexpected(bytes.error());
    inputs.push_back({convert_path_to_text(path->filename().stem()), std::move(*bytes), std::move((*ranges)[i])});
  }
  auto combined = engine::combine_into_new_document(session.engine.clock, inputs, *passwords);
  if (!combined) return std::unexpected(ToolError::from_engine_error(combined.error()));
  return json_output(deliver_new_document(session, args, "Combined", std::move(*combined)));
}

std::span<const HandlerRow> combine_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"doc_combine", handle_doc_combine},
  };
  return kRows;
}

}  // namespace quirelet::automation
