#include "quirelet/ui/kit/access.hpp"

#include <utility>

namespace quirelet::ui::kit {

std::string_view role_name(Role role) noexcept {
  switch (role) {
    case Role::Window: return "Window";
    case Role::GenericContainer: return "GenericContainer";
    case Role::Dialog: return "Dialog";
    case Role::Button: return "Button";
    case Role::CheckBox: return "CheckBox";
    case Role::ComboBox: return "ComboBox";
    case Role::ListBoxOption: return "ListBoxOption";
    case Role::Label: return "Label";
    case Role::TextInput: return "TextInput";
    case Role::MultilineTextInput: return "MultilineTextInput";
    case Role::PasswordInput: return "PasswordInput";
    case Role::Tooltip: return "Tooltip";
    case Role::Splitter: return "Splitter";
    case Role::ProgressIndicator: return "ProgressIndicator";
    case Role::Image: return "Image";
  }
  return "Unknown";
}

void AccessRegistry::begin_frame(std::string window_label) {
  building_ = AccessTree{};
  open_.clear();
  AccessNode root;
  root.id = kRootNode;
  root.role = Role::Window;
  root.label = std::move(window_label);
  building_.root = kRootNode;
  building_.nodes.emplace(kRootNode, std::move(root));
  open_.push_back(kRootNode);
}

void AccessRegistry::add(AccessNode node) {
  if (open_.empty()) return;
  const std::uint64_t id = node.id;
  if (!building_.nodes.emplace(id, std::move(node)).second) return;
  building_.nodes.at(open_.back()).children.push_back(id);
}

void AccessRegistry::open_container(AccessNode node) {
  const std::uint64_t id = node.id;
  const bool fresh = !building_.nodes.contains(id);
  add(std::move(node));
  // A repeated container id still balances its close; its children go to the first one.
  open_.push_back(fresh ? id : open_.back());
}

void AccessRegistry::close_container() {
  if (open_.size() > 1) open_.pop_back();
}

void AccessRegistry::end_frame() {
  auto finished = std::make_shared<const AccessTree>(std::move(building_));
  building_ = AccessTree{};
  open_.clear();
  const std::lock_guard lock(mutex_);
  latest_ = std::move(finished);
}

std::shared_ptr<const AccessTree> AccessRegistry::latest() const {
  const std::lock_guard lock(mutex_);
  return latest_;
}

}  // namespace quirelet::ui::kit
