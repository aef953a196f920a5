#pragma once
// Writing a laid-out dynamic XFA form into its document: the state one writing run shares
// between the page writer and the field writer, the standard fonts the generated pages and
// fields name, and the small builders of numbers, colours, appearances and actions.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"
#include "quirelet/xfa/error.hpp"
#include "quirelet/xfa/layout_items.hpp"

namespace quirelet::xfa {

struct StandardFontResource {
  std::string_view resource;
  std::string_view base_font;
};

// Every generated form names these fonts; the order is the order missing ones join its DR.
inline constexpr std::array<StandardFontResource, 12> STANDARD_FONT_RESOURCES{{
    {"Helv", "Helvetica"},
    {"HeBo", "Helvetica-Bold"},
    {"HeOb", "Helvetica-Oblique"},
    {"HeBO", "Helvetica-BoldOblique"},
    {"Cour", "Courier"},
    {"CoBo", "Courier-Bold"},
    {"CoOb", "Courier-Oblique"},
    {"CoBO", "Courier-BoldOblique"},
    {"TiRo", "Times-Roman"},
    {"TiBo", "Times-Bold"},
    {"TiIt", "Times-Italic"},
    {"TiBI", "Times-BoldItalic"},
}};

using ImageDigest = std::array<std::uint8_t, 32>;

struct ImageDigestHash {
  std::size_t operator()(const ImageDigest& digest) const noexcept;
};

// The image XObject written for each distinct picture, by the SHA-256 of its bytes. It stops
// remembering at 1000 pictures; later ones are written again instead of being shared.
class DigestObjectMap {
 public:
  static constexpr std::size_t kMaxEntries = 1000;

  [[nodiscard]] std::optional<cos::ObjectId> find(const ImageDigest& digest) const;
  // Stores the digest unless the map is full; gives the id the digest had before, if any.
  std::optional<cos::ObjectId> insert(const ImageDigest& digest, cos::ObjectId id);
  [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }

 private:
  std::unordered_map<ImageDigest, cos::ObjectId, ImageDigestHash> entries_;
};

struct RadioGroup {
  cos::ObjectId parent;
  std::vector<cos::ObjectId> kids;
};

// The state of one writing run.
struct XfaPdfWriter {
  std::vector<cos::ObjectId> new_fields;
  std::vector<std::string> warnings;
  cos::CosDocument& document;
  DigestObjectMap images;
  std::unordered_map<std::string, RadioGroup> radio_groups;
  // The on-state of each group's selected kid; the last one written wins.
  std::unordered_map<std::string, std::string> radio_values;
  std::uint64_t field_count = 0;
};

struct XfaWriteSummary {
  std::vector<std::string> warnings;
  std::uint64_t pages = 0;
  std::uint64_t fields = 0;
};

// The resource of the standard font a text of this typeface, weight and posture uses.
[[nodiscard]] const StandardFontResource& font_resource_for(const PlacedFont& font) noexcept;
// << /Type /Font /Subtype /Type1 /BaseFont /name /Encoding /WinAnsiEncoding >>
[[nodiscard]] cos::CosObject standard_font_dictionary(std::string_view base_font);
// << /S /JavaScript /JS (script) >>
[[nodiscard]] cos::CosObject javascript_action(std::string_view script);
// "/Helv 10 Tf 0 0 0 rg" for a 10-point black Helvetica.
[[nodiscard]] std::string field_default_appearance(const PlacedFont& font);
// At most three decimals, no trailing zeros; 0 for values that are not finite.
[[nodiscard]] std::string xfa_pdf_number(double value);
[[nodiscard]] std::string xfa_rgb_text(const XfaColor& colour);
// The 64 lowercase hexadecimal digits of a digest.
[[nodiscard]] std::string digest_hex(const ImageDigest& digest);

// The field writer: one widget and its field; gives the widget's id.
cos::ObjectId write_field_widget(XfaPdfWriter& writer, const PlacedWidget& widget, double page_height,
                                 std::uint32_t page_number);
[[nodiscard]] std::string on_state_name(std::string_view text);
// A reference to a new, empty Form XObject of that size.
[[nodiscard]] cos::CosObject empty_appearance_stream(cos::CosDocument& document, double width, double height);
[[nodiscard]] cos::CosObject choice_value_object(bool multi_select, std::string_view text);
// Where the first "launchURL(" starts, and where the first single or double quote is: the click
// script's URL lies between the first quote after the call and the next quote of that kind.
[[nodiscard]] std::optional<std::size_t> find_launch_url(std::string_view text);
[[nodiscard]] std::optional<std::size_t> find_quote(std::string_view text);

// The page writer: one laid-out page under the Pages node `parent`; gives the page's id.
cos::ObjectId write_laid_out_page(XfaPdfWriter& writer, const LaidOutPage& page, cos::ObjectId parent);

// Writes the pages, their fields and fonts and the layout record into the document's change
// map. On failure what was written so far stays.
[[nodiscard]] std::expected<XfaWriteSummary, XfaError> XfaWritePdf(cos::CosDocument& document,
                                                                   std::span<const LaidOutPage> pages);

}  // namespace quirelet::xfa
