// Fill & Sign: one typed text, date, mark or signature placed on a page as one undo step, the
// date pattern and language its dates are written in, and the two layers of a placed picture.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <utility>

#include "handlers.hpp"
#include "quirelet/automation/records/comment_records.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/engine/date_patterns.hpp"
#include "quirelet/engine/date_settings.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/page_image_encoding.hpp"
#include "quirelet/engine/signature_drag.hpp"
#include "quirelet/engine/signature_images.hpp"
#include "quirelet/engine/typed_signatures.hpp"
#include "quirelet/fonts/standard_fonts.hpp"

namespace quirelet::automation {
namespace {

using Op = engine::EditOperation;

// Used when the caller gives no author, for pictures as well as for typed items and marks.
constexpr std::string_view kDefaultAuthor = "Vellumor";
// Shown by date_report when the engine has no pattern set. It is not passed to format_today, which
// receives no pattern there.
constexpr std::string_view kDefaultPattern = "m/d/yyyy";
// Suggestions listed in the report. A caller is not limited to them: handle_fill_sign_date_format
// accepts whatever parse_date_format accepts.
constexpr std::string_view kPresets[] = {
    "m/d/yyyy",    "mm/dd/yyyy", "d/m/yyyy",    "dd/mm/yyyy",  "dd.mm.yyyy",   "yyyy-mm-dd",
    "yyyy.mm.dd.", "d mmm yyyy", "d mmmm yyyy", "mmm d, yyyy", "mmmm d, yyyy", "dddd, mmmm d, yyyy",
};

// What one call places, before the look of its kind is added.
struct Placed {
  annot::NewCommentKind kind;
  // Holds the shape number for a mark and 0 for the other kinds. Together with the index of `kind`
  // it selects the default colour, opacity and width.
  std::uint8_t sub_kind = 0;
  std::string contents;
};

// Bundles what the builders below need, so that they share one parameter. It holds references and
// a view and owns just the author, so it must not outlive the handler that fills it.
struct FillContext {
  ToolSession& session;
  const Json& args;
  std::size_t page;
  const render::PageInfo& info;
  annot::Point at;  // PDF user space
  std::string_view type;
  std::string author;
};

// The point the caller gave is the centre of the mark. At (100, 500) shapes 0 to 2 span 94 to 106
// by 494 to 506, while shape 3 is wide and flat: 82 to 118 by 498 to 502.
Placed mark(const FillContext& fill, std::uint8_t shape) {
  const double half_width = shape == 3 ? 18 : 6;
  const double half_height = shape == 3 ? 2 : 6;
  return Placed{
      annot::Mark{
          shape, {fill.at.x - half_width, fill.at.y - half_height}, {fill.at.x + half_width, fill.at.y + half_height}},
      shape,
      {}};
}

Placed typed_text(const FillContext& fill, std::string text) {
  // The box is the text's width at size 10 plus 8, kept between 20 and 600. A text 30 wide gets
  // 38; one 5 wide would get 13 and is raised to 20.
  const double width = std::clamp(fonts::standard_font_text_width(text, 10) + 8, 20.0, 600.0);
  // The given point is the top left corner, because y grows upwards in PDF space and the box
  // reaches 18 below it.
  return Placed{annot::Typewriter{10, {fill.at.x, fill.at.y - 18}, {fill.at.x + width, fill.at.y}}, 0, std::move(text)};
}

// The language and format given here are handed to the text function for this one date and are not
// stored by this code. The finished date is then placed like any typed text.
ArgResult<Placed> dated_text(const FillContext& fill) {
  const auto language = get_str_arg(fill.args, "language");
  if (!language) return std::unexpected(language.error());
  // An unknown language is caught here so that the error can quote it and name the tool that lists
  // the known ones.
  if (*language && engine::find_date_locale(**language) == nullptr) {
    return std::unexpected(ToolError::invalid_argument("unknown date language " + quote_text(**language) +
                                                       " (see fill_sign_date_format)"));
  }
  const auto format = get_str_arg(fill.args, "format");
  if (!format) return std::unexpected(format.error());
  const auto optional_text = [](const std::optional<std::string_view>& value) -> std::optional<std::string> {
    if (!value) return std::nullopt;
    return std::string(*value);
  };
  // An absent format or language is passed as nullopt, which leaves the choice to the engine.
  auto today = engine::fill_sign_today_text(fill.session.engine, optional_text(*format), optional_text(*language));
  if (!today) return std::unexpected(ToolError::invalid_argument(std::move(today.error())));
  return typed_text(fill, std::move(*today));
}

ArgResult<Placed> typed_signature(const FillContext& fill, bool initials) {
  const auto text = require_str_arg(fill.args, "text");
  if (!text) return std::unexpected(text.error());
  // Initials are made at size 24 and full signatures at 32. The page's rotation goes along with
  // the point, and a result without a value is reported as empty signature text.
  auto placed = engine::typed_signature_comment(*text, fill.at, initials ? 24 : 32, fill.info.rotation);
  if (!placed) return std::unexpected(ToolError::empty_signature_text());
  return Placed{std::move(*placed), 0, {}};
}

// Handles the types that need no file. The text argument is required for "text", "signature" and
// "initials" and is not read for the marks or the date.
ArgResult<Placed> build_item(const FillContext& fill) {
  const std::string_view type = fill.type;
  if (type == "check") return mark(fill, 0);
  if (type == "cross") return mark(fill, 1);
  if (type == "dot") return mark(fill, 2);
  if (type == "line") return mark(fill, 3);
  if (type == "text") {
    const auto text = require_str_arg(fill.args, "text");
    if (!text) return std::unexpected(text.error());
    return typed_text(fill, std::string(*text));
  }
  if (type == "date") return dated_text(fill);
  if (type == "signature" || type == "initials") return typed_signature(fill, type == "initials");
  return std::unexpected(ToolError::invalid_argument("unknown type " + quote_text(type)));
}

// One byte past the limit is enough for the image check to refuse a file that is too large, so a
// huge file is never read whole; a file that can't be read says so in the image's own words.
ToolResult place_image(const FillContext& fill, std::string_view path_text) {
  const auto text = get_str_arg(fill.args, "text");
  if (!text) return std::unexpected(text.error());
  // A path together with text is refused rather than one silently winning. The type is checked in
  // the same test, so a path given with "check" or an unknown type gets this message too.
  if ((fill.type != "initials" && fill.type != "signature") || *text) {
    return std::unexpected(
        ToolError::invalid_argument("path is only for an image signature or initials; pass either path or text"));
  }
  // The path from the caller goes through the session's path check first, and only the path that
  // check returns is opened.
  const auto path = resolve_tool_path(fill.session, path_text, false);
  if (!path) return std::unexpected(path.error());
  const auto image = engine::read_signature_image_file(*path);
  if (!image) return std::unexpected(ToolError::from_signature_image_error(image.error()));
  // The picture is built as a complete edit operation, so the default comment style that the
  // handler gives to typed items is not applied to it.
  auto operation = engine::signature_stamp_operation(*image, fill.page, fill.info, fill.at.x, fill.at.y,
                                                     fill.type == "initials", fill.author);
  if (!operation) return std::unexpected(ToolError::at_not_finite());
  return json_output(apply_document_edit(fill.session, fill.args, *operation));
}

// Reads the shared arguments once, maps the point into PDF space and then splits: a path leads to
// place_image, anything else to build_item and a new comment. Either way ends in a single edit.
ToolResult handle_fill_sign_add(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto page = resolve_page(session.engine.sessions, args);
  if (!page) return std::unexpected(page.error());
  const render::PageInfo& info = (*document)->inspection.pages[*page];
  const render::PageGeometry geometry = render::page_geometry(info);
  const auto at = get_point_arg(args, "at");
  if (!at) return std::unexpected(at.error());
  // The point is optional to the argument reader but required here, so its absence needs its own
  // error.
  if (!*at) return std::unexpected(ToolError::invalid_argument("Fill & Sign needs `at`"));
  const Point pdf = geometry.to_pdf_point(**at);
  const auto author = get_str_arg(args, "author");
  if (!author) return std::unexpected(author.error());
  const auto type = require_str_arg(args, "type");
  if (!type) return std::unexpected(type.error());
  const auto path = get_str_arg(args, "path");
  if (!path) return std::unexpected(path.error());

  const FillContext fill{
      session, args, *page, info, {pdf[0], pdf[1]}, *type, std::string(author->value_or(kDefaultAuthor))};
  // The type is already read at this point, so a picture needs a type as well as a path.
  if (*path) return place_image(fill, **path);
  auto placed = build_item(fill);
  if (!placed) return std::unexpected(placed.error());

  // The style lookup needs the kind's index, so it has to come before the kind is moved into the
  // comment.
  const CommentStyle style = default_comment_style(placed->kind.index(), placed->sub_kind);
  annot::NewComment comment;
  comment.color = {style.colour[0], style.colour[1], style.colour[2]};
  comment.opacity = style.opacity;
  comment.width = style.width;
  comment.contents = std::move(placed->contents);
  comment.author = fill.author;
  comment.kind = std::move(placed->kind);
  comment.page = *page;
  return json_output(apply_document_edit(session, args, Op::AddComment{std::move(comment)}));
}

// Copies the text out of the arguments; an absent key gives an empty optional, which the date
// handler takes as "leave this setting alone".
ArgResult<std::optional<std::string>> optional_string(const Json& args, std::string_view key) {
  const auto value = get_str_arg(args, key);
  if (!value) return std::unexpected(value.error());
  if (!*value) return std::nullopt;
  return std::string(**value);
}

// Surrounding white space and case don't matter, so " Auto " counts. Text that is empty or all
// white space returns false early, since there is no first character to cut from.
bool is_auto(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\n\r\f\v");
  if (first == std::string_view::npos) return false;
  const auto last = text.find_last_not_of(" \t\n\r\f\v");
  return ascii_lower(text.substr(first, last - first + 1)) == "auto";
}

// The characters of the date that cannot be written, a "?" of the date itself never counted.
std::string unwritable_characters(std::string_view today) {
  std::string without_marks;
  for (const char c : today) {
    if (c != '?') without_marks += c;
  }
  return engine::missing_winansi_chars(without_marks);
}

// Describes the current settings with today's date as a sample. If the date can't be formatted,
// "today" is an empty string and the report is still returned.
Json date_report(const engine::Engine& engine) {
  const auto today = engine::format_today(engine, std::nullopt, std::nullopt);
  const std::string today_text = today ? *today : std::string();
  Json languages = Json::array();
  for (const engine::DateLocale& locale : engine::date_locales()) {
    languages.push_back(Json{{"code", std::string(locale.code)}, {"name", std::string(locale.name)}});
  }
  Json presets = Json::array();
  for (const std::string_view preset : kPresets) presets.push_back(std::string(preset));
  return Json{{"format", engine.date_format.value_or(std::string(kDefaultPattern))},
              {"language", engine.date_language.value_or("auto")},
              {"languages", std::move(languages)},
              {"presets", std::move(presets)},
              {"today", today_text},
              {"unwritable", unwritable_characters(today_text)}};
}

// With neither argument the call changes nothing and just reports. The pattern is stored after
// both arguments have been checked, so a bad language leaves the old pattern in place.
ToolResult handle_fill_sign_date_format(ToolSession& session, const Json& args) {
  const auto format = optional_string(args, "format");
  if (!format) return std::unexpected(format.error());
  auto language = optional_string(args, "language");
  if (!language) return std::unexpected(language.error());
  const bool automatic = *language && is_auto(**language);
  if (*format) {
    if (auto parsed = engine::parse_date_format(**format); !parsed) {
      return std::unexpected(ToolError::invalid_argument(std::move(parsed.error())));
    }
  }
  if (*language) {
    // "auto" is not a language code, so it is turned into nullopt before the check.
    const auto checked =
        engine::check_date_locale(session.engine, automatic ? std::nullopt : std::optional<std::string>(**language));
    if (!checked) return std::unexpected(ToolError::invalid_argument(checked.error()));
  }
  if (*format) {
    if (auto stored = engine::set_date_format(session.engine, **format); !stored) {
      return std::unexpected(ToolError::invalid_argument(std::move(stored.error())));
    }
  }
  return ToolOutputs{date_report(session.engine)};
}

ArgResult<double> preview_dpi(const Json& args) {
  const auto dpi = get_number_arg(args, "dpi");
  if (!dpi) return std::unexpected(ToolError::invalid_argument("dpi must be a number"));
  const double value = dpi->value_or(96);
  // The negated range test also refuses a dpi that is not a number, which value < 1 || value > 600
  // would let through. The limits themselves are allowed.
  if (!(value >= 1 && value <= 600))
    return std::unexpected(ToolError::invalid_argument("dpi must be between 1 and 600"));
  return value;
}

// Returns one of two layers of a placed picture: "background" is drawn at the requested dpi, while
// "image" is the stored picture in its own size. The dpi is checked and reported for both, though
// it has no effect on the second.
ToolResult handle_comment_image_preview(ToolSession& session, const Json& args) {
  const auto ref = resolve_comment_ref(session.engine.sessions, args);
  if (!ref) return std::unexpected(ref.error());
  const auto dpi = preview_dpi(args);
  if (!dpi) return std::unexpected(dpi.error());
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const engine::DocumentSession& opened = **document;
  auto drag = engine::prepare_signature_drag(opened, ref->page, ref->index);
  if (!drag) return std::unexpected(ToolError::failure(drag.error()));
  // Success without a value means that the comment exists but is not a picture signature, which is
  // told apart from the failure above.
  if (!*drag) return std::unexpected(ToolError::failure("choose an image signature or initials"));
  const auto comments = list_document_comments(session.engine.sessions, args);
  if (!comments) return std::unexpected(comments.error());
  // The comment's record is needed for its rectangle in the reply. Page and annotation index are
  // compared together, because an index by itself does not say which page it belongs to.
  const auto record = std::find_if(comments->begin(), comments->end(), [&](const render::CommentSummary& comment) {
    return comment.page_index == ref->page && comment.annot_index == ref->index;
  });
  if (record == comments->end()) return std::unexpected(ToolError::failure("no such comment"));
  if (ref->page >= opened.inspection.pages.size()) return std::unexpected(ToolError::failure("no such page"));
  const std::uint32_t rotation = opened.inspection.pages[ref->page].rotation % 360;
  const auto layer = get_str_arg(args, "layer");
  if (!layer) return std::unexpected(layer.error());
  const std::string_view chosen = layer->value_or("background");
  if (chosen != "background" && chosen != "image") {
    return std::unexpected(ToolError::invalid_argument("layer must be background or image"));
  }

  ToolImage image;
  if (chosen == "image") {
    const base::SharedBytes& png = (*drag)->image.png;
    image = ToolImage{std::vector<std::uint8_t>(png.data(), png.data() + png.size()), (*drag)->image.width,
                      (*drag)->image.height};
  } else {
    // PDF space has 72 units to the inch, so the scale is dpi / 72: the default of 96 gives about
    // 1.33 and 144 gives 2.
    const auto drawn = engine::render_preview_at_scale(**drag, static_cast<float>(*dpi / 72));
    if (!drawn) return std::unexpected(ToolError::failure(drawn.error()));
    // The encoder takes a flat run of bytes, so the pixels are copied out at four bytes each; 100
    // by 50 pixels need 20000 bytes.
    std::vector<std::uint8_t> rgba(drawn->pixels.size() * 4);
    std::memcpy(rgba.data(), drawn->pixels.data(), rgba.size());
    auto png = engine::encode_page_png(drawn->width, drawn->height, rgba);
    if (!png) return std::unexpected(ToolError::from_png_error(png.error()));
    image = ToolImage{std::move(*png), drawn->width, drawn->height};
  }
  const float opacity = (*drag)->opacity;
  // The page's rotation less the picture's own, kept in 0 to 359. Adding 360 before subtracting
  // stops the unsigned value from wrapping: a page at 90 and a picture at 270 give 90 + 360 - 270
  // = 180.
  const std::uint64_t turned = (rotation + 360 - (*drag)->rotation % 360) % 360;
  // Index and page are shifted to count from 1. An opacity that is not finite is sent as null,
  // since JSON has no way to write it as a number.
  Json result{{"dpi", *dpi},
              {"image_rotation", turned},
              {"index", ref->index + 1},
              {"layer", std::string(chosen)},
              {"opacity", std::isfinite(opacity) ? Json(opacity) : Json(nullptr)},
              {"page", ref->page + 1},
              {"rect", describe_comment(opened, *record).at("rect")},
              {"rotation", rotation}};
  return ToolOutputs{std::move(result), std::move(image)};
}

const HandlerRow kFillSignRows[] = {
    {"fill_sign_add", handle_fill_sign_add},
    {"fill_sign_date_format", handle_fill_sign_date_format},
    {"comment_image_preview", handle_comment_image_preview},
};

}  // namespace

// The span refers to the table above, which has static storage and so stays valid for the caller.
std::span<const HandlerRow> fill_sign_handler_rows() {
  return kFillSignRows;
}

}  // namespace quirelet::automation
