// doc_combine: several PDF files joined into one new document, written and/or opened.
// doc_create_multiple: PDF, image and text files made into PDFs, then joined or written one by one.
#include <algorithm>

#include "handlers.hpp"
#include "new_document_delivery.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/session/input_files.hpp"
#include "quirelet/automation/session/output_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/engine/created_documents.hpp"
#include "quirelet/engine/new_documents.hpp"

namespace quirelet::automation {
namespace {

using OptionalTexts = std::vector<std::optional<std::string>>;

// Every text item copied, every other item none.
OptionalTexts read_opt_strings(const Json& items) {
  // One entry is pushed per item, so positions are kept and entry i still belongs to path i:
  // ["1-3", null] gives "1-3" and then none.
  OptionalTexts texts;
  for (const Json& item : items) {
    texts.push_back(item.is_string() ? std::optional<std::string>(item.get<std::string>()) : std::nullopt);
  }
  return texts;
}

// One range text (or null) per path.
ArgResult<OptionalTexts> read_combine_ranges(const Json& args, std::size_t count) {
  // Without the argument the result still has count entries, all none, so callers can index it by
  // path without a size check.
  const Json* value = find_arg(args, "pages");
  if (value == nullptr) return OptionalTexts(count);
  // The size test also protects the loop below, which indexes the array up to count.
  if (!value->is_array() || value->size() != count) {
    return std::unexpected(ToolError::invalid_argument("pages must list a range (or null) for each path"));
  }
  for (std::size_t i = 0; i < count; ++i) {
    const Json& item = (*value)[i];
    if (!item.is_string() && !item.is_null()) {
      return std::unexpected(
          ToolError::invalid_argument("pages[" + std::to_string(i) + "] must be a range string or null"));
    }
  }
  return read_opt_strings(*value);
}

// One password (or null) per path.
ArgResult<OptionalTexts> read_combine_passwords(const Json& args, std::size_t count) {
  const Json* value = find_arg(args, "passwords");
  if (value == nullptr) return OptionalTexts(count);
  // The order of the && terms matters: items are looked at only once the value is known to be an
  // array of the right length. The refusal does not say which entry was wrong, whereas the one for
  // ranges names the index.
  const bool fits = value->is_array() && value->size() == count &&
                    std::ranges::all_of(*value, [](const Json& item) { return item.is_string() || item.is_null(); });
  if (!fits)
    return std::unexpected(ToolError::invalid_argument("passwords must list a password (or null) for each path"));
  return read_opt_strings(*value);
}

// Applies to doc_create_multiple, in both of its modes, and is checked before any file is opened.
// doc_combine has its own lower bound of two files and does not use this one.
constexpr std::size_t kMaxCreateInputs = 1000;

// The resolved path travels with the bytes because callers still need its file name, for the
// conversion and for the title or output name.
struct ToolInput {
  std::filesystem::path path;
  base::SharedBytes bytes;
};

// An input path confined to the root and its whole file read.
ArgResult<ToolInput> read_input(ToolSession& session, std::string_view text) {
  // The path is resolved before anything is read, so text that the resolver refuses never reaches
  // the file system read.
  auto path = resolve_tool_path(session, text, false);
  if (!path) return std::unexpected(path.error());
  auto bytes = read_whole_file(*path);
  if (!bytes) return std::unexpected(bytes.error());
  return ToolInput{std::move(*path), std::move(*bytes)};
}

// The stem of a path's last component; `fallback` when it has none.
std::string file_stem(const std::filesystem::path& path, std::string_view fallback = {}) {
  // Only the last extension is dropped, so "scan.tar.gz" gives "scan.tar". A path ending in a
  // separator has no last component and takes the fallback.
  std::string stem = convert_path_to_text(path.filename().stem());
  return stem.empty() ? std::string(fallback) : stem;
}

// The first "{stem}.pdf", "{stem} (2).pdf" … in the folder at which nothing exists yet; the
// plain name when all are taken.
std::filesystem::path free_target(const std::filesystem::path& folder, const std::string& stem) {
  // symlink_status looks at the link itself, so a link whose target is gone still counts as a
  // taken name. With "report.pdf" and "report (2).pdf" present, the loop fails at n = 2 and
  // returns "report (3).pdf" at n = 3.
  const std::filesystem::path plain = join_sanitized_file_name(folder, stem + ".pdf");
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(plain, error))) return plain;
  for (int n = 2; n <= 9999; ++n) {
    const auto candidate = join_sanitized_file_name(folder, stem + " (" + std::to_string(n) + ").pdf");
    if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error))) return candidate;
  }
  return plain;
}

// Each path yields one entry in files, in the order given: an error, a skip or an output. A file
// that cannot be read or converted does not stop the rest. A bad output folder or a failed write
// ends the whole call, and files written before that point are not removed here.
ToolResult create_separate_files(ToolSession& session, const Json& args, const std::vector<std::string_view>& paths) {
  // The reader's own error is replaced, so a missing out_dir and one of the wrong type both give
  // this message, which tells the caller that the mode is what requires it.
  const auto out_dir_text = require_str_arg(args, "out_dir");
  if (!out_dir_text) return std::unexpected(ToolError::invalid_argument("mode \"separate\" needs out_dir"));
  const auto out_dir = prepare_output_folder(session, *out_dir_text);
  if (!out_dir) return std::unexpected(out_dir.error());
  Json files = Json::array();
  for (const std::string_view text : paths) {
    const std::string given(text);
    auto input = read_input(session, text);
    if (!input) {
      files.push_back({{"error", input.error().text()}, {"path", given}});
      continue;
    }
    // The file name is passed along with the bytes, and the result reports which kind of input it
    // was; the PDF test below relies on that.
    auto converted = engine::create_document_from_files(session.engine.clock,
                                                        convert_path_to_text(input->path.filename()), input->bytes);
    if (!converted) {
      files.push_back({{"error", converted.error().describe()}, {"path", given}});
      continue;
    }
    // A PDF input is reported but not copied, so out_dir receives only the files that were really
    // converted.
    if (converted->kind == engine::InputFileKind::Pdf) {
      files.push_back({{"path", given}, {"skipped", "already a PDF"}});
      continue;
    }
    // The name is chosen right before each write, so inputs sharing a stem see each other's
    // output: a/plan.txt becomes "plan.pdf" and b/plan.png then becomes "plan (2).pdf".
    const std::filesystem::path target = free_target(*out_dir, file_stem(input->path, "document"));
    if (auto written = atomic_write(target, converted->bytes.span()); !written) return std::unexpected(written.error());
    files.push_back({{"bytes", converted->bytes.size()}, {"output", convert_path_to_text(target)}, {"path", given}});
  }
  return json_output(Json{{"files", std::move(files)}});
}

}  // namespace

// Without mode the call combines. All inputs are turned into PDF bytes in memory first and joined
// in one step, so unlike separate mode a single bad file fails the call before any document is
// made.
ToolResult handle_doc_create_multiple(ToolSession& session, const Json& args) {
  const auto paths = require_str_list_arg(args, "paths");
  if (!paths) return std::unexpected(paths.error());
  if (paths->empty() || paths->size() > kMaxCreateInputs) {
    return std::unexpected(
        ToolError::invalid_argument("paths must list 1 to " + std::to_string(kMaxCreateInputs) + " files"));
  }
  if (const Json* mode = find_arg(args, "mode")) {
    if (!mode->is_string()) return std::unexpected(ToolError::invalid_argument("mode must be a string"));
    const std::string value = mode->get<std::string>();
    // This returns before pages is looked at, so ranges have no effect in separate mode.
    if (value == "separate") return create_separate_files(session, args, *paths);
    if (value != "combine") {
      return std::unexpected(ToolError::invalid_argument("mode must be \"combine\" or \"separate\", not " + value));
    }
  }
  // Starts as one none per path, so ranges[i] below is valid whether or not pages was given.
  OptionalTexts ranges(paths->size());
  if (const Json* pages = find_arg(args, "pages")) {
    if (!pages->is_array() || pages->size() != paths->size()) {
      return std::unexpected(ToolError::invalid_argument("pages must list a range (or null) for each path"));
    }
    // An item that is not text, such as 5, becomes none here; read_combine_ranges, used by
    // doc_combine, refuses it instead.
    ranges = read_opt_strings(*pages);
  }
  std::vector<engine::CombineInput> inputs;
  for (std::size_t i = 0; i < paths->size(); ++i) {
    auto input = read_input(session, (*paths)[i]);
    if (!input) return std::unexpected(input.error());
    auto converted = engine::create_document_from_files(session.engine.clock,
                                                        convert_path_to_text(input->path.filename()), input->bytes);
    if (!converted) return std::unexpected(ToolError::from_engine_error(converted.error()));
    // Each range is moved out exactly once, in step with its path. No fallback is passed to
    // file_stem, so a path without a stem gives an empty name.
    inputs.push_back({file_stem(input->path), std::move(converted->bytes), std::move(ranges[i])});
  }
  // The empty last argument stands where doc_combine passes its password list; this tool takes no
  // passwords.
  auto combined = engine::combine_into_new_document(session.engine.clock, inputs, {});
  if (!combined) return std::unexpected(ToolError::from_engine_error(combined.error()));
  return json_output(deliver_new_document(session, args, "Combined", std::move(*combined)));
}

// Inputs go to the engine as read, without the conversion step that doc_create_multiple has.
// Ranges and passwords are checked against the path count before the first file is opened, so a
// badly shaped call costs no reading.
ToolResult handle_doc_combine(ToolSession& session, const Json& args) {
  const auto paths = require_str_list_arg(args, "paths");
  if (!paths) return std::unexpected(paths.error());
  if (paths->size() < 2) return std::unexpected(ToolError::invalid_argument("combine needs at least two files"));
  auto ranges = read_combine_ranges(args, paths->size());
  if (!ranges) return std::unexpected(ranges.error());
  const auto passwords = read_combine_passwords(args, paths->size());
  if (!passwords) return std::unexpected(passwords.error());
  std::vector<engine::CombineInput> inputs;
  for (std::size_t i = 0; i < paths->size(); ++i) {
    auto input = read_input(session, (*paths)[i]);
    if (!input) return std::unexpected(input.error());
    // The name must be taken from input->path and the bytes moved within the same turn of the
    // loop, since input is gone after it.
    inputs.push_back(
        {convert_path_to_text(input->path.filename().stem()), std::move(input->bytes), std::move((*ranges)[i])});
  }
  // Passwords stay a separate list matched by position. It works because inputs receives exactly
  // one entry per path, in path order, or the call has already failed.
  auto combined = engine::combine_into_new_document(session.engine.clock, inputs, *passwords);
  if (!combined) return std::unexpected(ToolError::from_engine_error(combined.error()));
  return json_output(deliver_new_document(session, args, "Combined", std::move(*combined)));
}

std::span<const HandlerRow> combine_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"doc_combine", handle_doc_combine},
      {"doc_create_multiple", handle_doc_create_multiple},
  };
  return kRows;
}

}  // namespace quirelet::automation
