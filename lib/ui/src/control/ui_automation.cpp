/*
 * Carries out the "ui." control methods: it reads and checks a call's parameters, then reports on
 * the window, drives it with synthetic input or asks the target to act. UiAutomation::handle picks
 * the method and returns an outcome: Reply and Failed hold the answer itself, while AfterInput and
 * Screenshot leave it to be completed on a later frame. Widgets are looked up in the registry's
 * latest accessibility tree, which gives ui.inspect its ids and ui.click its targets. Parameters
 * are checked before input is queued, so a refused call sends none to the window.
 */
#include "quirelet/ui/control/ui_automation.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <span>
#include <string_view>
#include <vector>

#include "quirelet/ui/kit/tree_json.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/shell/key_names.hpp"
#include "quirelet/ui/shell/synthetic_input.hpp"
#include "quirelet/ui/text/case_fold.hpp"

namespace quirelet::ui::control {
namespace {

// How many widgets ui.inspect lists when the call gives no usable limit.
constexpr std::uint64_t kDefaultLimit = 500;

// Gives a pointer into `params`, valid only while that object lives unchanged. A member that is
// present but null is found, so callers that treat null as absent must test for it.
const nlohmann::json* find(const nlohmann::json& params, const char* name) {
  if (!params.is_object()) return nullptr;
  const auto it = params.find(name);
  return it == params.end() ? nullptr : &*it;
}

// A member only the window's own tests send (repeated clicks, a drag held at its end, a key held
// down, the glyph report, the whole state report). Without the test switch it is ignored like
// any other member a method does not name, so a script's stray member never changes its call.
const nlohmann::json* find_test_member(const nlohmann::json& params, const char* name) {
  return test_hooks_switched_on() ? find(params, name) : nullptr;
}

// A member of another type gets the same message as a missing one. The text begins with the
// method's name, as in "ui.type: missing string parameter text".
std::expected<std::string, std::string> required_string(const ControlCall& call, const char* name) {
  const nlohmann::json* value = find(call.params, name);
  if (value == nullptr || !value->is_string())
    return std::unexpected(call.method + ": missing string parameter " + name);
  return value->get<std::string>();
}

// A value that is not a string counts as not given and raises no error.
std::optional<std::string> optional_string(const nlohmann::json& params, const char* name) {
  const nlohmann::json* value = find(params, name);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::expected<shell::PointerButton, std::string> read_mouse_button(const nlohmann::json& params,
                                                                   std::string_view method) {
  const auto name = optional_string(params, "button");
  // A missing button, or one that is not a string, means the primary one; only an unknown name is
  // refused.
  if (!name || *name == "primary" || *name == "left") return shell::PointerButton::Primary;
  if (*name == "secondary" || *name == "right") return shell::PointerButton::Secondary;
  if (*name == "middle") return shell::PointerButton::Middle;
  return std::unexpected(std::string(method) + ": unknown button " + debug_quoted(*name) +
                         " (primary, secondary, middle)");
}

std::expected<shell::Modifiers, std::string> read_modifiers(const nlohmann::json& params) {
  shell::Modifiers m;
  const nlohmann::json* list = find(params, "modifiers");
  // Anything but an array counts as no modifiers held.
  if (list == nullptr || !list->is_array()) return m;
  for (const auto& element : *list) {
    // An element that is not a string becomes the empty name, which matches nothing below and is
    // refused.
    const std::string name = element.is_string() ? element.get<std::string>() : std::string();
    if (name == "alt" || name == "option") {
      m.alt = true;
    } else if (name == "ctrl" || name == "control") {
      m.ctrl = true;
    } else if (name == "shift") {
      m.shift = true;
    } else if (name == "mac_cmd") {
      m.mac_cmd = true;
    } else if (name == "cmd" || name == "command") {
      // "cmd" and "command" set the command and ctrl flags together, while "mac_cmd" sets its own
      // flag alone.
      m.command = m.ctrl = true;
    } else {
      return std::unexpected("ui.key: unknown modifier " + debug_quoted(name) + " (command, shift, alt, ctrl)");
    }
  }
  return m;
}

std::expected<std::array<float, 2>, std::string> read_point(const nlohmann::json& params, const char* name) {
  const nlohmann::json* value = find(params, name);
  std::vector<double> numbers;
  if (value != nullptr && value->is_array()) {
    for (const auto& element : *value) {
      // Only numbers are collected, and the check below counts what was collected: [10, "20"]
      // leaves one number and is refused.
      if (element.is_number()) numbers.push_back(element.get<double>());
    }
  }
  if (numbers.size() != 2) return std::unexpected(std::string("ui.drag: ") + name + " must be [x, y] in points");
  return std::array<float, 2>{static_cast<float>(numbers[0]), static_cast<float>(numbers[1])};
}

std::expected<float, std::string> read_coordinate(const nlohmann::json& params, const char* name) {
  const nlohmann::json* value = find(params, name);
  // A missing or non-numeric member becomes NaN, so it ends in the same refusal as a coordinate
  // that is out of range.
  const double d = value != nullptr && value->is_number() ? value->get<double>() : NAN;
  // Checked in double first: a double beyond the float range has no float value (converting it
  // is undefined), and such a coordinate is refused like one that is not finite.
  const bool fits = std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max());
  const float f = fits ? static_cast<float>(d) : NAN;
  if (!std::isfinite(f))
    return std::unexpected(std::string("ui.move: ") + name + " must be a finite coordinate in points");
  return f;
}

// Where a move request sends the pointer down the window.
std::expected<float, std::string> read_move_y(const nlohmann::json& params) {
  return read_coordinate(params, "y");
}

// A non-negative integer literal, or nothing.
std::optional<std::uint64_t> unsigned_member(const nlohmann::json* value) {
  // The parser marks a literal as unsigned only when it has no minus sign, fraction or exponent,
  // so -1 and 5.0 both give nothing.
  if (value == nullptr || !value->is_number_unsigned()) return std::nullopt;
  return value->get<std::uint64_t>();
}

// Gives nothing for an unusable count as well as for a missing one, so the caller's default
// applies: a limit of -5 lists up to 500 widgets.
std::optional<std::uint64_t> read_count(const nlohmann::json& params, const char* name) {
  return unsigned_member(find(params, name));
}

ControlOutcome after_input(shell::Context& context, std::vector<shell::InputBatch> batches, nlohmann::json value) {
  // The size is read before the batches are moved away. The caller of this outcome needs it to
  // know when the last batch has been handled.
  const std::uint64_t count = batches.size();
  (void)context.synthetic_input()->queue_input_batches(std::move(batches));
  return AfterInput{std::move(value), count};
}

// Takes an id as a JSON number or as decimal text, since ui.click itself answers with the id as
// text.
std::expected<std::uint64_t, std::string> read_widget_id(const nlohmann::json& value) {
  const std::string error = "ui.click: id must be a widget id from ui.inspect";
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (!value.is_string()) return std::unexpected(error);
  std::string_view text = value.get_ref<const std::string&>();
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Only digits may remain after one optional plus sign: "+12" reads as 12, while "+", "-3" and "
  // 12" are refused.
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
    return std::unexpected(error);
  std::uint64_t id = 0;
  const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), id);
  // Digits alone do not make a valid id: a number above the 64-bit range is reported by from_chars
  // and refused here rather than cut short.
  if (code != std::errc() || end != text.data() + text.size()) return std::unexpected(error);
  return id;
}

// Of several widgets of one label, those inside a dialog: while a dialog is up, the window behind
// it cannot be used, so its widgets of the same name do not count. All of them when none is inside.
std::vector<std::uint64_t> inside_dialogs(const kit::AccessTree& tree, std::vector<std::uint64_t> found) {
  // Nodes list only their children, so the links are turned round once to let each widget be
  // followed upwards.
  std::map<std::uint64_t, std::uint64_t> parent;
  for (const auto& [key, node] : tree.nodes) {
    for (const std::uint64_t child : node.children) parent[child] = key;
  }
  // Climbs from the widget through its parents until a dialog or a node without a parent is met.
  // The widget's own role is not looked at, only those above it.
  const auto in_dialog = [&](std::uint64_t id) {
    // Bounded by the tree's size, so that a malformed cycle cannot hang the lookup.
    for (std::size_t steps = 0; steps <= tree.nodes.size(); ++steps) {
      const auto up = parent.find(id);
      if (up == parent.end()) return false;
      id = up->second;
      const auto node = tree.nodes.find(id);
      if (node != tree.nodes.end() && node->second.role == kit::Role::Dialog) return true;
    }
    return false;
  };
  std::vector<std::uint64_t> inside;
  std::ranges::copy_if(found, std::back_inserter(inside), in_dialog);
  // With two "OK" buttons, one in a dialog and one behind it, only the first is left. With neither
  // in a dialog both are returned, and the caller reports the label as ambiguous.
  return inside.empty() ? found : inside;
}

// The one enabled clickable widget whose label equals `label`, case ignored.
std::expected<std::uint64_t, std::string> find_clickable_by_label(const kit::AccessTree& tree,
                                                                  const std::string& label) {
  // Both sides are lowered with the same function, and the whole label must match: "save" finds
  // "Save" but not "Save as".
  const std::string wanted = lower_case(label);
  std::vector<std::uint64_t> found;
  for (const auto& [key, node] : tree.nodes) {
    // Disabled widgets are left out here, so a greyed widget with the same label does not make the
    // label ambiguous.
    if (node.clickable && !node.disabled && node.label && lower_case(*node.label) == wanted) found.push_back(key);
  }
  if (found.empty())
    return std::unexpected("ui.click: no enabled clickable widget labelled " + debug_quoted(label) +
                           " (try ui.inspect with query)");
  if (found.size() > 1) found = inside_dialogs(tree, std::move(found));
  // Several matches still left are an error and not a guess, because the first in the tree's order
  // may not be the one meant.
  if (found.size() > 1)
    return std::unexpected("ui.click: " + std::to_string(found.size()) + " widgets are labelled " +
                           debug_quoted(label) + "; click one by id");
  return found.front();
}

}  // namespace

// Finds the widget a click without coordinates is for. An id is preferred to a label, and an id
// that cannot be read is an error even when a label is given too.
std::expected<ClickTarget, std::string> resolve_click_target(const kit::AccessTree& tree,
                                                             const nlohmann::json& params) {
  std::uint64_t id = 0;
  if (const nlohmann::json* given = find(params, "id")) {
    auto read = read_widget_id(*given);
    if (!read) return std::unexpected(read.error());
    id = *read;
  } else if (auto label = optional_string(params, "label")) {
    auto found = find_clickable_by_label(tree, *label);
    if (!found) return std::unexpected(found.error());
    id = *found;
  } else {
    return std::unexpected(std::string("ui.click: pass id, label, or x and y"));
  }
  // An id may come from an earlier ui.inspect, and its widget may have gone since, so it is looked
  // up again in the current tree.
  const auto it = tree.nodes.find(id);
  if (it == tree.nodes.end())
    return std::unexpected("ui.click: no widget with id " + std::to_string(id) + " on screen (run ui.inspect again)");
  // Only a click by id can end here, as the label lookup has already passed over disabled widgets.
  if (it->second.disabled)
    return std::unexpected("ui.click: widget " + std::to_string(id) + " (" + it->second.label.value_or("unlabelled") +
                           ") is disabled");
  return ClickTarget{id, it->second.label};
}

namespace {

ControlOutcome click(const ControlCall& call, shell::Context& context, const kit::AccessTree& tree) {
  const nlohmann::json* x = find(call.params, "x");
  const nlohmann::json* y = find(call.params, "y");
  // Coordinates are used only when both are numbers, and then they win over an id or label. With
  // just one of them the call goes on to the widget lookup.
  if (x != nullptr && y != nullptr && x->is_number() && y->is_number()) {
    auto button = read_mouse_button(call.params, "ui.click");
    if (!button) return Failed{button.error()};
    const double px = x->get<double>();
    const double py = y->get<double>();
    // `count` quick clicks in a row make a double or triple click.
    const std::uint64_t count =
        std::clamp<std::uint64_t>(unsigned_member(find_test_member(call.params, "count")).value_or(1), 1, 5);
    std::vector<shell::InputBatch> batches;
    // The clicks go into one list and are queued together, so the answer waits for the last of
    // them. A count of 0 is raised to 1 and one of 9 lowered to 5.
    for (std::uint64_t i = 0; i < count; ++i) {
      auto one = shell::click_batches(static_cast<float>(px), static_cast<float>(py), *button);
      batches.insert(batches.end(), std::make_move_iterator(one.begin()), std::make_move_iterator(one.end()));
    }
    return after_input(context, std::move(batches), {{"clicked", {px, py}}});
  }
  auto target = resolve_click_target(tree, call.params);
  if (!target) return Failed{target.error()};
  // The id is sent as text: a client that keeps JSON numbers as doubles would lose digits of an id
  // above 2^53.
  return after_input(context, shell::access_click_batches(target->id),
                     {{"clicked", std::to_string(target->id)},
                      {"label", target->label ? nlohmann::json(*target->label) : nlohmann::json(nullptr)}});
}

ControlOutcome drag(const ControlCall& call, shell::Context& context) {
  auto from = read_point(call.params, "from");
  if (!from) return Failed{from.error()};
  auto to = read_point(call.params, "to");
  if (!to) return Failed{to.error()};
  // Eight steps by default; a request for 0 becomes 1 and one for 1000 becomes 200, which bounds
  // how much input a single call can queue.
  const std::uint64_t steps = std::clamp<std::uint64_t>(read_count(call.params, "steps").value_or(8), 1, 200);
  auto modifiers = read_modifiers(call.params);
  if (!modifiers) return Failed{modifiers.error()};
  auto button = read_mouse_button(call.params, "ui.drag");
  if (!button) return Failed{button.error()};
  const nlohmann::json* release = find_test_member(call.params, "release");
  if (release != nullptr && !release->is_boolean()) return Failed{"ui.drag: release must be true or false"};
  // Without the test switch `release` is null whatever the call holds, so an ordinary drag ends by
  // letting the button go.
  const bool let_go = release == nullptr || release->get<bool>();
  nlohmann::json value = {{"dragged",
                           {{static_cast<double>((*from)[0]), static_cast<double>((*from)[1])},
                            {static_cast<double>((*to)[0]), static_cast<double>((*to)[1])}}}};
  // A drag held at its end says so; an ordinary drag answers only where it went.
  if (!let_go) value["released"] = false;
  return after_input(context, shell::drag_batches(*from, *to, static_cast<int>(steps), *button, *modifiers, let_go),
                     std::move(value));
}

ControlOutcome key(const ControlCall& call, shell::Context& context) {
  auto name = required_string(call, "key");
  if (!name) return Failed{name.error()};
  // The name is resolved before any input is made, so an unknown key is reported and nothing is
  // pressed.
  const auto code = shell::key_from_name(*name);
  if (!code)
    return Failed{"ui.key: unknown key " + debug_quoted(*name) +
                  " (use the toolkit's key names, such as A, Enter, Escape, ArrowDown, F5, …)"};
  auto modifiers = read_modifiers(call.params);
  if (!modifiers) return Failed{modifiers.error()};
  // "press" holds the key down across the calls that follow until a "release"; a tap by default.
  const nlohmann::json* asked = find_test_member(call.params, "action");
  // An action that is not a string counts as absent and gives a tap, while an unknown string is
  // refused below.
  const std::optional<std::string> action =
      asked != nullptr && asked->is_string() ? std::optional(asked->get<std::string>()) : std::nullopt;
  shell::KeyStroke stroke = shell::KeyStroke::Tap;
  // Nothing here remembers which keys are held, so a "press" must be followed by a "release" call
  // for the same key.
  if (action == "press") {
    stroke = shell::KeyStroke::Press;
  } else if (action == "release") {
    stroke = shell::KeyStroke::Release;
  } else if (action && *action != "tap") {
    return Failed{"ui.key: unknown action " + debug_quoted(*action) + " (tap, press, release)"};
  }
  return after_input(context, shell::key_batches(*code, *modifiers, stroke), {{"key", *name}});
}

ControlOutcome screenshot(const ControlCall& call, shell::Context& context) {
  const nlohmann::json* region = find(call.params, "region");
  // The picture is of a frame still to be drawn, so one is asked for in case the window is idle.
  context.request_repaint();
  // No region, or a null one, means the whole window.
  if (region == nullptr || region->is_null()) return Screenshot{};
  std::vector<double> numbers;
  if (region->is_array()) {
    for (const auto& element : *region) {
      if (element.is_number()) numbers.push_back(element.get<double>());
    }
  }
  // Compared as the 32-bit values the region is kept in.
  std::array<float, 4> r{};
  if (numbers.size() == 4) {
    for (std::size_t i = 0; i < 4; ++i) r[i] = static_cast<float>(numbers[i]);
  }
  // The corners must be in order and enclose an area, so [10, 10, 10, 50] is refused. Edges at 100
  // and 100.000001 are refused too, because both become the same 32-bit value.
  if (numbers.size() != 4 || !(r[2] > r[0]) || !(r[3] > r[1]))
    return Failed{"region must be [x0, y0, x1, y1] in points"};
  return Screenshot{shell::PointRegion{r[0], r[1], r[2], r[3]}};
}

template <typename T>
ControlOutcome reply(std::expected<T, std::string> outcome, nlohmann::json value) {
  // Any value inside a successful outcome is dropped; the caller has built the answer beforehand,
  // and it is used only when the action worked.
  if (!outcome) return Failed{outcome.error()};
  return Reply{std::move(value)};
}

}  // namespace

bool test_hooks_switched_on() {
  const char* text = std::getenv("QUIRELET_TEST_HOOKS");
  // Only the exact text "1" counts; "true" or "yes" leaves the test members ignored. The
  // environment is read on each call and nothing is cached.
  return text != nullptr && std::string_view(text) == "1";
}

// Puts text in double quotes with control characters escaped, so that a label or key from a caller
// shows its exact characters in an error message.
std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        // The cast matters where char is signed: bytes of 0x80 and above would be negative, pass
        // for control characters and break up UTF-8 text. They are copied unchanged instead.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          char escaped[12];
          std::snprintf(escaped, sizeof escaped, "\\u{%x}", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += escaped;
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
  return out;
}

// Lists the widgets that match both filters, ignoring case. The role must match whole, while the
// query may be found anywhere in a widget's texts; a filter not given lets every widget through.
nlohmann::json inspect_widgets(const kit::AccessTree& tree, const std::optional<std::string>& query,
                               const std::optional<std::string>& role, std::uint64_t limit) {
  const std::optional<std::string> wanted_query = query ? std::optional(lower_case(*query)) : std::nullopt;
  const std::optional<std::string> wanted_role = role ? std::optional(lower_case(*role)) : std::nullopt;
  nlohmann::json kept = nlohmann::json::array();
  std::uint64_t count = 0;
  for (nlohmann::json& entry : kit::widget_entries(tree)) {
    if (wanted_role && lower_case(entry["role"].get<std::string>()) != *wanted_role) continue;
    if (wanted_query) {
      // Label, value and description are joined by spaces and searched as one text, so a query can
      // match in whichever of them holds it.
      const std::string text = entry.value("label", std::string()) + " " + entry.value("value", std::string()) + " " +
                               entry.value("description", std::string());
      if (lower_case(text).find(*wanted_query) == std::string::npos) continue;
    }
    // Matches are counted even after the list is full: 600 matches with a limit of 500 give 500
    // widgets, a count of 600 and truncated set. A limit of 0 just counts.
    ++count;
    if (kept.size() < limit) kept.push_back(std::move(entry));
  }
  const bool truncated = count > kept.size();
  return nlohmann::json{{"widgets", std::move(kept)}, {"count", count}, {"truncated", truncated}};
}

namespace {

// The characters the frame's texts name that the interface font lacks, and how many glyphs it
// drew as a missing one's mark, for tests that read text in every language.
nlohmann::json glyph_report(const kit::AccessTree& tree, const shell::MissingGlyphs& drawn) {
  nlohmann::json characters = nlohmann::json::array();
  const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  // With no font loaded there is nothing to compare against, and the list of missing characters
  // stays empty.
  if (atlas != nullptr && !atlas->Fonts.empty()) {
    for (const char32_t c : kit::glyphs_missing_from(tree, *atlas->Fonts[0])) {
      // Holds the longest name, such as U+10FFFF, with its closing zero.
      char name[12];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
      characters.push_back(name);
    }
  }
  return {{"missing_drawn", drawn.drawn},
          {"fonts_without_mark", drawn.fonts_without_mark},
          {"missing_characters", std::move(characters)}};
}

// The members of the state report a driving script reads. The window's own tests also read each
// area's own state beside them: they start the window with QUIRELET_STATE_DETAILS=1, or ask with
// "details": true, and get the whole report.
constexpr std::string_view kReportMembers[] = {"documents",   "active",       "quick_tool", "home",
                                               "mode",        "default_mode", "left_panel", "right_panel",
                                               "dialog",      "palette_open", "theme",      "theme_preference",
                                               "language",    "notice",       "progress",   "password_prompt",
                                               "close_prompt"};
// The lists below name what is kept inside nested parts of the report. A member added to those
// parts reaches scripts only when it is named here as well.
constexpr std::string_view kActiveMembers[] = {"doc",
                                               "page",
                                               "zoom_percent",
                                               "fit",
                                               "layout",
                                               "organize",
                                               "grid_zoom",
                                               "selected_pages",
                                               "auto_scrolling",
                                               "raster_memory",
                                               "viewport",
                                               "find_open",
                                               "page_errors",
                                               "pages_on_screen",
                                               "selected_comment",
                                               "comment_composer_open"};
constexpr std::string_view kDocumentMembers[] = {"tab", "doc", "name", "path", "pages", "dirty", "active"};
constexpr std::string_view kProgressMembers[] = {"label", "fraction"};

// Copies the named members into a new object. A name the object lacks is left out and not set to
// null, so a script must allow for its absence.
nlohmann::json members_of(const nlohmann::json& object, std::span<const std::string_view> names) {
  nlohmann::json kept = nlohmann::json::object();
  for (const std::string_view name : names) {
    if (const auto it = object.find(name); it != object.end()) kept[std::string(name)] = *it;
  }
  return kept;
}

nlohmann::json script_state_report(const nlohmann::json& whole) {
  // The top level is cut first; the nested parts are then cut inside the copy, so the whole report
  // passed in is not changed.
  nlohmann::json report = members_of(whole, kReportMembers);
  if (const auto active = report.find("active"); active != report.end() && active->is_object()) {
    *active = members_of(*active, kActiveMembers);
  }
  if (const auto documents = report.find("documents"); documents != report.end() && documents->is_array()) {
    // Each entry is replaced by its reduced copy in place, so the documents keep their number and
    // order.
    for (nlohmann::json& entry : *documents) entry = members_of(entry, kDocumentMembers);
  }
  if (const auto progress = report.find("progress"); progress != report.end() && progress->is_object()) {
    *progress = members_of(*progress, kProgressMembers);
  }
  return report;
}

bool state_details_asked(const nlohmann::json& params) {
  // Read once, at the first call, and kept for the rest of the run: changing the variable later
  // has no effect.
  static const bool started_with_details = [] {
    const char* value = std::getenv("QUIRELET_STATE_DETAILS");
    return value != nullptr && std::string_view(value) == "1";
  }();
  const nlohmann::json* asked = find_test_member(params, "details");
  // Only the JSON value true counts; 1 or "true" does not. The member needs the test switch,
  // whereas the environment variable works without it.
  return started_with_details || (asked != nullptr && *asked == true);
}

}  // namespace

// Runs one call within the current frame. Methods that send input return before the window has
// handled it, so their effect shows only in a later state or tree.
ControlOutcome UiAutomation::handle(const ControlCall& call, shell::Context& context) {
  const std::string& method = call.method;
  const nlohmann::json& params = call.params;
  if (method == "ui.state") {
    nlohmann::json report = target_.state_report();
    // The whole report is made in either case, and the details test only decides whether it is cut
    // down.
    return Reply{state_details_asked(params) ? std::move(report) : script_state_report(report)};
  }
  if (method == "ui.inspect") {
    nlohmann::json answer =
        inspect_widgets(*registry_.latest(), optional_string(params, "query"), optional_string(params, "role"),
                        read_count(params, "limit").value_or(kDefaultLimit));
    // Only on request ("glyphs": true), for the window's own tests of text in every language.
    if (const nlohmann::json* glyphs = find_test_member(params, "glyphs"); glyphs != nullptr && *glyphs == true) {
      answer["glyphs"] = glyph_report(*registry_.latest(), context.missing_glyphs());
    }
    return Reply{std::move(answer)};
  }
  // The label or id is resolved now, against the tree as it stands, while the click itself is
  // handled on later frames.
  if (method == "ui.click") return click(call, context, *registry_.latest());
  if (method == "ui.move") {
    auto x = read_coordinate(params, "x");
    if (!x) return Failed{x.error()};
    auto y = read_move_y(params);
    if (!y) return Failed{y.error()};
    return after_input(context, shell::move_batches(*x, *y),
                       {{"moved", {static_cast<double>(*x), static_cast<double>(*y)}}});
  }
  if (method == "ui.drag") return drag(call, context);
  if (method == "ui.type") {
    auto text = required_string(call, "text");
    if (!text) return Failed{text.error()};
    return after_input(context, shell::type_batches(*text), {{"typed", true}});
  }
  if (method == "ui.key") return key(call, context);
  if (method == "ui.command") {
    auto id = required_string(call, "id");
    if (!id) return Failed{id.error()};
    // The answer names the command by the id that was asked for, and it is sent only if the target
    // reports success.
    return reply(target_.run_control_command(*id), {{"ran", *id}});
  }
  if (method == "ui.commands") return Reply{{{"commands", target_.command_rows()}}};
  if (method == "ui.set") {
    const nlohmann::json* value = find(params, "value");
    // The value is checked before the key, so a call lacking both is told about the value. A null
    // value is present and passes.
    if (value == nullptr) return Failed{"ui.set: missing parameter value"};
    auto key_name = required_string(call, "key");
    if (!key_name) return Failed{key_name.error()};
    // The target takes text, so other types are written as JSON: true becomes "true" and 12
    // becomes "12", while a string goes without quotes.
    const std::string text = value->is_string() ? value->get<std::string>() : value->dump();
    return reply(target_.set_option(*key_name, text), {{"set", *key_name}, {"value", text}});
  }
  if (method == "ui.open") {
    auto path = required_string(call, "path");
    if (!path) return Failed{path.error()};
    auto opened = target_.open_path(*path);
    if (!opened) return Failed{opened.error()};
    // A successful open may still be waiting for a password; the target's result says so, and the
    // script gets it as password_prompt.
    return Reply{{{"opened", *path}, {"password_prompt", *opened}}};
  }
  if (method == "ui.screenshot") return screenshot(call, context);
  // Reached only when no name above matched. That includes the empty name, which is what a request
  // without a method string arrives with.
  return Failed{"unknown method " + debug_quoted(method) +
                " (ui.state, ui.inspect, ui.click, ui.move, ui.drag, ui.type, ui.key, ui.command, ui.commands, "
                "ui.set, ui.open, ui.screenshot)"};
}

}  // namespace quirelet::ui::control
