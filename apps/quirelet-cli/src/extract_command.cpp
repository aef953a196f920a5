// `extract`: chosen pages of one file, in the order written, as a new file.
#include "command_words.hpp"
#include "commands.hpp"
#include "engine_document.hpp"
#include "quirelet/engine/new_documents.hpp"

namespace quirelet::cli {

CommandResult run_extract(Words words) {
  // "--pages" and "--password" take the default kind Value, so giving either twice is refused,
  // unlike in `edit`, where the last password counts.
  static constexpr OptionRule kOptions[] = {{"--pages"}, {"--out", OptionKind::OutputFile}, {"--password"}};
  // The 1 refuses a second file name; no file name at all passes here and is caught below.
  const auto read = read_command_words(words, {"extract", kOptions, 1});
  if (!read) return std::unexpected(read.error());
  const std::vector<std::string>& positional = read->positional;
  if (positional.empty()) return std::unexpected(CliError::message("extract: missing file"));
  const std::optional<std::string> out = read->first("--out");
  if (!out) return std::unexpected(CliError::message("extract: missing --out"));
  const std::optional<std::string> pages = read->first("--pages");
  if (!pages) return std::unexpected(CliError::message("extract: missing --pages"));
  // Parsed before the input is opened, so a bad page list fails without reading the file.
  const auto indices = parse_page_numbers(*pages);
  if (!indices) return std::unexpected(indices.error());

  auto opened = open_engine_document(positional.front(), read->first("--password"));
  if (!opened) return std::unexpected(opened.error());
  // The range copy keeps the order and any repeats of the parsed list.
  const engine::PageList list(indices->begin(), indices->end());
  return write_engine_output(*out, opened->engine.extract_pages(opened->id, list));
}

}  // namespace quirelet::cli
