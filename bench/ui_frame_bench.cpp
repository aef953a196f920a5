// Frame cost of the window shell and the widget kit, and the time from start to the first
// frame. Needs an X server: run it under `xvfb-run -a -s "-screen 0 2600x1600x24 -noreset"`.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/shell/shell.hpp"

namespace {

using namespace quirelet::ui;

// Draws one frame per benchmark iteration, asking for the next frame at once, so an iteration
// is a whole frame: input, update, layout, toolkit render, painter, buffer swap.
class FrameLoop : public shell::Application {
 public:
  // Keeps a reference to the state, which must therefore outlive the application.
  FrameLoop(benchmark::State& state, bool widgets) : state_(state), widgets_(widgets) {}

  void update(shell::Context& context) override {
    context.request_repaint();
    // Called once per update, so an iteration runs from one update to the next. The first call
    // starts the timer, which leaves the opening of the window out. With 300 iterations the 301st
    // call returns false and the window closes.
    if (!state_.KeepRunning()) context.close();
  }

  void layout(shell::Context& context) override {
    // Runs without widgets too, so the idle figure includes the kit's own cost for an empty frame.
    ui_.begin_frame(context, "bench");
    if (widgets_) draw_widgets();
    ui_.end_frame();
  }

 private:
  void draw_widgets() {
    kit::Panels panels(ui_);
    {
      // The braces end this panel before the side panel begins, and the side panel before the
      // central one.
      const auto top = panels.top("top", 36);
      kit::label(ui_, "Vellumor");
    }
    {
      const auto side = panels.side("side", kit::Side::Left, {});
      for (int i = 0; i < 20; ++i) kit::selectable_label(ui_, i == 3, "Page " + std::to_string(i + 1));
    }
    const auto central = panels.central("central");
    for (int i = 0; i < 10; ++i) {
      kit::WidgetOptions options;
      // The ten rows repeat the same labels, so the row number serves as the id that tells them
      // apart.
      options.id = std::to_string(i);
      kit::button(ui_, "Button", options);
      ImGui::SameLine();
      kit::check_box(ui_, "Check", checks_[static_cast<std::size_t>(i)], options);
    }
    kit::combo_box(ui_, "Zoom", zoom_, kZooms);
    kit::text_field(ui_, "Name", name_);
    // A scope object that lives to the end of the method, so the labels below are drawn inside it,
    // and it is destroyed before the central panel declared above it.
    const kit::FrameScope frame(ui_, {.fill = IM_COL32(255, 255, 255, 255),
                                      .stroke = IM_COL32(200, 200, 200, 255),
                                      .stroke_width = 1,
                                      .radius = 8,
                                      .inner_margin = 12,
                                      .outer_margin = 8,
                                      .shadow = {0, 8, IM_COL32(0, 0, 0, 60)}});
    for (int i = 0; i < 10; ++i) kit::label(ui_, "A wrapped label of some length that takes a line of its own.");
  }

  static inline const std::array<std::string, 3> kZooms = {"50%", "100%", "200%"};
  benchmark::State& state_;
  bool widgets_;
  kit::AccessRegistry registry_;
  // Must stay declared after registry_, since members are initialised in order of declaration and
  // this one is built from it.
  kit::Ui ui_{registry_};
  std::array<bool, 10> checks_{};
  // An index into kZooms: 1 selects "100%".
  std::size_t zoom_ = 1;
  std::string name_ = "Quarterly report";
};

// An empty DISPLAY counts as unset. On false the skip has already been reported, so the caller
// just returns.
bool have_display(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0') return true;
  state.SkipWithError("no DISPLAY: run under xvfb-run");
  return false;
}

void run_frames(benchmark::State& state, bool widgets) {
  if (!have_display(state)) return;
  shell::WindowOptions options;
  options.title = "bench";
  auto result = shell::run(options, [&state, widgets](shell::CreationContext&) -> std::unique_ptr<shell::Application> {
    return std::make_unique<FrameLoop>(state, widgets);
  });
  if (!result) state.SkipWithError(result.error().message.c_str());
}

void BM_IdleWindowFrame(benchmark::State& state) {
  run_frames(state, false);
}
// A fixed count stops the library from calling the function again with growing counts to find one,
// which would open a new window each time.
BENCHMARK(BM_IdleWindowFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_KitWidgetsFrame(benchmark::State& state) {
  run_frames(state, true);
}
BENCHMARK(BM_KitWidgetsFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

// Ends the window as soon as its first frame has been drawn.
class FirstFrame : public shell::Application {
 public:
  explicit FirstFrame(std::chrono::steady_clock::time_point& drawn) : drawn_(drawn) {}
  void update(shell::Context&) override {}
  void layout(shell::Context& context) override {
    // Read on entry to layout, before the close request, so the measure ends at this point of the
    // first frame.
    drawn_ = std::chrono::steady_clock::now();
    context.close();
  }

 private:
  // Refers to a local of the benchmark, because the shell owns the application and the time must
  // be readable after run returns.
  std::chrono::steady_clock::time_point& drawn_;
};

void BM_StartToFirstFrame(benchmark::State& state) {
  if (!have_display(state)) return;
  shell::WindowOptions options;
  options.title = "bench";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // Starts equal to start, so a run that never reaches layout reports zero and not a meaningless
    // span.
    std::chrono::steady_clock::time_point drawn = start;
    auto result = shell::run(options, [&drawn](shell::CreationContext&) -> std::unique_ptr<shell::Application> {
      return std::make_unique<FirstFrame>(drawn);
    });
    if (!result) {
      state.SkipWithError(result.error().message.c_str());
      return;
    }
    // Manual time leaves out whatever follows the first layout, such as closing the window.
    state.SetIterationTime(std::chrono::duration<double>(drawn - start).count());
  }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
