#pragma once
// The page behind a signature being carried: while a placed signature is selected, its page is
// drawn once more from the document without it, so a move or resize shows the page as it will
// be instead of the signature still standing at its old place. After the edit is applied the
// backdrop stays over the page until the page's own new picture has arrived.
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
  // Draws the document without the comment, on one worker of its own.
  std::unique_ptr<render::RenderService> service;
  std::optional<std::uint64_t> requested_key;
  std::optional<PageTexture> texture;
  std::uint64_t texture_key = 0;
  // A move or resize was applied: where the comment was and where it went (page space), shown
  // until the page's new picture replaces the old one.
  struct Carried {
    render::Rect4 from{};
    render::Rect4 to{};
    // Set once the edit has made a new document state; until then the edit may still fail.
    bool applied = false;
  };
  std::optional<Carried> carried;
};

// Keeps the backdrop of the frame's selected signature current. `select_tool`: the Select tool is
// chosen (only it carries signatures); `edit_waiting`: a move or resize is still to be applied.
// Asks `context` for another frame while the picture is being drawn.
void keep_signature_backdrop(std::optional<SignatureBackdrop>& backdrop, const PageToolFrame& frame, bool select_tool,
                             bool edit_waiting, ui::shell::Context& context);
// A move or resize of the comment (page, index) from `from` to `to` is about to be applied.
void carry_signature_backdrop(std::optional<SignatureBackdrop>& backdrop, std::uint64_t page, std::uint64_t index,
                              const render::Rect4& from, const render::Rect4& to);

}  // namespace quirelet::gui
