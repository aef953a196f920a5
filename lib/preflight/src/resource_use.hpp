#pragma once
// What the resource dictionaries of a document say about drawing: which fonts something can
// draw with, and where default colour spaces stand in for device colour.
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/preflight/verify.hpp"

namespace quirelet::preflight::detail {

// The font objects that only the form's default resources (AcroForm /DR) list, with their
// descendant fonts: no page, form, appearance or Type 3 glyph has them in its resources, so
// nothing is drawn with them.
[[nodiscard]] std::set<std::uint32_t> form_only_fonts(const cos::CosDocument& doc,
                                                      const std::vector<DocumentObject>& objects);

// Which device families a resource dictionary remaps with DefaultGray, DefaultRGB and DefaultCMYK.
struct DefaultSpaces {
  bool gray = false;
  bool rgb = false;
  bool cmyk = false;
};

// For each content stream of a page and each stream whose own resources give default spaces,
// and for each image that every resource dictionary drawing it covers: the families covered.
[[nodiscard]] std::map<std::uint32_t, DefaultSpaces> default_spaces_by_stream(
    const cos::CosDocument& doc, const std::vector<DocumentObject>& objects,
    const std::vector<pagetree::PageEntry>& pages);

}  // namespace quirelet::preflight::detail
