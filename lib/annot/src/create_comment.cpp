/*
 * Builds a new annotation from a NewComment and adds it to a page. create_comment validates the
 * page, style and geometry, fills a dictionary with the common keys, lets kind_keys add those of
 * the kind, stores the object and has its appearance drawn. The page's annotation list is written
 * back last, so an earlier error returns before the new comment is listed. The variant in
 * comment.kind drives the subtype, the subject and the keys, so those three visitors and
 * comment_rect must agree on what each kind is.
 */
#include <algorithm>
#include <cmath>

#include "comment_geometry.hpp"
#include "object_store.hpp"
#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/new_comment.hpp"
#include "quirelet/annot/page_annots.hpp"
#include "quirelet/annot/values.hpp"
#include "quirelet/base/overloaded.hpp"
#include "quirelet/pagetree/page_geometry.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::annot {
namespace {

using detail::name;
using detail::text_string;

// Indexed by TextMarkup::style, in step with kMarkupNouns below. The two differ at index 2, where
// the PDF subtype is StrikeOut and the subject shown to people is Strikethrough.
constexpr std::array<std::string_view, 4> kMarkupSubtypes{"Highlight", "Underline", "StrikeOut", "Squiggly"};
constexpr std::array<std::string_view, 4> kMarkupNouns{"Highlight", "Underline", "Strikethrough", "Squiggly"};
// Indexed by Mark::shape, in step with kMarkNouns. Lookups cap the index at 3, so the tables must
// keep four entries or the caps must change with them.
constexpr std::array<std::string_view, 4> kMarkNames{"QZCheck", "QZCross", "QZDot", "QZLine"};
constexpr std::array<std::string_view, 4> kMarkNouns{"Checkmark", "Cross", "Dot", "Line"};
constexpr std::array<std::string_view, 4> kAttachmentIcons{"PushPin", "Paperclip", "Graph", "Tag"};
// Indexed by RedactionMark::font with a cap of 2; the names go into the /DA string as font
// resource names.
constexpr std::array<std::string_view, 3> kRedactionFonts{"Helv", "TiRo", "Cour"};

// Maps a kind to its PDF /Subtype. Several kinds share one, such as TextBox, Typewriter and
// Callout under FreeText, so the subtype alone can't recover the kind. There is no catch-all
// handler, so a kind added to the variant needs its own line here before this compiles.
std::string_view subtype_of(const NewCommentKind& kind) {
  return std::visit(
      base::Overloaded{
          [](const StickyNote&) -> std::string_view { return "Text"; },
          [](const TextMarkup& k) -> std::string_view { return kMarkupSubtypes[std::min<std::size_t>(k.style, 3)]; },
          [](const Rectangle&) -> std::string_view { return "Square"; },
          [](const Oval&) -> std::string_view { return "Circle"; },
          [](const Line&) -> std::string_view { return "Line"; },
          [](const Drawing&) -> std::string_view { return "Ink"; },
          [](const TextBox&) -> std::string_view { return "FreeText"; },
          [](const Typewriter&) -> std::string_view { return "FreeText"; },
          [](const Mark&) -> std::string_view { return "Stamp"; },
          [](const InkSignature&) -> std::string_view { return "Ink"; },
          [](const Stamp&) -> std::string_view { return "Stamp"; },
          [](const PlacedSignature&) -> std::string_view { return "Stamp"; },
          [](const PointStamp&) -> std::string_view { return "Stamp"; },
          [](const RedactionMark&) -> std::string_view { return "Redact"; },
          [](const Polygon&) -> std::string_view { return "Polygon"; },
          [](const ConnectedLines&) -> std::string_view { return "PolyLine"; },
          [](const Callout&) -> std::string_view { return "FreeText"; },
          [](const InsertedText&) -> std::string_view { return "Caret"; },
          [](const FileAttachment&) -> std::string_view { return "FileAttachment"; },
      },
      kind);
}

// Gives the /Subj text, which is finer than the subtype: Drawing and InkSignature are both Ink but
// read "Pencil" and "Signature". Out-of-range styles and shapes take the last noun.
std::string_view subject_of(const NewCommentKind& kind) {
  return std::visit(
      base::Overloaded{
          [](const StickyNote&) -> std::string_view { return "Sticky Note"; },
          [](const TextMarkup& k) -> std::string_view { return kMarkupNouns[std::min<std::size_t>(k.style, 3)]; },
          [](const Rectangle&) -> std::string_view { return "Rectangle"; },
          [](const Oval&) -> std::string_view { return "Oval"; },
          [](const Line& k) -> std::string_view {
            // Just a plain start with an open arrow at the end counts as an arrow. An arrow at the
            // start, or at both ends, is still a "Line".
            return k.start_ending == LineEnding::None && k.end_ending == LineEnding::OpenArrow ? "Arrow" : "Line";
          },
          [](const Drawing&) -> std::string_view { return "Pencil"; },
          [](const TextBox&) -> std::string_view { return "Text Box"; },
          [](const Typewriter&) -> std::string_view { return "Typewriter"; },
          [](const Mark& k) -> std::string_view { return kMarkNouns[std::min<std::size_t>(k.shape, 3)]; },
          [](const InkSignature&) -> std::string_view { return "Signature"; },
          [](const Stamp& k) -> std::string_view {
            // Both ranges include their ends: 12 and 16 are "Sign Here", 17 and 21 are "Dynamic
            // stamp", and 11 or 22 is a plain "Stamp".
            if (k.stamp >= 12 && k.stamp <= 16) return "Sign Here";
            if (k.stamp >= 17 && k.stamp <= 21) return "Dynamic stamp";
            return "Stamp";
          },
          [](const PlacedSignature&) -> std::string_view { return "Signature"; },
          [](const PointStamp&) -> std::string_view { return "Stamp"; },
          [](const RedactionMark&) -> std::string_view { return "Redact"; },
          [](const Polygon& k) -> std::string_view { return k.cloud == 1 ? "Cloud" : "Polygon"; },
          [](const ConnectedLines&) -> std::string_view { return "Polygonal Line"; },
          [](const Callout&) -> std::string_view { return "Callout"; },
          [](const InsertedText&) -> std::string_view { return "Inserted Text"; },
          [](const FileAttachment&) -> std::string_view { return "File Attachment"; },
      },
      kind);
}

cos::CosObject quad_array(const std::vector<Quad>& quads) {
  return number_array(flatten_quads(quads));
}

void set_endings(cos::CosDictionary& d, LineEnding start, LineEnding end) {
  // With no ending on either side the key is left out; with one, both are written, because /LE of
  // a line is a pair.
  if (start != LineEnding::None || end != LineEnding::None) d.set("LE", line_ending_array(start, end));
}

void set_fill_sign(cos::CosDictionary& d) {
  d.set("QZFillSign", cos::CosObject(true));
}

// Shared by the three FreeText kinds. The comment's colour becomes the text colour inside /DA,
// while the interior colour takes the /C key that other kinds use for their main colour. That is
// why the callers don't call set_color.
void free_text_keys(cos::CosDictionary& d, const NewComment& c, double font_size) {
  // A size of 0, a negative one or NaN becomes 12; other sizes are held to 1 to 400, so 0.5
  // becomes 1 and 900 becomes 400.
  const double size = font_size > 0 && std::isfinite(font_size) ? std::clamp(font_size, 1.0, 400.0) : 12.0;
  const cos::CosArray color = *color_array(c.color).as_array();
  std::string da;
  for (const auto& component : color) {
    append_number(da, *component.as_number());
    da += ' ';
  }
  // The operands come before their operator, as in a content stream: pure red at size 12 reads "1
  // 0 0 rg /Helv 12 Tf".
  da += "rg /Helv ";
  append_number(da, size);
  da += " Tf";
  d.set("DA", text_string(da));
  d.set("Q", cos::CosObject(0));
  if (c.interior_color) d.set("C", color_array(*c.interior_color));
  set_border_style(c.width, d);
  set_rich_text(d);
}

Box corner_box(const Point& a, const Point& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Writes the embedded file and its specification; returns the specification's number.
std::uint32_t add_embedded_file(cos::CosDocument& doc, const FileAttachment& k, const std::string& file_name,
                                const CommentContext& context) {
  // The stream is stored before the specification because the specification refers to it by object
  // number. /Size is the length of the data before compression.
  cos::CosDictionary params;
  params.set("Size", cos::CosObject(static_cast<std::int64_t>(k.data.size())));
  if (context.date) params.set("ModDate", detail::byte_string(*context.date));
  cos::CosDictionary file;
  file.set("Type", name("EmbeddedFile"));
  file.set("Params", cos::CosObject(std::move(params)));
  const std::uint32_t stream =
      detail::add_object(doc, cos::CosObject(cos::CosStream::new_flate(std::move(file), k.data)));
  cos::CosDictionary files;
  // Both keys point at the same stream, so the data is stored once.
  files.set("F", cos::CosObject(cos::ObjectId{stream, 0}));
  files.set("UF", cos::CosObject(cos::ObjectId{stream, 0}));
  cos::CosDictionary spec;
  spec.set("Type", name("Filespec"));
  spec.set("F", text_string(file_name));
  spec.set("UF", text_string(file_name));
  spec.set("EF", cos::CosObject(std::move(files)));
  return detail::add_object(doc, cos::CosObject(std::move(spec)));
}

// The rotation a picture stamp of a signature or initials is turned by on its page.
int signature_page_rotation(const cos::CosDocument& doc, cos::ObjectId page) {
  // Flattens the page tree to find the page's dictionary by id. A page that isn't found counts as
  // unrotated.
  for (const auto& entry : pagetree::flatten_page_tree(doc))
    if (entry.id == page) return pagetree::page_rotation(doc, entry.dict);
  return 0;
}

// The keys of each kind after /Subj and /CA.
std::expected<void, AnnotError> kind_keys(cos::CosDocument& doc, cos::CosDictionary& d, const NewComment& c,
                                          cos::ObjectId page, const Box& rect, const CommentContext& context) {
  // The kinds differ in whether and where they store their colours, so each handler below chooses
  // these steps itself. The interior colour is optional, and without one no /IC is written.
  const auto set_color = [&] { d.set("C", color_array(c.color)); };
  const auto set_interior = [&] {
    if (c.interior_color) d.set("IC", color_array(*c.interior_color));
  };
  // The handlers write into the dictionary before it becomes an object. Page is needed just for
  // PointStamp, rect for Callout and context for FileAttachment; the last is also the one handler
  // that can fail or add objects of its own.
  return std::visit(
      base::Overloaded{
          [&](const StickyNote& k) -> std::expected<void, AnnotError> {
            set_color();
            d.set("Name", name(note_icon_name(k.icon)));
            d.set("F", cos::CosObject(28));
            d.set("Open", cos::CosObject(false));
            return {};
          },
          [&](const TextMarkup& k) -> std::expected<void, AnnotError> {
            set_color();
            d.set("QuadPoints", quad_array(k.quads));
            return {};
          },
          [&](const Rectangle&) -> std::expected<void, AnnotError> {
            set_color();
            set_interior();
            set_border_style(c.width, d);
            return {};
          },
          [&](const Oval&) -> std::expected<void, AnnotError> {
            set_color();
            set_interior();
            set_border_style(c.width, d);
            return {};
          },
          [&](const Line& k) -> std::expected<void, AnnotError> {
            set_color();
            // Start comes first, the same order in which set_endings stores the two endings, so
            // each ending stays with its own point.
            const std::array<double, 4> l{k.start.x, k.start.y, k.end.x, k.end.y};
            d.set("L", number_array(l));
            set_endings(d, k.start_ending, k.end_ending);
            set_border_style(c.width, d);
            return {};
          },
          [&](const Drawing& k) -> std::expected<void, AnnotError> {
            set_color();
            d.set("InkList", cos::CosObject(ink_stroke_arrays(k.strokes)));
            set_border_style(c.width, d);
            return {};
          },
          [&](const TextBox& k) -> std::expected<void, AnnotError> {
            free_text_keys(d, c, k.font_size);
            return {};
          },
          [&](const Typewriter& k) -> std::expected<void, AnnotError> {
            // The intent is what tells a typewriter comment from a text box, as both have the
            // FreeText subtype.
            d.set("IT", name(kTypewriterIntent));
            free_text_keys(d, c, k.font_size);
            set_fill_sign(d);
            return {};
          },
          [&](const Mark& k) -> std::expected<void, AnnotError> {
            set_color();
            d.set("Name", name(kMarkNames[std::min<std::size_t>(k.shape, 3)]));
            set_border_style(c.width, d);
            set_fill_sign(d);
            return {};
          },
          [&](const InkSignature& k) -> std::expected<void, AnnotError> {
            set_color();
            d.set("InkList", cos::CosObject(ink_stroke_arrays(k.strokes)));
            set_border_style(c.width, d);
            set_fill_sign(d);
            return {};
          },
          [&](const Stamp& k) -> std::expected<void, AnnotError> {
            set_color();
            d.set("Name", name(stamp_name(k.stamp)));
            d.set("QZStamp", cos::CosObject(true));
            if (k.by_line) d.set("QZByLine", text_string(*k.by_line));
            return {};
          },
          [&](const PlacedSignature& k) -> std::expected<void, AnnotError> {
            set_color();
            d.set("Name", name("QZTypedSignature"));
            d.set("QZOutline", cos::CosObject(outline_path_arrays(k.outline)));
            set_fill_sign(d);
            return {};
          },
          [&](const PointStamp& k) -> std::expected<void, AnnotError> {
            // The name is reduced to letters and digits before it becomes part of a PDF name, so
            // "My Stamp" gives QZCustomMyStamp.
            const std::string filtered = alphanumeric_only(k.name);
            d.set("Name", name("QZCustom" + filtered));
            d.set("QZPicture", cos::CosObject(k.picture));
            d.set("QZPictureImage", cos::CosObject(k.image == 1));
            const std::array<double, 2> size{k.picture_width, k.picture_height};
            d.set("QZPictureSize", number_array(size));
            const bool signature = k.image == 1 && (filtered == "Initials" || filtered == "Signature");
            // An explicit rotation wins, even when it is 0. Without one, signature and initials
            // images take the rotation of their page and other pictures stay at 0. No key is
            // written for 0.
            const int rotation = k.rotation ? *k.rotation : (signature ? signature_page_rotation(doc, page) : 0);
            if (rotation != 0) d.set("QZPictureRotate", cos::CosObject(rotation));
            if (k.image == 1 && (k.name == "Initials" || k.name == "Signature")) set_fill_sign(d);
            return {};
          },
          [&](const RedactionMark& k) -> std::expected<void, AnnotError> {
            set_color();
            // Unlike the other kinds, a redaction gets an /IC entry even when no interior colour
            // was given, using the default RgbColor.
            d.set("IC", color_array(c.interior_color.value_or(RgbColor{})));
            d.set("QuadPoints", quad_array(k.quads));
            // Font, alignment and repeat describe the overlay text, so they are left out together
            // when there is none.
            if (!k.overlay_text.empty()) {
              d.set("OverlayText", text_string(k.overlay_text));
              const cos::CosArray color = *color_array(k.text_color).as_array();
              std::string da;
              for (const auto& component : color) {
                append_number(da, *component.as_number());
                da += ' ';
              }
              da += "rg /";
              da += kRedactionFonts[std::min<std::size_t>(k.font, 2)];
              da += ' ';
              // A size that isn't above 0 is written as 0 here, with no fallback to 12 as in
              // free_text_keys. Larger sizes stop at 400.
              append_number(da, k.font_size > 0 ? std::min(k.font_size, 400.0) : 0.0);
              da += " Tf";
              d.set("DA", text_string(da));
              // Alignment values above 2 are treated as 2, the highest /Q value PDF defines.
              d.set("Q", cos::CosObject(static_cast<std::int64_t>(std::min<std::uint8_t>(k.alignment, 2))));
              if (k.repeat == 1) d.set("Repeat", cos::CosObject(true));
            }
            return {};
          },
          [&](const Polygon& k) -> std::expected<void, AnnotError> {
            set_color();
            set_interior();
            d.set("Vertices", number_array(flatten_points(k.points)));
            // comment_rect tests the same flag to reserve room for the bumps; a change to one
            // condition needs the other, or the cloud won't match its rectangle.
            if (k.cloud == 1) {
              d.set("IT", name("PolygonCloud"));
              cos::CosDictionary effect;
              effect.set("S", name("C"));
              effect.set("I", cos::CosObject(1));
              d.set("BE", cos::CosObject(std::move(effect)));
            }
            set_border_style(c.width, d);
            return {};
          },
          [&](const ConnectedLines& k) -> std::expected<void, AnnotError> {
            set_color();
            d.set("Vertices", number_array(flatten_points(k.points)));
            set_endings(d, k.start_ending, k.end_ending);
            set_border_style(c.width, d);
            return {};
          },
          [&](const Callout& k) -> std::expected<void, AnnotError> {
            // Sorts the corners just as comment_rect did, so the box lies inside rect and the
            // insets below can't be negative.
            const Box box = corner_box(k.corner1, k.corner2);
            const Point attach = callout_attachment(box, k.knee);
            d.set("IT", name("FreeTextCallout"));
            // /CL runs from the tip through the knee to the text box, and the single ending in /LE
            // belongs to the first point, the tip.
            const std::array<double, 6> line{k.tip.x, k.tip.y, k.knee.x, k.knee.y, attach.x, attach.y};
            d.set("CL", number_array(line));
            d.set("LE", name(line_ending_name(k.ending)));
            // Distances from the annotation rectangle in to the text box, in the order left,
            // bottom, right, top. If rect starts at x 60 and the box at x 100, the left inset is
            // 40.
            const std::array<double, 4> insets{box.x0 - rect.x0, box.y0 - rect.y0, rect.x1 - box.x1, rect.y1 - box.y1};
            d.set("RD", number_array(insets));
            free_text_keys(d, c, k.font_size);
            return {};
          },
          [&](const InsertedText&) -> std::expected<void, AnnotError> {
            set_color();
            d.set("Sy", name("None"));
            return {};
          },
          [&](const FileAttachment& k) -> std::expected<void, AnnotError> {
            const std::string file_name = detail::trim_white_space(k.file_name);
            // Checked before add_embedded_file runs, so a name made of white space alone fails
            // without leaving new objects in the document.
            if (file_name.empty()) return std::unexpected(AnnotError::message("the attached file needs a name"));
            set_color();
            d.set("Name", name(kAttachmentIcons[std::min<std::size_t>(static_cast<std::size_t>(k.icon), 3)]));
            d.set("F", cos::CosObject(28));
            const std::uint32_t spec = add_embedded_file(doc, k, file_name, context);
            d.set("FS", cos::CosObject(cos::ObjectId{spec, 0}));
            // The trimmed file name stands in as the comment text, but a text the user wrote is
            // kept.
            if (c.contents.empty()) d.set("Contents", text_string(file_name));
            return {};
          },
      },
      c.kind);
}

// Opacity and width must be finite but may be out of range: create_comment clamps opacity, and
// comment_rect counts a negative width as 0. NaN has to stop here, since clamp would pass it on.
bool valid_style(const NewComment& c) {
  return detail::valid_coordinate(c.color.r) && detail::valid_coordinate(c.color.g) &&
         detail::valid_coordinate(c.color.b) && std::isfinite(c.opacity) && std::isfinite(c.width);
}

}  // namespace

// Returns the new comment's position in the page's annotation list, the kind of index
// delete_comment takes.
std::expected<std::size_t, AnnotError> create_comment(cos::CosDocument& doc, const NewComment& comment,
                                                      const CommentContext& context) {
  const auto pages = annot_list_page_ids(doc);
  if (!pages) return std::unexpected(pages.error());
  if (comment.page >= pages->size()) return std::unexpected(AnnotError::page_missing(comment.page));
  const cos::ObjectId page = (*pages)[comment.page];
  // Style and geometry are checked before anything is added, so a refused comment leaves no
  // objects behind.
  if (!valid_style(comment)) return std::unexpected(AnnotError::message("invalid style"));
  const auto rect = comment_rect(comment);
  if (!rect) return std::unexpected(rect.error());
  const std::array<double, 4> rect_numbers{rect->x0, rect->y0, rect->x1, rect->y1};
  cos::CosDictionary entries =
      new_annotation_entries(subtype_of(comment.kind), rect_numbers, page, comment.contents, comment.author, context);
  entries.set("Subj", text_string(subject_of(comment.kind)));
  const double opacity = std::clamp(comment.opacity, 0.0, 1.0);
  // Full opacity is the PDF default for /CA, so the key is written just for values below 1.
  if (opacity < 1) entries.set("CA", cos::CosObject(opacity));
  // Must run before add_object, which takes the dictionary by move.
  if (auto keys = kind_keys(doc, entries, comment, page, *rect, context); !keys) return std::unexpected(keys.error());
  const std::uint32_t number = detail::add_object(doc, cos::CosObject(std::move(entries)));
  // The appearance is made from the stored object, found by its number, so the annotation has to
  // be in the document with its kind's keys by now.
  if (auto drawn = regenerate_annotation_appearance(doc, {number, 0}); !drawn) return std::unexpected(drawn.error());
  std::vector<cos::CosObject> annots = read_page_annots(doc, page);
  // Taken before anything is appended, so it points at the comment itself and not at the pop-up
  // that may follow it.
  const std::size_t index = annots.size();
  annots.emplace_back(cos::ObjectId{number, 0});
  if (std::holds_alternative<StickyNote>(comment.kind)) {
    cos::CosDictionary popup;
    popup.set("Type", name("Annot"));
    popup.set("Subtype", name("Popup"));
    // A 200 by 120 window, 10 units to the right of the icon and level with its top. An icon at
    // 100,680 to 120,700 gives 130,580 to 330,700.
    const std::array<double, 4> popup_rect{rect->x1 + 10, rect->y1 - 120, rect->x1 + 210, rect->y1};
    popup.set("Rect", number_array(popup_rect));
    // The parent's number is known because the note was stored first. deletion_set follows this
    // entry to remove the pop-up together with its note.
    popup.set("Parent", cos::CosObject(cos::ObjectId{number, 0}));
    popup.set("Open", cos::CosObject(false));
    popup.set("F", cos::CosObject(28));
    const std::uint32_t popup_number = detail::add_object(doc, cos::CosObject(std::move(popup)));
    if (auto linked = link_popup(doc, number, popup_number); !linked) return std::unexpected(linked.error());
    annots.emplace_back(cos::ObjectId{popup_number, 0});
  }
  if (auto written = write_page_annots(doc, page, std::move(annots)); !written) return std::unexpected(written.error());
  return index;
}

}  // namespace quirelet::annot
