// What a frame asks of the interface fonts; the window bakes them between frames.
#include "quirelet/ui/shell/shell.hpp"

namespace quirelet::ui::shell {

void Context::install_fonts(std::shared_ptr<const FontSet> set) {
  font_set_ = std::move(set);
  fonts_changed_ = true;
  request_repaint();
}

ImFont* Context::font(std::string_view family, float size) {
  const auto [found, added] = fonts_.try_emplace(std::pair{std::string(family), size}, nullptr);
  if (!added) return found->second;
  // Known from the next frame, once the window has baked it.
  fonts_changed_ = true;
  request_repaint();
  return nullptr;
}

void Context::request_glyphs(const std::set<char32_t>& characters) {
  const std::size_t before = glyphs_.size();
  glyphs_.insert(characters.begin(), characters.end());
  if (glyphs_.size() == before) return;
  fonts_changed_ = true;
  request_repaint();
}

void Context::set_text_gamma(float gamma) {
  if (gamma == text_gamma_) return;
  text_gamma_ = gamma;
  fonts_changed_ = true;
  request_repaint();
}

}  // namespace quirelet::ui::shell
