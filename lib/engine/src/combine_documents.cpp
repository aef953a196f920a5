// Several PDF files joined into one new file, each with the pages its range text chooses.
#include "quirelet/base/utf.hpp"
#include "quirelet/engine/new_documents.hpp"
#include "quirelet/engine/page_ranges.hpp"
#include "quirelet/organize/combine.hpp"
#include "quirelet/organize/page_list.hpp"
#include "source_documents.hpp"

namespace quirelet::engine {

// The entries of `passwords` belong to the inputs at the same index; the list may be shorter, and
// inputs past its end are opened without one. The first failure ends the whole job, so no file is
// made from only some of the inputs.
std::expected<base::SharedBytes, EngineError> combine_into_new_document(
    const std::function<std::uint64_t()>& clock, const std::vector<CombineInput>& inputs,
    const std::vector<std::optional<std::string>>& passwords) {
  std::vector<organize::CombineSource> sources;
  sources.reserve(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::optional<std::string> password = i < passwords.size() ? passwords[i] : std::nullopt;
    auto loaded = open_source_document(inputs[i].name, inputs[i].bytes, password);
    if (!loaded) return std::unexpected(loaded.error());
    sources.push_back({inputs[i].name, std::move(*loaded), std::nullopt});
  }
  // A second pass, so that every file has been opened before any range is looked at: a missing
  // password in the third file is reported ahead of a bad range in the first. Index i means the
  // same file in both lists.
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (!inputs[i].page_ranges) continue;
    const std::string_view ranges = base::trim_unicode_white_space(*inputs[i].page_ranges);
    // Blank text counts as no choice and leaves `pages` unset, just as an absent one does.
    if (ranges.empty()) continue;
    auto count = organize::page_count(sources[i].source);
    if (!count) return std::unexpected(EngineError::Organize{count.error()});
    auto pages = parse_page_ranges(*count, ranges);
    if (!pages) return std::unexpected(EngineError::Print{inputs[i].name + ": " + pages.error()});
    sources[i].pages = std::move(*pages);
  }
  auto combined = organize::combine_files(sources);
  if (!combined) return std::unexpected(EngineError::Organize{combined.error()});
  return save_new_document(clock, *combined);
}

}  // namespace quirelet::engine
