#pragma once
// The records that edit operations carry for the feature subsystems that carry them out. Where a
// feature library exists its own types are used (comments: quirelet::annot; field values:
// quirelet::forms; page boxes and the initial view: quirelet::organize; hidden-information
// categories: quirelet::redact); the others are
// declared here with the fields the engine itself reads or passes on, and give way to the
// feature's own type when that library arrives.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "quirelet/annot/annot_types.hpp"
#include "quirelet/annot/links.hpp"
#include "quirelet/annot/review.hpp"
#include "quirelet/annot/web_links.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/edit/added_items.hpp"
#include "quirelet/edit/edit_paragraph.hpp"
#include "quirelet/forms/field_authoring.hpp"
#include "quirelet/forms/field_properties.hpp"
#include "quirelet/forms/form_error.hpp"
#include "quirelet/measure/create.hpp"
#include "quirelet/organize/boxes.hpp"
#include "quirelet/organize/initial_view.hpp"
#include "quirelet/redact/hidden_info.hpp"

namespace quirelet::engine {

// Zero-based page indices in the order given; duplicates are passed on as they are.
using PageList = std::vector<std::uint64_t>;
// Zero-based child positions from the outline root down to one bookmark.
using BookmarkPath = std::vector<std::uint64_t>;

struct PdfPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const PdfPoint&, const PdfPoint&) = default;
};

struct PdfRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const PdfRect&, const PdfRect&) = default;
};

struct PageSize {
  double width = 612;
  double height = 792;
};

// A picture for a stamp, watermark or background; `page` picks the page of a PDF file.
struct StampSource {
  std::string file_name;
  base::SharedBytes bytes;
  std::uint64_t page = 0;
};

// What to do with a picture placed on a page; the kinds are numbered 0 to 4 in this order.
struct ImageAction {
  struct Move {
    PdfRect rect;
  };
  struct Rotate {
    std::int32_t quarter_turns = 1;  // clockwise; any count, taken modulo 4
  };
  struct Flip {
    bool horizontal = true;
  };
  struct Replace {
    std::string file_name;
    base::SharedBytes bytes;
  };
  struct Delete {};
  std::variant<Move, Rotate, Flip, Replace, Delete> kind;
};

// What a page-box edit does to the box on each chosen page, and how the document asks to be
// opened: the organiser's own records.
using BoxGeometry = organize::BoxChange;
using InitialViewSettings = organize::InitialView;

// A measurement scale and one measurement to create: the measurement library's own records.
using MeasureScale = measure::MeasureScale;
using NewMeasurement = measure::NewMeasurement;

// The replaced-text comment to create: the looks of the strike-out and of the caret that holds the
// new text (each comment tool keeps a style of its own), the struck-out text's place, two texts.
struct ReplaceTextSpec {
  annot::CommentStyle strike_style;
  annot::CommentStyle caret_style;
  std::vector<annot::Quad> quads;
  std::string replacement;
  std::string author;
  std::uint64_t page = 0;
};

// The look a comment takes; absent members stay as they are.
struct CommentStyleChange {
  std::optional<annot::RgbColor> color;
  std::optional<double> opacity;
  std::optional<double> border_width;
  std::optional<std::vector<annot::LineEnding>> line_endings;
};

// A value to fill into a form field: the forms library's own value.
using FieldValue = forms::FieldValue;

// The forms subsystem's description of a field to create.
// The kind of a new field with its kind-specific settings: the forms library's own record.
using NewFieldSpec = forms::NewFieldKind;

// A change to one field's properties: the forms library's own record.
using FieldProperties = forms::FieldProperties;

// One script action of the forms subsystem: the field it names and its optional texts.
struct ScriptAction {
  std::string field;
  std::optional<std::string> value;
  std::optional<std::string> script;
};

// A recognised word placed on its page: where it starts, its baseline and its height vector.
struct PlacedWord {
  std::string text;
  PdfPoint origin;
  PdfPoint baseline;
  PdfPoint up;
};

// The text editor's paragraph edit: what it changes besides the text; nothing set keeps the
// paragraph as it is.
using ParagraphEdit = edit::ParagraphChanges;

enum class StampKind : std::uint8_t { HeaderFooter = 0, Watermark = 1, Background = 2 };

struct HeaderFooterOptions {
  std::string left_header, center_header, right_header;
  std::string left_footer, center_footer, right_footer;
  double font_size = 8;
  annot::RgbColor color{0, 0, 0};
  double margin_top = 36, margin_bottom = 36, margin_left = 72, margin_right = 72;
  std::uint64_t first_number = 1;
  bool underline = false;
};

struct WatermarkOptions {
  std::string text;
  double scale = 0.5;
  double font_size = 0;
  annot::RgbColor color{0.6, 0.6, 0.6};
  double opacity = 0.5;
  double rotation = 45;
  double offset_x = 0, offset_y = 0;
  bool behind = false;
};

struct BackgroundOptions {
  annot::RgbColor color{1, 1, 1};
  double opacity = 1;
  double scale = 1;
};

// The added-items subsystem's descriptions: a text box, or either kind of item when one is
// changed (the image of an image item stays unless ReplaceAddedImage names a new file).
using TextBoxSpec = edit::AddedItemKind::Text;
using AddedItemDescription = edit::AddedItemContent;

// Which added item: its page and the object number of the stream that holds it.
struct AddedItemRef {
  std::uint64_t page = 0;
  std::uint32_t stream = 0;
};

// Where an added picture goes: an explicit rectangle, or fitted onto the page.
struct FitOnPage {};
using ImagePlacement = std::variant<PdfRect, FitOnPage>;

// Where a link goes (a zero-based page or a web address) and how it looks.
using LinkTarget = annot::LinkTarget;
using LinkStyle = annot::LinkStyle;

using HiddenInfoCategory = redact::HiddenInfoCategory;

// What printing a protected document allows without its permissions password.
enum class PrintingPermission : std::uint8_t { None = 0, Low = 1, High = 2 };
// What changes it allows: page assembly, form filling and signing, commenting as well, or
// anything but extracting pages.
enum class ChangesPermission : std::uint8_t {
  None = 0,
  Pages = 1,
  FillSign = 2,
  CommentFillSign = 3,
  AnyExceptExtract = 4
};
// The encryption it is written with: 40-bit RC4, 128-bit RC4, 128-bit AES, 256-bit AES.
enum class EncryptionLevel : std::uint8_t { Rc4_40 = 0, Rc4_128 = 1, Aes128 = 2, Aes256 = 3 };

// The choices of password protection.
struct ProtectionSettings {
  std::optional<std::string> open_password = std::nullopt;
  std::optional<std::string> permissions_password = std::nullopt;
  PrintingPermission printing = PrintingPermission::High;
  ChangesPermission changes = ChangesPermission::AnyExceptExtract;
  bool copying = true;
  bool accessibility = true;
  EncryptionLevel compatibility = EncryptionLevel::Aes256;
  // False leaves the XMP metadata readable.
  bool encrypt_metadata = true;
};

}  // namespace quirelet::engine
