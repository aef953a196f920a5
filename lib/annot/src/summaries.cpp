/*
 * Reads annotations into plain structures for display, without changing the document. One entry
 * point walks every page and returns a sorted list of summaries; the other returns the editable
 * properties of a single annotation. Both address an annotation by page index and position in that
 * page's annotation list, so the pair stored in a summary can be passed to the property reader.
 * Missing or malformed entries fall back to defaults or empty optionals, so one bad annotation
 * does not stop the listing.
 */
#include "quirelet/annot/summaries.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "object_store.hpp"
#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/page_annots.hpp"
#include "quirelet/annot/style.hpp"
#include "quirelet/base/comment_text.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::annot {
namespace {

// PDF numbers the bits of /F from 1, so Locked, bit 8, has the value 1 << 7 = 128.
constexpr std::int64_t kLockedFlag = 128;

// Only the ends are trimmed; NULs between other characters stay. Text made up of NULs alone
// becomes empty, which also keeps npos out of the length sum.
std::string trim_nul(std::string text) {
  const auto first = text.find_first_not_of('\0');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of('\0');
  return text.substr(first, last - first + 1);
}

// A String or Name entry decoded, NULs padding either end removed; none for other kinds.
std::optional<std::string> decoded_text_entry(const cos::CosDocument& doc, const cos::CosDictionary& dict,
                                              std::string_view key) {
  const auto value = detail::resolve_entry(doc, dict, key);
  if (const cos::CosString* string = value->as_string()) return trim_nul(cos::decode_text_string(*string));
  if (value->name()) return trim_nul(detail::name_text(value.get()));
  return std::nullopt;
}

// A missing or non-integer /F counts as unlocked. 132 (128 + 4) is locked, 4 is not.
bool flag_locked(const cos::CosDocument& doc, const cos::CosDictionary& dict) {
  const auto flags = detail::resolve_entry(doc, dict, "F");
  const auto value = flags->integer_value();
  return value && (*value & kLockedFlag) != 0;
}

// IEEE 754 totalOrder as an integer key.
std::int32_t total_order_key(float x) {
  // A float with its sign bit set grows in magnitude as its other bits grow, so those 31 bits are
  // flipped to reverse the order: -2 then gets a smaller key than -1. NaN gets a fixed place as
  // well, where a plain > on floats would break the strict ordering that std::stable_sort
  // requires.
  auto bits = std::bit_cast<std::int32_t>(x);
  return bits < 0 ? bits ^ 0x7FFFFFFF : bits;
}

// The text colour of a free text's /DA: the three words before its first "rg".
std::optional<std::array<float, 3>> free_text_color(const std::string& da) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos < da.size()) {
    while (pos < da.size() && std::isspace(static_cast<unsigned char>(da[pos]))) ++pos;
    const std::size_t start = pos;
    while (pos < da.size() && !std::isspace(static_cast<unsigned char>(da[pos]))) ++pos;
    if (pos > start) words.push_back(da.substr(start, pos - start));
  }
  const auto rg = std::find(words.begin(), words.end(), "rg");
  // There must be three words in front of the operator, or the subtraction below would step before
  // the start of the vector. "0 0 1 rg /Helv 12 Tf" has rg at position 3 and gives blue; "0 g
  // /Helv 12 Tf" has no rg and gives nullopt.
  if (rg == words.end() || rg - words.begin() < 3) return std::nullopt;
  std::array<float, 3> color{};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string& word = *(rg - 3 + static_cast<std::ptrdiff_t>(i));
    char* end = nullptr;
    const float value = std::strtof(word.c_str(), &end);
    // strtof must consume the whole word; a partly numeric one such as "0.5x" counts as 0.
    color[i] = end == word.c_str() + word.size() ? value : 0.0F;
  }
  return color;
}

CommentSummary summarize(const cos::CosDocument& doc, const cos::CosDictionary& dict, std::string kind,
                         std::uint64_t page, std::uint64_t index) {
  CommentSummary s;
  s.kind = std::move(kind);
  // The corners may be stored in any order, so they are sorted here: [200 50 100 90] becomes {100,
  // 50, 200, 90}. The sort in collect_comment_summaries relies on rect[3] being the top edge. An
  // array of another length leaves the default rectangle.
  const auto rect = read_float_array(doc, dict, "Rect");
  if (rect.size() == 4)
    s.rect = {std::min(rect[0], rect[2]), std::min(rect[1], rect[3]), std::max(rect[0], rect[2]),
              std::max(rect[1], rect[3])};
  // Only three components are read as RGB; a grey (1) or CMYK (4) array leaves the colour unset.
  if (const auto c = read_float_array(doc, dict, "C"); c.size() == 3) s.color = std::array<float, 3>{c[0], c[1], c[2]};
  // For free text the colour of the text wins over /C, which remains as the fallback when /DA
  // holds no rg colour.
  if (s.kind == "FreeText") {
    if (const auto da = read_text_entry(doc, dict, "DA"))
      if (const auto color = free_text_color(*da)) s.color = color;
  }
  const auto quads = read_float_array(doc, dict, "QuadPoints");
  // Eight numbers make one quad and an incomplete tail is dropped: 20 numbers give two quads.
  for (std::size_t at = 0; at + 8 <= quads.size(); at += 8) {
    std::array<float, 8> q{};
    std::copy_n(quads.begin() + static_cast<std::ptrdiff_t>(at), 8, q.begin());
    s.quads.push_back(q);
  }
  // A reply is linked by its parent's /NM text, not by object id, so a parent without a name
  // leaves reply_to empty.
  const auto parent = detail::resolve_entry(doc, dict, "IRT");
  if (const cos::CosDictionary* parent_dict = parent->dictionary_of())
    s.reply_to = read_text_entry(doc, *parent_dict, "NM");
  s.author = read_text_entry(doc, dict, "T");
  s.contents = read_contents_entry(doc, dict);
  s.modified = read_text_entry(doc, dict, "M");
  s.name = read_text_entry(doc, dict, "NM");
  s.state = read_text_entry(doc, dict, "State");
  s.locked = flag_locked(doc, dict);
  const auto intent = detail::resolve_entry(doc, dict, "IT");
  if (intent->name()) s.intent = detail::name_text(intent.get());
  s.page = page;
  s.index = index;
  return s;
}

}  // namespace

// Works by exclusion, so a subtype that is not in the list, even an unfamiliar one, counts as a
// comment.
bool is_comment_subtype(std::string_view subtype) noexcept {
  static constexpr std::array<std::string_view, 10> kNotComments{
      "3D", "Link", "Popup", "Movie", "Widget", "Screen", "TrapNet", "RichMedia", "Watermark", "PrinterMark"};
  return std::find(kNotComments.begin(), kNotComments.end(), subtype) == kNotComments.end();
}

// Items that are not numbers become 0 instead of being dropped, so later values keep their
// positions: [1 null 3] gives {1, 0, 3}. Both the array and its items may be references. A missing
// entry gives an empty vector, which callers tell by its size.
std::vector<float> read_float_array(const cos::CosDocument& doc, const cos::CosDictionary& dict, std::string_view key) {
  std::vector<float> out;
  const auto value = detail::resolve_entry(doc, dict, key);
  const cos::CosArray* array = value->as_array();
  if (array == nullptr) return out;
  out.reserve(array->size());
  for (const auto& item : *array) {
    const auto number = detail::resolve_value(doc, item)->as_number();
    out.push_back(number ? static_cast<float>(*number) : 0.0F);
  }
  return out;
}

// Blank text and a missing entry look the same to callers: text that is empty after trimming is
// returned as nullopt.
std::optional<std::string> read_text_entry(const cos::CosDocument& doc, const cos::CosDictionary& dict,
                                           std::string_view key) {
  auto text = decoded_text_entry(doc, dict, key);
  if (text) text = std::string(base::trim_unicode_white_space(*text));
  if (!text || text->empty()) return std::nullopt;
  return text;
}

// Bypasses the trimming in read_text_entry and hands over the decoded text, or its absence, for
// comment_contents_text to settle.
std::optional<std::string> read_contents_entry(const cos::CosDocument& doc, const cos::CosDictionary& dict) {
  return base::comment_contents_text(decoded_text_entry(doc, dict, "Contents"));
}

NoteIcon note_icon_of(const cos::CosDictionary& dict) {
  if (const auto name = dict.get_name("Name"))
    if (const auto icon = NoteIcon::from_name(*name)) return *icon;
  return NoteIcon::Note;
}

std::vector<CommentSummary> collect_comment_summaries(const cos::CosDocument& doc) {
  std::vector<CommentSummary> summaries;
  const auto pages = annot_list_page_ids(doc);
  if (!pages) return summaries;
  for (std::size_t p = 0; p < pages->size(); ++p) {
    const auto annots = read_page_annots(doc, (*pages)[p]);
    for (std::size_t i = 0; i < annots.size(); ++i) {
      const auto item = detail::resolve_value(doc, annots[i]);
      const cos::CosDictionary* dict = item->dictionary_of();
      // A /Subtype has to be present, but one with an empty text is kept as a comment of empty
      // kind.
      if (dict == nullptr || dict->get_name("Subtype") == std::nullopt) continue;
      std::string kind = detail::subtype_text(*dict);
      if (!kind.empty() && !is_comment_subtype(kind)) continue;
      // The index counts the skipped annotations too: on a page holding a link and then a note,
      // the note has index 1. Renumbering would make read_comment_properties fetch the wrong
      // annotation.
      summaries.push_back(summarize(doc, *dict, std::move(kind), p, i));
    }
  }
  // Pages ascend, and within a page the highest top edge comes first, since PDF y grows upwards: a
  // top of 700 precedes one of 300. Equal tops keep their order in the annotation list because the
  // sort is stable.
  std::stable_sort(summaries.begin(), summaries.end(), [](const CommentSummary& a, const CommentSummary& b) {
    if (a.page != b.page) return a.page < b.page;
    return total_order_key(a.rect[3]) > total_order_key(b.rect[3]);
  });
  return summaries;
}

std::optional<CommentProperties> read_comment_properties(const cos::CosDocument& doc, std::size_t page,
                                                         std::size_t comment) {
  const auto pages = annot_list_page_ids(doc);
  if (!pages || page >= pages->size()) return std::nullopt;
  const auto annots = read_page_annots(doc, (*pages)[page]);
  if (comment >= annots.size()) return std::nullopt;
  const cos::ObjectRef item = doc.resolve(annots[comment]);
  const cos::CosDictionary* dict = item->dictionary_of();
  if (dict == nullptr || !dict->get_name("Subtype")) return std::nullopt;
  CommentProperties p;
  p.kind = detail::subtype_text(*dict);
  // Free text takes its colour from /DA alone; /C is not consulted for it here.
  if (p.kind == "FreeText") {
    const RgbColor c = parse_default_appearance(*dict).color;
    p.color = std::array<double, 3>{c.r, c.g, c.b};
  } else if (const cos::CosObject* c = dict->get("C"); c != nullptr && c->as_array() != nullptr) {
    std::vector<double> numbers;
    for (const auto& n : *c->as_array())
      if (const auto v = n.as_number()) numbers.push_back(*v);
    if (numbers.size() == 3) p.color = std::array<double, 3>{numbers[0], numbers[1], numbers[2]};
  }
  static constexpr std::array<std::string_view, 6> kBordered{"Ink", "Line", "Square", "Circle", "Polygon", "PolyLine"};
  if (std::find(kBordered.begin(), kBordered.end(), p.kind) != kBordered.end()) {
    // Drawn shapes start at 1, the PDF default, and a numeric /W replaces it as stored. Other
    // kinds skip this block and keep the member's default.
    p.border_width = 1;
    if (const cos::CosObject* bs = dict->get("BS"); bs != nullptr && bs->as_dictionary() != nullptr)
      if (const cos::CosObject* w = bs->as_dictionary()->get("W"))
        if (const auto width = w->as_number()) p.border_width = *width;
  }
  p.author = read_text_entry(doc, *dict, "T").value_or("");
  p.subject = read_text_entry(doc, *dict, "Subj").value_or("");
  p.modified = read_text_entry(doc, *dict, "M");
  p.line_endings = read_line_endings(*dict);
  if (const cos::CosObject* ca = dict->get("CA"))
    if (const auto opacity = ca->as_number()) p.opacity = *opacity;
  // The same probe set_comment_properties uses to accept a kind. The lock is reported separately,
  // so an annotation can be restylable and locked at once, and the setter refuses it then.
  p.can_restyle = generate_appearance(*dict).has_value();
  p.locked = flag_locked(doc, *dict);
  if (p.kind == "Text") p.note_icon = note_icon_of(*dict);
  return p;
}

}  // namespace quirelet::annot
