/*
 * Translates between InitialView and the catalog entries that tell a viewer how to open the
 * document: page mode, layout, language, viewer preferences and the open action. Reading and
 * writing share the tables below, so a name added to one of them works in both directions.
 * read_initial_view falls back to default values where something is missing or unreadable.
 * set_initial_view instead reports errors, and it gathers its changes in one copy of the catalog
 * that is stored at the very end, so a refused view changes nothing.
 */
#include "quirelet/organize/initial_view.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "cos_access.hpp"
#include "quirelet/organize/page_list.hpp"

namespace quirelet::organize {

using cos::CosArray;
using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;
using Kind = InitialMagnification::Kind;

namespace {

// PageOnly has no row because it is written as a missing /PageMode. FullScreen has none either, as
// it is a flag of its own in InitialView.
constexpr std::array<std::pair<InitialPageMode, std::string_view>, 4> kModes{{
    {InitialPageMode::Outlines, "UseOutlines"},
    {InitialPageMode::Thumbs, "UseThumbs"},
    {InitialPageMode::Attachments, "UseAttachments"},
    {InitialPageMode::OptionalContent, "UseOC"},
}};
constexpr std::array<std::pair<InitialPageLayout, std::string_view>, 6> kLayouts{{
    {InitialPageLayout::SinglePage, "SinglePage"},
    {InitialPageLayout::OneColumn, "OneColumn"},
    {InitialPageLayout::TwoPageLeft, "TwoPageLeft"},
    {InitialPageLayout::TwoColumnLeft, "TwoColumnLeft"},
    {InitialPageLayout::TwoPageRight, "TwoPageRight"},
    {InitialPageLayout::TwoColumnRight, "TwoColumnRight"},
}};
// Pairs each flag's member pointer with its key, so that one loop reads them all and another
// writes them.
constexpr std::array<std::pair<bool InitialView::*, std::string_view>, 6> kFlags{{
    {&InitialView::fit_window, "FitWindow"},
    {&InitialView::center_window, "CenterWindow"},
    {&InitialView::display_doc_title, "DisplayDocTitle"},
    {&InitialView::hide_menubar, "HideMenubar"},
    {&InitialView::hide_toolbar, "HideToolbar"},
    {&InitialView::hide_window_ui, "HideWindowUI"},
}};

// Finds the explicit destination the document opens at, given either as a bare array or as the /D
// of a /GoTo action. Other actions, and a /D that does not resolve to an array, give nullopt, and
// the view then keeps its default page and magnification.
std::optional<CosArray> open_destination(const CosDocument& doc, const CosDictionary& catalog) {
  const CosObject* open_action = catalog.get("OpenAction");
  if (open_action == nullptr) return std::nullopt;
  const auto action = doc.resolve(*open_action);
  if (const CosArray* array = action->as_array()) return *array;
  const CosDictionary* dict = action->as_dictionary();
  if (dict == nullptr) return std::nullopt;
  const CosObject* s = dict->get("S");
  if (s == nullptr || s->name() != "GoTo") return std::nullopt;
  return detail::resolve_array(doc, dict->get("D"));
}

// Reads the view part of a destination, whose first element is the page. An array too short for
// its kind gives the default: /XYZ needs five elements, as the zoom comes after left and top.
InitialMagnification read_magnification(const CosArray& destination) {
  if (destination.size() < 2) return {};
  const auto view = destination[1].name();
  if (!view) return {};
  if (*view == "XYZ") {
    if (destination.size() < 5) return {};
    const auto zoom = destination[4].as_number();
    // A null zoom means that the viewer keeps its own, and so does 0. The negated comparison also
    // turns away a NaN.
    if (!zoom || !(*zoom > 0)) return {};
    // The tolerance lets a zoom that is 1 but for rounding count as actual size; 1.5 becomes 150
    // percent.
    if (std::fabs(*zoom - 1) < 0.000001) return {Kind::ActualSize, 0};
    return {Kind::Percent, *zoom * 100};
  }
  if (*view == "Fit") return {Kind::FitPage, 0};
  if (*view == "FitH") return {Kind::FitWidth, 0};
  if (*view == "FitV") return {Kind::FitHeight, 0};
  // The three bounding-box fits share one kind, so a /FitBH or /FitBV that is read and written
  // back becomes /FitB.
  if (*view == "FitB" || *view == "FitBH" || *view == "FitBV") return {Kind::FitVisible, 0};
  return {};
}

// Gives the zero-based index of the page to open. A page reference is searched for in the page
// list, while a number is taken as the index itself; a page that is not found and a negative
// number both give 0.
std::uint64_t read_open_page(const CosDocument& doc, const CosArray& destination) {
  if (destination.empty()) return 0;
  if (const cos::ObjectId* page = destination.front().as_reference()) {
    const auto pages = collect_page_nodes(doc);
    if (!pages) return 0;
    for (std::size_t i = 0; i < pages->size(); ++i) {
      if ((*pages)[i].id == *page) return i;
    }
    return 0;
  }
  if (const std::int64_t* index = destination.front().as_integer()) return *index > 0 ? *index : 0;
  return 0;
}

// The counterpart of read_magnification. It returns nullopt when the view asks for nothing
// special, so that no /OpenAction has to be written.
std::optional<CosArray> written_destination(const InitialView& view, cos::ObjectId page) {
  const CosObject p(page);
  const auto null = CosObject();
  switch (view.magnification.kind) {
    case Kind::Default:
      if (view.open_page == 0) return std::nullopt;
      // With three nulls the page is set but position and zoom are left to the viewer;
      // read_magnification reads this back as the default.
      return CosArray{p, detail::name("XYZ"), null, null, null};
    case Kind::ActualSize: return CosArray{p, detail::name("XYZ"), null, null, CosObject(1.0)};
    case Kind::FitPage: return CosArray{p, detail::name("Fit")};
    case Kind::FitWidth: return CosArray{p, detail::name("FitH"), null};
    case Kind::FitHeight: return CosArray{p, detail::name("FitV"), null};
    case Kind::FitVisible: return CosArray{p, detail::name("FitB")};
    case Kind::Percent: {
      // 150 percent becomes 1.5, 0.5 percent is raised to 0.01 and 10000 percent is cut to 64.
      // std::clamp passes a NaN through, because every comparison with it is false, hence the test
      // in the next line.
      const double zoom = std::clamp(view.magnification.percent / 100, 0.01, 64.0);
      return CosArray{p, detail::name("XYZ"), null, null, CosObject(std::isnan(zoom) ? 0.01 : zoom)};
    }
  }
  return std::nullopt;
}

}  // namespace

// Returns the catalog's id along with the dictionary, since set_initial_view needs the id to store
// its changes.
std::expected<std::pair<cos::ObjectId, CosDictionary>, OrganizeError> read_catalog(const CosDocument& doc) {
  const auto root = doc.trailer().get_reference("Root");
  if (!root) return std::unexpected(OrganizeError::no_page_tree());
  auto dict = detail::fetch_dictionary(doc, *root);
  if (!dict) return std::unexpected(OrganizeError::no_page_tree());
  return std::make_pair(*root, std::move(*dict));
}

// Follows an indirect value and gives nullopt for anything but a name.
std::optional<std::string> name_entry(const CosDocument& doc, const CosDictionary& dict, std::string_view key) {
  const CosObject* value = dict.get(key);
  if (value == nullptr) return std::nullopt;
  const auto resolved = doc.resolve(*value);
  if (const auto name = resolved->name()) return std::string(*name);
  return std::nullopt;
}

InitialView read_initial_view(const CosDocument& doc) {
  InitialView view;
  const auto catalog = read_catalog(doc);
  if (!catalog) return view;
  const CosDictionary& dict = catalog->second;
  const auto mode = name_entry(doc, dict, "PageMode");
  // An absent /PageMode compares unequal to any name, so neither this line nor the loop needs a
  // test for it.
  view.full_screen = mode == "FullScreen";
  for (const auto& [value, name] : kModes) {
    if (mode == name) view.page_mode = value;
  }
  const auto layout = name_entry(doc, dict, "PageLayout");
  for (const auto& [value, name] : kLayouts) {
    if (layout == name) view.page_layout = value;
  }
  if (const CosObject* lang = dict.get("Lang")) {
    const auto resolved = doc.resolve(*lang);
    if (const cos::CosString* string = resolved->as_string()) {
      std::string text = cos::decode_text_string(*string);
      if (!text.empty()) view.lang = std::move(text);
    }
  }
  if (const auto preferences = detail::resolve_dictionary(doc, dict.get("ViewerPreferences"))) {
    for (const auto& [member, key] : kFlags) {
      const CosObject* flag = preferences->get(key);
      view.*member = flag != nullptr && flag->as_bool() != nullptr && *flag->as_bool();
    }
    view.right_to_left = name_entry(doc, *preferences, "Direction") == "R2L";
  }
  if (const auto destination = open_destination(doc, dict)) {
    view.open_page = read_open_page(doc, *destination);
    view.magnification = read_magnification(*destination);
  }
  return view;
}

std::expected<void, OrganizeError> set_initial_view(CosDocument& doc, const InitialView& view) {
  const auto catalog = read_catalog(doc);
  if (!catalog) return std::unexpected(catalog.error());
  const cos::ObjectId catalog_id = catalog->first;
  const auto pages = collect_page_nodes(doc);
  if (!pages) return std::unexpected(pages.error());
  // This also refuses a document without pages, where even page 0 is out of range, and makes the
  // lookup below valid.
  if (view.open_page >= pages->size()) return std::unexpected(OrganizeError::page_out_of_range(view.open_page));
  const cos::ObjectId page = (*pages)[view.open_page].id;

  // Starting from the existing preferences keeps the entries InitialView does not know about.
  CosDictionary preferences =
      detail::resolve_dictionary(doc, catalog->second.get("ViewerPreferences")).value_or(CosDictionary{});
  for (const auto& [member, key] : kFlags) {
    if (view.*member) {
      preferences.set(std::string(key), CosObject(true));
    } else {
      // A flag that is off is removed instead of written as false, so the dictionary can become
      // empty and be dropped further down.
      preferences.remove(key);
    }
  }
  if (view.right_to_left) {
    preferences.set("Direction", detail::name("R2L"));
  } else {
    preferences.remove("Direction");
  }
  // Only an action that open_destination would recognise by its form, an array or a /GoTo, may be
  // removed for a default view. Another kind, such as one that runs a script, stays unless the
  // view needs a destination, which then replaces it.
  bool may_remove_action = true;
  if (const CosObject* open_action = catalog->second.get("OpenAction")) {
    const auto action = doc.resolve(*open_action);
    const CosDictionary* action_dict = action->dictionary_of();
    may_remove_action =
        action->as_array() != nullptr || (action_dict != nullptr && action_dict->get_name("S") == "GoTo");
  }
  const auto destination = written_destination(view, page);

  auto dict = detail::fetch_dictionary(doc, catalog_id);
  if (!dict) return std::unexpected(OrganizeError::not_dictionary(catalog_id));
  // Full screen and page mode share the /PageMode key, so full screen wins and the chosen page
  // mode is not stored.
  if (view.full_screen) {
    dict->set("PageMode", detail::name("FullScreen"));
  } else if (view.page_mode == InitialPageMode::PageOnly) {
    dict->remove("PageMode");
  } else {
    for (const auto& [value, name] : kModes) {
      if (value == view.page_mode) dict->set("PageMode", detail::name(name));
    }
  }
  if (view.page_layout == InitialPageLayout::Default) {
    dict->remove("PageLayout");
  } else {
    for (const auto& [value, name] : kLayouts) {
      if (value == view.page_layout) dict->set("PageLayout", detail::name(name));
    }
  }
  if (preferences.empty()) {
    dict->remove("ViewerPreferences");
  } else {
    dict->set("ViewerPreferences", CosObject(std::move(preferences)));
  }
  // A missing language and a blank one are treated alike: both remove /Lang.
  const std::string_view lang = view.lang ? detail::trim_unicode(*view.lang) : std::string_view{};
  if (!lang.empty()) {
    dict->set("Lang", CosObject(cos::CosString::from_text(lang)));
  } else {
    dict->remove("Lang");
  }
  if (destination) {
    dict->set("OpenAction", CosObject(*destination));
  } else if (may_remove_action) {
    dict->remove("OpenAction");
  }
  (void)detail::store_dictionary(doc, catalog_id, std::move(*dict));
  return {};
}

// Answers for this one flag without the page search that read_initial_view may need for the open
// page. The flag may be an indirect object, and anything missing or not a boolean counts as false.
bool display_doc_title_flag(const CosDocument& doc) {
  const auto catalog = read_catalog(doc);
  if (!catalog) return false;
  const auto preferences = detail::resolve_dictionary(doc, catalog->second.get("ViewerPreferences"));
  if (!preferences) return false;
  const CosObject* flag = preferences->get("DisplayDocTitle");
  if (flag == nullptr) return false;
  const auto resolved = doc.resolve(*flag);
  return resolved->as_bool() != nullptr && *resolved->as_bool();
}

}  // namespace quirelet::organize
