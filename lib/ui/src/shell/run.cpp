#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "cursors.hpp"
#include "file_drag_watch.hpp"
#include "first_placement.hpp"
#include "quirelet/base/log.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/platform/desktop_theme.hpp"
#include "quirelet/ui/shell/font_atlas.hpp"
#include "quirelet/ui/shell/input_apply.hpp"
#include "quirelet/ui/shell/missing_glyphs.hpp"
#include "quirelet/ui/shell/shell.hpp"
#include "quirelet/ui/shell/svg_textures.hpp"

namespace quirelet::ui::shell {
namespace {

// The size of body text in points, that of the toolkit's default font.
constexpr float kBodyTextSize = 13;

// Seconds a key would have to stay down before the toolkit repeated it on its own.
constexpr float kNeverRepeat = 1e9F;

constexpr std::string_view kTarget = "Quirelet_ui::shell";

// GLFW reports errors through a callback without a user pointer; the text of the latest one is
// kept here for the failure that follows it. Only the UI thread calls GLFW.
std::string& last_glfw_error() {
  static std::string text;
  return text;
}

void on_glfw_error(int, const char* description) {
  last_glfw_error() = description != nullptr ? description : "unknown error";
}

struct GlfwSession {
  GlfwSession() = default;
  GlfwSession(const GlfwSession&) = delete;
  GlfwSession& operator=(const GlfwSession&) = delete;
  ~GlfwSession() { glfwTerminate(); }
};

struct WindowDeleter {
  void operator()(GLFWwindow* window) const { glfwDestroyWindow(window); }
};

struct ImGuiSession {
  ImGuiSession() { ImGui::CreateContext(); }
  ImGuiSession(const ImGuiSession&) = delete;
  ImGuiSession& operator=(const ImGuiSession&) = delete;
  ~ImGuiSession() {
    if (painter) ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
  }
  bool painter = false;
};

Modifiers modifiers_from_glfw(int mods) {
  Modifiers m;
  m.alt = (mods & GLFW_MOD_ALT) != 0;
  m.ctrl = (mods & GLFW_MOD_CONTROL) != 0;
  m.shift = (mods & GLFW_MOD_SHIFT) != 0;
  m.mac_cmd = (mods & GLFW_MOD_SUPER) != 0;
  return m;
}

std::string utf8_of(unsigned int code_point) {
  std::string out;
  base::append_utf8(out, static_cast<char32_t>(code_point));
  return out;
}

void map_toolkit_keys(ImGuiIO& io) {
  io.KeyMap[ImGuiKey_Tab] = GLFW_KEY_TAB;
  io.KeyMap[ImGuiKey_LeftArrow] = GLFW_KEY_LEFT;
  io.KeyMap[ImGuiKey_RightArrow] = GLFW_KEY_RIGHT;
  io.KeyMap[ImGuiKey_UpArrow] = GLFW_KEY_UP;
  io.KeyMap[ImGuiKey_DownArrow] = GLFW_KEY_DOWN;
  io.KeyMap[ImGuiKey_PageUp] = GLFW_KEY_PAGE_UP;
  io.KeyMap[ImGuiKey_PageDown] = GLFW_KEY_PAGE_DOWN;
  io.KeyMap[ImGuiKey_Home] = GLFW_KEY_HOME;
  io.KeyMap[ImGuiKey_End] = GLFW_KEY_END;
  io.KeyMap[ImGuiKey_Insert] = GLFW_KEY_INSERT;
  io.KeyMap[ImGuiKey_Delete] = GLFW_KEY_DELETE;
  io.KeyMap[ImGuiKey_Backspace] = GLFW_KEY_BACKSPACE;
  io.KeyMap[ImGuiKey_Space] = GLFW_KEY_SPACE;
  io.KeyMap[ImGuiKey_Enter] = GLFW_KEY_ENTER;
  io.KeyMap[ImGuiKey_Escape] = GLFW_KEY_ESCAPE;
  io.KeyMap[ImGuiKey_KeyPadEnter] = GLFW_KEY_KP_ENTER;
  io.KeyMap[ImGuiKey_A] = GLFW_KEY_A;
  io.KeyMap[ImGuiKey_C] = GLFW_KEY_C;
  io.KeyMap[ImGuiKey_V] = GLFW_KEY_V;
  io.KeyMap[ImGuiKey_X] = GLFW_KEY_X;
  io.KeyMap[ImGuiKey_Y] = GLFW_KEY_Y;
  io.KeyMap[ImGuiKey_Z] = GLFW_KEY_Z;
}

CursorShape shape_of_toolkit_cursor(ImGuiMouseCursor cursor) {
  switch (cursor) {
    case ImGuiMouseCursor_TextInput: return CursorShape::Text;
    case ImGuiMouseCursor_ResizeAll: return CursorShape::Move;
    case ImGuiMouseCursor_ResizeNS: return CursorShape::ResizeVertical;
    case ImGuiMouseCursor_ResizeEW: return CursorShape::ResizeHorizontal;
    case ImGuiMouseCursor_ResizeNESW: return CursorShape::ResizeNeSw;
    case ImGuiMouseCursor_ResizeNWSE: return CursorShape::ResizeNwSe;
    case ImGuiMouseCursor_Hand: return CursorShape::PointingHand;
    case ImGuiMouseCursor_NotAllowed: return CursorShape::NotAllowed;
    default: return CursorShape::Default;
  }
}

SystemTheme system_theme_of(platform::DesktopTheme theme) {
  switch (theme) {
    case platform::DesktopTheme::Light: return SystemTheme::Light;
    case platform::DesktopTheme::Dark: return SystemTheme::Dark;
    case platform::DesktopTheme::Unknown: break;
  }
  return SystemTheme::Unknown;
}

}  // namespace

// One open window and its frame loop; friend of Context.
class Window {
 public:
  Window(const WindowOptions& options, GLFWwindow* window, float ppp)
      : options_(options), window_(window), ppp_(ppp), start_(std::chrono::steady_clock::now()), drag_watch_(window) {
    context_.start_ = start_;
    context_.handle_ = std::make_shared<UiHandle>();
    context_.synthetic_ = std::make_shared<SyntheticInput>();
    context_.handle_->set_wake([] { glfwPostEmptyEvent(); });
    glfwSetWindowUserPointer(window_, this);
    install_callbacks();
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window() {
    context_.handle_->set_wake({});
    // The textures belong to the drawing context, which outlives the window object.
    release_svg_textures();
  }

  std::expected<void, ShellError> run(const Creator& creator) {
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the toolkit's memory goes into our storage
    io.BackendPlatformName = "quirelet_shell";
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
    map_toolkit_keys(io);
    // The toolkit would repeat a key held through frames that took long, as frames do on a
    // loaded machine (a Tab doing so moves the focus on while the text typed after it waits);
    // repeats come from the keyboard instead, through the key callback.
    io.KeyRepeatDelay = kNeverRepeat;
    // A number field takes typing after one click, as a text field does; a drag still drags.
    io.ConfigDragClickToInputText = true;
    // Text fields copy, cut and paste through the system clipboard rather than the toolkit's
    // own buffer, so text moves to and from other programs.
    io.ClipboardUserData = window_;
    io.GetClipboardTextFn = [](void* window) { return glfwGetClipboardString(static_cast<GLFWwindow*>(window)); };
    io.SetClipboardTextFn = [](void* window, const char* text) {
      glfwSetClipboardString(static_cast<GLFWwindow*>(window), text);
    };
    if (options_.persistence_folder) {
      storage_ = Storage::open(Storage::file_in(*options_.persistence_folder));
      context_.storage_ = &*storage_;
    }
    build_fonts();
    CreationContext creation{context_.handle_, context_.storage_, context_.synthetic_, ppp_};
    std::unique_ptr<Application> app = creator(creation);
    if (!app) return std::unexpected(ShellError{ShellErrorKind::WindowFailed, "the application was not created"});
    if (app->persist_toolkit_memory() && storage_) {
      if (auto ini = storage_->get_string(kToolkitMemoryKey))
        ImGui::LoadIniSettingsFromMemory(ini->data(), ini->size());
    }
    // A change of the desktop's light or dark setting draws a frame that follows it.
    if (const std::error_code failed =
            desktop_theme_.start([handle = context_.handle_] { handle->request_repaint(); })) {
      base::log(base::LogLevel::Warn, kTarget, "the desktop's theme is not followed: " + failed.message());
    }
    auto next_save = std::chrono::steady_clock::now() + seconds(app->auto_save_interval());
    for (;;) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= next_save) {
        save(*app);
        next_save = now + seconds(app->auto_save_interval());
      }
      const bool due = context_.handle_->take_repaint() || !events_.empty() || !rest_.empty() ||
                       context_.synthetic_->waiting() || extra_frames_ > 0 || context_.close_requested_ ||
                       drag_watch_.take_changed();
      if (!due) {
        auto wake = next_save;
        if (auto deadline = context_.handle_->next_deadline()) wake = std::min(wake, *deadline);
        const double wait = std::chrono::duration<double>(wake - now).count();
        glfwWaitEventsTimeout(std::clamp(wait, 0.0, 30.0));
        continue;
      }
      glfwPollEvents();
      frame(*app);
      if (context_.close_ || context_.close_requested_) break;
    }
    save(*app);
    app->on_exit();
    return {};
  }

 private:
  static std::chrono::steady_clock::duration seconds(double s) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
  }

  static Window& of(GLFWwindow* w) { return *static_cast<Window*>(glfwGetWindowUserPointer(w)); }

  void install_callbacks() {
    glfwSetCursorPosCallback(window_, [](GLFWwindow* w, double x, double y) {
      Window& self = of(w);
      self.pointer_ = std::array{x, y};
      self.events_.emplace_back(PointerMoved{static_cast<float>(x / self.ppp_), static_cast<float>(y / self.ppp_)});
    });
    glfwSetMouseButtonCallback(window_, [](GLFWwindow* w, int button, int action, int mods) {
      Window& self = of(w);
      // The window system is asked only when no motion came yet: asked now, it answers where the
      // pointer is by the time the queue is read, which after a quick drag is already past the
      // place the button went down.
      double x = 0;
      double y = 0;
      if (self.pointer_) {
        x = (*self.pointer_)[0];
        y = (*self.pointer_)[1];
      } else {
        glfwGetCursorPos(w, &x, &y);
      }
      PointerButton b = PointerButton::Primary;
      if (button == GLFW_MOUSE_BUTTON_RIGHT)
        b = PointerButton::Secondary;
      else if (button == GLFW_MOUSE_BUTTON_MIDDLE)
        b = PointerButton::Middle;
      else if (button != GLFW_MOUSE_BUTTON_LEFT)
        return;
      self.events_.emplace_back(PointerButtonEvent{static_cast<float>(x / self.ppp_), static_cast<float>(y / self.ppp_),
                                                   b, action == GLFW_PRESS, modifiers_from_glfw(mods)});
    });
    // A window moved under a still pointer, or left by it, makes the last motion's place stale.
    glfwSetWindowPosCallback(window_, [](GLFWwindow* w, int, int) { of(w).pointer_.reset(); });
    glfwSetCursorEnterCallback(window_, [](GLFWwindow* w, int entered) {
      if (entered == GLFW_FALSE) of(w).pointer_.reset();
    });
    glfwSetScrollCallback(window_, [](GLFWwindow* w, double dx, double dy) {
      of(w).events_.emplace_back(WheelEvent{static_cast<float>(dx), static_cast<float>(dy), {}});
    });
    glfwSetKeyCallback(window_, [](GLFWwindow* w, int key, int, int action, int mods) {
      Window& self = of(w);
      if (key == GLFW_KEY_UNKNOWN) return;
      // GLFW gives the modifiers as they were before this key; the held state follows the key
      // as the frames take it.
      const bool down = action != GLFW_RELEASE;
      // A key repeats when the keyboard repeats it, at the rate the desktop set, never because
      // frames took long: the toolkit, which counts only frame time, sees each repeat as the key
      // let go and pressed again.
      if (action == GLFW_REPEAT) self.events_.emplace_back(KeyEvent{key, false, true, modifiers_from_glfw(mods)});
      self.events_.emplace_back(KeyEvent{key, down, action == GLFW_REPEAT, modifiers_from_glfw(mods)});
    });
    glfwSetCharCallback(window_,
                        [](GLFWwindow* w, unsigned int cp) { of(w).events_.emplace_back(TextEvent{utf8_of(cp)}); });
    glfwSetWindowFocusCallback(window_, [](GLFWwindow* w, int focused) {
      Window& self = of(w);
      self.context_.focused_ = focused == GLFW_TRUE;
      self.context_.handle_->request_repaint();
    });
    glfwSetWindowCloseCallback(window_, [](GLFWwindow* w) {
      Window& self = of(w);
      glfwSetWindowShouldClose(w, GLFW_FALSE);
      self.context_.close_requested_ = true;
    });
    glfwSetDropCallback(window_, [](GLFWwindow* w, int count, const char** paths) {
      Window& self = of(w);
      if (!self.options_.drag_and_drop) return;
      for (int i = 0; i < count; ++i) self.dropped_.emplace_back(paths[i]);
      self.context_.handle_->request_repaint();
    });
    glfwSetWindowContentScaleCallback(window_, [](GLFWwindow* w, float sx, float) {
      Window& self = of(w);
      if (sx > 0 && sx != self.ppp_) {
        self.ppp_ = sx;
        self.fonts_stale_ = true;
      }
    });
    glfwSetFramebufferSizeCallback(window_, [](GLFWwindow* w, int, int) { of(w).context_.handle_->request_repaint(); });
    glfwSetWindowRefreshCallback(window_, [](GLFWwindow* w) { of(w).context_.handle_->request_repaint(); });
  }

  // Fonts are rasterised at their size in pixels and drawn scaled back to points, so text stays
  // crisp at any pixels per point. The toolkit's first font is its default: the proportional
  // family at body size.
  void build_fonts() {
    ImGuiIO& io = ImGui::GetIO();
    if (context_.font_set_) {
      std::vector<FontRequest> requests{{std::string(kProportionalFamily), kBodyTextSize}};
      for (const auto& [key, font] : context_.fonts_) requests.push_back({key.first, key.second});
      glyph_ranges_ = glyph_ranges(context_.glyphs_);
      const std::vector<ImFont*> baked = bake_fonts(*io.Fonts, *context_.font_set_, requests, glyph_ranges_, ppp_);
      std::size_t i = 1;
      for (auto& [key, font] : context_.fonts_) font = baked[i++];
    } else {
      io.Fonts->Clear();
      ImFontConfig config;
      config.SizePixels = kBodyTextSize * ppp_;
      io.Fonts->AddFontDefault(&config);
      for (auto& [key, font] : context_.fonts_) font = nullptr;
    }
    if (!io.Fonts->IsBuilt()) io.Fonts->Build();
    apply_coverage_gamma(*io.Fonts, context_.text_gamma_);
    io.FontGlobalScale = 1.0f / ppp_;
    fonts_stale_ = false;
    context_.fonts_changed_ = false;
  }

  void frame(Application& app) {
    ImGuiIO& io = ImGui::GetIO();
    if (fonts_stale_ || context_.fonts_changed_) {
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      build_fonts();
      ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    const auto now = std::chrono::steady_clock::now();
    context_.time_ = std::chrono::duration<double>(now - start_).count();
    ++context_.frame_;
    context_.ppp_ = ppp_;
    int fb_w = 0;
    int fb_h = 0;
    glfwGetFramebufferSize(window_, &fb_w, &fb_h);
    context_.size_points_ = {static_cast<float>(fb_w) / ppp_, static_cast<float>(fb_h) / ppp_};
    io.DisplaySize = ImVec2(context_.size_points_[0], context_.size_points_[1]);
    io.DisplayFramebufferScale = ImVec2(ppp_, ppp_);
    const double delta = options_.fixed_frame_time ? *options_.fixed_frame_time
                                                   : std::chrono::duration<double>(now - last_frame_).count();
    io.DeltaTime = static_cast<float>(std::clamp(delta, 1e-4, 1.0));
    last_frame_ = now;

    // Events left over by trickling come first; a synthetic batch joins only when none are
    // left, so batches keep their one-per-frame order.
    InputBatch events = std::move(rest_);
    rest_.clear();
    const bool carried = !events.empty();
    if (std::ranges::any_of(events_, [](const InputEvent& e) { return pointer_of(e).has_value(); }))
      pointer_synthetic_ = false;
    for (InputEvent& e : events_) events.push_back(std::move(e));
    events_.clear();
    // While the toolkit moves the keyboard focus, input waits for the frame where it has
    // landed, however fast it came and however slow the frames are. The bound only keeps the
    // keyboard alive should the toolkit never settle; a move settles in a frame or two.
    const bool hold = focus_moving_ && held_frames_ < kMostFramesHeld;
    held_frames_ = hold ? held_frames_ + 1 : 0;
    // A synthetic press's modifiers stay held through frames without a batch until its release.
    synthetic_held_ = press_modifiers_.follow({});
    if (!carried && !hold) {
      if (auto batch = context_.synthetic_->take()) {
        synthetic_held_ = press_modifiers_.follow(*batch);
        for (const InputEvent& e : *batch) {
          if (const auto at = pointer_of(e)) {
            pointer_synthetic_ = true;
            synthetic_pointer_ = *at;
          }
        }
        for (InputEvent& e : *batch) events.push_back(std::move(e));
      }
    }
    // The window's own keys are taken only from what this frame handles, so a shortcut typed
    // after some text acts after that text has arrived.
    const std::size_t share = hold ? held_share(events) : frame_share(events, io);
    rest_.assign(std::make_move_iterator(events.begin() + static_cast<std::ptrdiff_t>(share)),
                 std::make_move_iterator(events.end()));
    events.resize(share);
    glfwGetWindowPos(window_, &context_.window_position_[0], &context_.window_position_[1]);
    glfwGetWindowSize(window_, &context_.window_size_[0], &context_.window_size_[1]);
    context_.maximised_ = own_maximised_ || glfwGetWindowAttrib(window_, GLFW_MAXIMIZED) == GLFW_TRUE;
    context_.system_theme_ = system_theme_of(desktop_theme_.latest());
    context_.dropped_files_ = std::move(dropped_);
    dropped_.clear();
    context_.files_hovered_ = options_.drag_and_drop && drag_watch_.hovered();
    context_.screenshots_ = std::move(taken_);
    taken_.clear();
    app.raw_input_hook(context_, events);
    // The toolkit settles over a frame or two after input (popups open, sizes settle).
    if (!events.empty())
      extra_frames_ = 2;
    else if (extra_frames_ > 0)
      --extra_frames_;
    AppliedInput applied = apply_input(std::move(events), io, synthetic_held_, held_);
    held_ = applied.keys_held;
    rest_.insert(rest_.begin(), std::make_move_iterator(applied.rest.begin()),
                 std::make_move_iterator(applied.rest.end()));
    context_.access_clicks_ = std::move(applied.access_clicks);
    context_.wheel_turns_ = std::move(applied.wheel_turns);
    context_.key_presses_ = std::move(applied.key_presses);
    context_.repeating_keys_ = std::move(applied.repeating_keys);

    ImGui_ImplOpenGL3_NewFrame();
    // Once the painter holds the atlas as a texture, the toolkit's two copies of its pixels
    // (one byte and four bytes a pixel) serve nothing until the next bake makes new ones.
    if (io.Fonts->TexID != nullptr) io.Fonts->ClearTexData();
    ImGui::NewFrame();
    try {
      app.update(context_);
      app.layout(context_);
    } catch (const std::exception& e) {
      // A fault inside one frame costs that frame, not the window: the toolkit's open scopes
      // are closed again before the frame ends.
      base::log(base::LogLevel::Error, kTarget, std::string("internal error in a frame: ") + e.what());
      ImGui::ErrorCheckEndFrameRecover(nullptr);
    }
    ImGui::Render();
    context_.missing_glyphs_ = missing_glyphs_drawn(*ImGui::GetDrawData(), *io.Fonts);
    focus_moving_ = focus_moving();
    // A window that sizes itself to its contents reaches its size and its centred place a frame
    // or two after the contents change; drawing until the windows stand still keeps the last
    // picture, and the places the accessibility tree gives, where a click lands.
    if (std::vector<float> placed = window_places(); placed != last_places_) {
      last_places_ = std::move(placed);
      if (settling_frames_ < kMostSettlingFrames) {
        ++settling_frames_;
        extra_frames_ = std::max(extra_frames_, 1);
      }
    } else {
      settling_frames_ = 0;
    }
    glViewport(0, 0, fb_w, fb_h);
    const auto clear = app.clear_color();
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (!context_.screenshot_requests_.empty() && fb_w > 0 && fb_h > 0) {
      Image picture = read_framebuffer(fb_w, fb_h);
      for (std::size_t i = 0; i < context_.screenshot_requests_.size(); ++i) {
        taken_.emplace_back(context_.screenshot_requests_[i],
                            i + 1 == context_.screenshot_requests_.size() ? std::move(picture) : picture);
      }
      context_.screenshot_requests_.clear();
      extra_frames_ = std::max(extra_frames_, 1);
    }
    glfwSwapBuffers(window_);
    const CursorShape shape = context_.cursor_.value_or(shape_of_toolkit_cursor(ImGui::GetMouseCursor()));
    context_.cursor_.reset();
    context_.shown_cursor_ = shape;
    cursors_.apply(window_, shape);
    if (const auto wanted = std::exchange(context_.full_screen_request_, std::nullopt)) apply_full_screen(*wanted);
    if (const auto title = std::exchange(context_.title_request_, std::nullopt)) {
      glfwSetWindowTitle(window_, title->c_str());
    }
    if (std::exchange(context_.drag_request_, false)) start_drag(io);
    follow_drag(io);
    if (const auto wanted = std::exchange(context_.maximise_request_, std::nullopt)) apply_maximised(*wanted);
  }

  // The place and size of every window the toolkit drew this frame, in drawing order.
  static std::vector<float> window_places() {
    std::vector<float> placed;
    for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
      if (!w->Active) continue;
      placed.insert(placed.end(), {w->Pos.x, w->Pos.y, w->Size.x, w->Size.y});
    }
    return placed;
  }

  // Where a pointer event happened, in points of the window.
  static std::optional<std::array<float, 2>> pointer_of(const InputEvent& e) {
    if (const auto* moved = std::get_if<PointerMoved>(&e)) return std::array{moved->x, moved->y};
    if (const auto* button = std::get_if<PointerButtonEvent>(&e)) return std::array{button->x, button->y};
    return std::nullopt;
  }

  // Where the pointer is on the screen. A real pointer is read from the window system now; the
  // control channel's pointer is given in the window's points as the window stood when the drag
  // began, so the window moving under it does not move it again.
  std::array<double, 2> pointer_on_screen() const {
    if (drag_ && drag_->synthetic) {
      return {drag_->window[0] + synthetic_pointer_[0] * ppp_, drag_->window[1] + synthetic_pointer_[1] * ppp_};
    }
    int wx = 0;
    int wy = 0;
    double cx = 0;
    double cy = 0;
    glfwGetWindowPos(window_, &wx, &wy);
    glfwGetCursorPos(window_, &cx, &cy);
    return {wx + cx, wy + cy};
  }

  // A maximised or full-screen window stays where it is.
  void start_drag(const ImGuiIO& io) {
    if (drag_ || !io.MouseDown[0] || context_.maximised_ || context_.full_screen_) return;
    Drag drag;
    drag.synthetic = pointer_synthetic_;
    glfwGetWindowPos(window_, &drag.window[0], &drag.window[1]);
    drag.grab = {drag.window[0] + io.MouseClickedPos[0].x * ppp_, drag.window[1] + io.MouseClickedPos[0].y * ppp_};
    drag_ = drag;
  }

  void follow_drag(const ImGuiIO& io) {
    if (!drag_) return;
    if (!io.MouseDown[0]) {
      drag_.reset();
      return;
    }
    const auto at = pointer_on_screen();
    const int x = drag_->window[0] + static_cast<int>(std::lround(at[0] - drag_->grab[0]));
    const int y = drag_->window[1] + static_cast<int>(std::lround(at[1] - drag_->grab[1]));
    int now_x = 0;
    int now_y = 0;
    glfwGetWindowPos(window_, &now_x, &now_y);
    if (x != now_x || y != now_y) {
      glfwSetWindowPos(window_, x, y);
      extra_frames_ = std::max(extra_frames_, 1);
    }
  }

  // The window fills the work area of its screen, or goes back where and as large as it was. A
  // window the window system maximised itself is given back to it to restore.
  void apply_maximised(bool on) {
    if (on == context_.maximised_) return;
    if (on) {
      GLFWmonitor* monitor = glfwGetPrimaryMonitor();
      if (monitor == nullptr) return;
      glfwGetWindowPos(window_, &restored_[0], &restored_[1]);
      glfwGetWindowSize(window_, &restored_[2], &restored_[3]);
      int x = 0;
      int y = 0;
      int w = 0;
      int h = 0;
      glfwGetMonitorWorkarea(monitor, &x, &y, &w, &h);
      if (w <= 0 || h <= 0) return;
      glfwSetWindowPos(window_, x, y);
      glfwSetWindowSize(window_, w, h);
      own_maximised_ = true;
    } else if (own_maximised_) {
      glfwSetWindowPos(window_, restored_[0], restored_[1]);
      glfwSetWindowSize(window_, restored_[2], restored_[3]);
      own_maximised_ = false;
    } else {
      glfwRestoreWindow(window_);
    }
    drag_.reset();
    extra_frames_ = std::max(extra_frames_, 2);
  }

  // The window covers the primary monitor, or goes back where and as large as it was.
  void apply_full_screen(bool on) {
    if (on == context_.full_screen_) return;
    if (on) {
      GLFWmonitor* monitor = glfwGetPrimaryMonitor();
      const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
      if (mode == nullptr) return;
      glfwGetWindowPos(window_, &windowed_[0], &windowed_[1]);
      glfwGetWindowSize(window_, &windowed_[2], &windowed_[3]);
      glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
    } else {
      glfwSetWindowMonitor(window_, nullptr, windowed_[0], windowed_[1], windowed_[2], windowed_[3], GLFW_DONT_CARE);
    }
    context_.full_screen_ = on;
    extra_frames_ = std::max(extra_frames_, 2);
  }

  void save(Application& app) {
    if (!storage_) return;
    app.save(*storage_);
    if (app.persist_toolkit_memory()) {
      std::size_t size = 0;
      const char* ini = ImGui::SaveIniSettingsToMemory(&size);
      storage_->set_string(kToolkitMemoryKey, std::string(ini, size));
    }
    if (auto written = storage_->flush(); !written) {
      base::log(base::LogLevel::Warn, kTarget, "saving the window storage failed: " + written.error());
    }
  }

  const WindowOptions& options_;
  GLFWwindow* window_;
  float ppp_;
  bool fonts_stale_ = false;
  // The character ranges the atlas was baked with; the toolkit reads them while drawing.
  std::vector<ImWchar> glyph_ranges_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_frame_ = std::chrono::steady_clock::now();
  Context context_;
  // Where the window was before it went full screen: x, y, width, height.
  std::array<int, 4> windowed_{};
  // A window being moved: where it stood and where the pointer took hold of it, on the screen.
  struct Drag {
    std::array<int, 2> window{};
    std::array<double, 2> grab{};
    bool synthetic = false;
  };
  std::optional<Drag> drag_;
  // Whether the pointer of the last input came from the control channel, and where that
  // channel's pointer was last (points of the window).
  bool pointer_synthetic_ = false;
  std::array<float, 2> synthetic_pointer_{};
  // Maximised by us (not by the window system), and where the window was before: x, y, w, h.
  bool own_maximised_ = false;
  std::array<int, 4> restored_{};
  std::optional<Storage> storage_;
  InputBatch events_;
  // Where the last motion the window system reported left the pointer, in window pixels.
  std::optional<std::array<double, 2>> pointer_;
  InputBatch rest_;
  std::vector<std::string> dropped_;
  std::vector<std::pair<std::uint64_t, Image>> taken_;
  Modifiers held_;
  // The modifiers a synthetic press holds until its release, and those of this frame.
  PressModifiers press_modifiers_;
  Modifiers synthetic_held_;
  int extra_frames_ = 2;
  // The windows' places of the last frame, and for how many frames in a row they have moved: a
  // window whose size never settles must not keep the window drawing for ever.
  static constexpr int kMostSettlingFrames = 8;
  std::vector<float> last_places_;
  int settling_frames_ = 0;
  // The toolkit was moving the keyboard focus when the last frame ended, and for how many
  // frames in a row input has waited for it.
  static constexpr int kMostFramesHeld = 60;
  bool focus_moving_ = false;
  int held_frames_ = 0;
  Cursors cursors_;
  FileDragWatch drag_watch_;
  // Ends before the context whose handle its thread wakes.
  platform::DesktopThemeWatch desktop_theme_;
};

std::expected<void, ShellError> run(const WindowOptions& options, const Creator& creator) {
  glfwSetErrorCallback(on_glfw_error);
  last_glfw_error().clear();
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0')) {
    return std::unexpected(
        ShellError{ShellErrorKind::NoDisplay, "cannot open the window: no display (DISPLAY is not set)"});
  }
  if (glfwInit() != GLFW_TRUE) {
    return std::unexpected(ShellError{ShellErrorKind::NoDisplay, "cannot open the window: the display " +
                                                                     std::string(display ? display : wayland) +
                                                                     " cannot be reached (" + last_glfw_error() + ")"});
  }
  GlfwSession glfw;
  float ppp = 1;
  if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
    float sy = 1;
    glfwGetMonitorContentScale(monitor, &ppp, &sy);
    if (!(ppp > 0)) ppp = 1;
  }
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  const auto px = [&ppp](float points) { return static_cast<int>(points * ppp + 0.5f); };
  // Hidden until it has its size and place: the window manager then frames and maps it once.
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  std::unique_ptr<GLFWwindow, WindowDeleter> window(
      glfwCreateWindow(px(options.inner_size[0]), px(options.inner_size[1]), options.title.c_str(), nullptr, nullptr));
  if (!window) {
    return std::unexpected(
        ShellError{ShellErrorKind::PainterFailed, "cannot open the window with OpenGL 3.3: " + last_glfw_error()});
  }
  // The window's own scale decides; the monitor's was only a first guess for its size.
  float sx = ppp;
  float sy = ppp;
  glfwGetWindowContentScale(window.get(), &sx, &sy);
  if (sx > 0 && sx != ppp) ppp = sx;
  // At a high scale the first size in points can be larger than the screen: the window and its
  // frame then open as large as the monitor's work area (the screen less its panels).
  ScreenBox work_area;
  if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
    glfwGetMonitorWorkarea(monitor, &work_area.x, &work_area.y, &work_area.width, &work_area.height);
  }
  const FirstPlacement placement = first_placement(work_area, frame_extents(window.get(), ppp),
                                                   {px(options.inner_size[0]), px(options.inner_size[1])},
                                                   {px(options.min_inner_size[0]), px(options.min_inner_size[1])});
  glfwSetWindowSize(window.get(), placement.size[0], placement.size[1]);
  if (placement.position) glfwSetWindowPos(window.get(), (*placement.position)[0], (*placement.position)[1]);
  if (options.icon && options.icon->width > 0 && options.icon->height > 0) {
    GLFWimage icon{options.icon->width, options.icon->height, const_cast<unsigned char*>(options.icon->rgba.data())};
    glfwSetWindowIcon(window.get(), 1, &icon);
  }
  glfwSetWindowSizeLimits(window.get(), placement.least[0], placement.least[1], GLFW_DONT_CARE, GLFW_DONT_CARE);
  glfwShowWindow(window.get());
  glfwMakeContextCurrent(window.get());
  glfwSwapInterval(0);
  ImGuiSession imgui;
  if (!ImGui_ImplOpenGL3_Init("#version 330")) {
    return std::unexpected(ShellError{ShellErrorKind::PainterFailed, "the OpenGL 3 painter did not start"});
  }
  imgui.painter = true;
  Window shell(options, window.get(), ppp);
  return shell.run(creator);
}

}  // namespace quirelet::ui::shell
