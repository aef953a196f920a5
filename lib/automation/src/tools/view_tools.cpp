// doc_initial_view: reads how a document opens in a viewer and changes what the arguments name.
#include <algorithm>
#include <array>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/records/initial_view_texts.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::automation {
namespace {

using organize::InitialMagnification;
using organize::InitialView;

// Answers one tool call: it reads how a document opens, lays the given arguments over a copy of
// that state, and submits an edit when the copy differs. Control runs from the handler through
// initial_view to read_changes, which fills the copy field by field and stops at the first
// argument it refuses, before any edit is made. An absent argument leaves its field as the
// document had it, so a call that changes nothing acts as a plain read. The reply shows the
// resulting view under the same names the arguments use.
std::string trim_to_owned_text(std::string_view text) {
  return std::string(base::trim_unicode_white_space(text));
}

// Argument words, each list in the order of the organiser's values.
constexpr std::array<std::string_view, 5> kNavigationWords = {"page", "bookmarks", "pages", "attachments", "layers"};
// A word's position is cast straight to the organiser's layout value, so moving or inserting a
// word here changes what the others mean. "two_up", for example, becomes the value 3.
constexpr std::array<std::string_view, 7> kLayoutWords = {
    "default", "single", "continuous", "two_up", "two_up_continuous", "two_up_cover", "two_up_continuous_cover"};
// The position becomes the magnification kind, so "fit_page" is kind 2. The percentage kind has no
// word here, because a caller asks for it by giving a number.
constexpr std::array<std::string_view, 6> kMagnificationWords = {"default",   "actual",     "fit_page",
                                                                 "fit_width", "fit_height", "fit_visible"};

// The position of the word under `key` in `words`; none when the argument is absent.
template <std::size_t N>
ArgResult<std::optional<std::size_t>> read_choice(const Json& args, std::string_view key,
                                                  const std::array<std::string_view, N>& words) {
  const Json* value = find_arg(args, key);
  // An absent argument is a success that holds nothing. Callers therefore test twice: first the
  // result for an error, then the optional inside it for a value.
  if (value == nullptr) return std::nullopt;
  // The type is checked first because get_ref throws on a value of another type, and a wrong
  // argument has to come back as a ToolError.
  if (!value->is_string()) return std::unexpected(ToolError::invalid_argument(std::string(key) + " must be a string"));
  const std::string& word = value->get_ref<const std::string&>();
  const auto found = std::ranges::find(words, word);
  if (found == words.end())
    return std::unexpected(ToolError::invalid_argument("unknown " + std::string(key) + " " + word));
  return static_cast<std::size_t>(found - words.begin());
}

// Takes either a number or one of the words, and writes the result in place. When the argument is
// absent or refused, the caller's value stays as it was.
std::expected<void, ToolError> read_magnification(const Json& args, InitialMagnification& magnification) {
  const Json* value = find_arg(args, "magnification");
  if (value == nullptr) return {};
  if (value->is_number()) {
    // Numbers outside the range are pulled to its ends and not refused: 0 becomes 1 and 10000
    // becomes 6400.
    magnification = {InitialMagnification::Kind::Percent, std::clamp(value->get<double>(), 1.0, 6400.0)};
    return {};
  }
  if (!value->is_string())
    return std::unexpected(ToolError::invalid_argument("magnification is a name or a percentage"));
  const std::string& word = value->get_ref<const std::string&>();
  const auto found = std::ranges::find(kMagnificationWords, word);
  if (found == kMagnificationWords.end())
    return std::unexpected(ToolError::invalid_argument("unknown magnification " + word));
  magnification = {static_cast<InitialMagnification::Kind>(found - kMagnificationWords.begin()), 0};
  return {};
}

// Writes into the view as it goes, so after an error the view may hold some of the changes. The
// caller passes a copy and drops it on failure. The order of the readers decides which error is
// reported when several arguments are wrong.
std::expected<void, ToolError> read_changes(const Json& args, InitialView& view) {
  const auto navigation = read_choice(args, "navigation", kNavigationWords);
  if (!navigation) return std::unexpected(navigation.error());
  if (*navigation) view.page_mode = static_cast<organize::InitialPageMode>(**navigation);
  const auto layout = read_choice(args, "layout", kLayoutWords);
  if (!layout) return std::unexpected(layout.error());
  if (*layout) view.page_layout = static_cast<organize::InitialPageLayout>(**layout);
  if (auto read = read_magnification(args, view.magnification); !read) return read;
  const auto page = get_int_arg(args, "page");
  if (!page) return std::unexpected(page.error());
  // Pages are counted from 1 in arguments and from 0 in the view, so 3 is stored as 2. Raising the
  // number to at least 1 before subtracting keeps 0 and negatives from wrapping round to a huge
  // unsigned value; they mean the first page.
  if (*page) view.open_page = static_cast<std::uint64_t>(std::max<std::int64_t>(**page, 1) - 1);
  // Pairs each argument name with the field it sets, through pointers into the caller's view.
  // Names and fields can differ, as with display_title and display_doc_title.
  const std::array<std::pair<std::string_view, bool*>, 7> flags = {{{"fit_window", &view.fit_window},
                                                                    {"center_window", &view.center_window},
                                                                    {"full_screen", &view.full_screen},
                                                                    {"display_title", &view.display_doc_title},
                                                                    {"hide_menubar", &view.hide_menubar},
                                                                    {"hide_toolbar", &view.hide_toolbar},
                                                                    {"hide_window_ui", &view.hide_window_ui}}};
  for (const auto& [key, flag] : flags) {
    const auto value = get_bool_arg(args, key);
    if (!value) return std::unexpected(value.error());
    // The first test asks whether the argument was given, not whether it is true, so an explicit
    // false does switch a flag off.
    if (*value) *flag = **value;
  }
  const auto language = get_str_arg(args, "language");
  if (!language) return std::unexpected(language.error());
  if (*language) {
    const std::string trimmed = trim_to_owned_text(**language);
    // A language of nothing but white space removes the setting, while " en " is stored as "en".
    view.lang = trimmed.empty() ? std::nullopt : std::optional(trimmed);
  }
  const auto binding = get_str_arg(args, "binding");
  if (!binding) return std::unexpected(binding.error());
  if (*binding) {
    if (**binding == "right") {
      view.right_to_left = true;
    } else if (**binding == "left") {
      view.right_to_left = false;
    } else {
      return std::unexpected(ToolError::invalid_argument("binding is left or right, not " + std::string(**binding)));
    }
  }
  return {};
}

// Uses the argument names as keys and counts the page from 1 again, so a page given as 3 is
// reported as 3. A view without a language reports null and keeps the key.
Json initial_view_json(const InitialView& view) {
  return Json{{"binding", view.right_to_left ? "right" : "left"},
              {"center_window", view.center_window},
              {"display_title", view.display_doc_title},
              {"fit_window", view.fit_window},
              {"full_screen", view.full_screen},
              {"hide_menubar", view.hide_menubar},
              {"hide_toolbar", view.hide_toolbar},
              {"hide_window_ui", view.hide_window_ui},
              {"language", view.lang ? Json(*view.lang) : Json(nullptr)},
              {"layout", PageLayout::name(view.page_layout)},
              {"magnification", Magnification::name(view.magnification)},
              {"navigation", NavigationPanel::name(view.page_mode)},
              {"page", view.open_page + 1}};
}

std::expected<Json, ToolError> initial_view(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  // A session entry may hold no document object; the default view then stands in as the current
  // state.
  const InitialView current =
      (*document)->document ? organize::read_initial_view(*(*document)->document) : InitialView{};
  InitialView wanted = current;
  if (auto read = read_changes(args, wanted); !read) return std::unexpected(read.error());
  Json result = Json::object();
  // An edit is applied just when some value really changes. Passing the values the document
  // already has makes no edit.
  if (!(wanted == current)) {
    auto summary = apply_document_edit(session, args, engine::EditOperation::SetInitialView{wanted});
    if (!summary) return summary;
    // The edit's own summary becomes the base of the reply. Without an edit the reply holds
    // initial_view alone.
    result = std::move(*summary);
  }
  result["initial_view"] = initial_view_json(wanted);
  return result;
}

}  // namespace

ToolResult handle_doc_initial_view(ToolSession& session, const Json& args) {
  return json_output(initial_view(session, args));
}

std::span<const HandlerRow> view_handler_rows() {
  // The rows are static because the returned span refers to them after the function has ended.
  static constexpr HandlerRow kRows[] = {
      {"doc_initial_view", handle_doc_initial_view},
  };
  return kRows;
}

}  // namespace quirelet::automation
