// A window of every kit widget, for the window tests: they drive it with a script of synthetic
// input (QUIRELET_UI_SCRIPT) and read back the widget tree and pictures it writes, or through
// the control channel, the same server the Vellumor window runs.
//   ui_gallery [--control FILE] [persistence folder]
#include <imgui.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "quirelet/base/log.hpp"
#include "quirelet/ui/control/control_bridge.hpp"
#include "quirelet/ui/control/control_server.hpp"
#include "quirelet/ui/control/ui_automation.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/icon_button.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/shell/shell.hpp"
#include "quirelet/ui/shell/synthetic_input.hpp"
#include "script_player.hpp"

namespace {

using namespace quirelet::ui;

// One object serves as both the application and the automation target, so remote commands and
// drawn widgets act on the same fields. The widget registry ties its parts together: the kit draws
// through it, the script looks up labels in its latest tree, and the automation is built on it.
class Gallery : public shell::Application, public control::AutomationTarget {
 public:
  Gallery(shell::CreationContext& context, const std::optional<std::string>& control_file)
      : calls_(std::make_shared<control::ControlCalls>(context.handle)), bridge_(calls_) {
    // The server gets its own call queue instead of sharing the script's. The two are answered
    // differently: a script's "ui.echo" goes to handle() below, while a call arriving through the
    // control file goes to automation_.
    if (control_file) {
      auto server_calls = std::make_shared<control::ControlCalls>(context.handle);
      auto server = control::start_control_server(server_calls);
      // Folds two failures into one result, so a server that didn't start and a control file that
      // couldn't be written are reported by the same branch. server_ is filled only when both
      // succeed; otherwise update() skips it and the window still runs.
      auto written = server ? control::write_control_file(*control_file, *server)
                            : std::expected<void, std::string>(std::unexpected(server.error()));
      if (written) {
        server_.emplace(server_calls);
      } else {
        std::fprintf(stderr, "--control %s: %s\n", control_file->c_str(), written.error().c_str());
      }
    }
    // Storage may be null, and the key may be missing on a first run; count_ then keeps its 0.
    // Text that isn't a number also reads as 0 through atoi.
    if (context.storage != nullptr) {
      if (auto saved = context.storage->get_string("gallery.count")) count_ = std::atoi(saved->c_str());
    }
    // An empty variable counts as unset. A script that fails to load is reported on stderr and the
    // window opens without one.
    if (const char* script = std::getenv("QUIRELET_UI_SCRIPT"); script != nullptr && *script != '\0') {
      if (auto player = kit::ScriptPlayer::load(script)) {
        script_.emplace(std::move(*player));
        // Script "call" steps need this queue; without it they fail with "this window has no
        // control channel". It is the queue bridge_ reads, so such calls end up in handle().
        script_->set_control_calls(calls_);
      } else {
        std::fprintf(stderr, "script: %s\n", player.error().c_str());
      }
    }
  }

  void update(shell::Context& context) override {
    // The script goes ahead of both inboxes and must return promptly: a script waiting for a reply
    // depends on the bridge call just below to produce it.
    if (script_) script_->advance(context, *registry_.latest());
    bridge_.run_control_calls(context,
                              [](const control::ControlCall& call, shell::Context& frame) -> control::ControlOutcome {
                                return handle(call, frame);
                              });
    if (server_) {
      server_->run_control_calls(context, [this](const control::ControlCall& call, shell::Context& frame) {
        return automation_.handle(call, frame);
      });
    }
  }

  nlohmann::json state_report() override {
    // "dialog" is null while the dialog is closed, not absent. After two clicks on Count with the
    // dialog open, the report has count 2, dialog "dialog", an empty name and closed_by "nothing".
    return {{"count", count_},
            {"dialog", dialog_ ? nlohmann::json("dialog") : nlohmann::json(nullptr)},
            {"name", name_},
            {"closed_by", closed_by_}};
  }
  // The id here has to match the one run_control_command() accepts, since the two are separate
  // literals.
  nlohmann::json command_rows() override {
    return nlohmann::json::array({{{"enabled", true},
                                   {"id", "gallery.reset"},
                                   {"label", "Reset count"},
                                   {"menu", "Gallery"},
                                   {"shortcut", nullptr}}});
  }
  std::expected<void, std::string> run_control_command(const std::string& id) override {
    if (id != "gallery.reset")
      return std::unexpected("unknown command " + control::debug_quoted(id) + " (see ui.commands)");
    count_ = 0;
    return {};
  }
  std::expected<void, std::string> set_option(const std::string& key, const std::string& value) override {
    // The key must match exactly; an unknown one is an error and leaves name_ as it was.
    if (key != "name") return std::unexpected("unknown option " + key);
    name_ = value;
    return {};
  }
  std::expected<bool, std::string> open_path(const std::string& path) override {
    // Always refuses, which gives callers a predictable failure that names the path they sent.
    return std::unexpected("couldn't open " + path);
  }

  // A handler of three methods, enough to exercise the bridge's ways of answering.
  static control::ControlOutcome handle(const control::ControlCall& call, shell::Context& frame) {
    if (call.method == "ui.screenshot") {
      control::Screenshot shot;
      // The null default lets a missing region and one of the wrong shape take the same path:
      // shot.region is left unset by this code. Four numbers are taken in the order they were
      // sent.
      if (const auto& r = call.params.value("region", nlohmann::json()); r.is_array() && r.size() == 4) {
        shot.region =
            shell::PointRegion{r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()};
      }
      return shot;
    }
    if (call.method == "ui.click") {
      const float x = call.params.value("x", 0.0f);
      const float y = call.params.value("y", 0.0f);
      auto batches = shell::click_batches(x, y, shell::PointerButton::Primary);
      // The count has to be read before the move on the next line, because a moved-from vector's
      // size can't be relied on.
      const std::uint64_t count = batches.size();
      (void)frame.synthetic_input()->queue_input_batches(std::move(batches));
      // Pairs the answer with the number of batches it depends on. For x 10 and y 20 the result is
      // {"clicked": [10.0, 20.0]}.
      return control::AfterInput{{{"clicked", {x, y}}}, count};
    }
    if (call.method == "ui.echo") return control::Reply{call.params};
    if (call.method == "ui.stall") {
      // Claims more input than it queued, as if the window had stopped drawing it.
      (void)frame.synthetic_input()->queue_input_batches(shell::move_batches(5, 5));
      return control::AfterInput{{{"never", true}}, 1000};
    }
    return control::Failed{"unknown method " + call.method};
  }

  // Must use the same key as the constructor. The count is written as decimal text, which atoi
  // there turns back into the same number.
  void save(shell::Storage& storage) override { storage.set_string("gallery.count", std::to_string(count_)); }

  void layout(shell::Context& context) override {
    // Everything drawn below belongs between this call and end_frame(), so an early return in this
    // method would leave the frame open.
    ui_.begin_frame(context, "Gallery");
    kit::Panels panels(ui_);
    {
      // The scope objects in this method are named so that they live to the closing brace; an
      // unnamed temporary would be destroyed before the label was drawn.
      const auto top = panels.top("top", 36);
      kit::label(ui_, "Gallery");
    }
    {
      const auto side =
          panels.side("side", kit::Side::Left, {.default_width = 200, .min_width = 120, .max_width = 400});
      // Adding 0.5 before truncating rounds to the nearest whole number: 199.6 shows as 200, and
      // so does 200.4.
      kit::label(ui_, "Side width: " + std::to_string(static_cast<int>(ImGui::GetWindowWidth() + 0.5f)));
    }
    {
      const auto central = panels.central("central");
      const kit::Response count = kit::button(ui_, "Count");
      // Counting before the label below is drawn makes the new number visible in the same frame as
      // the click.
      if (count.clicked) ++count_;
      kit::hover_text(ui_, count, "Adds one");
      kit::label(ui_, "Count: " + std::to_string(count_));
      kit::WidgetOptions disabled;
      disabled.enabled = false;
      kit::button(ui_, "Print", disabled);
      // Both labels show one boolean, so the choices exclude each other. A click on List changes
      // grid_ after Grid was already drawn, so Grid shows the change a frame later.
      if (kit::selectable_label(ui_, grid_, "Grid").clicked) grid_ = true;
      ImGui::SameLine();
      if (kit::selectable_label(ui_, !grid_, "List").clicked) grid_ = false;
      kit::check_box(ui_, "Show hidden files", hidden_);
      // zoom_ is an index into kZooms, not a percentage; its starting value 1 means "100%".
      kit::combo_box(ui_, "Zoom", zoom_, kZooms);
      kit::TextFieldOptions name;
      name.hint = "Your name";
      name.char_limit = 12;
      name.width = 240;
      kit::text_field(ui_, "Name", name_, name);
      kit::TextFieldOptions password;
      password.password = true;
      password.width = 240;
      kit::text_field(ui_, "Password", password_, password);
      kit::label(ui_, "Name: " + name_);
      // Shows the length only, keeping the typed text out of this label. size() counts bytes, so a
      // character that takes two bytes in UTF-8 adds 2.
      kit::label(ui_, "Password length: " + std::to_string(password_.size()));
      if (kit::button(ui_, "Open dialog").clicked) dialog_ = true;
      kit::label(ui_, "Dialog closed by: " + closed_by_);
      shared_widgets();
      // Declared last in the block, so it covers only the label after it and is destroyed before
      // the central panel's scope, as nesting requires.
      const kit::FrameScope frame(ui_, {.fill = IM_COL32(40, 90, 200, 255),
                                        .radius = 6,
                                        .inner_margin = 10,
                                        .outer_margin = 8,
                                        .shadow = {4, 12, IM_COL32(0, 0, 0, 160)}});
      kit::label(ui_, "Framed");
    }
    {
      const kit::AreaScope badge(ui_, "badge", ImVec2(1200, 60), kit::Layer::Foreground);
      kit::label(ui_, "Badge");
    }
    {
      // Drawn last but in the background layer: the central panel covers it.
      const kit::AreaScope behind(ui_, "behind", ImVec2(1000, 300), kit::Layer::Background);
      kit::label(ui_, "Behind");
    }
    // Clicking "Open dialog" sets dialog_ earlier in this same pass, so the dialog is already
    // drawn in the frame of the click.
    if (dialog_) {
      const kit::ModalScope modal(ui_, "confirm", "Confirm", dialog_);
      kit::label(ui_, "Really?");
      kit::TextFieldOptions note;
      note.width = 200;
      kit::text_field(ui_, "Note", note_, note);
      // The "Dialog closed by" label was drawn before this point, so a new reason appears there in
      // the next frame, while state_report() can give it at once.
      if (kit::button(ui_, "OK").clicked) {
        dialog_ = false;
        closed_by_ = "OK";
      }
      if (modal.closed_by() == kit::ModalClose::Backdrop) closed_by_ = "backdrop";
      if (modal.closed_by() == kit::ModalClose::Escape) closed_by_ = "escape";
    }
    ui_.end_frame();
  }

  // The buttons, tabs, heading and logo every screen of the window program is built from.
  void shared_widgets() {
    kit::section_heading(ui_, "Layout", palette_);
    // spread_ drives both buttons the same way grid_ drives its pair: one is selected while the
    // other is not.
    if (kit::choice_button(ui_, "Single", !spread_, palette_).clicked) spread_ = false;
    // A spacing of 0 puts the two halves edge to edge, unlike the plain SameLine() calls below,
    // which use the style's normal gap.
    ImGui::SameLine(0, 0);
    if (kit::choice_button(ui_, "Spread", spread_, palette_).clicked) spread_ = true;
    if (kit::text_pill_button(ui_, "Details", details_, palette_).clicked) details_ = !details_;
    ImGui::SameLine();
    (void)kit::text_pill_button(ui_, "Add", false, palette_);
    ImGui::SameLine();
    (void)kit::pill_button(ui_, "plus", "Add", true, palette_, {true, "add_pill"});
    ImGui::SameLine();
    (void)kit::icon_label_button(ui_, "folder", "Browse", palette_);
    ImGui::SameLine();
    (void)kit::icon_button(ui_, "", "search", 25, false, palette_);
    ImGui::SameLine();
    (void)kit::icon_button(ui_, "Find text", "search", 30, false, palette_, {true, "find_text"});
    (void)kit::app_logo(ui_, 40);
  }

  [[nodiscard]] std::array<float, 4> clear_color() const override { return {0.12f, 0.12f, 0.14f, 1.0f}; }

 private:
  static inline const std::array<std::string, 3> kZooms = {"50%", "100%", "200%"};
  // Has to stay above ui_ and automation_: members are built in declaration order, and both are
  // constructed from it.
  kit::AccessRegistry registry_;
  kit::Ui ui_{registry_};
  std::optional<kit::ScriptPlayer> script_;
  // Must be declared before bridge_, whose initializer in the constructor reads it.
  std::shared_ptr<control::ControlCalls> calls_;
  control::ControlInbox bridge_;
  std::optional<control::ControlInbox> server_;
  control::UiAutomation automation_{registry_, *this};
  // The one field kept between runs; the others start again from the values given here.
  int count_ = 0;
  bool grid_ = true;
  bool hidden_ = false;
  std::size_t zoom_ = 1;
  std::string name_;
  std::string password_;
  std::string note_;
  bool dialog_ = false;
  const Palette palette_ = light_palette();
  bool spread_ = false;
  bool details_ = false;
  std::string closed_by_ = "nothing";
};

}  // namespace

int main(int argc, char** argv) {
  quirelet::base::install_log_filter(quirelet::base::LogFilter::parse("warn"));
  shell::WindowOptions options;
  options.title = "Gallery";
  options.fixed_frame_time = 1.0 / 60.0;
  std::optional<std::string> control_file;
  // Index of the first argument not yet used. With "--control f dir" it becomes 3 and argv[3] is
  // the folder; with just "dir" it stays 1.
  int next = 1;
  if (argc > 2 && std::string(argv[1]) == "--control") {
    control_file = argv[2];
    next = 3;
  }
  if (argc > next) options.persistence_folder = argv[next];
  // Capturing control_file by reference works because it is a local of main and outlives the run()
  // call.
  auto result =
      shell::run(options, [&control_file](shell::CreationContext& context) -> std::unique_ptr<shell::Application> {
        return std::make_unique<Gallery>(context, control_file);
      });
  if (!result) {
    std::fprintf(stderr, "Error: %s\n", result.error().message.c_str());
    return 1;
  }
  return 0;
}
