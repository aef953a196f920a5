#pragma once
// The page behind a signature being carried: while a placed signature is selected, its page is
// drawn once more from the document without it, so a move or resize shows the page as it will
// be, with the signature's own picture at its new place, instead of the signature still standing
// at its old one. After the edit is applied the preview stays until the selection changes.
#include <cstdint>
#include <memory>
#include <optional>

#include "page_view/page_texture.hpp"
#include "page_view/page_tool.hpp"
#include "quirelet/render/inspection.hpp"
#include "quirelet/render/render_service.hpp"
#include "quirelet/ui/shell/shell.hpp"

namespace quirelet::gui {

struct SignatureBackdrop {
  // The comment it was made for, in the document state it was made from.
  std::uint64_t document_id = 0;
  std::uint64_t revision = 0;
  std::uint64_t page = 0;
  std::uint64_t index = 0;
  // The stamp's own picture, drawn where a gesture puts the stamp, turned and faded as the stamp
  // is on the page.
  std::optional<PageTexture> picture;
  int rotation = 0;
  float opacity = 1;
  // Draws the document without the comment, on one worker of its own.
  std::unique_ptr<render::RenderService> service;
  std::optional<std::uint64_t> requested_key;
  std::optional<PageTexture> texture;
  std::uint64_t texture_key = 0;
  // A move or resize was let go and waits to be applied.
  bool carrying = false;
  // A move or resize was applied: the preview stays over the page until the page's fresh image
  // arrives.
  bool keep_showing = false;
};

// Keeps the backdrop of the frame's selected signature current. `select_tool`: the Select tool is
// chosen (only it carries signatures); `edit_waiting`: a move or resize is still to be applied.
// Asks `context` for another frame while the picture is being drawn.
void keep_signature_backdrop(std::optional<SignatureBackdrop>& backdrop, const PageToolFrame& frame, bool select_tool,
                             bool edit_waiting, ui::shell::Context& context);
// A move or resize of the comment (page, index) was let go and is about to be applied.
void carry_signature_backdrop(std::optional<SignatureBackdrop>& backdrop, std::uint64_t page, std::uint64_t index);

}  // namespace quirelet::gui
