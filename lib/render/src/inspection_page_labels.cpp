// Page labels from the catalog's number tree. The tree may be hostile, so the walk has a budget
// of work, a depth cap and a visited set, and labels have length caps; any of these ends the
// step with one warning and leaves every page with its physical number.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "inspection_collect.hpp"
#include "quirelet/pagetree/page_labels.hpp"

namespace quirelet::render {
namespace {

// Computes the page labels of a document and stores them on its pages. walk_number_tree flattens
// the tree into a map ordered by start page, read_range turns each entry into a LabelRange, and
// compute_labels finds the range for each page and formats its text. Failures travel up as
// std::expected to collect_page_labels, which writes to the inspection only once the whole result
// is known. The pages must already be in the inspection, because their count decides how many
// labels are computed.
constexpr std::size_t kBudget = 200'000;
constexpr std::uint32_t kMaxDepth = 32;
constexpr std::size_t kMaxRawPrefix = 2050;
constexpr std::size_t kMaxLabelBytes = 1024;
constexpr std::size_t kMaxTotalLabelBytes = std::size_t{4} << 20;

// These texts are inserted after "Page labels were skipped: " and before a semicolon, so they are
// fragments without a capital or a full stop. Failure is only a view, so any text used for it
// needs static storage, as a literal has.
constexpr std::string_view kTooManyEntries = "the number tree has too many entries";
constexpr std::string_view kTooDeep = "the number tree is too deep";
constexpr std::string_view kRepeats = "the number tree repeats a node or contains a cycle";
constexpr std::string_view kUnresolvable = "a number tree reference is missing or cyclic";
constexpr std::string_view kTooManyPending = "the number tree has too many pending nodes";

using Ranges = std::map<std::int64_t, const TolerantDictionary*>;
using Failure = std::string_view;

// `start` is the zero-based page where the range begins and `first` the number shown on that page.
// Without a style the label is the prefix alone.
struct LabelRange {
  std::int64_t start = 0;
  std::optional<std::string> prefix;
  std::optional<std::vector<std::uint8_t>> style;
  std::int64_t first = 1;
};

// Unlike resolve_or_raw, this reports a reference that cannot be resolved, so a broken tree ends
// the step instead of yielding partial labels.
std::expected<const TolerantObject*, Failure> resolve_strict(const StructureSource& source,
                                                             const TolerantObject& value) {
  const auto resolved = source.resolve(value);
  if (!resolved) return std::unexpected(kUnresolvable);
  return resolved->object;
}

std::expected<Ranges, Failure> walk_number_tree(const StructureSource& source, const TolerantDictionary& root,
                                                std::vector<std::string>& warnings) {
  Ranges ranges;
  std::vector<std::pair<const TolerantDictionary*, std::uint32_t>> stack{{&root, 0}};
  NodeSet visited;
  std::size_t budget = kBudget;
  while (!stack.empty()) {
    // The pair is copied, since pop_back destroys the element. Taking nodes from the back means
    // that the last kid of a node is read first.
    const auto [node, depth] = stack.back();
    stack.pop_back();
    if (budget == 0) return std::unexpected(kTooManyEntries);
    if (depth > kMaxDepth) return std::unexpected(kTooDeep);
    // Nodes are told apart by address. Any repeat is an error, even without a cycle, as when two
    // parents share a kid.
    if (!visited.insert(node).second) return std::unexpected(kRepeats);
    const TolerantObject* nums_entry = lookup(*node, "Nums");
    --budget;
    if (nums_entry != nullptr) {
      const auto nums = resolve_strict(source, *nums_entry);
      if (!nums) return std::unexpected(nums.error());
      if (const auto* array = std::get_if<pdf_reader::TolerantArray>(&(*nums)->value())) {
        // Half the array size rounded up, so an odd trailing element is charged as well: 5
        // elements cost 3. The cost is checked and taken before the loop, so an oversized array is
        // refused before any of its entries is resolved.
        const std::size_t pairs = array->size() - array->size() / 2;
        if (budget < pairs) return std::unexpected(kTooManyEntries);
        budget -= pairs;
        for (std::size_t i = 0; i + 1 < array->size(); i += 2) {
          const auto key = resolve_strict(source, (*array)[i]);
          if (!key) return std::unexpected(key.error());
          const auto value = resolve_strict(source, (*array)[i + 1]);
          if (!value) return std::unexpected(value.error());
          const TolerantDictionary* range = dictionary_of(**value);
          const auto* start = std::get_if<std::int64_t>(&(*key)->value());
          // An entry of the wrong type or with a negative key is skipped without a warning,
          // whereas an unresolvable reference above ends the whole walk.
          if (range == nullptr || start == nullptr || *start < 0) continue;
          // For a repeated key the entry visited last replaces the earlier one. The warning counts
          // pages from 1, so key 4 is reported as page 5; the unsigned cast keeps that + 1 from
          // overflowing for the largest key.
          const auto [slot, inserted] = ranges.try_emplace(*start, range);
          if (!inserted) {
            slot->second = range;
            warnings.push_back("a range starts on page " + std::to_string(static_cast<std::uint64_t>(*start) + 1) +
                               " twice; the later one is used");
          }
        }
      }
    }
    const TolerantObject* kids_entry = lookup(*node, "Kids");
    if (kids_entry == nullptr) continue;
    const auto kids = resolve_strict(source, *kids_entry);
    if (!kids) return std::unexpected(kids.error());
    const auto* array = std::get_if<pdf_reader::TolerantArray>(&(*kids)->value());
    if (array == nullptr) continue;
    const std::size_t n = array->size();
    if (budget < n) return std::unexpected(kTooManyEntries);
    budget -= n;
    // Written as a subtraction from the limit, with min guarding it, so that the unsigned
    // arithmetic cannot wrap.
    if (n > kBudget - std::min(kBudget, stack.size())) return std::unexpected(kTooManyPending);
    // Kids of a node at depth 32 would lie beyond the cap, so they are refused before any is
    // resolved. An empty /Kids array is still accepted there.
    if (depth == kMaxDepth && n != 0) return std::unexpected(kTooDeep);
    for (const TolerantObject& kid : *array) {
      const auto resolved = resolve_strict(source, kid);
      if (!resolved) return std::unexpected(resolved.error());
      if (const TolerantDictionary* child = dictionary_of(**resolved)) stack.emplace_back(child, depth + 1);
    }
  }
  return ranges;
}

// An integer, or a real without a fraction (saturated to 64 bits): writers that store 53.0 for
// the first number mean 53, and the page-numbering edit reads it so; taking 1 for it would
// show other labels than the ones the edit keeps.
std::optional<std::int64_t> whole_number(const TolerantObject& value) {
  if (const auto* integer = std::get_if<std::int64_t>(&value.value())) return *integer;
  const auto* real = std::get_if<float>(&value.value());
  if (real == nullptr || !std::isfinite(*real) || std::trunc(*real) != *real) return std::nullopt;
  // 2^63 is exact as a float, but the largest 64-bit integer is not, so the bound is tested with
  // >=. Both tests must precede the cast, which is undefined for values out of range.
  constexpr float kTwoTo63 = 9223372036854775808.0f;
  if (*real >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
  if (*real <= -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(*real);
}

std::expected<LabelRange, Failure> read_range(const StructureSource& source, std::int64_t start,
                                              const TolerantDictionary& range) {
  LabelRange out;
  out.start = start;
  // Values below 1 are raised to 1, so /St 0 numbers from 1. A missing or fractional /St leaves
  // the default of 1.
  if (const TolerantObject* st = lookup(range, "St")) {
    if (const std::optional<std::int64_t> value = whole_number(resolve_or_raw(source, *st)))
      out.first = std::max<std::int64_t>(*value, 1);
  }
  if (const TolerantObject* p = lookup(range, "P")) {
    const TolerantObject& value = resolve_or_raw(source, *p);
    std::optional<std::size_t> raw_length;
    if (const auto* name = std::get_if<pdf_reader::TolerantName>(&value.value())) raw_length = name->bytes.size();
    if (const auto* string = std::get_if<pdf_reader::TolerantString>(&value.value())) raw_length = string->bytes.size();
    if (raw_length) {
      // The raw length is checked before decoding, so an oversized prefix is never converted. The
      // decoded length needs its own check, because UTF-8 text can be longer than its raw bytes.
      if (*raw_length > kMaxRawPrefix) return std::unexpected("a raw prefix exceeds 2050 bytes");
      out.prefix = read_text_entry(source, range, "P");
      if (out.prefix && out.prefix->size() > kMaxLabelBytes)
        return std::unexpected("a decoded prefix exceeds 1024 UTF-8 bytes");
    }
  }
  if (const TolerantObject* s = lookup(range, "S")) {
    if (const auto* name = std::get_if<pdf_reader::TolerantName>(&resolve_or_raw(source, *s).value()))
      out.style = name->bytes;
  }
  return out;
}

std::string upper(std::string text) {
  // The cast to unsigned char is needed because std::toupper is undefined for negative values
  // other than EOF.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The number part of a label, none when the style has none, or a declined text (too long).
struct NumberText {
  bool has_number = false;
  std::optional<std::string> text;
};

// `room` is the number of bytes the prefix leaves free. An unknown style returns has_number false,
// which leaves the prefix as the whole label; a number that does not fit returns has_number true
// without text, and the caller then drops the label.
NumberText format_number(std::uint8_t style, std::uint64_t value, std::uint64_t room) {
  switch (style) {
    case 'D': {
      std::string digits = std::to_string(value);
      if (digits.size() > room) return {true, std::nullopt};
      return {true, std::move(digits)};
    }
    case 'r': return {true, pagetree::format_roman(value, room)};
    case 'R': {
      auto text = pagetree::format_roman(value, room);
      return {true, text ? std::optional(upper(std::move(*text))) : std::nullopt};
    }
    case 'a': return {true, pagetree::format_letters(value, room)};
    case 'A': {
      auto text = pagetree::format_letters(value, room);
      return {true, text ? std::optional(upper(std::move(*text))) : std::nullopt};
    }
    default: return {};
  }
}

std::expected<std::vector<std::pair<std::size_t, std::string>>, Failure> compute_labels(
    const std::vector<LabelRange>& ranges, std::size_t page_count, std::vector<std::string>& warnings) {
  std::vector<std::pair<std::size_t, std::string>> labels;
  std::size_t total = 0;
  for (std::size_t i = 0; i < page_count; ++i) {
    // Finds the first range that starts after the page; the one before it applies. With ranges at
    // 0 and 4, page 3 belongs to the first and page 4 to the second. Pages before the first range
    // get no label. The search needs ranges sorted by start, which the ordered map provides.
    const auto after = std::upper_bound(ranges.begin(), ranges.end(), static_cast<std::int64_t>(i),
                                        [](std::int64_t page, const LabelRange& r) { return page < r.start; });
    if (after == ranges.begin()) continue;
    const LabelRange& range = *std::prev(after);
    const std::string prefix = range.prefix.value_or(std::string());
    std::string label = prefix;
    if (range.style && range.style->size() == 1) {
      std::int64_t value = 0;
      // A range starting at page 4 with first number 53 gives page 6 the number 53 + (6 - 4) = 55.
      // The sum is checked because /St may be as large as the 64-bit maximum. It is at least 1, so
      // the cast to unsigned below keeps its value.
      if (__builtin_add_overflow(range.first, static_cast<std::int64_t>(i) - range.start, &value))
        return std::unexpected("a page number overflows");
      // A prefix of 1000 bytes leaves 24 for the number.
      const NumberText number = format_number((*range.style)[0], static_cast<std::uint64_t>(value),
                                              kMaxLabelBytes - std::min(kMaxLabelBytes, prefix.size()));
      if (number.has_number) {
        if (!number.text) {
          const std::uint64_t first_page = static_cast<std::uint64_t>(range.start) + 1;
          std::string warning = "labels from page " + std::to_string(first_page) + " exceed " +
                                std::to_string(kMaxLabelBytes) +
                                " UTF-8 bytes; those pages show their physical page numbers";
          // The text names only the start of the range, so many pages failing in one range produce
          // a single warning.
          if (std::find(warnings.begin(), warnings.end(), warning) == warnings.end())
            warnings.push_back(std::move(warning));
          // Only this page is passed over; later pages of the range are still tried, as their
          // numbers may be shorter.
          continue;
        }
        label += *number.text;
      }
    }
    // A page with an empty label is left out of the result, so its entry in the inspection is not
    // touched.
    if (label.empty()) continue;
    total += label.size();
    if (total > kMaxTotalLabelBytes) return std::unexpected("custom labels exceed 4 MiB in total");
    labels.emplace_back(i, std::move(label));
  }
  return labels;
}

std::expected<std::vector<std::pair<std::size_t, std::string>>, Failure> read_page_labels(
    const StructureSource& source, const TolerantObject& entry, std::size_t page_count,
    std::vector<std::string>& warnings) {
  const auto root = resolve_strict(source, entry);
  if (!root) return std::unexpected(root.error());
  const TolerantDictionary* root_dictionary = dictionary_of(**root);
  // A root that resolves to something other than a dictionary counts as having no labels, so no
  // warning is given.
  if (root_dictionary == nullptr) return std::vector<std::pair<std::size_t, std::string>>{};
  const auto ranges = walk_number_tree(source, *root_dictionary, warnings);
  if (!ranges) return std::unexpected(ranges.error());
  std::vector<LabelRange> read;
  read.reserve(ranges->size());
  for (const auto& [start, dictionary] : *ranges) {
    auto range = read_range(source, start, *dictionary);
    if (!range) return std::unexpected(range.error());
    read.push_back(std::move(*range));
  }
  return compute_labels(read, page_count, warnings);
}

}  // namespace

void collect_page_labels(const InspectionContext& context, const TolerantDictionary& catalog,
                         DocumentInspection& inspection) {
  const TolerantObject* entry = lookup(catalog, "PageLabels");
  if (entry == nullptr) return;
  std::vector<std::string> warnings;
  const auto labels = read_page_labels(*context.source, *entry, inspection.pages.size(), warnings);
  // On failure the warnings gathered so far are dropped with the local list, and only this one is
  // reported.
  if (!labels) {
    inspection.warnings.push_back("Page labels were skipped: " + std::string(labels.error()) +
                                  "; using physical page numbers.");
    return;
  }
  for (const auto& [page, label] : *labels) inspection.pages[page].label = label;
  for (const std::string& warning : warnings) inspection.warnings.push_back("Page labels: " + warning + ".");
}

}  // namespace quirelet::render
