#pragma once
// Templates written in the test as XML, parsed with the library's own parser, and a layout
// state with one page to place into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quirelet/xfa/layout.hpp"
#include "quirelet/xfa/layout_steps.hpp"
#include "quirelet/xfa/template.hpp"

namespace quirelet::xfa::testing {

inline XfaTemplate parse_template_body(const std::string& body) {
  auto parsed = parse_xfa_template(
      "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"><template "
      "xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\">" +
      body + "</template></xdp:xdp>");
  EXPECT_TRUE(parsed.has_value()) << (parsed ? "" : parsed.error().fmt());
  return parsed ? std::move(parsed->xfa_template) : XfaTemplate{};
}

// A state over the template's page areas (one default-sized page area when it has none) with
// the first page started.
inline XfaLayoutState state_with_page(const XfaTemplate& xfa_template) {
  XfaLayoutState state;
  state.xfa_template = &xfa_template;
  std::vector<XfaPageArea> areas;
  if (xfa_template.root.page_set && !xfa_template.root.page_set->empty()) {
    areas = clone_page_areas(*xfa_template.root.page_set);
  } else {
    XfaPageArea area;
    area.max_occur = std::nullopt;
    area.content_areas.push_back({36, 36, 540, 720});
    areas.push_back(std::move(area));
  }
  state.page_set = std::make_shared<const std::vector<XfaPageArea>>(std::move(areas));
  EXPECT_TRUE(start_new_page(state).has_value());
  return state;
}

template <typename Item>
std::vector<Item> items_of(const LaidOutPage& page) {
  std::vector<Item> out;
  for (const PlacedItem& item : page.items)
    if (const auto* found = std::get_if<Item>(&item)) out.push_back(*found);
  return out;
}

inline std::vector<std::string> texts_of(const LaidOutPage& page) {
  std::vector<std::string> out;
  for (const PlacedItem::Text& text : items_of<PlacedItem::Text>(page)) out.push_back(text.text);
  return out;
}

}  // namespace quirelet::xfa::testing
