/*
 * Reads the catalog's page label number tree into a list of ranges sorted by start, and turns a
 * range and a page index into label text. A reader object walks the tree, collecting ranges under
 * shared limits on entries, depth and repeated nodes. Entries of the wrong type are mostly
 * ignored, while cycles and exceeded limits fail the whole read. The formatting functions then
 * compute a page's number, write it in the range's style and put the prefix in front.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "cos_access.hpp"
#include "quirelet/organize/page_labels.hpp"
#include "quirelet/pagetree/page_labels.hpp"

namespace quirelet::organize {

using cos::CosArray;
using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;
using cos::ObjectId;

namespace {

constexpr std::uint64_t kBudget = 200'000;
constexpr std::uint32_t kMaxTreeDepth = 32;
constexpr std::size_t kMaxReferenceChain = 32;
constexpr std::size_t kMaxRawPrefix = 2050;
constexpr std::size_t kMaxPrefix = 1024;

OrganizeError label_error(std::string_view detail) {
  return OrganizeError::invalid("Page labels could not be processed: " + std::string(detail));
}

// Good for one walk: the budget and visited ids are not reset, and take() moves the ranges out.
class LabelReader {
 public:
  explicit LabelReader(const CosDocument& doc) : doc_(doc) {}

  // Any second reference to a node is an error, even without a cycle. Direct nodes have no id to
  // remember and are bounded by depth and budget alone. A node that is not a dictionary is
  // ignored, and one holding both Nums and Kids has both read.
  std::expected<void, OrganizeError> visit_number_tree_node(const CosObject& value, std::uint32_t depth) {
    if (budget_ == 0) return std::unexpected(label_error("the number tree has too many entries"));
    --budget_;
    if (depth > kMaxTreeDepth) return std::unexpected(label_error("the number tree is too deep"));
    CosObject node = value;
    if (const ObjectId* id = value.as_reference()) {
      if (detail::insert_seen(visited_, *id)) {
        return std::unexpected(label_error("the number tree repeats a node or contains a cycle"));
      }
      auto followed = follow(value);
      if (!followed) return std::unexpected(followed.error());
      node = std::move(*followed);
    }
    const CosDictionary* dict = node.dictionary_of();
    if (dict == nullptr) return {};
    if (const CosObject* nums = dict->get("Nums")) {
      if (auto r = visit_nums(*nums); !r) return r;
    }
    if (const CosObject* kids = dict->get("Kids")) {
      if (auto r = visit_kids(*kids, depth); !r) return r;
    }
    return {};
  }

  std::vector<PageLabelRange> take() { return std::move(ranges_); }

 private:
  // Resolves reference by reference instead of in one call, so a loop or an overlong chain becomes
  // an error. A direct value comes back unchanged.
  std::expected<CosObject, OrganizeError> follow(const CosObject& value) {
    if (value.as_reference() == nullptr) return value;
    detail::IdSet chain{*value.as_reference()};
    CosObject current = *doc_.get_object(value.as_reference()->number);
    while (const ObjectId* next = current.as_reference()) {
      if (chain.size() >= kMaxReferenceChain || detail::insert_seen(chain, *next)) {
        return std::unexpected(label_error("a number tree reference is cyclic or too deeply nested"));
      }
      current = *doc_.get_object(next->number);
    }
    return current;
  }

  std::expected<void, OrganizeError> visit_kids(const CosObject& value, std::uint32_t depth) {
    auto kids = follow(value);
    if (!kids) return std::unexpected(kids.error());
    const CosArray* array = kids->as_array();
    if (array == nullptr) return {};
    // The whole array is charged before any kid is visited, so an oversized one fails at once.
    // Each kid is charged again on its visit.
    if (budget_ < array->size()) return std::unexpected(label_error("the number tree has too many entries"));
    budget_ -= array->size();
    // At the deepest level an empty Kids array is still accepted.
    if (!array->empty() && depth == kMaxTreeDepth) return std::unexpected(label_error("the number tree is too deep"));
    for (const CosObject& kid : *array) {
      if (auto r = visit_number_tree_node(kid, depth + 1); !r) return r;
    }
    return {};
  }

  std::expected<void, OrganizeError> visit_nums(const CosObject& value) {
    auto nums = follow(value);
    if (!nums) return std::unexpected(nums.error());
    const CosArray* array = nums->as_array();
    if (array == nullptr) return {};
    const std::size_t n = array->size();
    // One unit per pair, rounded up: 5 elements cost 5 - 2 = 3.
    const std::size_t cost = n - n / 2;
    if (budget_ < cost) return std::unexpected(label_error("the number tree has too many entries"));
    budget_ -= cost;
    // A trailing key without a value is ignored.
    for (std::size_t i = 0; i + 1 < n; i += 2) {
      const auto key = start_key((*array)[i]);
      // An unusable key drops only its own pair.
      if (!key) continue;
      auto entry = follow((*array)[i + 1]);
      if (!entry) return std::unexpected(entry.error());
      if (auto r = read_page_label_entry(*entry, *key); !r) return r;
    }
    return {};
  }

  // Whole reals are accepted, so 3.0 means page 3, while 2.5, negative and non-finite keys are
  // refused.
  static std::optional<std::uint64_t> start_key(const CosObject& key) {
    if (const std::int64_t* integer = key.as_integer()) {
      if (*integer < 0) return std::nullopt;
      return static_cast<std::uint64_t>(*integer);
    }
    if (const double* real = key.as_real()) {
      if (!std::isfinite(*real) || *real < 0 || std::trunc(*real) != *real) return std::nullopt;
      // The bound is 2^63. Larger values are clamped, because casting a real beyond the integer's
      // range is undefined.
      if (*real >= 9.2233720368547758e18) return static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
      return static_cast<std::uint64_t>(*real);
    }
    return std::nullopt;
  }

  std::expected<void, OrganizeError> read_page_label_entry(const CosObject& value, std::uint64_t start) {
    const CosDictionary* dict = value.dictionary_of();
    if (dict == nullptr) return {};
    PageLabelRange range;
    range.start = start;
    if (const CosObject* p = dict->get("P")) {
      auto prefix = follow(*p);
      if (!prefix) return std::unexpected(prefix.error());
      if (const cos::CosString* string = prefix->as_string()) {
        // The raw length is tested before decoding, so an oversized string is never decoded. The
        // decoded length has its own limit because decoding can lengthen the text.
        if (string->bytes.size() > kMaxRawPrefix)
          return std::unexpected(label_error("a raw prefix exceeds 2050 bytes"));
        range.prefix = cos::decode_text_string(*string);
        if (range.prefix.size() > kMaxPrefix) {
          return std::unexpected(label_error("a decoded prefix exceeds 1024 UTF-8 bytes"));
        }
      }
    }
    // Without a recognised one-letter S the range shows no number, only its prefix.
    range.style = PageLabelStyle::None;
    if (const auto s = dict->get_name("S"); s && s->size() == 1) {
      switch ((*s)[0]) {
        case 'D': range.style = PageLabelStyle::Decimal; break;
        case 'R': range.style = PageLabelStyle::UpperRoman; break;
        case 'r': range.style = PageLabelStyle::LowerRoman; break;
        case 'A': range.style = PageLabelStyle::UpperLetters; break;
        case 'a': range.style = PageLabelStyle::LowerLetters; break;
        default: break;
      }
    }
    std::int64_t first = dict->get_integer("St").value_or(1);
    // Zero and negative first numbers count as 1, like a missing St.
    if (first < 2) first = 1;
    if (first > std::int64_t{UINT32_MAX}) {
      // Too large a first number matters only if it is shown; an unnumbered range just has it
      // clamped.
      if (range.style != PageLabelStyle::None) {
        return std::unexpected(label_error("a first number exceeds the supported integer range"));
      }
      first = UINT32_MAX;
    }
    range.first = static_cast<std::uint32_t>(first);
    ranges_.push_back(std::move(range));
    return {};
  }

  // The document must outlive the reader.
  const CosDocument& doc_;
  // Shared by nodes, kids and pairs of the whole tree.
  std::uint64_t budget_ = kBudget;
  detail::IdSet visited_;
  std::vector<PageLabelRange> ranges_;
};

}  // namespace

// A document without labels gives an empty list, not an error.
std::expected<std::vector<PageLabelRange>, OrganizeError> read_page_labels(const CosDocument& doc) {
  const auto root = doc.trailer().get_reference("Root");
  if (!root) return std::vector<PageLabelRange>{};
  const auto catalog = doc.get_object(root->number);
  const CosDictionary* dict = catalog->dictionary_of();
  const CosObject* labels = dict != nullptr ? dict->get("PageLabels") : nullptr;
  if (labels == nullptr) return std::vector<PageLabelRange>{};
  LabelReader reader(doc);
  if (auto r = reader.visit_number_tree_node(*labels, 0); !r) return std::unexpected(r.error());
  std::vector<PageLabelRange> ranges = reader.take();
  // The stable sort keeps entries with equal starts in tree order, so the loop below lets the last
  // one win: starts 0, 4, 4 leave 0 and the second 4.
  std::stable_sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
  std::vector<PageLabelRange> unique;
  for (PageLabelRange& range : ranges) {
    if (!unique.empty() && unique.back().start == range.start) {
      unique.back() = std::move(range);
    } else {
      unique.push_back(std::move(range));
    }
  }
  return unique;
}

// Needs ranges sorted by start, as read_page_labels returns them: the first match from the back is
// the one in force. A page before all ranges gets a default range.
PageLabelRange page_label_range_at(const std::vector<PageLabelRange>& ranges, std::uint64_t page) {
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
    if (it->start <= page) return *it;
  }
  return PageLabelRange{};
}

std::expected<std::uint32_t, OrganizeError> page_label_number_at(const PageLabelRange& range, std::uint64_t page) {
  if (range.style == PageLabelStyle::None) return range.first;
  // Must come before the subtraction below, which would wrap for a page ahead of the range. It
  // also keeps the 64-bit sum from overflowing. With first 5 and start 10, page 12 gives 7.
  if (page < range.start || page - range.start > UINT32_MAX) {
    return std::unexpected(label_error("a page number is too large"));
  }
  const std::uint64_t sum = std::uint64_t{range.first} + (page - range.start);
  if (sum > UINT32_MAX) return std::unexpected(label_error("a page number overflows"));
  return static_cast<std::uint32_t>(sum);
}

// The limit is in bytes. Letter and roman lengths are checked while or before the text is built,
// since a large number could make it huge.
std::expected<std::string, OrganizeError> page_label_numeral(PageLabelStyle style, std::uint32_t number,
                                                             std::uint64_t limit) {
  std::string text;
  switch (style) {
    case PageLabelStyle::Decimal: text = std::to_string(number); break;
    case PageLabelStyle::LowerRoman:
    case PageLabelStyle::UpperRoman: {
      auto roman = pagetree::format_roman(number, limit);
      if (!roman) return std::unexpected(label_error("a label exceeds 1024 UTF-8 bytes"));
      text = std::move(*roman);
      if (style == PageLabelStyle::UpperRoman) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
      }
      break;
    }
    case PageLabelStyle::LowerLetters:
    case PageLabelStyle::UpperLetters: {
      // Letters repeat after z: 27 gives k = 26, so 26 / 26 + 1 = 2 copies of 'a', and 28 gives
      // "bb". Zero is treated as 1.
      const std::uint64_t k = number == 0 ? 0 : number - 1;
      // The text will have k / 26 + 1 letters, so equality is already one too many.
      if (k / 26 >= limit) return std::unexpected(label_error("a label exceeds 1024 UTF-8 bytes"));
      const char base = style == PageLabelStyle::UpperLetters ? 'A' : 'a';
      text = pagetree::repeat_byte(k / 26 + 1, static_cast<char>(base + k % 26));
      break;
    }
    case PageLabelStyle::None: break;
  }
  if (text.size() > limit) return std::unexpected(label_error("a label exceeds 1024 UTF-8 bytes"));
  return text;
}

std::expected<std::string, OrganizeError> page_label_text(const PageLabelRange& range, std::uint64_t page) {
  // Keeps the subtraction below from wrapping. The numeral gets what the prefix leaves of the 1024
  // bytes, so the joined label stays within the limit.
  if (range.prefix.size() > kMaxPrefix) return std::unexpected(label_error("a prefix exceeds 1024 UTF-8 bytes"));
  const auto number = page_label_number_at(range, page);
  if (!number) return std::unexpected(number.error());
  auto numeral = page_label_numeral(range.style, *number, kMaxPrefix - range.prefix.size());
  if (!numeral) return std::unexpected(numeral.error());
  return range.prefix + *numeral;
}

// Cannot report an error, so a numeral that would be too long falls back to plain decimal digits.
std::string format_page_label(PageLabelStyle style, std::uint32_t number) {
  auto numeral = page_label_numeral(style, number, kMaxPrefix);
  return numeral ? std::move(*numeral) : std::to_string(number);
}

}  // namespace quirelet::organize
