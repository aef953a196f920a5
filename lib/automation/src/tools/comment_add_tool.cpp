// comment_add: one new comment of one of nineteen types, its geometry read in display space and
// mapped onto the page, applied as one engine edit.
#include <algorithm>
#include <utility>
#include <vector>

#include "handlers.hpp"
#include "new_document_delivery.hpp"
#include "quirelet/annot/values.hpp"
#include "quirelet/automation/records/comment_records.hpp"
#include "quirelet/automation/records/page_texts.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/automation/session/input_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/engine/engine_clock.hpp"
#include "quirelet/render/page_text_queries.hpp"

namespace quirelet::automation {
namespace {

using Op = engine::EditOperation;
using Endings = std::optional<std::vector<annot::LineEnding>>;

// Used for the comment's author and for the by-line of a dynamic stamp, so the two agree when no
// author is given.
constexpr std::string_view kDefaultAuthor = "Vellumor";

annot::Point point_of(const Point& point) {
  return {point[0], point[1]};
}

annot::RgbColor rgb(const Colour& colour) {
  return {colour[0], colour[1], colour[2]};
}

// The input is lowered before comparing, so "PushPin" and "pushpin" both match. Words in the table
// must therefore be in lower case, or they could never be found.
std::optional<annot::AttachmentIcon> attachment_icon_from_name(std::string_view name) {
  static constexpr std::pair<std::string_view, annot::AttachmentIcon> kIcons[] = {
      {"pushpin", annot::AttachmentIcon::PushPin},
      {"paperclip", annot::AttachmentIcon::Paperclip},
      {"graph", annot::AttachmentIcon::Graph},
      {"tag", annot::AttachmentIcon::Tag},
  };
  const std::string lower = ascii_lower(name);
  for (const auto& [word, icon] : kIcons) {
    if (lower == word) return icon;
  }
  return std::nullopt;
}

// What one call builds before the common tail: the kind, and for the markup types the number of
// quadrilaterals.
struct Built {
  // Most kinds pass only the kind. The sub kind matters for markup and stamps, where it helps
  // read_tail pick the default style; lines is set by build_markup alone.
  Built(annot::NewCommentKind built_kind, std::uint8_t built_sub_kind = 0,
        std::optional<std::size_t> line_count = std::nullopt)
      : kind(std::move(built_kind)), sub_kind(built_sub_kind), lines(line_count) {}
  annot::NewCommentKind kind;
  std::uint8_t sub_kind = 0;
  std::optional<std::size_t> lines;
};

// Everything the per-type readers need.
struct AddContext {
  // Session, arguments, geometry and endings are references and type is a view, so the context is
  // valid only while the locals of handle_comment_add live. Builders may read through it but must
  // not keep it.
  ToolSession& session;
  const Json& args;
  std::uint64_t document;
  std::size_t page;
  const render::PageGeometry& geometry;
  std::string_view type;
  const Endings& endings;
};

// An absent argument gives an empty optional, which lets each builder apply its own default. Only
// the count of one or two and the comment type are settled here; whether the count suits the type
// is left to build_callout and line_endings_for_kind.
ArgResult<Endings> read_endings(const Json& args, std::string_view type) {
  const Json* value = find_arg(args, "endings");
  if (value == nullptr) return Endings{};
  if (!value->is_array())
    return std::unexpected(ToolError::invalid_argument("endings must be an array of line-ending names"));
  if (value->empty() || value->size() > 2) {
    return std::unexpected(
        ToolError::invalid_argument("endings takes one name for a callout, or two for a line or polyline"));
  }
  auto endings = decode_line_endings(*value);
  if (!endings) return std::unexpected(endings.error());
  // This comes after decoding, so a misspelt ending name is reported first even for a type that
  // takes no endings.
  if (type != "line" && type != "arrow" && type != "callout" && type != "polyline") {
    return std::unexpected(ToolError::invalid_argument("endings apply to a line, arrow, polyline or callout"));
  }
  return Endings{std::move(*endings)};
}

// When both find and quads are given, find wins and quads is not looked at. Both ways end in
// quadrilaterals for the engine, one from matched characters and one from the caller's
// coordinates.
ArgResult<std::vector<annot::Quad>> marked_text_quads(const AddContext& add) {
  const auto find = get_str_arg(add.args, "find");
  if (!find) return std::unexpected(find.error());
  if (*find) {
    // The list holds a single page, which is why front() below is the text of that page.
    const std::size_t indices[] = {add.page};
    const auto texts = extract_page_texts_parallel(add.session, add.document, indices);
    if (!texts) return std::unexpected(texts.error());
    const render::PageText& text = *texts->front();
    std::vector<render::TextMatch> matches = text.find(**find, false, false);
    if (matches.empty()) {
      // An unmatched text is an ordinary failure, not a bad argument, and it ends the call before
      // any edit. The page index is counted from 0 inside and shown from 1.
      return std::unexpected(
          ToolError::failure(quote_text(**find) + " was not found on page " + std::to_string(add.page + 1)));
    }
    const auto all = get_bool_arg(add.args, "all");
    if (!all) return std::unexpected(all.error());
    // Without all, only the first match is kept. The list is known not to be empty here, so resize
    // can only shorten it. One match may still give several quadrilaterals.
    if (!all->value_or(false)) matches.resize(1);
    return quads_for_char_ranges(text, add.geometry, matches);
  }
  const Json* quads = find_arg(add.args, "quads");
  if (quads == nullptr) {
    return std::unexpected(
        ToolError::invalid_argument(std::string(add.type) + " needs `find` (text to mark) or `quads`"));
  }
  return decode_quads(*quads, add.geometry);
}

// The whole rectangle is converted at once and then split into its first and second corner. The
// text in what names the comment for the error message, such as "an oval".
ArgResult<std::pair<annot::Point, annot::Point>> pdf_corners(const AddContext& add, std::string_view what) {
  const auto rect = require_rect_arg(add.args, what);
  if (!rect) return std::unexpected(rect.error());
  const Rect pdf = add.geometry.to_pdf_rect(*rect);
  return std::pair{annot::Point{pdf[0], pdf[1]}, annot::Point{pdf[2], pdf[3]}};
}

ArgResult<annot::Point> pdf_point(const AddContext& add, std::string_view key, std::string_view what) {
  const auto point = require_point_arg(add.args, key, what);
  if (!point) return std::unexpected(point.error());
  return point_of(add.geometry.to_pdf_point(*point));
}

// Only the type changes here. Coordinates must already be in page space, which is why callers
// decode with the page geometry first.
std::vector<annot::Point> annot_points(const std::vector<Point>& points) {
  std::vector<annot::Point> converted;
  converted.reserve(points.size());
  for (const Point& point : points) converted.push_back(point_of(point));
  return converted;
}

// Shared by polygon, cloud and polyline. The type goes to decode_points as well, together with the
// geometry that maps the points.
ArgResult<std::vector<annot::Point>> points_arg(const AddContext& add) {
  const Json* items = find_arg(add.args, "points");
  if (items == nullptr) {
    return std::unexpected(
        ToolError::invalid_argument(std::string(add.type) + " needs `points`: an array of [x, y] points"));
  }
  const auto points = decode_points(*items, add.geometry, add.type);
  if (!points) return std::unexpected(points.error());
  return annot_points(*points);
}

// The fallback belongs to the caller: a text box passes 12 and a callout 10.
ArgResult<double> font_size_arg(const Json& args, double fallback) {
  const auto size = get_number_arg(args, "font_size");
  if (!size) return std::unexpected(size.error());
  return size->value_or(fallback);
}

// The position is read before the icon, so a call lacking both is told about the position. The
// point goes through icon_corner_to_pdf, not the plain point mapping, because it stands for a
// corner of the icon.
ArgResult<Built> build_note(const AddContext& add) {
  const auto at = require_point_arg(add.args, "at", "a note");
  if (!at) return std::unexpected(at.error());
  const auto icon_name = get_str_arg(add.args, "icon");
  if (!icon_name) return std::unexpected(icon_name.error());
  annot::NoteIcon icon = annot::NoteIcon::Comment;
  if (*icon_name) {
    const auto named = annot::NoteIcon::from_name(**icon_name);
    // An unknown name is refused and does not fall back to the Comment icon, which is used only
    // when no name was given.
    if (!named) return std::unexpected(ToolError::invalid_argument("unknown icon " + quote_text(**icon_name)));
    icon = *named;
  }
  return Built{annot::StickyNote{icon, point_of(icon_corner_to_pdf(add.geometry, *at))}};
}

// The style number, 0 to 3 as chosen in build_kind, is stored in the markup and again as the sub
// kind, so the defaults in read_tail match the markup that is drawn.
ArgResult<Built> build_markup(const AddContext& add, std::uint8_t style) {
  auto quads = marked_text_quads(add);
  if (!quads) return std::unexpected(quads.error());
  // The count is taken before the quads are moved into the markup, as the vector can no longer be
  // relied on for its size afterwards.
  const std::size_t lines = quads->size();
  return Built{annot::TextMarkup{style, std::move(*quads)}, style, lines};
}

// A line and an arrow are built by the same steps. They differ only through the type handed to
// line_endings_for_kind, which settles the endings when none were given.
ArgResult<Built> build_line(const AddContext& add) {
  const auto from = pdf_point(add, "from", "a line");
  if (!from) return std::unexpected(from.error());
  const auto to = pdf_point(add, "to", "a line");
  if (!to) return std::unexpected(to.error());
  const auto endings = line_endings_for_kind(add.type, add.endings);
  if (!endings) return std::unexpected(endings.error());
  return Built{annot::Line{endings->first, endings->second, *from, *to}};
}

// Each stroke stays a list of its own, so separate pen strokes are not joined to one another.
ArgResult<Built> build_ink(const AddContext& add) {
  const Json* strokes = find_arg(add.args, "strokes");
  if (strokes == nullptr) return std::unexpected(ToolError::ink_without_strokes());
  const auto decoded = decode_strokes(*strokes, add.geometry);
  if (!decoded) return std::unexpected(decoded.error());
  annot::Drawing drawing;
  for (const std::vector<Point>& stroke : *decoded) drawing.strokes.push_back(annot_points(stroke));
  return Built{std::move(drawing)};
}

// A stamp is given by its centre and takes its size from the stamp itself, so the caller passes no
// rectangle.
ArgResult<Built> build_stamp(const AddContext& add) {
  const auto name = get_str_arg(add.args, "stamp");
  if (!name) return std::unexpected(name.error());
  const auto dynamic = get_bool_arg(add.args, "dynamic");
  if (!dynamic) return std::unexpected(dynamic.error());
  const std::string_view given = name->value_or("approved");
  // The dynamic flag is part of the search, so the same name can be known in one form and unknown
  // in the other. The error shows the normalised name, which is the one that was looked up.
  const auto kind =
      find_comment_stamp(comment_stamp_search_order(), normalize_stamp_name(given), dynamic->value_or(false));
  if (!kind) {
    return std::unexpected(ToolError::invalid_argument("unknown stamp " + quote_text(normalize_stamp_name(given)) +
                                                       " (see the tool description)"));
  }
  const auto at = require_point_arg(add.args, "at", "a stamp (its centre)");
  if (!at) return std::unexpected(at.error());
  const auto author = get_str_arg(add.args, "author");
  if (!author) return std::unexpected(author.error());
  // One number serves three uses: the default size, the stamp itself and the sub kind that selects
  // the default style. They must stay the same value.
  const auto code = static_cast<std::uint8_t>(kind->index());
  const auto [width, height] = annot::stamp_default_size(code);
  // The box is built around the centre in display space and mapped afterwards. A stamp 120 wide
  // and 40 high centred on (300, 200) covers 240 to 360 and 180 to 220 before mapping.
  const Rect pdf = add.geometry.to_pdf_rect(
      {(*at)[0] - width / 2, (*at)[1] - height / 2, (*at)[0] + width / 2, (*at)[1] + height / 2});
  annot::Stamp stamp{code, {pdf[0], pdf[1]}, {pdf[2], pdf[3]}, std::nullopt};
  // A plain stamp keeps an empty by-line, so an author given for it ends up only in the comment's
  // author field.
  if (dynamic->value_or(false)) {
    stamp.by_line = engine::stamp_time_text(add.session.engine, author->value_or(kDefaultAuthor));
  }
  return Built{std::move(stamp), code};
}

// Box, tip and knee are all in page space by the time the callout is put together, so the default
// knee can be computed from the other two directly.
ArgResult<Built> build_callout(const AddContext& add) {
  const auto box = pdf_corners(add, "a callout (its text box)");
  if (!box) return std::unexpected(box.error());
  const auto tip = pdf_point(add, "to", "a callout (the point it points at)");
  if (!tip) return std::unexpected(tip.error());
  const auto knee_arg = get_point_arg(add.args, "knee");
  if (!knee_arg) return std::unexpected(knee_arg.error());
  const auto size = font_size_arg(add.args, 10);
  if (!size) return std::unexpected(size.error());
  const auto [low, high] = *box;
  annot::Point knee;
  if (*knee_arg) {
    knee = point_of(add.geometry.to_pdf_point(**knee_arg));
  } else {
    // The anchor is the side of the box nearest the tip, or the middle when the tip lies within
    // the box's width. For a box of x 100 to 200 and y 50 to 90 with the tip at (20, 10), the
    // anchor is 100 and the knee (60, 70). With the tip at x 300 the anchor is 200 and the knee's
    // x is 250.
    const double anchor = low.x > tip->x ? low.x : tip->x > high.x ? high.x : (low.x + high.x) / 2;
    knee = {(tip->x + anchor) / 2, (low.y + high.y) / 2};
  }
  annot::LineEnding ending = annot::LineEnding::OpenArrow;
  if (add.endings) {
    // read_endings lets one or two names through for any type that takes endings, so the exact
    // count for a callout has to be checked here. The same test makes front() valid.
    if (add.endings->size() != 1) return std::unexpected(ToolError::invalid_argument("a callout needs one ending"));
    ending = add.endings->front();
  }
  return Built{annot::Callout{ending, low, high, knee, *tip, *size}};
}

// The file is resolved and read before the icon name is looked at, so a call with a bad path and a
// bad icon reports the path. The content is embedded as it was at this moment.
ArgResult<Built> build_attachment(const AddContext& add) {
  const auto at = require_point_arg(add.args, "at", "an attachment (its icon's top-left)");
  if (!at) return std::unexpected(at.error());
  const auto text = require_str_arg(add.args, "path");
  if (!text) return std::unexpected(text.error());
  const auto path = resolve_tool_path(add.session, *text, false);
  if (!path) return std::unexpected(path.error());
  const auto bytes = read_whole_file(*path);
  if (!bytes) return std::unexpected(bytes.error());
  const auto icon_name = get_str_arg(add.args, "icon");
  if (!icon_name) return std::unexpected(icon_name.error());
  annot::AttachmentIcon icon = annot::AttachmentIcon::PushPin;
  if (*icon_name) {
    const auto named = attachment_icon_from_name(**icon_name);
    if (!named) {
      return std::unexpected(
          ToolError::invalid_argument("unknown icon " + quote_text(**icon_name) + " (PushPin, Paperclip, Graph, Tag)"));
    }
    icon = *named;
  }
  // Only the last component of the path goes into the document, so the folders of the machine are
  // not recorded. The bytes are copied into a vector of the attachment's own.
  annot::FileAttachment attachment{icon, point_of(icon_corner_to_pdf(add.geometry, *at)),
                                   path->has_filename() ? convert_path_to_text(path->filename()) : std::string(),
                                   std::vector<std::uint8_t>(bytes->data(), bytes->data() + bytes->size())};
  return Built{std::move(attachment)};
}

// Each type word leads to one builder, and every builder checks its own arguments. A new type
// needs a branch here, and one in read_endings too if it takes endings.
ArgResult<Built> build_kind(const AddContext& add) {
  const std::string_view type = add.type;
  if (type == "note") return build_note(add);
  if (type == "highlight") return build_markup(add, 0);
  if (type == "underline") return build_markup(add, 1);
  // A replacement starts as a strike-out of the old text. handle_comment_add later sends it to
  // add_replace, which takes the quads out with std::get<annot::TextMarkup>, so this branch must
  // keep producing text markup.
  if (type == "strikeout" || type == "replace") return build_markup(add, 2);
  if (type == "squiggly") return build_markup(add, 3);
  // Both shapes need the same two corners and differ only in the kind they are put into and the
  // wording of the error.
  if (type == "rectangle" || type == "oval") {
    const auto corners = pdf_corners(add, type == "oval" ? "an oval" : "a rectangle");
    if (!corners) return std::unexpected(corners.error());
    if (type == "oval") return Built{annot::Oval{corners->first, corners->second}};
    return Built{annot::Rectangle{corners->first, corners->second}};
  }
  if (type == "line" || type == "arrow") return build_line(add);
  if (type == "ink") return build_ink(add);
  if (type == "textbox") {
    const auto size = font_size_arg(add.args, 12);
    if (!size) return std::unexpected(size.error());
    const auto corners = pdf_corners(add, "a text box");
    if (!corners) return std::unexpected(corners.error());
    return Built{annot::TextBox{*size, corners->first, corners->second}};
  }
  if (type == "stamp") return build_stamp(add);
  // A cloud is a polygon whose style number is 1 instead of 0, so both need the same points
  // argument.
  if (type == "polygon" || type == "cloud") {
    auto points = points_arg(add);
    if (!points) return std::unexpected(points.error());
    return Built{annot::Polygon{static_cast<std::uint8_t>(type == "cloud" ? 1 : 0), std::move(*points)}};
  }
  // Endings are resolved after the points, and by type, because an open run of lines has two free
  // ends where a polygon has none.
  if (type == "polyline") {
    auto points = points_arg(add);
    if (!points) return std::unexpected(points.error());
    const auto endings = line_endings_for_kind(type, add.endings);
    if (!endings) return std::unexpected(endings.error());
    return Built{annot::ConnectedLines{endings->first, endings->second, std::move(*points)}};
  }
  if (type == "callout") return build_callout(add);
  // The caller gives one point and the box is made around it: 8 wide, centred on x, and running
  // from y to y + 8. The point (100, 300) covers 96 to 104 and 300 to 308 before mapping.
  if (type == "caret") {
    const auto at = require_point_arg(add.args, "at", "a caret (the insertion point on the baseline)");
    if (!at) return std::unexpected(at.error());
    const Rect pdf = add.geometry.to_pdf_rect({(*at)[0] - 4, (*at)[1], (*at)[0] + 4, (*at)[1] + 8});
    return Built{annot::InsertedText{{pdf[0], pdf[1]}, {pdf[2], pdf[3]}}};
  }
  if (type == "attachment") return build_attachment(add);
  // Reached only after the endings were checked, so an unknown type given with endings is refused
  // by read_endings first.
  return std::unexpected(ToolError::invalid_argument("unknown comment type " + quote_text(type)));
}

// The common tail: colour, fill, opacity, width, contents and author over the kind's defaults.
struct Tail {
  CommentStyle style;
  std::string contents;
  std::string author;
};

// Starts from the defaults of the built kind and replaces only what was passed. It needs
// built.kind intact, so it has to run before the kind is moved into the comment.
ArgResult<Tail> read_tail(const Json& args, const Built& built) {
  Tail tail{default_comment_style(built.kind.index(), built.sub_kind), {}, {}};
  const auto colour = get_colour_arg(args, "color");
  if (!colour) return std::unexpected(colour.error());
  if (*colour) tail.style.colour = **colour;
  const auto fill = get_colour_arg(args, "fill");
  if (!fill) return std::unexpected(fill.error());
  // Unlike colour, opacity and width, fill is assigned even when absent. A comment is therefore
  // filled only when the caller asks for it, whatever the defaults hold.
  tail.style.fill = *fill;
  const auto opacity = get_number_arg(args, "opacity");
  if (!opacity) return std::unexpected(opacity.error());
  // Values out of range are pulled in and not refused: 1.5 becomes 1 and -0.2 becomes 0.
  if (*opacity) tail.style.opacity = std::clamp(**opacity, 0.0, 1.0);
  const auto width = get_number_arg(args, "width");
  if (!width) return std::unexpected(width.error());
  // Only the lower end is bounded, so -3 becomes 0 and large widths pass unchanged.
  if (*width) tail.style.width = std::max(**width, 0.0);
  const auto contents = get_str_arg(args, "contents");
  if (!contents) return std::unexpected(contents.error());
  tail.contents = std::string(contents->value_or(""));
  const auto author = get_str_arg(args, "author");
  if (!author) return std::unexpected(author.error());
  tail.author = std::string(author->value_or(kDefaultAuthor));
  return tail;
}

// Empty text counts as blank, since all_of is true for an empty range. Only these six ASCII
// characters are blank; a no-break space counts as text.
bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; });
}

// Strike-out and caret go to the engine as one operation, so the replacement is one edit rather
// than two. built and tail are taken by value because their parts are used up here.
ToolResult add_replace(ToolSession& session, const Json& args, std::size_t page, Built built, Tail tail) {
  if (blank(tail.contents)) {
    return std::unexpected(ToolError::invalid_argument("replace needs `contents`: the replacement text"));
  }
  // Converts the tool's style type to the one the engine takes. It is used for both halves, so the
  // two looks are translated in the same way.
  const auto look = [](const CommentStyle& style) {
    const auto fill = style.fill ? std::optional<annot::RgbColor>(rgb(*style.fill)) : std::nullopt;
    return annot::CommentStyle{fill, rgb(style.colour), style.opacity, style.width};
  };
  // The arguments style the struck-out text; the caret that carries the new text keeps the look a
  // new caret has, so the two stay told apart whatever colour the strike-out is given.
  const CommentStyle caret = default_comment_style(annot::NewCommentKind(annot::InsertedText{}).index(), 0);
  // The quads are moved out of built, which must not be read after this. The page stays counted
  // from 0 here and is shown from 1 in the answer.
  engine::ReplaceTextSpec spec{look(tail.style), look(caret), std::move(std::get<annot::TextMarkup>(built.kind).quads),
                               tail.contents,    tail.author, page};
  auto summary = apply_document_edit(session, args, Op::ReplaceTextComment{std::move(spec)});
  if (!summary) return std::unexpected(summary.error());
  (*summary)["comment"] = Json{{"page", page + 1}, {"type", "replace"}};
  return ToolOutputs{std::move(*summary)};
}

}  // namespace

// The type-specific part is built first, then the common tail, then the edit is applied. All
// argument checks lie before the edit, so a refused call adds nothing.
ToolResult handle_comment_add(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto page = resolve_page(session.engine.sessions, args);
  if (!page) return std::unexpected(page.error());
  const std::uint64_t id = (*document)->id;
  // This local and endings below are held by reference in the context, so they have to be declared
  // before it and outlive build_kind.
  const render::PageGeometry geometry = render::page_geometry((*document)->inspection.pages[*page]);
  const auto type = require_str_arg(args, "type");
  if (!type) return std::unexpected(type.error());
  const auto endings = read_endings(args, *type);
  if (!endings) return std::unexpected(endings.error());
  const AddContext add{session, args, id, *page, geometry, *type, *endings};
  auto built = build_kind(add);
  if (!built) return std::unexpected(built.error());
  auto tail = read_tail(args, *built);
  if (!tail) return std::unexpected(tail.error());
  // A replacement leaves before the comment list is taken, so its answer carries only page and
  // type, with no id or index.
  if (*type == "replace") return add_replace(session, args, *page, std::move(*built), std::move(*tail));

  // Must be taken before the edit: the new comment is recognised afterwards as one whose id is not
  // in this list.
  const auto before = list_document_comments(session.engine.sessions, args);
  if (!before) return std::unexpected(before.error());
  const std::optional<std::size_t> lines = built->lines;
  annot::NewComment comment;
  // The interior colour stays unset without a fill, which is different from being filled with some
  // default colour.
  if (tail->style.fill) comment.interior_color = rgb(*tail->style.fill);
  comment.color = rgb(tail->style.colour);
  comment.opacity = tail->style.opacity;
  comment.width = tail->style.width;
  comment.contents = std::move(tail->contents);
  comment.author = std::move(tail->author);
  // The last use of the kind; its index and sub kind were already read for the style defaults.
  comment.kind = std::move(built->kind);
  comment.page = *page;
  auto summary = apply_document_edit(session, args, Op::AddComment{std::move(comment)});
  if (!summary) return std::unexpected(summary.error());

  // A failure here is returned as an error although the comment has already been added, because
  // the edit above is complete by then.
  const auto after = list_document_comments(session.engine.sessions, args);
  if (!after) return std::unexpected(after.error());
  // The tool's comment is the first new one on its page.
  const auto added = new_page_comments(*after, *page, collect_comment_ids(*before));
  // The pointer refers into added, so that list must live until the record is built. If no new
  // comment is found, the call still succeeds, with id and index null.
  const render::CommentSummary* created = added.empty() ? nullptr : &added.front();
  // A comment without a name also gives a null id while its index is still set. Index and page are
  // counted from 1 in the answer.
  Json record{{"id", created && created->name ? Json(*created->name) : Json(nullptr)},
              {"index", created ? Json(created->annot_index + 1) : Json(nullptr)},
              {"page", *page + 1}};
  // Present for highlight, underline, strikeout and squiggly only. It counts quadrilaterals, so a
  // mark made of two of them reports 2.
  if (lines) record["lines"] = *lines;
  (*summary)["comment"] = std::move(record);
  return ToolOutputs{std::move(*summary)};
}

}  // namespace quirelet::automation
