// The commands of the page marks: Add and Update open the dialog of their kind with the settings
// of its last use, Remove takes the kind off every page at once, and Bates numbering opens the
// header and footer dialog with its macro in the right footer.
#include <array>

#include "page_dialogs/page_marks_area.hpp"

namespace quirelet::gui {
namespace {

struct MarkCommand {
  std::string_view id;
  engine::StampKind kind;
};

constexpr std::array<MarkCommand, 3> kMarkCommands = {{{"edit.header_footer", engine::StampKind::HeaderFooter},
                                                       {"edit.watermark", engine::StampKind::Watermark},
                                                       {"edit.background", engine::StampKind::Background}}};

}  // namespace

bool PageMarksArea::run_command(std::string_view id) {
  const auto open = [&](MarksKind kind, bool update) {
    state_.kind = kind;
    state_.mark_update = update;
    app_.open_dialog(ModalDialog{ModalDialog::Kind::Marks, static_cast<std::uint8_t>(kind)});
  };
  if (id == "edit.bates") {
    prepare_bates(state_);
    open(engine::StampKind::HeaderFooter, false);
    return true;
  }
  for (const MarkCommand& command : kMarkCommands) {
    if (!id.starts_with(command.id)) continue;
    const std::string_view rest = id.substr(command.id.size());
    if (rest.empty() || rest == ".update") {
      open(command.kind, !rest.empty());
      return true;
    }
    if (rest == ".remove") {
      (void)app_.apply_edit({engine::EditOperation::RemovePageStamps{command.kind}});
      return true;
    }
  }
  return false;
}

}  // namespace quirelet::gui
