#pragma once
// Fill & Sign: the tools on the pages, the text typed on a page, the signature pad and the saved
// signature and initials (kept in the settings). It reaches the rest of the window through its
// context only.
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/area_context.hpp"
#include "dialogs/dialog_state.hpp"
#include "page_view/page_tool.hpp"
#include "signing/fill_sign_state.hpp"

namespace quirelet::gui {

// The pixels a typed text is drawn into.
struct TypedSize {
  std::uint32_t width = 480;
  std::uint32_t height = 104;
};

class FillSignArea {
 public:
  explicit FillSignArea(AreaContext& app) : app_(app) {}

  // The "sign.fill.*" commands; false when the id is not one of them.
  bool run_command(const engine::CommandSpec& command);
  // The pointer on the pages while a Fill & Sign tool is chosen.
  bool run_tool(const PageToolFrame& frame);
  // The text being typed on a page, over the page; the pad forgets its record once closed.
  void draw_text_entry();
  // Adds the text typed on a page of the document shown; false when the document refused it.
  bool commit_text();
  // Whether text that is not only white space is being typed on a page of `document`.
  [[nodiscard]] bool holds_text(std::uint64_t document) const;
  // Opens the pad for the signature or the initials, with the saved value when `change`, else
  // typed from the author name.
  void open_pad(bool initials, bool change);
  void draw_pad_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  // The saved signature and initials entries of the Fill & Sign tools; the command chosen.
  std::optional<std::string> fill_sign_tools_menu(const ui::Palette& palette);
  [[nodiscard]] nlohmann::json report() const;

 private:
  void draw_pad_typed(SignaturePad& pad, std::string_view what, const ui::Palette& palette);
  void draw_pad_drawing(SignaturePad& pad, std::string_view what, const ui::Palette& palette);
  void draw_pad_image(SignaturePad& pad, const ui::Palette& palette);
  // Asks for the picture of the open pad (of initials or not); the answer lands on that pad.
  void choose_signature_image(bool initials);
  // The chooser's answer, taken only while the same pad (by the dialog's generation and its kind)
  // is still open.
  void signature_image_answer(std::uint64_t generation, bool initials, const std::vector<std::string>& paths);
  void import_pad_image(SignaturePad& pad, const std::string& path);
  void save_pad();
  void saved_signature_row(bool initials, std::optional<std::string>& chosen, const ui::Palette& palette);
  [[nodiscard]] bool allowed() const;
  [[nodiscard]] std::optional<std::array<annot::Point, 4>> picture_corners_at(const PageToolFrame& frame,
                                                                              const DrawnPage& page,
                                                                              annot::Point at) const;
  // The texture of a saved value (a picture, or a typed text drawn at `typed_size`), made again
  // only when the value changed.
  void* signature_image_texture(SignaturePreview& slot, const SavedSignature& source, TypedSize typed_size = {});

  AreaContext& app_;
  FillSignState state_;
};

}  // namespace quirelet::gui
