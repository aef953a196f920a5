/*
 * Plays a JSON array of steps against a running window, at most one step per frame. Loading checks
 * only the outer shape of the script; after that, advance() is meant to be called every frame with
 * the current widget tree. It first settles an outstanding screenshot or control reply, then waits
 * for queued input to be consumed, and only then hands the next step to start(). start() turns the
 * step into input batches, a file, a request or a wait, and records what advance() must wait for.
 * A step that returns an error is logged and passed over, so the rest of the script still runs.
 */
#include "script_player.hpp"

#include <fstream>
#include <iterator>

#include "quirelet/base/log.hpp"
#include "quirelet/ui/kit/tree_json.hpp"
#include "quirelet/ui/shell/key_names.hpp"
#include "quirelet/ui/shell/synthetic_input.hpp"

namespace quirelet::ui::kit {
namespace {

constexpr std::string_view kTarget = "Quirelet_ui::script";

// Accepts exactly two numbers, whole or fractional, such as [10, 20.5]. The what argument goes
// into the message so that a drag can say which of its points was malformed.
std::expected<std::array<float, 2>, std::string> point(const nlohmann::json& value, std::string_view what) {
  if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
    return std::unexpected(std::string(what) + " must be [x, y] in points");
  }
  return std::array<float, 2>{value[0].get<float>(), value[1].get<float>()};
}

// No "modifiers" member means none are held. An entry that isn't a string becomes empty text and
// is rejected as unknown. "cmd" sets both command and ctrl, while "mac_cmd" sets just its own
// flag.
std::expected<shell::Modifiers, std::string> modifiers(const nlohmann::json& step) {
  shell::Modifiers m;
  if (!step.contains("modifiers")) return m;
  for (const auto& name : step["modifiers"]) {
    const std::string text = name.is_string() ? name.get<std::string>() : std::string();
    if (text == "alt" || text == "option")
      m.alt = true;
    else if (text == "ctrl" || text == "control")
      m.ctrl = true;
    else if (text == "shift")
      m.shift = true;
    else if (text == "mac_cmd")
      m.mac_cmd = true;
    else if (text == "cmd" || text == "command")
      m.command = m.ctrl = true;
    else
      return std::unexpected("unknown modifier \"" + text + "\"");
  }
  return m;
}

// A missing or non-string button falls back to primary, but a misspelled name is an error, so a
// typo doesn't turn into a left click.
std::expected<shell::PointerButton, std::string> button(const nlohmann::json& step) {
  if (!step.contains("button") || !step["button"].is_string()) return shell::PointerButton::Primary;
  const std::string name = step["button"].get<std::string>();
  if (name == "primary" || name == "left") return shell::PointerButton::Primary;
  if (name == "secondary" || name == "right") return shell::PointerButton::Secondary;
  if (name == "middle") return shell::PointerButton::Middle;
  return std::unexpected("unknown button \"" + name + "\"");
}

// Changes A to Z only and leaves other bytes alone, so UTF-8 text stays intact. Accented letters
// therefore still have to match in case.
std::string lower_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Matches the whole label, ignoring ASCII case: "ok" finds "OK" but not "OK now". Disabled and
// non-clickable widgets are ignored, and exactly one match is required, so two buttons labelled
// "Add" give an error instead of an arbitrary pick.
std::expected<std::uint64_t, std::string> node_by_label(const AccessTree& tree, const std::string& label) {
  const std::string wanted = lower_ascii(label);
  std::vector<std::uint64_t> found;
  for (const auto& [id, node] : tree.nodes) {
    if (node.clickable && !node.disabled && node.label && lower_ascii(*node.label) == wanted) found.push_back(id);
  }
  if (found.empty()) return std::unexpected("no enabled clickable widget labelled \"" + label + "\"");
  if (found.size() > 1)
    return std::unexpected(std::to_string(found.size()) + " widgets are labelled \"" + label + "\"");
  return found.front();
}

// The centre of the one widget with that label (clickable ones first).
std::expected<std::array<float, 2>, std::string> centre_of(const AccessTree& tree, const std::string& label) {
  auto id = node_by_label(tree, label);
  // Points into the tree, so it is valid only while the tree is. at() can't miss here, because the
  // id came from this same tree.
  const AccessNode* found = id ? &tree.nodes.at(*id) : nullptr;
  // Falls back to any widget with the label, including disabled ones and plain text, so a script
  // can aim the pointer at things that take no click.
  if (found == nullptr) {
    for (const auto& [key, node] : tree.nodes) {
      if (node.label && lower_ascii(*node.label) == lower_ascii(label)) found = &node;
    }
  }
  if (found == nullptr || !found->bounds)
    return std::unexpected("no widget labelled \"" + label + "\" with a rectangle");
  // The midpoint of the rectangle: x from 100 to 180 and y from 20 to 44 give (140, 32).
  const Bounds& b = *found->bounds;
  return std::array<float, 2>{static_cast<float>((b.x0 + b.x1) / 2), static_cast<float>((b.y0 + b.y1) / 2)};
}

}  // namespace

std::expected<ScriptPlayer, std::string> ScriptPlayer::load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::unexpected(file.string() + ": cannot be read");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // With exceptions turned off, malformed text parses to a discarded value. That is not an array,
  // so from_json() rejects it with its ordinary message.
  return from_json(nlohmann::json::parse(text, nullptr, false));
}

// Checks the shape only. Step names and their values are examined when each step starts, so a
// misspelled step shows up in the log during the run, not here.
std::expected<ScriptPlayer, std::string> ScriptPlayer::from_json(nlohmann::json steps) {
  if (!steps.is_array()) return std::unexpected(std::string("a script is a JSON array of steps"));
  for (const auto& step : steps) {
    if (!step.is_object() || step.size() == 0) return std::unexpected(std::string("every step is a JSON object"));
  }
  return ScriptPlayer(std::move(steps));
}

void ScriptPlayer::advance(shell::Context& context, const AccessTree& tree) {
  if (awaiting_screenshot_) {
    for (const auto& [number, image] : context.screenshots()) {
      // Frames may carry other pictures; the number ties the image to the request that start()
      // made last.
      if (number != screenshot_number_) continue;
      auto picture = screenshot_region_ ? crop_to_region(image, *screenshot_region_, context.pixels_per_point())
                                        : std::expected<shell::Image, std::string>(image);
      auto png = picture ? shell::encode_png(*picture) : std::unexpected(picture.error());
      // A failed crop or encoding is logged and the wait still ends, so the script goes on without
      // the picture.
      if (png) {
        std::ofstream(*awaiting_screenshot_, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
      } else {
        base::log(base::LogLevel::Error, kTarget, "screenshot " + *awaiting_screenshot_ + ": " + png.error());
      }
      awaiting_screenshot_.reset();
    }
    // Asks for another frame before leaving, because the picture can only be picked up by a later
    // call.
    if (awaiting_screenshot_) {
      context.request_repaint();
      return;
    }
  }
  if (awaiting_reply_) {
    // Polls with a zero timeout instead of blocking. In the gallery the call is answered later in
    // the same update() that runs this, so a blocking wait would never end.
    if (awaiting_reply_->first.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      context.request_repaint();
      return;
    }
    // A future's value can be taken only once, which is why awaiting_reply_ is cleared below. The
    // file holds either a "result" or an "error" member, so a refused call is recorded too.
    const control::ControlReply reply = awaiting_reply_->first.get();
    const nlohmann::json written =
        reply ? nlohmann::json{{"result", *reply}} : nlohmann::json{{"error", reply.error()}};
    // The temporary stream closes at the end of this statement, so the file is complete before
    // another step starts.
    std::ofstream(awaiting_reply_->second) << written.dump();
    awaiting_reply_.reset();
  }
  // One step per frame at most, and only once the input of the step before has been handled.
  if (next_ >= steps_.size()) return;
  // Both conditions must hold: the queued batches were fed, and enough frames have passed to show
  // their effect.
  if (context.synthetic_input()->fed() < input_target_ || context.frame_number() < wait_until_frame_) {
    context.request_repaint();
    return;
  }
  const nlohmann::json& step = steps_[next_];
  // Moves on before the step runs, so a failing step isn't retried forever. It also makes the
  // number in the log count from 1.
  ++next_;
  if (auto started = start(step, context, tree); !started) {
    base::log(base::LogLevel::Error, kTarget,
              "step " + std::to_string(next_) + " " + step.dump() + ": " + started.error());
  }
  context.request_repaint();
}

std::expected<void, std::string> ScriptPlayer::start(const nlohmann::json& step, shell::Context& context,
                                                     const AccessTree& tree) {
  shell::SyntheticInput& input = *context.synthetic_input();
  auto queue = [&](std::vector<shell::InputBatch> batches) {
    // Both marks are set before the move empties batches. With 7 batches fed, 3 new ones and frame
    // 40, the next step waits for 10 fed batches and for frame 45.
    input_target_ = input.fed() + batches.size();
    // The frame after the last batch has drawn its result.
    wait_until_frame_ = context.frame_number() + batches.size() + 2;
    (void)input.queue_input_batches(std::move(batches));
  };
  // A step's name is its one member that is not an option of another step.
  std::string name;
  // Skipping the option members lets {"click": [5, 5], "button": "right"} resolve to "click". A
  // step made up of options alone ends with an empty name and is refused.
  for (const auto& [key, member] : step.items()) {
    if (key != "region" && key != "modifiers" && key != "button" && key != "params" && key != "reply") name = key;
  }
  if (name.empty()) return std::unexpected(std::string("the step names no action"));
  // The name came from this object's own members, so the lookup on a const object is sure to find
  // it.
  const nlohmann::json& value = step[name];
  if (name == "move" || name == "click") {
    auto at = point(value, name);
    if (!at) return std::unexpected(at.error());
    if (name == "move") {
      queue(shell::move_batches((*at)[0], (*at)[1]));
      return {};
    }
    auto b = button(step);
    if (!b) return std::unexpected(b.error());
    queue(shell::click_batches((*at)[0], (*at)[1], *b));
    return {};
  }
  // Sends a pointer click to the widget's centre, whereas click_label and click_id address the
  // widget by id and need no rectangle.
  if (name == "click_center") {
    if (!value.is_string()) return std::unexpected(std::string("click_center takes a label"));
    auto at = centre_of(tree, value.get<std::string>());
    if (!at) return std::unexpected(at.error());
    auto b = button(step);
    if (!b) return std::unexpected(b.error());
    queue(shell::click_batches((*at)[0], (*at)[1], *b));
    return {};
  }
  if (name == "click_label" || name == "click_id") {
    std::uint64_t id = 0;
    if (name == "click_label") {
      if (!value.is_string()) return std::unexpected(std::string("click_label takes a text"));
      auto found = node_by_label(tree, value.get<std::string>());
      if (!found) return std::unexpected(found.error());
      id = *found;
    } else {
      // Dumping a number gives its digits, so 42 and "42" name the same widget.
      const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
      id = std::stoull(text);
      const auto it = tree.nodes.find(id);
      if (it == tree.nodes.end()) return std::unexpected("no widget with id " + text + " on screen");
      // A click by label already skips disabled widgets; a click by id needs this check of its
      // own.
      if (it->second.disabled) return std::unexpected("widget " + text + " is disabled");
    }
    queue(shell::access_click_batches(id));
    return {};
  }
  if (name == "key") {
    const auto key = value.is_string() ? shell::key_from_name(value.get<std::string>()) : std::nullopt;
    if (!key) return std::unexpected("unknown key " + value.dump());
    auto m = modifiers(step);
    if (!m) return std::unexpected(m.error());
    queue(shell::key_batches(*key, *m));
    return {};
  }
  if (name == "type") {
    if (!value.is_string()) return std::unexpected(std::string("type takes a text"));
    queue(shell::type_batches(value.get<std::string>()));
    return {};
  }
  if (name == "drag") {
    // from_label takes precedence over from when both are given. The modifiers, button and steps
    // of a drag are read from inside its own object, not from beside it as in a click or key step.
    auto from = value.contains("from_label") ? centre_of(tree, value.value("from_label", std::string()))
                                             : point(value.value("from", nlohmann::json()), "from");
    if (!from) return std::unexpected(from.error());
    auto to = point(value.value("to", nlohmann::json()), "to");
    // "by" replaces "to", whose error is checked only afterwards, so a drag may leave "to" out.
    // From (100, 50), a "by" of [30, -10] ends at (130, 40).
    if (value.contains("by")) {
      auto by = point(value["by"], "by");
      if (!by) return std::unexpected(by.error());
      to = std::array<float, 2>{(*from)[0] + (*by)[0], (*from)[1] + (*by)[1]};
    }
    if (!to) return std::unexpected(to.error());
    // Defaults to 10 and is kept within 1 to 200: 0 becomes 1, and 500 becomes 200.
    const int steps = std::clamp(value.value("steps", 10), 1, 200);
    auto m = modifiers(value);
    if (!m) return std::unexpected(m.error());
    auto b = button(value);
    if (!b) return std::unexpected(b.error());
    queue(shell::drag_batches(*from, *to, steps, *b, *m));
    return {};
  }
  if (name == "frames") {
    // At frame 40 a value of 5 holds the next step until frame 45. Negative values count as 0,
    // which adds no wait.
    wait_until_frame_ = context.frame_number() + std::max<std::int64_t>(0, value.get<std::int64_t>());
    return {};
  }
  if (name == "inspect") {
    // Writes the tree that advance() was given, so the step needs no later frame to finish.
    nlohmann::json entries = widget_entries(tree);
    std::ofstream(value.get<std::string>()) << nlohmann::json{
        {"widgets", entries},
        {"pixels_per_point", context.pixels_per_point()},
        {"size", context.inner_size()}}.dump(1);
    return {};
  }
  if (name == "screenshot") {
    awaiting_screenshot_ = value.get<std::string>();
    // Clears the region of an earlier screenshot, which would otherwise crop this one too.
    screenshot_region_.reset();
    if (step.contains("region")) {
      const auto& r = step["region"];
      if (!r.is_array() || r.size() != 4) return std::unexpected(std::string("region must be [l, t, r, b]"));
      screenshot_region_ =
          std::array<double, 4>{r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()};
    }
    // Incrementing first makes the stored number equal the requested one, which advance() compares
    // against.
    context.request_screenshot(++screenshot_number_);
    return {};
  }
  if (name == "call") {
    if (!calls_) return std::unexpected(std::string("this window has no control channel"));
    if (!value.is_string() || !step.contains("reply"))
      return std::unexpected(std::string("call needs a method and a reply file"));
    // Params default to an empty object. The reply path is kept beside the future, and advance()
    // writes the file once the answer is ready, holding back later steps until then.
    awaiting_reply_.emplace(
        control::forward_control_call(calls_, value.get<std::string>(), step.value("params", nlohmann::json::object())),
        step["reply"].get<std::string>());
    return {};
  }
  if (name == "close") {
    context.close();
    return {};
  }
  return std::unexpected("unknown step \"" + name + "\"");
}

}  // namespace quirelet::ui::kit
