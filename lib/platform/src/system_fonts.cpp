/*
 * Asks fontconfig for the installed font that best covers one character and returns its file, or
 * nothing when a step fails or the winner lacks the character. The deleters tie the configuration,
 * character set and patterns to unique_ptrs, so they are released on each return path.
 */
#include "quirelet/platform/system_fonts.hpp"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace quirelet::platform {
namespace {

struct PatternDeleter {
  void operator()(FcPattern* pattern) const noexcept { FcPatternDestroy(pattern); }
};
struct CharSetDeleter {
  void operator()(FcCharSet* set) const noexcept { FcCharSetDestroy(set); }
};
struct ConfigDeleter {
  void operator()(FcConfig* config) const noexcept { FcConfigDestroy(config); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

}  // namespace

std::optional<std::filesystem::path> installed_font_for(char32_t character) {
  // A configuration of our own, so that nothing of the library's process-wide state is kept.
  const std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
  if (!config) return std::nullopt;
  const std::unique_ptr<FcCharSet, CharSetDeleter> wanted(FcCharSetCreate());
  const Pattern pattern(FcPatternCreate());
  if (!wanted || !pattern || !FcCharSetAddChar(wanted.get(), character)) return std::nullopt;
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
  // FcFontMatch needs both substitutions done first: the configured rules, then defaults for what
  // the pattern still leaves open.
  FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  const Pattern match(FcFontMatch(config.get(), pattern.get(), &result));
  if (!match) return std::nullopt;
  // The best match may still lack the character when nothing installed has it.
  FcCharSet* covered = nullptr;
  if (FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &covered) != FcResultMatch ||
      !FcCharSetHasChar(covered, character)) {
    return std::nullopt;
  }
  // Like covered, this points into match, which keeps ownership: neither is freed here, and the
  // path is copied out before match is destroyed.
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr) return std::nullopt;
  return std::filesystem::path(reinterpret_cast<const char*>(file));
}

}  // namespace quirelet::platform
