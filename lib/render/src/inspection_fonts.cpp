// The distinct fonts the pages' resources name, in name order.
#include <algorithm>
#include <set>
#include <tuple>

#include "inspection_collect.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::render {
namespace {

// Summarises the fonts that page resources refer to, without duplicates. collect_fonts goes
// through the pages by index, asks the source for each page's fonts, and has summarize_font read
// name, subtype, encoding and embedding from the dictionary. The subset tag is stripped before
// duplicates are compared, so differently tagged subsets of one font can merge into one entry. The
// list is sorted only at the end, after page order has decided which duplicate is kept.
constexpr std::string_view kUnnamed = "(unnamed)";

// A composite font has its descriptor on its descendant, so when the font itself has none that
// resolves to a dictionary, the first entry of /DescendantFonts is tried. Null means that neither
// place has one, and summarize_font then leaves `embedded` at its default.
const TolerantDictionary* font_descriptor(const StructureSource& source, const TolerantDictionary& font) {
  if (const TolerantObject* descriptor = lookup(font, "FontDescriptor")) {
    if (const TolerantDictionary* found = resolve_dictionary(source, *descriptor)) return found;
  }
  const TolerantObject* descendants_entry = lookup(font, "DescendantFonts");
  if (descendants_entry == nullptr) return nullptr;
  const auto* descendants = std::get_if<pdf_reader::TolerantArray>(&resolve_or_raw(source, *descendants_entry).value());
  if (descendants == nullptr || descendants->empty()) return nullptr;
  const TolerantDictionary* descendant = resolve_dictionary(source, descendants->front());
  if (descendant == nullptr) return nullptr;
  const TolerantObject* descriptor = lookup(*descendant, "FontDescriptor");
  return descriptor != nullptr ? resolve_dictionary(source, *descriptor) : nullptr;
}

std::optional<std::string> font_encoding(const StructureSource& source, const TolerantDictionary& font) {
  const TolerantObject* entry = lookup(font, "Encoding");
  if (entry == nullptr) return std::nullopt;
  const TolerantObject& value = resolve_or_raw(source, *entry);
  if (const auto* name = std::get_if<pdf_reader::TolerantName>(&value.value())) return base::utf8_lossy(name->bytes);
  if (value.is(pdf_reader::ObjectKind::Dictionary)) return "Custom";
  if (value.is(pdf_reader::ObjectKind::Stream)) return "Embedded CMap";
  return std::nullopt;
}

// Removes a subset tag (six capitals and "+") from `name`; true when there was one.
bool strip_subset_tag(std::string& name) {
  // Eight is the shortest tagged name: six capitals, the plus sign and one more character, so
  // erasing seven never leaves it empty. "ABCDEF+Arial" becomes "Arial", while "Abcdef+Arial"
  // stays as it is. The length test has to come first, because name[6] and the scan rely on it.
  if (name.size() < 8 || name[6] != '+') return false;
  if (!std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; })) return false;
  name.erase(0, 7);
  return true;
}

FontSummary summarize_font(const StructureSource& source, const TolerantDictionary& font) {
  FontSummary summary;
  const TolerantObject* base_font = lookup(font, "BaseFont");
  const auto* name = base_font != nullptr ? std::get_if<pdf_reader::TolerantName>(&base_font->value()) : nullptr;
  summary.name = name != nullptr ? base::utf8_lossy(name->bytes) : std::string(kUnnamed);
  summary.subtype = read_name_entry(source, font, "Subtype").value_or(std::string());
  summary.encoding = font_encoding(source, font);
  if (summary.subtype == "Type3") {
    summary.embedded = true;  // its glyphs are content streams of the file itself
  } else if (const TolerantDictionary* descriptor = font_descriptor(source, font)) {
    summary.embedded = descriptor->has("FontFile") || descriptor->has("FontFile2") || descriptor->has("FontFile3");
  }
  summary.subset = strip_subset_tag(summary.name);
  return summary;
}

}  // namespace

void collect_fonts(const InspectionContext& context, DocumentInspection& inspection) {
  std::vector<std::pair<std::uint64_t, ObjectId>> pages;
  pages.reserve(context.page_index.size());
  for (const auto& [id, index] : context.page_index) pages.emplace_back(index, id);
  std::sort(pages.begin(), pages.end());

  std::set<std::tuple<std::string, std::string, bool>> seen;
  for (const auto& [index, id] : pages) {
    const auto fonts = context.source->font_ids(id);
    if (!fonts) continue;
    for (const auto& [resource_name, font] : *fonts) {
      FontSummary summary = summarize_font(*context.source, *font);
      // Encoding and the subset flag are not part of the key: a font met again with only those
      // differing is dropped, and the entry from the earliest page stays.
      if (!seen.emplace(summary.name, summary.subtype, summary.embedded).second) continue;
      inspection.fonts.push_back(std::move(summary));
    }
  }
  // std::string compares bytes as unsigned char: byte order, a prefix first.
  std::stable_sort(inspection.fonts.begin(), inspection.fonts.end(),
                   [](const FontSummary& a, const FontSummary& b) { return a.name < b.name; });
}

}  // namespace quirelet::render
