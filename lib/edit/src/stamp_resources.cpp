/*
 * Prepares what stamp content refers to: fonts, opacity states and pictures in a page's Resources,
 * plus the text of colours, numbers and the opening of a stamp. Names are the link between the two
 * sides, so a name written into content must match the one set here. The resource functions copy
 * the dictionaries, add their entries and set the result on the page, leaving other entries in
 * place.
 */
#include "quirelet/edit/stamp_resources.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "object_store.hpp"

namespace quirelet::edit {
namespace {

struct StampFont {
  std::string_view resource;
  std::string_view base_font;
};
constexpr StampFont kStampFonts[] = {{"QZHelv", "Helvetica"}, {"QZTimes", "Times-Roman"}, {"QZCour", "Courier"}};

cos::CosDictionary font_dictionary(std::string_view base_font) {
  cos::CosDictionary font;
  font.set("Type", cos::CosObject::new_name("Font"));
  font.set("Subtype", cos::CosObject::new_name("Type1"));
  font.set("BaseFont", cos::CosObject::new_name(base_font));
  font.set("Encoding", cos::CosObject::new_name("WinAnsiEncoding"));
  return font;
}

bool names_resource(std::span<const std::uint8_t> content, std::string_view resource) {
  const std::string wanted = "/" + std::string(resource);
  // A plain byte search; when nothing matches, search returns an empty range at the end of
  // content.
  return std::ranges::search(content, wanted).begin() != content.end();
}

}  // namespace

std::expected<void, EditError> add_stamp_font_resources(cos::CosDocument& document, const pagetree::PageEntry& page,
                                                        std::optional<double> opacity,
                                                        std::optional<std::span<const std::uint8_t>> content) {
  // The changed copy is set on the page itself, so a Resources dictionary shared with other pages
  // stays as it was.
  cos::CosDictionary resources = detail::dictionary_copy(document, page.dict.get("Resources"));
  cos::CosDictionary fonts = detail::dictionary_copy(document, resources.get("Font"));
  for (const StampFont& font : kStampFonts) {
    // Helvetica is added even when no content is given; the other two need content that names
    // them.
    const bool needed = font.resource == "QZHelv" || (content && names_resource(*content, font.resource));
    if (needed) fonts.set(std::string(font.resource), cos::CosObject(font_dictionary(font.base_font)));
  }
  resources.set("Font", cos::CosObject(std::move(fonts)));
  if (opacity) {
    cos::CosDictionary states = detail::dictionary_copy(document, resources.get("ExtGState"));
    cos::CosDictionary state;
    state.set("Type", cos::CosObject::new_name("ExtGState"));
    state.set("CA", cos::CosObject(*opacity));
    state.set("ca", cos::CosObject(*opacity));
    // The name holds the rounded percent while the state keeps the exact value: 0.35 is stored as
    // QZGS35. Content has to build the name through opacity_percent too.
    states.set("QZGS" + std::to_string(opacity_percent(*opacity)), cos::CosObject(std::move(state)));
    resources.set("ExtGState", cos::CosObject(std::move(states)));
  }
  return detail::rewrite_page(document, page.id, [&](cos::CosDictionary& dict) {
    dict.set("Resources", cos::CosObject(std::move(resources)));
  });
}

std::expected<void, EditError> add_picture_resource(cos::CosDocument& document, cos::ObjectId page,
                                                    cos::ObjectId picture) {
  const cos::ObjectRef object = document.get_object(page.number);
  const cos::CosDictionary* dict = object->dictionary_of();
  cos::CosDictionary resources = detail::dictionary_copy(document, dict == nullptr ? nullptr : dict->get("Resources"));
  cos::CosDictionary xobjects = detail::dictionary_copy(document, resources.get("XObject"));
  // place_stamp_picture writes the same name from the object number, so object 12 is QZPic12 in
  // both.
  xobjects.set("QZPic" + std::to_string(picture.number), cos::CosObject(picture));
  resources.set("XObject", cos::CosObject(std::move(xobjects)));
  return detail::rewrite_page(document, page, [&](cos::CosDictionary& page_dict) {
    page_dict.set("Resources", cos::CosObject(std::move(resources)));
  });
}

std::int64_t opacity_percent(double opacity) noexcept {
  const double percent = std::round(opacity * 100);
  if (std::isnan(percent)) return 0;
  // The limits lie just inside the 64-bit range, because casting a double beyond it is undefined.
  // NaN has to be caught earlier, as it passes both comparisons.
  if (percent >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (percent <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(percent);
}

std::string fill_color_operator(const std::array<double, 3>& rgb) {
  std::string text;
  for (const double component : rgb) {
    // PDF colour components run from 0 to 1, so 1.2, 0.5 and 0 give "1 0.5 0 rg".
    text += format_pdf_number(std::clamp(component, 0.0, 1.0));
    text += ' ';
  }
  return text + "rg";
}

// Leaves both the saved graphics state and the marked content open. After the stamp's own
// operators the caller has to write EMC and then Q, in that order.
std::string open_pagination_artifact(StampKind kind, std::string_view subtype, const content::Matrix& m) {
  std::string text = "q\n/Artifact <</Type /Pagination /Subtype /";
  text += subtype;
  text += " /QZMark /";
  text += stamp_kind_mark(kind);
  text += ">> BDC\n";
  for (const double value : {m.a, m.b, m.c, m.d, m.e, m.f}) {
    text += format_pdf_number(value);
    text += ' ';
  }
  return text + "cm\n";
}

std::string format_pdf_number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // Anything smaller would print as zero, possibly with a minus sign.
  if (std::fabs(value) < 0.0005) return "0";
  // glibc rounds from the exact binary value, ties to even, as the rule asks. The largest finite
  // double has 309 digits before the point.
  char digits[320];
  // The longest result is a sign, 309 digits, the point and three decimals, 314 characters, so it
  // fits with its terminator.
  const int length = std::snprintf(digits, sizeof digits, "%.3f", value);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof digits) return "0";
  std::string text(digits, static_cast<std::size_t>(length));
  while (text.back() == '0') text.pop_back();
  // Three decimals guarantee a point, so trimming zeros stops there and leaves the whole part
  // alone: "100.000" becomes "100." and then "100", while "12.500" becomes "12.5".
  if (text.back() == '.') text.pop_back();
  if (text == "-0") return "0";
  return text;
}

}  // namespace quirelet::edit
