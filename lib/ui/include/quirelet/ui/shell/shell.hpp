#pragma once
// The window shell: one GLFW window with an OpenGL 3 painter, driven frame by frame. Sizes are
// in points; a point is `pixels_per_point` framebuffer pixels (the system's content scale).
// Dear ImGui works in points throughout: its display size is the framebuffer divided by ppp.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quirelet/ui/shell/cursor.hpp"
#include "quirelet/ui/shell/font_set.hpp"
#include "quirelet/ui/shell/input.hpp"
#include "quirelet/ui/shell/missing_glyphs.hpp"
#include "quirelet/ui/shell/persistence.hpp"
#include "quirelet/ui/shell/screenshot.hpp"

struct ImFont;

namespace quirelet::ui::shell {

struct WindowOptions {
  std::string title;
  std::array<float, 2> inner_size{1440, 920};
  std::array<float, 2> min_inner_size{820, 520};
  // Where the storage file lives; none runs without persistence.
  std::optional<std::filesystem::path> persistence_folder;
  bool drag_and_drop = true;
  std::string app_id;
  // None leaves the system's default icon.
  std::optional<Image> icon;
  // Test runs draw with a fixed frame time, so fades and animations land on the same frame.
  std::optional<double> fixed_frame_time;
};

enum class ShellErrorKind : std::uint8_t { NoDisplay, WindowFailed, PainterFailed };

struct ShellError {
  ShellErrorKind kind = ShellErrorKind::WindowFailed;
  std::string message;
};

// The thread-safe handle other threads use to wake the window: they never touch the UI, they
// only ask for a repaint.
class UiHandle {
 public:
  void request_repaint();
  void request_repaint_after(double seconds);

  // For the shell: whether a frame is due, and the deadline of the next delayed repaint.
  [[nodiscard]] bool take_repaint();
  [[nodiscard]] std::optional<std::chrono::steady_clock::time_point> next_deadline();
  void set_wake(std::function<void()> wake);

 private:
  std::mutex mutex_;
  bool repaint_ = true;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  std::function<void()> wake_;
};

// Whether the desktop asks for light or dark windows, as the shell last heard; Unknown when it
// says nothing.
enum class SystemTheme : std::uint8_t { Unknown, Light, Dark };

// What a frame knows about the window and may ask of it. Lives on the UI thread.
class Context {
 public:
  [[nodiscard]] float pixels_per_point() const noexcept { return ppp_; }
  // Seconds since the shell started, from the monotonic clock.
  [[nodiscard]] double time() const noexcept { return time_; }
  // The same clock read now: past the frame's time when the frame has run long.
  [[nodiscard]] double now() const noexcept {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  [[nodiscard]] std::uint64_t frame_number() const noexcept { return frame_; }
  [[nodiscard]] std::array<float, 2> inner_size() const noexcept { return size_points_; }

  void request_repaint() { handle_->request_repaint(); }
  void request_repaint_after(double seconds) { handle_->request_repaint_after(seconds); }
  [[nodiscard]] const std::shared_ptr<UiHandle>& handle() const noexcept { return handle_; }
  [[nodiscard]] const std::shared_ptr<SyntheticInput>& synthetic_input() const noexcept { return synthetic_; }
  [[nodiscard]] Storage* storage() noexcept { return storage_; }

  // Accessibility clicks that reached this frame.
  [[nodiscard]] const std::vector<std::uint64_t>& access_clicks() const noexcept { return access_clicks_; }
  // The vertical turn of each wheel event of this frame, in lines, in order: the toolkit only
  // sees their sum, and two notches landing in one frame are still two notches.
  [[nodiscard]] const std::vector<float>& wheel_turns() const noexcept { return wheel_turns_; }
  // The keys that went down in this frame, each with the modifiers down at its press.
  [[nodiscard]] const std::vector<KeyPress>& key_presses() const noexcept { return key_presses_; }
  // Whether `key` is down in the user's hand although the toolkit sees it up in this frame: the
  // keyboard's repeat gives every repeat as a release and a new press, one frame each.
  [[nodiscard]] bool key_repeating(int key) const noexcept {
    return std::ranges::find(repeating_keys_, key) != repeating_keys_.end();
  }

  // The picture of this frame is taken after drawing and delivered to the next frame together
  // with `user_data`.
  void request_screenshot(std::uint64_t user_data) { screenshot_requests_.push_back(user_data); }
  [[nodiscard]] const std::vector<std::pair<std::uint64_t, Image>>& screenshots() const noexcept {
    return screenshots_;
  }

  // Paths of files dropped on the window in this frame.
  [[nodiscard]] const std::vector<std::string>& dropped_files() const noexcept { return dropped_files_; }
  // The window has the keyboard focus: false from the moment the user switches to another window.
  [[nodiscard]] bool window_focused() const noexcept { return focused_; }
  // Files from another program are being dragged over the window in this frame, not yet dropped.
  [[nodiscard]] bool files_hovered() const noexcept { return files_hovered_; }

  void set_cursor(CursorShape shape) noexcept { cursor_ = shape; }
  // The shape the shell gave the pointer after the last frame, whoever chose it.
  [[nodiscard]] CursorShape shown_cursor() const noexcept { return shown_cursor_; }

  // Full screen: asked for now, the window changes after this frame.
  void request_full_screen(bool on) noexcept { full_screen_request_ = on; }
  // The window's title as the window system shows it: given now, it changes after this frame.
  void set_title(std::string title) { title_request_ = std::move(title); }
  [[nodiscard]] bool full_screen() const noexcept { return full_screen_; }

  // The window on the screen, in the window system's units: its top-left corner and its size.
  [[nodiscard]] std::array<int, 2> window_position() const noexcept { return window_position_; }
  [[nodiscard]] std::array<int, 2> window_size() const noexcept { return window_size_; }
  // Moving the window: asked for while the primary button is held, the window follows the
  // pointer from after this frame until the button is let go.
  void request_window_drag() noexcept { drag_request_ = true; }
  // Maximising or restoring: asked for now, the window changes after this frame.
  void request_maximised(bool on) noexcept { maximise_request_ = on; }
  [[nodiscard]] bool maximised() const noexcept { return maximised_; }
  // The desktop's light or dark wish as of this frame; the frame after a change is drawn by itself.
  [[nodiscard]] SystemTheme system_theme() const noexcept { return system_theme_; }

  // The interface fonts: a set installed now draws from the next frame on. Without one the
  // toolkit's own font draws everything.
  void install_fonts(std::shared_ptr<const FontSet> set);
  // The font of `family` at `size` points; null until the frame after it was first asked for.
  [[nodiscard]] ImFont* font(std::string_view family, float size);
  // Characters some text needed that the fonts lack; from the next frame on the fonts hold
  // those any font of the set covers. Each character is asked for once.
  void request_glyphs(const std::set<char32_t>& characters);
  // How glyph coverage turns into alpha when text is drawn: alpha = coverage^gamma, 1 keeps the
  // rasteriser's own mapping. A change rebakes the fonts before the next frame.
  void set_text_gamma(float gamma);
  // What the last frame drawn drew with no glyph in any font.
  [[nodiscard]] const MissingGlyphs& missing_glyphs() const noexcept { return missing_glyphs_; }

  // Closing: the window's close button asks; the application confirms with `close()` or lets
  // the request stand. `close()` also ends the window from code.
  [[nodiscard]] bool close_requested() const noexcept { return close_requested_; }
  void cancel_close() noexcept { close_requested_ = false; }
  void close() noexcept { close_ = true; }

 private:
  friend class Window;
  float ppp_ = 1;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  double time_ = 0;
  std::uint64_t frame_ = 0;
  std::array<float, 2> size_points_{};
  std::shared_ptr<UiHandle> handle_;
  std::shared_ptr<SyntheticInput> synthetic_;
  Storage* storage_ = nullptr;
  std::vector<std::uint64_t> access_clicks_;
  std::vector<float> wheel_turns_;
  std::vector<KeyPress> key_presses_;
  std::vector<int> repeating_keys_;
  std::vector<std::uint64_t> screenshot_requests_;
  std::vector<std::pair<std::uint64_t, Image>> screenshots_;
  std::vector<std::string> dropped_files_;
  bool files_hovered_ = false;
  bool focused_ = true;
  std::optional<CursorShape> cursor_;
  CursorShape shown_cursor_ = CursorShape::Default;
  std::optional<bool> full_screen_request_;
  std::optional<std::string> title_request_;
  bool full_screen_ = false;
  std::array<int, 2> window_position_{};
  std::array<int, 2> window_size_{};
  bool drag_request_ = false;
  std::optional<bool> maximise_request_;
  bool maximised_ = false;
  SystemTheme system_theme_ = SystemTheme::Unknown;
  std::shared_ptr<const FontSet> font_set_;
  std::map<std::pair<std::string, float>, ImFont*> fonts_;
  std::set<char32_t> glyphs_;
  bool fonts_changed_ = false;
  float text_gamma_ = 1;
  MissingGlyphs missing_glyphs_;
  bool close_requested_ = false;
  bool close_ = false;
};

// The application object the shell drives; the eight operations of its table.
class Application {
 public:
  virtual ~Application() = default;
  // Sees each frame's raw events before the toolkit does; may add to them.
  virtual void raw_input_hook(Context&, InputBatch&) {}
  virtual void update(Context& context) = 0;
  virtual void layout(Context& context) = 0;
  virtual void save(Storage&) {}
  virtual void on_exit() {}
  [[nodiscard]] virtual double auto_save_interval() const { return 30.0; }
  // The colour behind every panel, premultiplied: a dark, partly see-through grey.
  [[nodiscard]] virtual std::array<float, 4> clear_color() const {
    return {8.0f / 255, 8.0f / 255, 8.0f / 255, 180.0f / 255};
  }
  [[nodiscard]] virtual bool persist_toolkit_memory() const { return true; }
};

// What the creator is given: the handle other threads wake the window with, the storage (none
// without a persistence folder) and the synthetic input queue.
struct CreationContext {
  std::shared_ptr<UiHandle> handle;
  Storage* storage = nullptr;
  std::shared_ptr<SyntheticInput> synthetic_input;
  float pixels_per_point = 1;
};

using Creator = std::function<std::unique_ptr<Application>(CreationContext&)>;

// Opens the window, calls `creator` once, runs frames until the window closes, saves, and
// closes everything again. Fails before the creator runs when there is no display or no
// OpenGL 3 context.
[[nodiscard]] std::expected<void, ShellError> run(const WindowOptions& options, const Creator& creator);

}  // namespace quirelet::ui::shell
