/*
 * Reads field and widget data out of a parsed document: pages, scripts, options, rectangles,
 * states and rotation. Values are resolved through references at nearly every step, and malformed
 * ones are skipped or replaced by a plain default instead of raising an error. read_field_widgets
 * joins the widget helpers into one record per annotation. The two name functions convert between
 * raw name bytes and the text form used for states, and the property writers rely on the same
 * pair.
 */
#include "quirelet/forms/field_readers.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

#include "object_store.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/chars.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::forms {

namespace {

// Bounds the page tree walk: nodes met after this many distinct ones are skipped.
constexpr std::size_t kMaxPageTreeNodes = 1000000;

std::span<const std::uint8_t> byte_span(std::string_view text) {
  return base::byte_view(text);
}

// The returned pointer leads into the object that `holder` keeps, so `holder` must live as long as
// the pointer is used. A /Root that is not a reference gives null.
const cos::CosDictionary* catalog_of(const cos::CosDocument& doc, cos::ObjectRef& holder) {
  const cos::CosObject* root = doc.trailer().get("Root");
  if (root == nullptr || root->as_reference() == nullptr) return nullptr;
  holder = doc.get_object(root->as_reference()->number);
  return holder->dictionary_of();
}

}  // namespace

// Makes a text form that name_bytes_from_text can turn back into the same bytes. Valid UTF-8 stays
// readable and only "#" is escaped, so "A#B" becomes "A#23B"; without that, a name holding "#41"
// would come back as "A". Bytes that are not UTF-8 are escaped one by one, so a lone E9 becomes
// "#E9".
std::string name_text_from_bytes(std::string_view bytes) {
  std::string out;
  if (base::is_valid_utf8(byte_span(bytes))) {
    for (const char c : bytes) {
      if (c == '#')
        out += "#23";
      else
        out += c;
    }
    return out;
  }
  for (const char c : bytes) {
    // Where char is signed, a byte such as E9 would be negative, fail the range test the wrong way
    // round and print as more than two digits.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x21 || b > 0x7E || b == 0x23) {
      // Room for "#", two hex digits and the closing zero.
      char buffer[4];
      std::snprintf(buffer, sizeof buffer, "#%02X", b);
      out += buffer;
    } else {
      out += c;
    }
  }
  return out;
}

std::string name_bytes_from_text(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must be present and valid; otherwise the "#" is copied as an ordinary character,
    // so "5#" and "#zz" pass through unchanged.
    if (text[i] == '#' && i + 2 < text.size()) {
      const int high = base::hex_digit_value(text[i + 1]);
      const int low = base::hex_digit_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Walks the page tree depth first with its own stack, so a deep tree cannot exhaust the call
// stack, and returns pages in reading order. A missing catalog or /Pages reference gives an empty
// list.
std::vector<cos::ObjectId> list_page_ids(const cos::CosDocument& doc) {
  std::vector<cos::ObjectId> pages;
  cos::ObjectRef holder;
  const cos::CosDictionary* catalog = catalog_of(doc, holder);
  if (catalog == nullptr) return pages;
  const cos::CosObject* root_pages = catalog->get("Pages");
  if (root_pages == nullptr || root_pages->as_reference() == nullptr) return pages;
  std::vector<cos::ObjectId> stack{*root_pages->as_reference()};
  std::set<cos::ObjectId> visited;
  while (!stack.empty()) {
    const cos::ObjectId id = stack.back();
    stack.pop_back();
    // The visited set ends cycles in /Kids. It also means that a page listed twice appears once,
    // at its first place.
    if (!visited.insert(id).second || visited.size() > kMaxPageTreeNodes) continue;
    const cos::ObjectRef node = doc.get_object(id.number);
    const cos::CosDictionary* dict = node->dictionary_of();
    if (dict == nullptr) continue;
    const cos::CosObject* kids = dict->get("Kids");
    // A node without /Kids counts as a page whatever its /Type, and one typed Page counts even if
    // it has /Kids.
    if (kids == nullptr || dict->get_name("Type") == std::optional<std::string_view>("Page")) {
      pages.push_back(id);
      continue;
    }
    const cos::ObjectRef resolved = doc.resolve(*kids);
    const cos::CosArray* items = resolved->as_array();
    if (items == nullptr) continue;
    // Pushed last to first so that the first kid is popped first: for kids A, B the stack takes B,
    // then A, and A with all its descendants is handled before B. Kids that are not references are
    // skipped.
    for (auto it = items->rbegin(); it != items->rend(); ++it)
      if (const auto* ref = it->as_reference()) stack.push_back(*ref);
  }
  return pages;
}

// /JS may be a string or a stream. A string is decoded as a PDF text string; a stream is unpacked
// up to the decode limit and read as UTF-8 with invalid bytes replaced. A stream that fails to
// decode gives none, like a missing script.
std::optional<std::string> action_script_text(const cos::CosDocument& doc, const cos::CosObject& action) {
  const cos::ObjectRef resolved = doc.resolve(action);
  const cos::CosDictionary* dict = resolved->dictionary_of();
  if (dict == nullptr) return std::nullopt;
  const cos::CosObject* js = dict->get("JS");
  if (js == nullptr) return std::nullopt;
  const cos::ObjectRef script = doc.resolve(*js);
  if (const auto* string = script->as_string()) return cos::decode_text_string(*string);
  if (const auto* stream = script->as_stream()) {
    const auto decoded = stream->decode(cos::kMaxDocumentDecodeLimit);
    if (!decoded) return std::nullopt;
    return base::utf8_lossy(*decoded);
  }
  return std::nullopt;
}

// Returns a copy, so changing it does not change the document.
std::optional<cos::CosDictionary> acroform_dictionary(const cos::CosDocument& doc) {
  cos::ObjectRef holder;
  const cos::CosDictionary* catalog = catalog_of(doc, holder);
  if (catalog == nullptr) return std::nullopt;
  const cos::CosObject* acroform = catalog->get("AcroForm");
  if (acroform == nullptr) return std::nullopt;
  const cos::ObjectRef resolved = doc.resolve(*acroform);
  if (const auto* dict = resolved->dictionary_of()) return dict->clone();
  return std::nullopt;
}

// An empty array gives an empty vector, which stays distinct from none for a null handle or
// another type.
std::optional<std::vector<cos::CosObject>> array_items(cos::ObjectRef object) {
  if (object == nullptr || object->as_array() == nullptr) return std::nullopt;
  return *object->as_array();
}

// Gives 0, 90, 180 or 270. An angle of -90 becomes 270 and 450 becomes 90, while 45 is no quarter
// turn and counts as 0.
std::int64_t widget_rotation(const cos::CosDocument& doc, const cos::CosDictionary& widget) {
  const cos::CosObject* mk = widget.get("MK");
  if (mk == nullptr) return 0;
  const cos::ObjectRef mk_object = doc.resolve(*mk);
  const cos::CosDictionary* mk_dict = mk_object->dictionary_of();
  if (mk_dict == nullptr || mk_dict->get("R") == nullptr) return 0;
  const cos::ObjectRef r = doc.resolve(*mk_dict->get("R"));
  std::optional<std::int64_t> degrees = r->integer_value();
  if (!degrees) {
    const double* real = r->as_real();
    // The bound comes before the cast because converting a real that does not fit the integer type
    // is undefined behaviour.
    if (real == nullptr || !std::isfinite(*real) || std::fabs(*real) > 1000000) return 0;
    degrees = static_cast<std::int64_t>(std::round(*real));
  }
  std::int64_t reduced = *degrees % 360;
  // The remainder of a negative number is negative or zero in C++, so one turn is added.
  if (reduced < 0) reduced += 360;
  return reduced % 90 == 0 ? reduced : 0;
}

namespace {

// Orders the corners so that the lower left comes first: [100 720 50 700] is read as 50, 700, 100,
// 720. Anything but exactly four numbers gives four zeros.
std::array<double, 4> widget_rect(const cos::CosDocument& doc, const cos::CosDictionary& dict) {
  const cos::CosObject* rect = dict.get("Rect");
  if (rect == nullptr) return {};
  const cos::ObjectRef resolved = doc.resolve(*rect);
  const cos::CosArray* items = resolved->as_array();
  if (items == nullptr || items->size() != 4) return {};
  double v[4];
  for (std::size_t i = 0; i < 4; ++i) {
    const auto n = doc.resolve((*items)[i])->as_number();
    if (!n) return {};
    v[i] = *n;
  }
  // fmin and fmax yield the other coordinate when one is NaN.
  return {std::fmin(v[0], v[2]), std::fmin(v[1], v[3]), std::fmax(v[0], v[2]), std::fmax(v[1], v[3])};
}

std::int64_t annotation_flags(const cos::CosDocument& doc, const cos::CosDictionary& dict) {
  const cos::CosObject* f = dict.get("F");
  if (f == nullptr) return 0;
  return doc.resolve(*f)->integer_value().value_or(0);
}

std::optional<std::string> first_on_state(const cos::CosDocument& doc, const cos::CosDictionary& dict) {
  const cos::CosObject* ap = dict.get("AP");
  if (ap == nullptr) return std::nullopt;
  const cos::ObjectRef ap_object = doc.resolve(*ap);
  const cos::CosDictionary* ap_dict = ap_object->dictionary_of();
  if (ap_dict == nullptr || ap_dict->get("N") == nullptr) return std::nullopt;
  const cos::ObjectRef normal = doc.resolve(*ap_dict->get("N"));
  const cos::CosDictionary* states = normal->dictionary_of();
  if (states == nullptr) return std::nullopt;
  // Takes the first state in entry order whose text is not "Off". The text form is returned, so it
  // can be compared with `widget.state`, which is converted the same way.
  for (const auto& entry : states->entries()) {
    std::string text = name_text_from_bytes(entry.key);
    if (text != "Off") return text;
  }
  return std::nullopt;
}

}  // namespace

// Ids whose object has no dictionary are left out, so the result can be shorter than `ids` and
// positions need not match. A widget absent from `pages` keeps the default page.
std::vector<FieldWidget> read_field_widgets(const cos::CosDocument& doc, std::span<const cos::ObjectId> ids,
                                            const AnnotationPageMap& pages, FieldKind kind) {
  std::vector<FieldWidget> widgets;
  for (const cos::ObjectId id : ids) {
    const cos::ObjectRef object = doc.get_object(id.number);
    const cos::CosDictionary* dict = object->dictionary_of();
    if (dict == nullptr) continue;
    FieldWidget widget;
    if (const auto it = pages.find(id); it != pages.end()) widget.page = it->second.page;
    widget.id = id;
    widget.rect = widget_rect(doc, *dict);
    if (kind == FieldKind::CheckBox || kind == FieldKind::Radio) widget.on_state = first_on_state(doc, *dict);
    if (const auto state = dict->get_name("AS")) widget.state = name_text_from_bytes(*state);
    widget.rotation = widget_rotation(doc, *dict);
    const std::int64_t flags = annotation_flags(doc, *dict);
    // Annotation flag bits of the PDF standard: 0x80 is Locked; 0x22 joins Hidden (0x02) and
    // NoView (0x20), either of which counts as hidden here.
    widget.locked = (flags & 0x80) != 0;
    widget.hidden = (flags & 0x22) != 0;
    widgets.push_back(std::move(widget));
  }
  return widgets;
}

std::vector<FieldOption> read_field_options(const cos::CosDocument& doc, std::span<const cos::CosObject> items) {
  std::vector<FieldOption> options;
  for (const cos::CosObject& item : items) {
    const cos::ObjectRef resolved = doc.resolve(item);
    if (const auto text = detail::string_or_name_text(*resolved)) {
      // A single text serves as both export value and display text.
      options.push_back({*text, *text});
      continue;
    }
    const cos::CosArray* pair = resolved->as_array();
    // Items that are neither a text nor a pair of texts are dropped, so an index here may differ
    // from the index in /Opt. Elements after the second are ignored.
    if (pair == nullptr || pair->size() < 2) continue;
    auto export_text = detail::string_or_name_text(*doc.resolve((*pair)[0]));
    auto display = detail::string_or_name_text(*doc.resolve((*pair)[1]));
    if (export_text && display) options.push_back({std::move(*export_text), std::move(*display)});
  }
  return options;
}

std::vector<std::string> option_display_texts(std::span<const FieldOption> options) {
  std::vector<std::string> texts;
  texts.reserve(options.size());
  for (const auto& option : options) texts.push_back(option.display_text);
  return texts;
}

// A reference contributes the /T of the object it names, and a direct string or name is taken as
// it stands. Items that give no text are skipped.
std::vector<std::string> action_field_names(const cos::CosDocument& doc, std::span<const cos::CosObject> items) {
  std::vector<std::string> names;
  for (const cos::CosObject& item : items) {
    if (const auto* ref = item.as_reference()) {
      const cos::ObjectRef object = doc.get_object(ref->number);
      const cos::CosDictionary* dict = object->dictionary_of();
      if (dict == nullptr || dict->get("T") == nullptr) continue;
      if (auto text = detail::string_or_name_text(*doc.resolve(*dict->get("T")))) names.push_back(std::move(*text));
    } else if (auto text = detail::string_or_name_text(item)) {
      names.push_back(std::move(*text));
    }
  }
  return names;
}

}  // namespace quirelet::forms
