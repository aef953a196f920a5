#pragma once
// Read-only survey of a document for the panels and the engine: information texts, pages with
// their labels, bookmarks, comments, links, attachments, fonts, form fields and layers.
// Inspection never fails on file content it can skip; what it cannot read it leaves out or
// reports as a warning text in the record.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-reader/object.hpp"
#include "quirelet/pdf-reader/object_id.hpp"
#include "quirelet/render/page_text.hpp"

namespace quirelet::render {

using pdf_reader::ObjectId;
// [min x, min y, max x, max y] in PDF space.
using Rect4 = std::array<float, 4>;

// The view part of an explicit destination. Optional values are absent or finite.
struct DestXyz {
  std::optional<float> left, top, zoom;
  friend bool operator==(const DestXyz&, const DestXyz&) = default;
};
struct DestFit {
  friend bool operator==(const DestFit&, const DestFit&) = default;
};
struct DestFitH {
  std::optional<float> top;
  friend bool operator==(const DestFitH&, const DestFitH&) = default;
};
struct DestFitV {
  std::optional<float> left;
  friend bool operator==(const DestFitV&, const DestFitV&) = default;
};
struct DestFitR {
  float left = 0, bottom = 0, right = 0, top = 0;
  friend bool operator==(const DestFitR&, const DestFitR&) = default;
};
struct DestUnknown {
  friend bool operator==(const DestUnknown&, const DestUnknown&) = default;
};
using DestView = std::variant<DestXyz, DestFit, DestFitH, DestFitV, DestFitR, DestUnknown>;
using DestinationView = DestView;

struct Destination {
  std::uint64_t page_index = 0;  // 0-based; an integer page in the file is taken as it stands
  DestView view = DestUnknown{};
  friend bool operator==(const Destination&, const Destination&) = default;
};

struct OutlineItem {
  std::optional<Destination> destination;
  std::string title;  // empty when the item has no usable title
  std::vector<OutlineItem> children;
  bool open = false;
};

enum class OcgOperation : std::uint8_t { On, Off, Toggle };
struct OcgStateChange {
  OcgOperation operation = OcgOperation::On;
  ObjectId id;
  friend bool operator==(const OcgStateChange&, const OcgStateChange&) = default;
};
struct LinkUri {
  std::string uri;
};
struct SetOcgState {
  std::vector<OcgStateChange> changes;
  bool preserve_radio_groups = true;
};
// Any other action, by its type name.
struct LinkAction {
  std::string type;
};
using LinkTarget = std::variant<Destination, LinkUri, SetOcgState, LinkAction>;

struct LinkSummary {
  LinkTarget target;
  std::uint64_t page_index = 0;
  Rect4 rect{};
};
using LinkInfo = LinkSummary;

// One comment as the comment panels list it. The comments subsystem owns this record; until it
// exists, inspection is its only producer and keeps it here.
struct CommentSummary {
  std::string subtype;
  std::optional<std::string> author, contents, modified, name, in_reply_to, state;
  std::vector<std::array<float, 8>> quad_points;
  std::optional<std::string> intent;
  std::optional<std::array<float, 3>> color;
  std::uint64_t page_index = 0;
  Rect4 rect{};
  std::uint64_t annot_index = 0;
  bool locked = false;
};

// Where an attachment was found. An embedded file keeps its name-tree key both decoded (for
// display) and as raw bytes, so extraction finds exactly that entry again even when two keys
// decode to the same text.
struct EmbeddedFileOrigin {
  std::string key;
  std::vector<std::uint8_t> key_bytes;
  friend bool operator==(const EmbeddedFileOrigin&, const EmbeddedFileOrigin&) = default;
};
struct AnnotationOrigin {
  std::uint64_t page_index = 0;
  std::uint64_t annot_index = 0;
  friend bool operator==(const AnnotationOrigin&, const AnnotationOrigin&) = default;
};
using AttachmentOrigin = std::variant<EmbeddedFileOrigin, AnnotationOrigin>;
using AttachmentSource = AttachmentOrigin;

struct AttachmentSummary {
  std::optional<std::int64_t> size;  // /Params /Size as written, else the stored data length
  std::string name;
  std::optional<std::string> description;
  AttachmentOrigin origin;
};
using AttachmentInfo = AttachmentSummary;

struct FontSummary {
  std::string name;  // without a subset tag; "(unnamed)" without a usable BaseFont
  std::string subtype;
  std::optional<std::string> encoding;
  bool embedded = false;
  bool subset = false;
};
using FontInfo = FontSummary;

enum class FieldKind : std::uint8_t { Text, CheckBox, Radio, PushButton, Combo, List, Signature };

struct FieldSummary {
  std::optional<std::uint64_t> page_index;
  std::string name;  // partial names joined with "."
  std::optional<std::string> value;
  std::optional<std::string> tooltip;
  std::optional<Rect4> rect;
  bool has_actions = false;
  std::optional<FieldKind> kind;
};
using FieldInfo = FieldSummary;

struct LayerState {
  std::string name;
  ObjectId id;
  bool visible = true;
};

struct PageInfo {
  std::string label;  // 1-based decimal unless the document labels the page
  Rect4 page_box{};   // media box cut to the crop box
  float width = 0;    // displayed size in points, swapped for quarter turns
  float height = 0;
  std::uint16_t rotation = 0;  // 0, 90, 180 or 270
};

// The geometry that maps the page's display space to its user space.
[[nodiscard]] inline PageGeometry page_geometry(const PageInfo& page) {
  return {page.page_box, {page.width, page.height}, page.rotation};
}

struct DocumentInspection {
  std::string pdf_version;
  std::vector<PageInfo> pages;
  std::vector<OutlineItem> outline;
  std::vector<CommentSummary> annotations;
  std::vector<FieldInfo> fields;
  std::vector<LinkInfo> links;
  std::vector<LayerState> layers;
  std::vector<std::vector<ObjectId>> rb_groups;
  std::vector<FontInfo> fonts;
  std::vector<AttachmentInfo> attachments;
  std::vector<std::string> warnings;
  std::optional<std::string> title, author, subject, keywords, creator, producer;
  std::uint64_t file_size = 0;
  bool encrypted = false;
  bool tagged = false;
  bool has_javascript = false;
  // Absent without an XFA form; true for a dynamic one.
  std::optional<bool> xfa;
};

enum class InspectErrorKind : std::uint8_t { Unreadable, PasswordRequired, WrongPassword, EncryptionUnsupported };

struct InspectError {
  InspectErrorKind kind = InspectErrorKind::Unreadable;
  std::string message;  // Unreadable and EncryptionUnsupported only

  // The text shown to users for this failure.
  [[nodiscard]] std::string describe() const;
  friend bool operator==(const InspectError&, const InspectError&) = default;
};

// What an inspection reads beyond the rest of the record. A summary that never shows the fonts
// spares the walk over every page's resources.
struct InspectOptions {
  bool fonts = true;
};

// Inspects `bytes` with the renderer's reader for the page list, then the object layer or, when
// that cannot serve the file as it stands, the tolerant reader for the structure. Synchronous;
// keeps nothing of the bytes afterwards.
[[nodiscard]] std::expected<DocumentInspection, InspectError> inspect_document(
    base::SharedBytes bytes, std::optional<std::span<const std::uint8_t>> password, InspectOptions options = {});

// What extract_attachment says when the document encrypts only its attachments and no password
// (or an empty one) was given: the caller may ask for the password and try again.
inline constexpr std::string_view kAttachmentLocked = "the attachment is protected by a password";

// The bytes of one attachment listed by the inspection of the same file, or a message. Decoded
// through its filters when it has any (up to 1 GiB), otherwise the stored bytes as they are.
// A wrong password gives the tolerant reader's refusal of it.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> extract_attachment(
    std::span<const std::uint8_t> bytes, std::optional<std::span<const std::uint8_t>> password,
    const AttachmentSummary& attachment);

// "D:20240315093000+01'00'" gives "2024-03-15 09:30"; anything without twelve leading digits
// (after every leading "D:") comes back unchanged.
[[nodiscard]] std::string display_pdf_date(std::string_view text);

// The view of a destination from its fit name and up to four numbers (absent when null or not
// a number).
[[nodiscard]] DestView decode_dest_view(std::optional<std::span<const std::uint8_t>> fit,
                                        std::span<const std::optional<float>> numbers);
[[nodiscard]] inline DestView decode_destination_view(std::optional<std::span<const std::uint8_t>> fit,
                                                      std::span<const std::optional<float>> numbers) {
  return decode_dest_view(fit, numbers);
}

// A four-number array as [min x, min y, max x, max y] (NaN ignored by min and max); elements are
// not resolved, non-numbers count as 0; anything else gives four zeros.
[[nodiscard]] Rect4 read_rect(const pdf_reader::TolerantObject& value);
[[nodiscard]] inline Rect4 rect_from_array(const pdf_reader::TolerantObject& value) {
  return read_rect(value);
}

// A PDF text string's bytes as UTF-8 (UTF-16BE or UTF-8 after their marks, else PDFDocEncoding).
[[nodiscard]] std::string decode_text_bytes(std::span<const std::uint8_t> bytes);
[[nodiscard]] inline std::string text_from_pdf_bytes(std::span<const std::uint8_t> bytes) {
  return decode_text_bytes(bytes);
}

}  // namespace quirelet::render
