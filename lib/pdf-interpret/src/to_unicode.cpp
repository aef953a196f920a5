// ToUnicode maps of every font kind, and the CMap loading they share with Type 0 encodings.
#include "cmap_loading.hpp"
#include "quirelet/pdf-syntax/filter_chain.hpp"

namespace quirelet::pdf_interpret {
namespace {

std::shared_ptr<const CMap> parsed(std::span<const std::uint8_t> data, const CMapResolver& cmaps) {
  auto cmap = parse_cmap(data, cmaps);
  if (!cmap) return nullptr;
  return std::make_shared<const CMap>(std::move(*cmap));
}

}  // namespace

std::shared_ptr<const CMap> load_cmap_stream(const SyntaxStream& stream, const CMapResolver& cmaps) {
  const auto decoded = pdf_syntax::stream_decoded_bytes(stream);
  if (!decoded) return nullptr;
  return parsed(decoded->bytes(), cmaps);
}

std::shared_ptr<const CMap> load_named_cmap(std::span<const std::uint8_t> name, const CMapResolver& cmaps) {
  const auto data = cmaps(CMapName{{name.begin(), name.end()}});
  if (!data) return nullptr;
  return parsed(data->span(), cmaps);
}

std::shared_ptr<const CMap> load_to_unicode(const SyntaxDict& dict, const CMapResolver& cmaps) {
  // A stream that does not decode is not a name either, so it gives nothing.
  if (const auto stream = dict.get_stream("ToUnicode")) return load_cmap_stream(*stream, cmaps);
  if (const auto name = dict.get_name("ToUnicode")) return load_named_cmap(name->bytes(), cmaps);
  return nullptr;
}

}  // namespace quirelet::pdf_interpret
