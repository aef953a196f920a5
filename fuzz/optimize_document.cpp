// Small documents through the optimizer, the space audit and a full rewrite. Beyond "no crash":
// the audit accounts for at least the file's bytes, and the optimised copy loads again with the
// same pages.
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/optimize/optimize.hpp"
#include "quirelet/optimize/space_audit.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/pagetree/page_tree_repair.hpp"

namespace {

// Larger inputs only slow the smoke down; what the optimizer reads fits in far less.
constexpr std::size_t kMaxInput = 8 * 1024;

bool root_is_catalog(const quirelet::cos::CosDocument& document) {
  const auto root = document.root_id();
  if (!root) return false;
  const auto* dict = document.get_object(root->number)->as_dictionary();
  return dict != nullptr && (dict->get_name("Type") == "Catalog" || dict->contains("Pages"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet;
  if (size > kMaxInput) return 0;
  auto document = cos::load_document(base::SharedBytes(std::vector<std::uint8_t>(data, data + size)), std::nullopt,
                                     cos::kMaxDocumentDecodeLimit);
  if (!document) return 0;
  // As the engine does when it opens a document: the written copy holds what the catalog reaches.
  quirelet::pagetree::make_page_tree_sound(*document);

  const auto rows = optimize::audit_space(*document, size);
  const std::uint64_t audited = std::accumulate(rows.begin(), rows.end(), std::uint64_t{0},
                                                [](std::uint64_t sum, const auto& row) { return sum + row.bytes; });
  if (rows.size() != optimize::kSpaceCategoryCount || audited < size) __builtin_trap();

  // The last byte switches the options, so one mutation moves between settings.
  optimize::OptimizeOptions options;
  const std::uint8_t switches = size > 0 ? data[size - 1] : 0;
  options.discard_tags = (switches & 1) != 0;
  options.discard_print_settings = (switches & 2) != 0;
  if ((switches & 4) != 0) options.color.compression = options.gray.compression = optimize::ImageCompression::Zip;
  if ((switches & 8) != 0) options.color.ppi = options.gray.ppi = options.color.above_ppi = options.gray.above_ppi = 9;
  auto report = optimize::optimize_document(*document, options, [](const optimize::OptimizeProgress&) { return true; });
  if (!report) return 0;
  if (report->images_resampled + report->images_recompressed > report->images) __builtin_trap();

  auto written = cos::save_document(*document, cos::SaveOptions{.modification_date = {}, .object_streams = true});
  if (!written || !root_is_catalog(*document)) return 0;
  auto reloaded =
      cos::load_document(base::SharedBytes(std::move(*written)), std::nullopt, cos::kMaxDocumentDecodeLimit);
  if (!reloaded) __builtin_trap();
  if (pagetree::flatten_page_tree(*reloaded).size() != pagetree::flatten_page_tree(*document).size()) __builtin_trap();
  return 0;
}
