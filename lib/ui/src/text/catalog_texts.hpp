#pragma once
// The catalog texts the build places into the library (catalogs/<code>.tsv).
#include <string_view>

namespace quirelet::ui {

// The compiled-in catalog of a translated language's code, or the empty text (English, or a
// code without a catalog).
[[nodiscard]] std::string_view compiled_catalog_text(std::string_view code) noexcept;

}  // namespace quirelet::ui
