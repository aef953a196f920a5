#pragma once
// The accessibility tree of a frame: every widget drawn through the kit adds a node with its
// role, texts, bounds in points and state, so tests and assistive tools can see what is on
// screen and click widgets by id.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quirelet::ui::kit {

enum class Role : std::uint8_t {
  Window,
  GenericContainer,
  Dialog,
  Button,
  CheckBox,
  ComboBox,
  ListBoxOption,
  Label,
  TextInput,
  MultilineTextInput,
  PasswordInput,
  Tooltip,
  Splitter,
  // A bar that shows how far a job has come; its value is the percentage done.
  ProgressIndicator,
  Image,
};

// The role's name as the tree reports it ("Button", "CheckBox", "TextInput"...).
[[nodiscard]] std::string_view role_name(Role role) noexcept;

enum class Toggled : std::uint8_t { False, True, Mixed };

struct Bounds {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
};

struct AccessNode {
  std::uint64_t id = 0;
  Role role = Role::GenericContainer;
  std::optional<std::string> label;
  std::optional<std::string> value;
  std::optional<std::string> description;
  std::optional<Bounds> bounds;
  bool disabled = false;
  bool clickable = false;
  std::optional<Toggled> toggled;
  std::optional<bool> selected;
  std::vector<std::uint64_t> children;
};

struct AccessTree {
  std::optional<std::uint64_t> root;
  std::optional<std::uint64_t> focus;
  std::map<std::uint64_t, AccessNode> nodes;
};

// The id of the tree's root, the window itself.
inline constexpr std::uint64_t kRootNode = 1;

// Builds one frame's tree while widgets draw and keeps the last complete one for readers. The
// building side is the UI thread's alone; the finished tree is shared under a lock.
class AccessRegistry {
 public:
  void begin_frame(std::string window_label);
  // Adds `node` under the innermost open container; a node whose id is already in this
  // frame's tree keeps the first (ids come from the toolkit and are unique per widget).
  void add(AccessNode node);
  void open_container(AccessNode node);
  void close_container();
  void set_focus(std::uint64_t id) { building_.focus = id; }
  // Publishes the frame's tree.
  void end_frame();

  [[nodiscard]] std::shared_ptr<const AccessTree> latest() const;

 private:
  AccessTree building_;
  std::vector<std::uint64_t> open_;
  mutable std::mutex mutex_;
  std::shared_ptr<const AccessTree> latest_ = std::make_shared<AccessTree>();
};

}  // namespace quirelet::ui::kit
