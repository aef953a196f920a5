#pragma once
// A person's pointer and keyboard on the test's own X server: XTest events that the server
// delivers to the window as it delivers those of real devices, sent back to back with no pause
// between them, the way a password manager types.

#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace quirelet::gui {

class RealInput {
 public:
  // Connects to `display_name`, whose first top-level window with a title is the one driven.
  [[nodiscard]] static std::expected<RealInput, std::string> open(const std::string& display_name);
  RealInput(RealInput&&) noexcept;
  RealInput& operator=(RealInput&&) noexcept;
  ~RealInput();

  // A primary click at (`x`, `y`) in the window's points, at `pixels_per_point`; `count` clicks
  // in quick succession make a double or triple click.
  [[nodiscard]] std::expected<void, std::string> click(double x, double y, double pixels_per_point = 1, int count = 1);
  // Presses the primary button at (`x`, `y`) and keeps it down, as a person's click does for a
  // tenth of a second, until `let_go`.
  [[nodiscard]] std::expected<void, std::string> press(double x, double y, double pixels_per_point = 1);
  // A quick drag with the primary button from (`x0`, `y0`) to (`x1`, `y1`) in the window's points:
  // press, move and release sent at once with no pause, as a flick of the wrist makes them.
  [[nodiscard]] std::expected<void, std::string> flick(double x0, double y0, double x1, double y1,
                                                       double pixels_per_point = 1);
  // Gives the keyboard focus to no window, as switching to another program does, and back to the
  // driven window.
  [[nodiscard]] std::expected<void, std::string> focus_away();
  [[nodiscard]] std::expected<void, std::string> focus_back();
  // Releases the primary button where the pointer is.
  [[nodiscard]] std::expected<void, std::string> let_go();
  // Brings the pointer to (`x`, `y`) in the window's points and leaves it there.
  [[nodiscard]] std::expected<void, std::string> hover(double x, double y, double pixels_per_point = 1);
  // `notches` turns of the wheel with the pointer at (`x`, `y`) in the window's points, all sent
  // at once as a quick flick gives them: towards the end for a positive count, back for a
  // negative one.
  [[nodiscard]] std::expected<void, std::string> wheel(double x, double y, int notches, double pixels_per_point = 1);
  // The same notches with the key of that X key name held down from before the first until
  // after the last, as Ctrl and the wheel zoom.
  [[nodiscard]] std::expected<void, std::string> wheel_holding(double x, double y, int notches,
                                                               const std::string& key_name,
                                                               double pixels_per_point = 1);
  // A secondary (right-button) click at (`x`, `y`) in the window's points.
  [[nodiscard]] std::expected<void, std::string> secondary_click(double x, double y, double pixels_per_point = 1);
  // A primary click at (`x`, `y`) with the key of that X key name pressed while the button is
  // down and let go after it: the window takes the key and the click's release together.
  [[nodiscard]] std::expected<void, std::string> click_pressing(double x, double y, const std::string& key_name,
                                                                double pixels_per_point = 1);
  // A primary click at (`x`, `y`) with the key of that X key name held down from before the
  // press until after the release, as a Shift-click is made.
  [[nodiscard]] std::expected<void, std::string> click_holding(double x, double y, const std::string& key_name,
                                                               double pixels_per_point = 1);
  // Presses and lets go of one key after the other for each character of `keys` (printable
  // ASCII, with Shift where the character needs it; '\t' is Tab, '\n' is Return), all sent at
  // once and delivered a millisecond apart.
  [[nodiscard]] std::expected<void, std::string> type(std::string_view keys);
  // Presses and lets go of the key of that X key name ("Escape", "Return", "F5"...).
  [[nodiscard]] std::expected<void, std::string> tap(const std::string& key_name);
  // Taps the key of that X key name with the key `held_name` down around it, as Ctrl+K is typed.
  [[nodiscard]] std::expected<void, std::string> tap_holding(const std::string& key_name, const std::string& held_name);
  // A quick chord: the keys of `held_names` go down in order, the key of `key_name` is tapped and
  // they come up again in reverse, all sent at once with no pause, so that one frame may see the
  // key go down and the modifiers go up.
  [[nodiscard]] std::expected<void, std::string> chord(const std::string& key_name,
                                                       std::span<const std::string> held_names);

 private:
  // Puts the pointer at (`x`, `y`) in the window's points; sent with what follows.
  std::expected<void, std::string> move(double x, double y, double pixels_per_point);
  struct Connection;
  explicit RealInput(std::unique_ptr<Connection> connection);
  // With the pointer moved to (`x`, `y`), presses `key_name`, sends `inside`'s events with it held
  // and lets it go.
  [[nodiscard]] std::expected<void, std::string> holding(double x, double y, const std::string& key_name,
                                                         double pixels_per_point, const std::function<void()>& inside);
  std::unique_ptr<Connection> connection_;
};

}  // namespace quirelet::gui
