// `extract`: chosen pages of one file, in the order written, as a new file.
#include "commands.hpp"
#include "engine_document.hpp"
#include "quirelet/engine/new_documents.hpp"

namespace quirelet::cli {

CommandResult run_extract(Words words) {
  const std::vector<std::string> positional = positional_words(words);
  if (positional.empty()) return std::unexpected(CliError::message("extract: missing file"));
  const std::optional<std::string> out = option_value(words, "--out");
  if (!out) return std::unexpected(CliError::message("extract: missing --out"));
  const std::optional<std::string> pages = option_value(words, "--pages");
  if (!pages) return std::unexpected(CliError::message("extract: missing --pages"));
  const auto indices = parse_page_numbers(*pages);
  if (!indices) return std::unexpected(indices.error());

  auto opened = open_engine_document(positional.front(), option_value(words, "--password"));
  if (!opened) return std::unexpected(opened.error());
  const engine::PageList list(indices->begin(), indices->end());
  return write_engine_output(*out, engine::extract_pages(opened->engine, opened->id, list));
}

}  // namespace quirelet::cli
