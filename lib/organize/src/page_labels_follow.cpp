// Page labels that go with their pages: read as one label per page before the pages move, and
// written back as the fewest ranges that give each page the label it had.
#include "quirelet/organize/page_labels.hpp"
#include "quirelet/organize/page_list.hpp"

namespace quirelet::organize {

// Gives nullopt when there are no labels, when they cannot be read, or when a page's number would
// overflow. With lower roman from page 0 and decimal from page 4, both starting at 1, page 5 gets
// decimal 2.
std::optional<std::vector<PageLabel>> labels_by_page(const cos::CosDocument& doc, std::uint64_t count) {
  const auto root = doc.trailer().get_reference("Root");
  if (!root) return std::nullopt;
  const cos::CosDictionary* catalog = doc.get_object(root->number)->dictionary_of();
  if (catalog == nullptr || !catalog->contains("PageLabels")) return std::nullopt;
  const auto ranges = read_page_labels(doc);
  if (!ranges) return std::nullopt;
  std::vector<PageLabel> labels;
  labels.reserve(count);
  // Only moves forward, which works because read_page_labels returns ranges sorted by start.
  std::size_t current = 0;
  for (std::uint64_t page = 0; page < count; ++page) {
    while (current + 1 < ranges->size() && (*ranges)[current + 1].start <= page) ++current;
    // Pages before the first range get a default range.
    const PageLabelRange range =
        ranges->empty() || (*ranges)[current].start > page ? PageLabelRange{} : (*ranges)[current];
    const auto number = page_label_number_at(range, page);
    if (!number) return std::nullopt;
    const bool numbered = range.style != PageLabelStyle::None;
    // Unnumbered pages all get 1, whatever the range's first number was.
    labels.push_back({range.prefix, range.style, numbered ? *number : 1});
  }
  return labels;
}

std::vector<PageLabel> position_labels(std::uint64_t count) {
  std::vector<PageLabel> labels;
  labels.reserve(count);
  for (std::uint64_t page = 0; page < count; ++page) {
    labels.push_back(
        {{}, PageLabelStyle::Decimal, static_cast<std::uint32_t>(std::min<std::uint64_t>(page + 1, UINT32_MAX))});
  }
  return labels;
}

namespace {

// Unnumbered labels continue each other if the prefixes match. UINT32_MAX has no successor, so a
// new range begins after it.
bool numbers_on(const PageLabel& before, const PageLabel& next) {
  if (next.style != before.style || next.prefix != before.prefix) return false;
  return next.style == PageLabelStyle::None || (before.number < UINT32_MAX && next.number == before.number + 1);
}

}  // namespace

PageLabel label_after(const PageLabel& before) {
  PageLabel next = before;
  if (next.style != PageLabelStyle::None && next.number < UINT32_MAX) ++next.number;
  return next;
}

// Starts a range wherever a label does not follow from the one before: decimal labels 1, 2, 5, 6
// give one range at page 0 from 1 and one at page 2 from 5.
std::vector<PageLabelRange> ranges_of_labels(const std::vector<PageLabel>& labels) {
  std::vector<PageLabelRange> ranges;
  for (std::size_t page = 0; page < labels.size(); ++page) {
    const PageLabel& label = labels[page];
    if (page > 0 && numbers_on(labels[page - 1], label)) continue;
    ranges.push_back({label.prefix, page, label.number, label.style});
  }
  return ranges;
}

// Skips the write when the stored ranges already match. Labels that cannot be read count as
// different and are replaced.
std::expected<void, OrganizeError> keep_page_labels(cos::CosDocument& doc, const std::vector<PageLabel>& labels) {
  std::vector<PageLabelRange> wanted = ranges_of_labels(labels);
  if (const auto current = read_page_labels(doc); current && *current == wanted) return {};
  return write_page_labels(doc, wanted);
}

}  // namespace quirelet::organize
