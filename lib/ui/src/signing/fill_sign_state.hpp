#pragma once
// What the window keeps for Fill & Sign between frames: the text being typed on a page, the
// signature pad's working record, and the preview pictures of the saved signature and initials.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "page_view/page_layout.hpp"
#include "page_view/page_texture.hpp"
#include "signing/fill_sign_logic.hpp"

namespace quirelet::gui {

// A Fill & Sign text while it is typed on a page.
struct FillTextEntry {
  std::uint64_t document_id = 0;
  std::uint64_t page = 0;
  annot::Point point;  // page space; the text's top-left corner
  std::string text;
  bool focus_request = true;
  bool had_focus = false;
  std::uint64_t serial = 0;
};

// One preview texture and the saved value it shows.
struct SignaturePreview {
  std::optional<SavedSignature> made_from;
  std::optional<PageTexture> texture;
};

struct FillSignState {
  std::optional<FillTextEntry> text_entry;
  std::uint64_t text_serial = 0;
  std::optional<SignaturePad> pad;
  // The page the last signature or initials went on, per document id.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> last_signed_page;
  SignaturePreview signature_preview;
  SignaturePreview initials_preview;
  SignaturePreview pad_preview;   // the typed text of the open pad
  SignaturePreview cursor_image;  // the saved picture under the pointer
  // Where that picture is drawn this frame (screen points), for the state report.
  std::optional<ViewRect> preview_rect;
};

}  // namespace quirelet::gui
