#pragma once
// Files dragged onto a window the way a desktop file manager drags them: an X client of the
// test's own takes the drag-and-drop selection and walks the window through the XDND exchange
// (enter, positions, then a drop or a leave), handing the file list over as text/uri-list when
// the window asks.
#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace quirelet::gui {

// A drag of files held over a window; it leaves the window when it ends without a drop.
class FileDrag {
 public:
  // Enters the first window of `display_name` that accepts drops with `paths` (absolute, without
  // characters that need escaping) at (`x`, `y`) on the screen; returns once the window answered.
  [[nodiscard]] static std::expected<FileDrag, std::string> enter(const std::string& display_name,
                                                                  const std::vector<std::string>& paths, int x, int y);
  FileDrag(FileDrag&&) noexcept;
  FileDrag& operator=(FileDrag&&) noexcept;
  ~FileDrag();

  // Moves the files to (`x`, `y`) on the screen; returns once the window answered.
  [[nodiscard]] std::expected<void, std::string> move(int x, int y);
  // Lets go of the files over the window; returns once the window said it has finished.
  [[nodiscard]] std::expected<void, std::string> drop();
  // Takes the files away again without dropping them.
  void leave();

 private:
  struct Session;
  explicit FileDrag(std::unique_ptr<Session> session);
  std::unique_ptr<Session> session_;
};

// Drops `paths` on the first window of `display_name` that accepts drops, at (`x`, `y`) on the
// screen. Returns once the window said it has finished with the drop.
[[nodiscard]] std::expected<void, std::string> drop_files(const std::string& display_name,
                                                          const std::vector<std::string>& paths, int x = 300,
                                                          int y = 300);

}  // namespace quirelet::gui
