/*
 * Rewrites the page numbering stored under the catalog's PageLabels entry. An edit reads the
 * current ranges, splits them around the edited span, drops ranges that add nothing and passes the
 * rest to write_page_labels. That function validates, sorts and size-checks the ranges before it
 * adds a number tree object and points the catalog at it, so a rejected list leaves the document
 * as it was. An empty list means plain numbering and removes the entry instead.
 */
#include <algorithm>

#include "cos_access.hpp"
#include "quirelet/organize/page_labels.hpp"
#include "quirelet/organize/page_list.hpp"

namespace quirelet::organize {

using cos::CosArray;
using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;
using cos::ObjectId;

namespace {

constexpr std::size_t kMaxRanges = 200'000;
constexpr std::size_t kMaxPrefix = 1024;
constexpr std::uint64_t kMaxTotalLabelBytes = 4ULL << 20;

OrganizeError label_error(std::string_view detail) {
  return OrganizeError::invalid("Page labels could not be processed: " + std::string(detail));
}

// PDF tells the upper and lower case variants apart by the case of this one letter. None yields an
// empty name, and write_page_labels then leaves the S key out.
std::string_view style_name(PageLabelStyle style) {
  switch (style) {
    case PageLabelStyle::Decimal: return "D";
    case PageLabelStyle::UpperRoman: return "R";
    case PageLabelStyle::LowerRoman: return "r";
    case PageLabelStyle::UpperLetters: return "A";
    case PageLabelStyle::LowerLetters: return "a";
    case PageLabelStyle::None: return {};
  }
  return {};
}

// Whether `next` only goes on numbering where `kept` would have numbered anyway.
bool continues(const PageLabelRange& kept, const PageLabelRange& next) {
  // The start comparison also keeps the unsigned subtraction below from wrapping.
  if (next.style != kept.style || next.prefix != kept.prefix || next.start < kept.start) return false;
  // With a kept range at page 0 counting from 1, a range at page 5 is redundant only if its first
  // number is 6, since 1 + 5 = 6. The distance is capped before the sum, so the 64-bit addition
  // can't overflow.
  const std::uint64_t distance = next.start - kept.start;
  if (distance > UINT32_MAX) return false;
  const std::uint64_t number = std::uint64_t{kept.first} + distance;
  return number <= UINT32_MAX && number == next.first;
}

bool is_plain_numbering(const PageLabelRange& range) {
  return range.start == 0 && range.first == 1 && range.style == PageLabelStyle::Decimal && range.prefix.empty();
}

}  // namespace

// Both start and end are zero-based and inclusive. Ranges before start stay, the new range goes in
// at start, and the page after end gets a range that resumes its former numbering. For ten pages
// numbered in decimal from 1, setting lower roman on pages 2 to 4 gives ranges at 0 (decimal from
// 1), 2 (roman from 1) and 5 (decimal from 6).
std::expected<void, OrganizeError> edit_page_labels(CosDocument& doc, std::uint64_t start, std::uint64_t end,
                                                    PageLabelStyle style, std::string_view prefix,
                                                    std::uint32_t first) {
  if (prefix.size() > kMaxPrefix) return std::unexpected(label_error("a prefix exceeds 1024 UTF-8 bytes"));
  const auto count = page_count(doc);
  if (!count) return std::unexpected(count.error());
  // Checking end first also proves start is in range once start <= end holds, and keeps end + 1
  // from overflowing.
  if (end >= *count) return std::unexpected(OrganizeError::page_out_of_range(end));
  if (start > end) return std::unexpected(OrganizeError::page_out_of_range(start));
  auto current = read_page_labels(doc);
  if (!current) return std::unexpected(current.error());
  // Pages before the first stored range get an explicit default range, so the split below has an
  // entry to keep or resume for them.
  if (current->empty() || current->front().start != 0) current->insert(current->begin(), PageLabelRange{});

  std::vector<PageLabelRange> wanted;
  for (const PageLabelRange& range : *current) {
    if (range.start < start) wanted.push_back(range);
  }
  wanted.push_back({std::string(prefix), start, first == 0 ? 1 : first, style});
  if (end + 1 < *count) {
    // Looked up in the old ranges, not in wanted, because the new range would otherwise run on
    // past end. If an old range begins exactly at end + 1, this lookup covers it, which is why the
    // loop below copies only later starts.
    const PageLabelRange in_effect = page_label_range_at(*current, end + 1);
    const auto number = page_label_number_at(in_effect, end + 1);
    if (!number) return std::unexpected(number.error());
    wanted.push_back({in_effect.prefix, end + 1, *number, in_effect.style});
    for (const PageLabelRange& range : *current) {
      if (range.start > end + 1) wanted.push_back(range);
    }
  }
  std::vector<PageLabelRange> merged;
  for (PageLabelRange& range : wanted) {
    // Compares with the last range kept, so a whole run of redundant ranges folds into one.
    if (!merged.empty() && continues(merged.back(), range)) continue;
    merged.push_back(std::move(range));
  }
  if (merged.size() == 1 && is_plain_numbering(merged.front())) merged.clear();
  return write_page_labels(doc, merged);
}

std::expected<void, OrganizeError> write_page_labels(CosDocument& doc, const std::vector<PageLabelRange>& ranges) {
  if (auto root = page_tree_root(doc); !root) return std::unexpected(root.error());
  const auto catalog_id = doc.trailer().get_reference("Root");
  if (!catalog_id) return std::unexpected(OrganizeError::no_page_tree());
  if (ranges.empty()) {
    auto catalog = detail::fetch_dictionary(doc, *catalog_id);
    if (!catalog) return std::unexpected(OrganizeError::not_dictionary(*catalog_id));
    catalog->remove("PageLabels");
    (void)detail::store_dictionary(doc, *catalog_id, std::move(*catalog));
    return {};
  }
  if (ranges.size() >= kMaxRanges) return std::unexpected(label_error("the number tree has too many entries"));
  for (const PageLabelRange& range : ranges) {
    // Starts are stored as signed 64-bit integers, so 2^63 and above would not fit.
    if (range.first == 0 || range.start >= (1ULL << 63)) {
      return std::unexpected(label_error("range starts and first numbers must be valid positive PDF integers"));
    }
    if (auto label = page_label_text(range, range.start); !label) return std::unexpected(label.error());
  }
  std::vector<PageLabelRange> sorted = ranges;
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
  // After sorting, equal starts are neighbours, so one pass finds duplicates.
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i].start == sorted[i - 1].start) return std::unexpected(label_error("range start pages must be unique"));
  }
  const auto count = page_count(doc);
  if (!count) return std::unexpected(count.error());
  // Runs before add_object, so labels over the limit leave no stray object behind.
  if (auto checked = check_custom_label_size(*count, sorted); !checked) return checked;

  CosArray nums;
  for (const PageLabelRange& range : sorted) {
    CosDictionary label;
    // Keys equal to the PDF defaults are left out: no S means the label is the prefix alone, and
    // no St means counting from 1.
    if (range.style != PageLabelStyle::None) label.set("S", detail::name(style_name(range.style)));
    if (!range.prefix.empty()) label.set("P", CosObject(cos::CosString::from_text(range.prefix)));
    if (range.first != 1) label.set("St", CosObject(static_cast<std::int64_t>(range.first)));
    // Nums is a flat list of alternating start page and label dictionary, and a number tree needs
    // its keys ascending, hence the sorted copy.
    nums.emplace_back(static_cast<std::int64_t>(range.start));
    nums.emplace_back(std::move(label));
  }
  CosDictionary tree;
  tree.set("Nums", CosObject(std::move(nums)));
  const ObjectId tree_id = detail::add_object(doc, std::move(tree));
  return set_catalog_page_labels(doc, *catalog_id, tree_id.number);
}

// Builds the label of every page and adds up the bytes, since a long prefix on one range repeats
// on each page it covers. The ranges must be sorted by start, because the cursor only moves
// forward.
std::expected<void, OrganizeError> check_custom_label_size(std::uint64_t page_count,
                                                           const std::vector<PageLabelRange>& ranges) {
  std::uint64_t total = 0;
  std::size_t current = 0;
  for (std::uint64_t page = 0; page < page_count; ++page) {
    while (current + 1 < ranges.size() && ranges[current + 1].start <= page) ++current;
    // A page ahead of the first range is measured with the default range.
    const PageLabelRange range = ranges.empty() || ranges[current].start > page ? PageLabelRange{} : ranges[current];
    const auto label = page_label_text(range, page);
    if (!label) return std::unexpected(label.error());
    total += label->size();
    if (total > kMaxTotalLabelBytes) return std::unexpected(label_error("custom labels exceed 4 MiB in total"));
  }
  return {};
}

// The reference is written with generation 0, so number must name an object of that generation.
std::expected<void, OrganizeError> set_catalog_page_labels(CosDocument& doc, ObjectId catalog, std::uint32_t number) {
  auto dict = detail::fetch_dictionary(doc, catalog);
  if (!dict) return std::unexpected(OrganizeError::not_dictionary(catalog));
  dict->set("PageLabels", detail::ref({number, 0}));
  (void)detail::store_dictionary(doc, catalog, std::move(*dict));
  return {};
}

}  // namespace quirelet::organize
