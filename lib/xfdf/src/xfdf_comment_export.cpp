// The comments of a document as XFDF annotation elements, page by page in Annots order.
#include <algorithm>
#include <cmath>
#include <map>

#include "comments.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/chars.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/forms/field_readers.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/xfdf/text_encoding.hpp"

namespace quirelet::xfdf {
namespace {

using NameMap = std::map<cos::ObjectId, std::string>;

// Returns an owned clone, so callers must keep it in a local while they use pointers into it. A
// missing key gives a default object, which callers handle like a value of the wrong type.
cos::CosObject resolved(const cos::CosDocument& document, const cos::CosDictionary& dict, std::string_view key) {
  const cos::CosObject* value = dict.get(key);
  if (value == nullptr) return {};
  return document.resolve(*value)->clone();
}

// Elements may be references and are resolved one by one. Those that aren't numbers are dropped
// and later ones move up, so callers check the size before giving positions a meaning.
std::vector<double> number_values(const cos::CosDocument& document, const cos::CosObject& value) {
  std::vector<double> numbers;
  const cos::ObjectRef list = document.resolve(value);
  if (const cos::CosArray* array = list->as_array()) {
    for (const cos::CosObject& element : *array) {
      if (const auto n = document.resolve(element)->as_number()) numbers.push_back(*n);
    }
  }
  return numbers;
}

std::vector<double> number_values(const cos::CosDocument& document, const cos::CosDictionary& dict,
                                  std::string_view key) {
  const cos::CosObject* value = dict.get(key);
  return value == nullptr ? std::vector<double>{} : number_values(document, *value);
}

// Strings and names are both accepted because the entries read through here use either type. The
// result isn't escaped; callers do that.
std::optional<std::string> text_value(const cos::CosDocument& document, const cos::CosDictionary& dict,
                                      std::string_view key) {
  const cos::CosObject value = resolved(document, dict, key);
  if (const cos::CosString* text = value.as_string()) return cos::decode_text_string(*text);
  if (const auto name = value.name()) return forms::name_text_from_bytes(*name);
  return std::nullopt;
}

std::string joined(const std::vector<double>& numbers, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < numbers.size(); ++i)
    out += (i == 0 ? "" : std::string(sep)) + format_xfdf_number(numbers[i]);
  return out;
}

// Writes the value as given, so text from the document must be escaped before it gets here.
std::string attribute(std::string_view name, std::string_view value) {
  return " " + std::string(name) + "=\"" + std::string(value) + "\"";
}

// Scales 0 to 1 onto 0 to 255 with halves rounded up: 0.5 gives 127.5, then 128, written as "80".
std::string hex_pair(double component) {
  // An infinite component is an extreme value and clamps like any other; only NaN has no side to clamp to.
  const double clamped = std::isnan(component) ? 0.0 : std::clamp(component, 0.0, 1.0);
  std::string out;
  base::append_hex_byte(out, static_cast<std::uint8_t>(std::round(clamped * 255.0)), base::HexCase::Upper);
  return out;
}

// The number of components selects the colour model: one is gray, three RGB and four CMYK. CMYK 0,
// 1, 1, 0 becomes RGB 1, 0, 0 and so "#FF0000". Other counts, including the empty list of a
// missing key, give no colour, and the attribute is left out.
std::optional<std::string> color_text(const std::vector<double>& c) {
  std::array<double, 3> rgb{};
  if (c.size() == 1) {
    rgb = {c[0], c[0], c[0]};
  } else if (c.size() == 3) {
    rgb = {c[0], c[1], c[2]};
  } else if (c.size() == 4) {
    rgb = {(1 - c[0]) * (1 - c[3]), (1 - c[1]) * (1 - c[3]), (1 - c[2]) * (1 - c[3])};
  } else {
    return std::nullopt;
  }
  return "#" + hex_pair(rgb[0]) + hex_pair(rgb[1]) + hex_pair(rgb[2]);
}

// A whole number stored as a real is accepted, so 4.0 counts as 4 while 4.5 counts as no flags.
// The finite test is needed because an infinite value equals its own floor. A value without an
// integer form also gives 0.
std::int64_t flag_value(const cos::CosObject& flags) {
  if (const std::int64_t* integer = flags.as_integer()) return *integer;
  if (const double* real = flags.as_real(); real != nullptr && std::isfinite(*real) && std::floor(*real) == *real) {
    return flags.integer_value().value_or(0);
  }
  return 0;
}

// The result is already escaped, and callers must not escape it again. An element that is no name
// is written as "None", so that head and tail are both present.
std::string name_text(const cos::CosObject& element) {
  const auto name = element.name();
  if (!name) return "None";
  return xml_escape(base::utf8_lossy(base::byte_view(*name)));
}

// Apart from the page number, which counts from 0, an attribute is written just when its entry
// exists in the expected form; a malformed entry is left out and the rest of the comment is still
// exported.
std::string attributes(const cos::CosDocument& document, const cos::CosDictionary& dict, std::size_t page,
                       const NameMap& names) {
  std::string out = attribute("page", std::to_string(page));
  // The corners may be stored in any order, so they are sorted into lower left and upper right:
  // 100, 200, 50, 20 becomes "50,20,100,200".
  if (const auto r = number_values(document, dict, "Rect"); r.size() == 4) {
    out += attribute(
        "rect", joined({std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]), std::max(r[1], r[3])}, ","));
  }
  // Pairs the XFDF attribute name with the PDF key it is read from. The row order is the output
  // order, and a new row needs the array size raised too.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kTexts{{
      {"name", "NM"},
      {"title", "T"},
      {"subject", "Subj"},
      {"date", "M"},
      {"creationdate", "CreationDate"},
      {"replyType", "RT"},
      {"state", "State"},
      {"statemodel", "StateModel"},
      {"icon", "Name"},
  }};
  for (const auto& [name, key] : kTexts) {
    if (const auto text = text_value(document, dict, key)) out += attribute(name, xml_escape(*text));
  }
  // Set bits are written as names in table order, separated by commas. Bits without a table entry
  // are not exported, and no attribute appears if no name was found.
  const std::int64_t flags = flag_value(resolved(document, dict, "F"));
  std::string flag_names;
  for (const FlagName& flag : AnnotationFlagNames) {
    if ((flags & flag.bit) != 0) flag_names += (flag_names.empty() ? "" : ",") + std::string(flag.name);
  }
  if (!flag_names.empty()) out += attribute("flags", flag_names);
  if (const auto color = color_text(number_values(document, dict, "C"))) out += attribute("color", *color);
  if (const auto color = color_text(number_values(document, dict, "IC"))) out += attribute("interior-color", *color);
  if (const auto opacity = resolved(document, dict, "CA").as_number()) {
    out += attribute("opacity", format_xfdf_number(*opacity));
  }
  if (const cos::CosObject border = resolved(document, dict, "BS"); border.dictionary_of() != nullptr) {
    if (const cos::CosObject* width = border.dictionary_of()->get("W")) {
      if (const auto w = width->as_number()) out += attribute("width", format_xfdf_number(*w));
    }
  }
  if (const auto quads = number_values(document, dict, "QuadPoints"); !quads.empty()) {
    out += attribute("coords", joined(quads, ","));
  }
  if (const auto line = number_values(document, dict, "L"); line.size() == 4) {
    out += attribute("start", joined({line[0], line[1]}, ",")) + attribute("end", joined({line[2], line[3]}, ","));
  }
  if (const cos::CosObject ends = resolved(document, dict, "LE"); ends.as_array() && ends.as_array()->size() == 2) {
    out += attribute("head", name_text((*ends.as_array())[0])) + attribute("tail", name_text((*ends.as_array())[1]));
  }
  // The map is keyed by object id, so the raw reference is needed here; resolving it would lose
  // the id. If the target has no recorded name, there is nothing to point to and the attribute is
  // left out.
  if (const cos::CosObject* irt = dict.get("IRT"); irt != nullptr && irt->as_reference() != nullptr) {
    if (const auto found = names.find(*irt->as_reference()); found != names.end()) {
      out += attribute("inreplyto", xml_escape(found->second));
    }
  }
  return out;
}

// Builds the content between the element's tags, in a fixed order: contents, default appearance,
// ink list, popup. An annotation with none of these gives an empty string.
std::string children(const cos::CosDocument& document, const cos::CosDictionary& dict, std::size_t page) {
  std::string out;
  if (const auto text = text_value(document, dict, "Contents")) out += "<contents>" + xml_escape(*text) + "</contents>";
  if (const auto text = text_value(document, dict, "DA")) {
    out += "<defaultappearance>" + xml_escape(*text) + "</defaultappearance>";
  }
  if (const cos::CosObject ink = resolved(document, dict, "InkList"); ink.as_array() && !ink.as_array()->empty()) {
    out += "<inklist>";
    for (const cos::CosObject& gesture : *ink.as_array()) {
      const std::vector<double> n = number_values(document, gesture);
      out += "<gesture>";
      // Coordinates are taken in pairs, and an odd one at the end is dropped: 1, 2, 3, 4, 5 gives
      // "1,2;3,4".
      for (std::size_t i = 0; i + 1 < n.size(); i += 2) {
        out += (i == 0 ? "" : ";") + format_xfdf_number(n[i]) + "," + format_xfdf_number(n[i + 1]);
      }
      out += "</gesture>";
    }
    out += "</inklist>";
  }
  // The popup is written inside its parent comment and takes the parent's page number. It needs a
  // four-number Rect, which is written in stored order. An Open entry that is missing or not a
  // boolean counts as closed.
  if (const cos::CosObject popup = resolved(document, dict, "Popup"); popup.dictionary_of() != nullptr) {
    const cos::CosDictionary& popup_dict = *popup.dictionary_of();
    if (const auto r = number_values(document, popup_dict, "Rect"); r.size() == 4) {
      const cos::CosObject* open = popup_dict.get("Open");
      const bool is_open = open != nullptr && open->as_bool() != nullptr && *open->as_bool();
      out += "<popup" + attribute("page", std::to_string(page)) + attribute("rect", joined(r, ",")) +
             attribute("open", is_open ? "yes" : "no") + "/>";
    }
  }
  return out;
}

// The returned array lies inside the object that holder keeps, so the caller must leave holder
// alive and unchanged while iterating.
const cos::CosArray* page_annots(const cos::CosDocument& document, const pagetree::PageEntry& page,
                                 cos::ObjectRef& holder) {
  const cos::CosObject* annots = page.dict.get("Annots");
  if (annots == nullptr) return nullptr;
  holder = document.resolve(*annots);
  return holder->as_array();
}

}  // namespace

// Runs over all pages twice. A reply can stand before the comment it answers, or on another page,
// so the names of all targets must be known before the first element is written.
void write_xfdf_annotations(const cos::CosDocument& document, std::string& out) {
  const std::vector<pagetree::PageEntry> pages = pagetree::flatten_page_tree(document);
  NameMap names;
  for (const pagetree::PageEntry& page : pages) {
    cos::ObjectRef holder;
    const cos::CosArray* annots = page_annots(document, page, holder);
    if (annots == nullptr) continue;
    for (const cos::CosObject& element : *annots) {
      const cos::ObjectId* id = element.as_reference();
      // An annotation stored directly in the array has no object id, so no reply can refer to it.
      // It is still exported in the second pass.
      if (id == nullptr) continue;
      auto loaded = document.load_object(id->number);
      // An object that can't be loaded just stays without a name; the pass goes on with the next
      // one.
      if (!loaded) continue;
      const cos::CosDictionary* dict = (*loaded)->dictionary_of();
      if (dict == nullptr) continue;
      const cos::CosObject nm = resolved(document, *dict, "NM");
      if (nm.as_string() || nm.name()) {
        names.insert_or_assign(
            *id, nm.as_string() ? cos::decode_text_string(*nm.as_string()) : forms::name_text_from_bytes(*nm.name()));
      }
    }
  }
  for (std::size_t index = 0; index < pages.size(); ++index) {
    cos::ObjectRef holder;
    const cos::CosArray* annots = page_annots(document, pages[index], holder);
    if (annots == nullptr) continue;
    for (const cos::CosObject& element : *annots) {
      const cos::ObjectRef annotation = document.resolve(element);
      const cos::CosDictionary* dict = annotation->dictionary_of();
      if (dict == nullptr) continue;
      const cos::CosObject* subtype = dict->get("Subtype");
      const auto subtype_name = subtype != nullptr ? subtype->name() : std::nullopt;
      const AnnotationKind* kind = subtype_name ? kind_of_subtype(*subtype_name) : nullptr;
      // Subtypes without an XFDF element are skipped. The same table entry supplies the opening
      // and the closing tag below, so the two match.
      if (kind == nullptr) continue;
      out += "<" + std::string(kind->element) + attributes(document, *dict, index, names) + ">" +
             children(document, *dict, index) + "</" + std::string(kind->element) + ">\n";
    }
  }
}

}  // namespace quirelet::xfdf
