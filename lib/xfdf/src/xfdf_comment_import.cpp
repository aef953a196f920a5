// Comments from the annots element of an XFDF document.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "comments.hpp"
#include "number_text.hpp"
#include "quirelet/forms/text_rules.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "xml_fields.hpp"

namespace quirelet::xfdf {
namespace {

using xfa::detail::local_name;
using xfa::detail::xfa_attribute;

// Turns the child elements of annots into annotation objects on the document's pages. For an
// element of known kind with a usable page, import_xfdf_comments builds the dictionary, has it
// attached to the page and then adds the pop-up, which needs the id of the finished annotation.
// Replies wait in a list until the loop is over, because a reply may stand before the comment it
// names. An error from one of these steps ends the import, and comments added before it stay in
// the document.
struct XfdfPendingReply {
  cos::ObjectId reply;
  std::string target_name;
};

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Reads a zero-based page number that must be below page_count. With two pages, "+0" and "1" are
// accepted, while "-0", "2", " 1" and an empty or missing text give nullopt.
std::optional<std::size_t> page_index(std::optional<std::string_view> text, std::size_t page_count) {
  if (!text || text->empty()) return std::nullopt;
  std::string_view digits = *text;
  // std::from_chars takes no leading plus sign, so it is removed here.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // A number too large for 64 bits comes back as an error from from_chars, so it is refused and
  // does not wrap round to a small index.
  if (error != std::errc() || end != digits.data() + digits.size() || value >= page_count) return std::nullopt;
  return static_cast<std::size_t>(value);
}

// Six hex digits after optional white space and number signs become three components from 0 to 1:
// "#FF8000" gives 1, 128/255 and 0. The three-digit short form is refused by the length check.
std::optional<std::array<double, 3>> parse_hex_color(std::string_view text) {
  text = forms::detail::trim_white_space(text);
  while (text.starts_with('#')) text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  std::array<double, 3> rgb{};
  for (std::size_t i = 0; i < 3; ++i) {
    unsigned byte = 0;
    const char* first = text.data() + 2 * i;
    const auto [end, error] = std::from_chars(first, first + 2, byte, 16);
    // from_chars stops at the first character that is not a hex digit and still reports success,
    // so "1g" is caught by comparing the end pointer.
    if (error != std::errc() || end != first + 2) return std::nullopt;
    rgb[i] = byte / 255.0;
  }
  return rgb;
}

// Combines the bits of a comma-separated list of flag names, ignoring case and names not in the
// table. A missing attribute counts as "print", but one that is present and empty gives 0.
std::int64_t flag_bits(std::optional<std::string_view> text) {
  const std::string_view list = text.value_or("print");
  std::int64_t bits = 0;
  std::size_t start = 0;
  // Both find results and the end are clamped to the size, so after the last piece start becomes
  // size + 1 and the loop ends. Stopping at size itself would be too late for substr to go wrong,
  // as an empty tail is a valid piece.
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string piece = ascii_lower(forms::detail::trim_white_space(list.substr(start, comma - start)));
    for (const FlagName& flag : AnnotationFlagNames)
      if (piece == flag.name) bits |= flag.bit;
    start = comma + 1;
  }
  return bits;
}

cos::CosArray reals(const std::vector<double>& numbers) {
  cos::CosArray array;
  for (const double n : numbers) array.emplace_back(n);
  return array;
}

cos::CosObject color_array(const std::array<double, 3>& rgb) {
  return reals({rgb[0], rgb[1], rgb[2]});
}

// Makes one flat array of numbers for a gesture, dropping the semicolons between its points:
// "1,2;30,40" becomes [1 2 30 40].
cos::CosArray read_ink_list(pugi::xml_node inklist) {
  cos::CosArray gestures;
  for (pugi::xml_node g = inklist.first_child(); g; g = g.next_sibling()) {
    if (g.type() != pugi::node_element || local_name(g) != "gesture") continue;
    std::vector<double> numbers;
    const std::string text = first_text(g);
    std::size_t start = 0;
    while (start <= text.size()) {
      const std::size_t semicolon = std::min(text.find(';', start), text.size());
      for (const double n : parse_number_list(std::string_view(text).substr(start, semicolon - start)))
        numbers.push_back(n);
      start = semicolon + 1;
    }
    gestures.emplace_back(reals(numbers));
  }
  return gestures;
}

// Brings line ends to a single carriage return: "a\r\nb\nc" becomes "a\rb\rc". A carriage return
// that stands alone is kept.
std::string contents_text(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Skipping to the line feed of a pair lets the next line write one carriage return for both
    // characters.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    out += text[i] == '\n' ? '\r' : text[i];
  }
  return out;
}

// Builds the dictionary from the element's attributes and children without touching the document.
// Pop-ups and reply links are left out, since they need object ids that do not exist yet.
cos::CosDictionary annotation_dictionary(pugi::xml_node element, const AnnotationKind& kind, cos::ObjectId page) {
  cos::CosDictionary dict;
  dict.set("Type", cos::CosObject::new_name("Annot"));
  dict.set("Subtype", cos::CosObject::new_name(kind.subtype));
  dict.set("P", cos::CosObject(page));
  if (const auto rect = xfa_attribute(element, "rect")) {
    // A rectangle without exactly four numbers is left out, so "1 2 3" yields no Rect at all.
    if (const auto numbers = parse_number_list(*rect); numbers.size() == 4) dict.set("Rect", reals(numbers));
  }
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kTexts{{
      {"name", "NM"},
      {"title", "T"},
      {"subject", "Subj"},
      {"date", "M"},
      {"creationdate", "CreationDate"},
      {"state", "State"},
      {"statemodel", "StateModel"},
  }};
  for (const auto& [attribute, key] : kTexts) {
    if (const auto text = xfa_attribute(element, attribute))
      dict.set(std::string(key), cos::CosString::from_text(*text));
  }
  if (const auto reply_type = xfa_attribute(element, "replyType")) {
    // A replyType other than "group", compared without case, falls back to R.
    dict.set("RT", cos::CosObject::new_name(ascii_lower(*reply_type) == "group" ? "Group" : "R"));
  }
  if (const auto icon = xfa_attribute(element, "icon")) dict.set("Name", cos::CosObject::new_name(*icon));
  dict.set("F", cos::CosObject(flag_bits(xfa_attribute(element, "flags"))));
  if (const auto color = xfa_attribute(element, "color"); color && parse_hex_color(*color)) {
    dict.set("C", color_array(*parse_hex_color(*color)));
  }
  if (const auto color = xfa_attribute(element, "interior-color"); color && parse_hex_color(*color)) {
    dict.set("IC", color_array(*parse_hex_color(*color)));
  }
  if (const auto opacity = xfa_attribute(element, "opacity")) {
    // Out-of-range opacity is clamped, so 1.5 is stored as 1; text that is not a number leaves CA
    // unset.
    if (const auto value = parse_plain_number(*opacity)) dict.set("CA", cos::CosObject(std::clamp(*value, 0.0, 1.0)));
  }
  if (const auto width = xfa_attribute(element, "width")) {
    if (const auto value = parse_plain_number(*width)) {
      cos::CosDictionary border;
      // A negative width is stored as 0, so "-2" still produces a border dictionary.
      border.set("W", cos::CosObject(*value > 0 ? *value : 0.0));
      border.set("S", cos::CosObject::new_name("S"));
      dict.set("BS", cos::CosObject(std::move(border)));
    }
  }
  if (const auto coords = xfa_attribute(element, "coords")) dict.set("QuadPoints", reals(parse_number_list(*coords)));
  const auto start = xfa_attribute(element, "start");
  const auto end = xfa_attribute(element, "end");
  // A line needs both of its ends with two numbers each; otherwise L is not set.
  if (start && end) {
    const auto a = parse_number_list(*start);
    const auto b = parse_number_list(*end);
    if (a.size() == 2 && b.size() == 2) dict.set("L", reals({a[0], a[1], b[0], b[1]}));
  }
  const auto head = xfa_attribute(element, "head");
  const auto tail = xfa_attribute(element, "tail");
  // LE holds a pair, so when just one end is given the other is filled with None.
  if (head || tail) {
    dict.set("LE", cos::CosArray{cos::CosObject::new_name(head.value_or("None")),
                                 cos::CosObject::new_name(tail.value_or("None"))});
  }
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = local_name(child);
    if (name == "inklist") {
      dict.set("InkList", read_ink_list(child));
    } else if (name == "defaultappearance") {
      dict.set("DA", cos::CosObject::new_string(first_text(child)));
    } else if (name == "contents") {
      dict.set("Contents", cos::CosString::from_text(contents_text(first_text(child))));
    }
  }
  return dict;
}

// Adds the first popup child as an annotation of its own and ties it to its parent in both
// directions. No popup, or one without a four-number rectangle, counts as success with nothing
// added. The annotation must already be in the document, as its object is read back here.
FormDataResult<void> add_popup(cos::CosDocument& document, pugi::xml_node element, cos::ObjectId annotation,
                               cos::ObjectId page) {
  pugi::xml_node popup;
  for (pugi::xml_node c = element.first_child(); c && !popup; c = c.next_sibling())
    if (c.type() == pugi::node_element && local_name(c) == "popup") popup = c;
  if (!popup) return {};
  const auto rect = xfa_attribute(popup, "rect");
  const auto numbers = rect ? parse_number_list(*rect) : std::vector<double>{};
  if (numbers.size() != 4) return {};
  cos::CosDictionary dict;
  dict.set("Type", cos::CosObject::new_name("Annot"));
  dict.set("Subtype", cos::CosObject::new_name("Popup"));
  dict.set("Rect", reals(numbers));
  dict.set("Parent", cos::CosObject(annotation));
  dict.set("Open", cos::CosObject(xfa_attribute(popup, "open") == std::optional<std::string_view>("yes")));
  const cos::ObjectId popup_id{document.add_object(std::move(dict)), 0};
  // The changed clone goes back under the same object number, so the id that the caller keeps for
  // names and replies stays valid.
  cos::CosObject parent = document.get_object(annotation.number)->clone();
  cos::CosDictionary* parent_dict = parent.as_dictionary() ? parent.as_dictionary()
                                    : parent.as_stream()   ? &parent.as_stream()->dict
                                                           : nullptr;
  if (parent_dict == nullptr)
    return std::unexpected(FormDataError::from_cos(cos::CosError::not_dictionary(annotation)));
  parent_dict->set("Popup", cos::CosObject(popup_id));
  document.replace_object(annotation.number, std::move(parent));
  // The page is read at this point, after the annotation was attached, so the copy that replaces
  // it already holds that annotation.
  cos::CosObject page_copy = document.get_object(page.number)->clone();
  cos::CosDictionary* page_dict = page_copy.as_dictionary() ? page_copy.as_dictionary()
                                  : page_copy.as_stream()   ? &page_copy.as_stream()->dict
                                                            : nullptr;
  if (page_dict == nullptr) return std::unexpected(FormDataError::from_cos(cos::CosError::not_dictionary(page)));
  if (cos::CosObject* annots = page_dict->get_mut("Annots"); annots != nullptr && annots->as_array() != nullptr) {
    annots->as_array()->emplace_back(popup_id);
  }
  document.replace_object(page.number, std::move(page_copy));
  return {};
}

}  // namespace

// Works in two passes: the first adds the comments and records their names, the second links
// replies to their targets.
FormDataResult<void> import_xfdf_comments(cos::CosDocument& document, pugi::xml_node annots,
                                          FormDataImportReport& report) {
  // The page list is taken once, before any change; later steps use just the page ids from it, not
  // the page dictionaries.
  const std::vector<pagetree::PageEntry> pages = pagetree::flatten_page_tree(document);
  std::unordered_map<std::string, cos::ObjectId> names;
  std::vector<XfdfPendingReply> replies;
  for (pugi::xml_node element = annots.first_child(); element; element = element.next_sibling()) {
    if (element.type() != pugi::node_element) continue;
    const std::string lower = ascii_lower(local_name(element));
    const auto* kind = std::ranges::find(XfdfAnnotationKinds, lower, &AnnotationKind::element);
    if (kind == XfdfAnnotationKinds.end()) continue;
    const auto index = page_index(xfa_attribute(element, "page"), pages.size());
    // A comment whose page is missing, malformed or out of range is skipped without an error, and
    // so is not counted in the report.
    if (!index) continue;
    const cos::ObjectId page = pages[*index].id;
    auto added = add_annotation_to_page(document, page, annotation_dictionary(element, *kind, page));
    if (!added) return std::unexpected(added.error());
    // When two elements share a name, the later one becomes the target for replies.
    if (const auto name = xfa_attribute(element, "name")) names.insert_or_assign(std::string(*name), *added);
    if (const auto target = xfa_attribute(element, "inreplyto")) replies.push_back({*added, std::string(*target)});
    if (auto popup = add_popup(document, element, *added, page); !popup) return popup;
    ++report.comments_added;
  }
  for (const XfdfPendingReply& reply : replies) {
    std::optional<cos::ObjectId> target;
    // Names from this import win over annotations found in the document, which are searched second
    // so that a reply can also join an older comment.
    if (const auto found = names.find(reply.target_name); found != names.end()) target = found->second;
    if (!target) target = find_annotation_by_name(document, reply.target_name);
    // With no target found, the reply stays in the document as a comment of its own.
    if (!target) continue;
    if (auto linked = link_reply(document, reply.reply, *target); !linked) return linked;
  }
  return {};
}

}  // namespace quirelet::xfdf
