// Reading every link of a document into records: rectangle, target and look.
#include <cmath>

#include "object_store.hpp"
#include "quirelet/annot/builders.hpp"
#include "quirelet/annot/links.hpp"
#include "quirelet/annot/page_annots.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::annot {
namespace {

std::string lossy_text(std::string_view bytes) {
  return base::utf8_lossy(base::byte_view(bytes));
}

// Anything destination_page_index can't place gets the same label: a destination given as a name
// or string, a reference to a page outside `pages`, or a null pointer, which read_action_target
// passes on for a /GoTo without /D.
LinkTarget page_or_named(const cos::CosDocument& doc, const std::vector<cos::ObjectId>& pages,
                         const cos::CosObject* destination) {
  if (destination != nullptr) {
    if (const auto index = destination_page_index(doc, pages, *destination)) return LinkTarget::Page{*index};
  }
  return LinkTarget::Other{"named destination"};
}

LinkTarget read_action_target(const cos::CosDocument& doc, const std::vector<cos::ObjectId>& pages,
                              const cos::CosObject& action_value) {
  const cos::ObjectRef action = doc.resolve(action_value);
  const cos::CosDictionary* dict = action->dictionary_of();
  if (dict == nullptr) return LinkTarget::Other{"no action"};
  const auto kind = dict->get_name("S");
  if (!kind) return LinkTarget::Other{"no action"};
  if (*kind == "URI") {
    const detail::ResolvedEntry uri = detail::resolve_entry(doc, *dict, "URI");
    if (const cos::CosString* text = uri->as_string()) {
      return LinkTarget::Uri{base::utf8_lossy(text->bytes)};
    }
    // An address that is missing or not a string still gives a Uri target, so the link keeps its
    // kind.
    return LinkTarget::Uri{};
  }
  if (*kind == "GoTo") return page_or_named(doc, pages, dict->get("D"));
  // Other kinds are reported under their own /S, so a /Launch action gives Other{"Launch"}.
  return LinkTarget::Other{lossy_text(*kind)};
}

LinkTarget read_target(const cos::CosDocument& doc, const std::vector<cos::ObjectId>& pages,
                       const cos::CosDictionary& link) {
  // /Dest wins when both entries are there: /A is not looked at even if the destination leads to
  // no known page.
  if (const cos::CosObject* dest = link.get("Dest")) return page_or_named(doc, pages, dest);
  if (const cos::CosObject* action = link.get("A")) return read_action_target(doc, pages, *action);
  return LinkTarget::Other{"no action"};
}

LinkStyle read_style(const cos::CosDocument& doc, const cos::CosDictionary& link) {
  LinkStyle style;
  std::string style_name;
  const detail::ResolvedEntry border_style = detail::resolve_entry(doc, link, "BS");
  // A /BS dictionary replaces /Border completely: when it has no /W, the width stays at the
  // LinkStyle default even if /Border gives one.
  if (const cos::CosDictionary* bs = border_style->dictionary_of()) {
    const cos::CosObject* width = bs->get("W");
    // Reals and integers are separate kinds of object, so /W 1.5 is caught by the first test and
    // /W 2 by the second.
    if (width != nullptr && width->as_real() != nullptr)
      style.width = *width->as_real();
    else if (width != nullptr && width->as_integer() != nullptr)
      style.width = static_cast<double>(*width->as_integer());
    if (const auto name = bs->get_name("S")) style_name = std::string(*name);
  } else {
    const std::vector<double> border = read_number_list(doc, link.get("Border"));
    // The width is the third number, after the two corner radii, so [0 0 2] gives 2. A shorter
    // list leaves the default.
    if (border.size() >= 3) style.width = border[2];
  }
  style.dashed = style_name == "D";
  style.underline = style_name == "U";
  style.border = style.width > 0;
  // Width 0 or below means no border, and `border` must be set before the width is put back to 1:
  // [0 0 0] ends as border false, width 1.
  if (!style.border) style.width = 1;
  const std::vector<double> color = read_number_list(doc, link.get("C"));
  // Only a three-number /C is taken, as red, green and blue; a list of another length leaves the
  // default colour.
  if (color.size() == 3) style.color = {color[0], color[1], color[2]};
  const auto highlight = link.get_name("H");
  if (highlight == std::optional<std::string_view>("N"))
    style.highlight = LinkHighlight::None;
  else if (highlight == std::optional<std::string_view>("O"))
    style.highlight = LinkHighlight::Outline;
  else if (highlight == std::optional<std::string_view>("P"))
    style.highlight = LinkHighlight::Push;
  return style;
}

}  // namespace

LinkRect normalize_link_rect(const LinkRect& a) noexcept {
  // A NaN takes the value of its partner first, because std::min and std::max give answers that
  // depend on argument order when one side is NaN. So (NaN, 80) becomes (80, 80), while two NaNs
  // stay NaN.
  const auto axis = [](double first, double second) {
    if (std::isnan(first)) first = second;
    if (std::isnan(second)) second = first;
    return std::pair{std::min(first, second), std::max(first, second)};
  };
  const auto [x1, x2] = axis(a[0], a[2]);
  const auto [y1, y2] = axis(a[1], a[3]);
  return {x1, y1, x2, y2};
}

std::vector<LinkInfo> list_links(const cos::CosDocument& doc) {
  std::vector<LinkInfo> links;
  const auto pages = annot_list_page_ids(doc);
  if (!pages) return links;
  for (std::size_t p = 0; p < pages->size(); ++p) {
    const std::vector<cos::CosObject> entries = read_page_annots(doc, (*pages)[p]);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const cos::ObjectRef object = doc.resolve(entries[i]);
      const cos::CosDictionary* dict = object->dictionary_of();
      if (dict == nullptr || dict->get_name("Subtype") != std::optional<std::string_view>("Link")) continue;
      const std::vector<double> corners = read_number_list(doc, dict->get("Rect"));
      if (corners.size() != 4) continue;
      LinkInfo info;
      info.page = p;
      // The position in the page's whole /Annots list, not a count of links: in [Text, Link, Link]
      // the links get 1 and 2.
      info.index = i;
      info.rect = normalize_link_rect({corners[0], corners[1], corners[2], corners[3]});
      // A link written directly into /Annots has no id, so `object` keeps its default.
      if (const cos::ObjectId* id = entries[i].as_reference()) info.object = *id;
      info.target = read_target(doc, *pages, *dict);
      info.style = read_style(doc, *dict);
      links.push_back(std::move(info));
    }
  }
  return links;
}

}  // namespace quirelet::annot
