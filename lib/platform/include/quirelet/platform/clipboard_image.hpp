#pragma once
// Pictures on the desktop's clipboard, moved by the session's clipboard programs as child
// processes: xclip under X11, wl-paste and wl-copy under Wayland. Text goes through the window
// toolkit instead. Each call waits for its program a few seconds at most.
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quirelet::platform {

enum class ClipboardFailure : std::uint8_t { NotAvailable, Unsupported, Occupied, NotConvertible, Unknown };

struct ClipboardError {
  ClipboardFailure kind = ClipboardFailure::Unknown;
  std::string detail;  // the system's description, for Unknown
  // The text shown to users.
  [[nodiscard]] std::string message() const;
};

// An encoded picture and its media type ("image/png", "image/bmp" or "image/jpeg").
struct ClipboardImage {
  std::string media_type;
  std::vector<std::uint8_t> bytes;
};

// Which clipboard programs the session has: Wayland when WAYLAND_DISPLAY is set, X11 when
// DISPLAY is, else none.
enum class ClipboardSession : std::uint8_t { None, X11, Wayland };
[[nodiscard]] ClipboardSession current_clipboard_session();

// The media type to ask for among the clipboard's offered types: PNG first, then BMP, then JPEG.
[[nodiscard]] std::optional<std::string> preferred_image_type(const std::string& offered_types);

inline constexpr std::chrono::milliseconds kClipboardWait{5000};

[[nodiscard]] std::expected<ClipboardImage, ClipboardError> read_clipboard_image(
    std::chrono::milliseconds wait = kClipboardWait);
// Puts PNG bytes on the clipboard; the clipboard program keeps serving them after we exit.
[[nodiscard]] std::expected<void, ClipboardError> write_clipboard_png(std::span<const std::uint8_t> png,
                                                                      std::chrono::milliseconds wait = kClipboardWait);

}  // namespace quirelet::platform
