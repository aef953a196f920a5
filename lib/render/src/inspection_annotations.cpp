// One pass over every page's annotations: links, comments and file-attachment annotations.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "float_order.hpp"
#include "inspection_collect.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::render {
namespace {

// Counts array elements, names and groups together, so a longer State array is read only up to
// this point.
constexpr std::size_t kMaxOcgStateElements = 1024;
// Every entry of an annotation that the readers below look at; an annotation is converted with
// these alone, since a long manual's tens of thousands of links carry a /Border, /H and /Type
// that nothing here reads. A reader that needs another entry adds it here.
constexpr std::string_view kAnnotationKeys[] = {"Subtype",    "Rect", "Dest", "A",  "FS",    "Contents", "C", "DA",
                                                "QuadPoints", "IRT",  "T",    "NM", "State", "M",        "F", "IT"};
// Bit 8 of the annotation flags: /F 132 (128 + 4) is locked, /F 4 is not.
constexpr std::int64_t kLockedFlag = 128;

// The flags as an integer; a Real counts when finite and integral, saturating past the 64-bit
// range, as the object layer's comment reader takes it.
std::optional<std::int64_t> flag_bits(const TolerantObject& object) {
  if (const auto* integer = std::get_if<std::int64_t>(&object.value())) return *integer;
  const auto* real = std::get_if<float>(&object.value());
  if (real == nullptr || !std::isfinite(*real) || std::trunc(*real) != *real) return std::nullopt;
  // 2^63 is exact as a float while the largest 64-bit integer is not, so the range is tested
  // against the power of two. The tests must precede the cast, which is undefined for values out
  // of range.
  constexpr float kTwoTo63 = 9223372036854775808.0F;
  if (*real >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
  if (*real <= -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(*real);
}

// Annotations of these subtypes yield neither a link nor a comment. The match is exact and
// case-sensitive.
bool skipped_subtype(std::string_view subtype) {
  constexpr std::string_view kSkipped[] = {"3D",      "Popup",     "Movie",     "Widget",     "Screen",
                                           "TrapNet", "RichMedia", "Watermark", "PrinterMark"};
  return std::find(std::begin(kSkipped), std::end(kSkipped), subtype) != std::end(kSkipped);
}

// Turns the action under "A" into a link target. An empty result makes read_link drop the link,
// which happens when the action, its type or the operand it needs cannot be read. Types without a
// case of their own are kept by name alone.
std::optional<LinkTarget> read_link_action(const InspectionContext& context, const TolerantDictionary& annotation,
                                           DocumentInspection& inspection) {
  const StructureSource& source = *context.source;
  const TolerantObject* action_entry = lookup(annotation, "A");
  if (action_entry == nullptr) return std::nullopt;
  const TolerantDictionary* action = resolve_dictionary(source, *action_entry);
  if (action == nullptr) return std::nullopt;
  const auto type = read_name_entry(source, *action, "S");
  if (!type) return std::nullopt;
  if (*type == "URI") {
    const TolerantObject* uri = lookup(*action, "URI");
    if (uri == nullptr) return std::nullopt;
    const auto bytes = string_value(
        [&]() -> std::expected<const TolerantObject*, TolerantError> {
          const auto resolved = source.resolve(*uri);
          if (!resolved) return std::unexpected(resolved.error());
          return resolved->object;
        },
        *uri);
    if (!bytes) return std::nullopt;
    return LinkUri{base::utf8_lossy(*bytes)};
  }
  if (*type == "GoTo") {
    const TolerantObject* d = lookup(*action, "D");
    if (d == nullptr) return std::nullopt;
    auto destination = decode_destination(context, *d, 0);
    if (!destination) return std::nullopt;
    return LinkTarget(std::move(*destination));
  }
  if (*type == "SetOCGState") return read_ocg_state_action(source, *action);
  // The flag belongs to the whole document; the link itself is still recorded, as a plain action
  // named JavaScript.
  if (*type == "JavaScript") inspection.has_javascript = true;
  return LinkAction{*type};
}

// A link needs a Rect and a target. "Dest" wins over "A", so the action is looked at only when no
// "Dest" entry exists.
void read_link(const InspectionContext& context, const TolerantDictionary& annotation, std::uint64_t page,
               DocumentInspection& inspection) {
  const TolerantObject* rect = lookup(annotation, "Rect");
  if (rect == nullptr) return;
  std::optional<LinkTarget> target;
  if (const TolerantObject* dest = lookup(annotation, "Dest")) {
    // A link whose own destination is unusable is dropped; its action is not a second chance.
    auto destination = decode_destination(context, *dest, 0);
    if (!destination) return;
    target = std::move(*destination);
  } else {
    target = read_link_action(context, annotation, inspection);
  }
  if (!target) return;
  inspection.links.push_back({std::move(*target), page, read_rect(resolve_or_raw(*context.source, *rect))});
}

// An item that is no number becomes 0 rather than being dropped, so the rest keep their positions:
// [1 /X 3] gives 1, 0, 3. Callers rely on the result being as long as the array.
std::vector<float> numbers_as_written(const pdf_reader::TolerantArray& array) {
  std::vector<float> numbers;
  numbers.reserve(array.size());
  for (const TolerantObject& item : array) numbers.push_back(number_value(item).value_or(0.0F));
  return numbers;
}

// The non-stroking colour of a FreeText default appearance: the three operands of its first "rg".
std::optional<std::array<float, 3>> free_text_color(const std::string& appearance) {
  // The tokens are views into the appearance string, which has to outlive them. For "0 0 1 rg
  // /Helv 12 Tf" the operator is token 3 and the colour is 0, 0, 1; "1 0 rg" has too few operands
  // and gives none.
  std::vector<std::string_view> tokens;
  std::size_t pos = 0;
  std::string_view text = appearance;
  while (pos < text.size()) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    if (pos > start) tokens.push_back(text.substr(start, pos - start));
  }
  const auto rg = std::find(tokens.begin(), tokens.end(), "rg");
  if (rg == tokens.end() || rg - tokens.begin() < 3) return std::nullopt;
  std::array<float, 3> color{};
  for (int i = 0; i < 3; ++i) {
    const std::string_view token = *(rg - 3 + i);
    float value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    // The whole token has to parse: "0.5x" stops early and counts as 0, leaving the other two
    // components as they are.
    color[static_cast<std::size_t>(i)] = error == std::errc() && end == token.data() + token.size() ? value : 0.0F;
  }
  return color;
}

// Builds one comment from whatever entries are readable. A missing or malformed entry leaves its
// field unset or at its default and does not stop the comment from being recorded. The subtype is
// moved into the summary near the end, after its last comparison.
void read_comment(const InspectionContext& context, const TolerantDictionary& annotation, std::string subtype,
                  std::uint64_t page, std::uint64_t index, DocumentInspection& inspection) {
  const StructureSource& source = *context.source;
  CommentSummary comment;
  const TolerantObject* rect = lookup(annotation, "Rect");
  comment.rect = rect != nullptr ? read_rect(resolve_or_raw(source, *rect)) : Rect4{0, 0, 0, 0};
  if (const TolerantObject* c = lookup(annotation, "C")) {
    const auto* array = std::get_if<pdf_reader::TolerantArray>(&resolve_or_raw(source, *c).value());
    // Only three components are taken as a colour; an array of one, four or no numbers leaves it
    // unset.
    if (array != nullptr && array->size() == 3) {
      const auto numbers = numbers_as_written(*array);
      comment.color = std::array<float, 3>{numbers[0], numbers[1], numbers[2]};
    }
  }
  if (subtype == "FreeText") {
    if (const auto appearance = read_text_entry(source, annotation, "DA")) {
      // For FreeText the appearance colour replaces the one from "C", but only if an "rg" was
      // found, so "C" remains the fallback.
      if (const auto color = free_text_color(*appearance)) comment.color = color;
    }
  }
  if (const TolerantObject* quads = lookup(annotation, "QuadPoints")) {
    if (const auto* array = std::get_if<pdf_reader::TolerantArray>(&resolve_or_raw(source, *quads).value())) {
      const auto numbers = numbers_as_written(*array);
      // Eight numbers make one quad, and an incomplete tail is ignored: 20 numbers give quads from
      // 0 and 8, then 16 + 8 exceeds 20 and the last four are left out.
      for (std::size_t i = 0; i + 8 <= numbers.size(); i += 8) {
        std::array<float, 8> quad{};
        std::copy_n(numbers.begin() + static_cast<std::ptrdiff_t>(i), 8, quad.begin());
        comment.quad_points.push_back(quad);
      }
    }
  }
  // The reply link is kept as the parent's "NM" text, not as its object id, so a parent without a
  // name leaves it unset.
  if (const TolerantObject* irt = lookup(annotation, "IRT")) {
    if (const TolerantDictionary* parent = resolve_dictionary(source, *irt))
      comment.in_reply_to = read_text_entry(source, *parent, "NM");
  }
  comment.author = read_text_entry(source, annotation, "T");
  comment.contents = read_contents_entry(source, annotation);
  comment.name = read_text_entry(source, annotation, "NM");
  comment.state = read_text_entry(source, annotation, "State");
  if (const auto modified = read_text_entry(source, annotation, "M")) comment.modified = display_pdf_date(*modified);
  if (const TolerantObject* flags = lookup(annotation, "F")) {
    const auto value = flag_bits(resolve_or_raw(source, *flags));
    // Flags that cannot be read as an integer count as unlocked.
    comment.locked = value && (*value & kLockedFlag) != 0;
  }
  comment.intent = read_name_entry(source, annotation, "IT");
  comment.subtype = std::move(subtype);
  comment.page_index = page;
  comment.annot_index = index;
  inspection.annotations.push_back(std::move(comment));
}

// "FS" is required. "Contents" is only the default name, used when the file specification has
// none, and "attachment" stands in when that is missing too.
void read_attachment_annotation(const InspectionContext& context, const TolerantDictionary& annotation,
                                std::uint64_t page, std::uint64_t index, DocumentInspection& inspection) {
  const TolerantObject* file = lookup(annotation, "FS");
  if (file == nullptr) return;
  std::string name = read_text_entry(*context.source, annotation, "Contents").value_or("attachment");
  inspection.attachments.push_back(
      summarize_file_spec(*context.source, std::move(name), *file, AnnotationOrigin{page, index}));
}

// A page whose dictionary or "Annots" array cannot be read simply contributes nothing; the other
// pages go on.
void read_page_annotations(const InspectionContext& context, ObjectId page_id, std::uint64_t page,
                           DocumentInspection& inspection) {
  const StructureSource& source = *context.source;
  const auto page_dictionary = source.as_dictionary(page_id);
  if (!page_dictionary) return;
  const TolerantObject* annots_entry = lookup(**page_dictionary, "Annots");
  if (annots_entry == nullptr) return;
  const auto* annots = std::get_if<pdf_reader::TolerantArray>(&resolve_or_raw(source, *annots_entry).value());
  if (annots == nullptr) return;
  // The index recorded is the position in "Annots", counting entries that are skipped: for a link,
  // a popup and a note, the note's index is 2. Do not renumber after filtering.
  for (std::size_t k = 0; k < annots->size(); ++k) {
    // Each annotation is read once and copied into the summary: it need not stay converted.
    OnceRead read;
    const TolerantDictionary* annotation = dictionary_of(read_once_or_raw(source, (*annots)[k], read, kAnnotationKeys));
    if (annotation == nullptr) continue;
    auto subtype = read_name_entry(source, *annotation, "Subtype");
    if (!subtype || skipped_subtype(*subtype)) continue;
    if (*subtype == "Link") {
      read_link(context, *annotation, page, inspection);
      continue;
    }
    // A file attachment is recorded twice, as an attachment and as a comment, and both carry the
    // same page and index.
    if (*subtype == "FileAttachment") read_attachment_annotation(context, *annotation, page, k, inspection);
    read_comment(context, *annotation, std::move(*subtype), page, k, inspection);
  }
}

}  // namespace

// Orders by page, then by the fourth rectangle value, largest first, hence the swapped arguments:
// 700 comes before 300. The total order keeps the comparison valid even for NaN, and ties stay in
// annotation order.
void sort_comments(std::vector<CommentSummary>& comments) {
  std::stable_sort(comments.begin(), comments.end(), [](const CommentSummary& a, const CommentSummary& b) {
    if (a.page_index != b.page_index) return a.page_index < b.page_index;
    return float_total_less(b.rect[3], a.rect[3]);
  });
}

void collect_annotations(const InspectionContext& context, DocumentInspection& inspection) {
  // Pages in page order: the map's own order is arbitrary, and a steady order of links and
  // attachments costs nothing.
  std::vector<std::pair<std::uint64_t, ObjectId>> pages;
  pages.reserve(context.page_index.size());
  for (const auto& [id, index] : context.page_index) pages.emplace_back(index, id);
  // The pairs hold the page index first, so sorting them gives page order.
  std::sort(pages.begin(), pages.end());
  for (const auto& [index, id] : pages) read_page_annotations(context, id, index, inspection);
  sort_comments(inspection.annotations);
}

// The state names of a SetOCGState array; the groups after a name take its operation.
constexpr std::pair<std::string_view, OcgOperation> kOcgOperationNames[] = {
    {"ON", OcgOperation::On}, {"OFF", OcgOperation::Off}, {"Toggle", OcgOperation::Toggle}};

// Each name sets the operation for all references after it, up to the next name. An unknown name
// clears it: ON 5 0 R Foo 6 0 R OFF 7 0 R yields On for 5 and Off for 7, while 6 is passed over.
SetOcgState read_ocg_state_action(const StructureSource& source, const TolerantDictionary& action) {
  SetOcgState state;
  if (const TolerantObject* entry = lookup(action, "State")) {
    if (const auto* array = std::get_if<pdf_reader::TolerantArray>(&resolve_or_raw(source, *entry).value())) {
      const OcgOperation* current = nullptr;  // none before the first known name
      const std::size_t count = std::min(array->size(), kMaxOcgStateElements);
      for (std::size_t i = 0; i < count; ++i) {
        // Items are read unresolved because the reference itself identifies the group; resolving
        // it would lose the id.
        const TolerantObject& item = (*array)[i];
        if (const auto* name = std::get_if<pdf_reader::TolerantName>(&item.value())) {
          const std::string_view text = base::text_view(name->bytes);
          current = nullptr;
          for (const auto& [known, operation] : kOcgOperationNames) {
            if (text == known) current = &operation;
          }
        } else if (const auto* id = std::get_if<ObjectId>(&item.value()); id && current != nullptr) {
          state.changes.push_back({*current, *id});
        }
      }
    }
  }
  if (const TolerantObject* preserve = lookup(action, "PreserveRB")) {
    if (const auto* value = std::get_if<bool>(&resolve_or_raw(source, *preserve).value()))
      state.preserve_radio_groups = *value;
  }
  return state;
}

// Never fails: an unreadable specification still gives a summary with the origin and default name.
// The size is set only if an embedded stream is found.
AttachmentSummary summarize_file_spec(const StructureSource& source, std::string default_name,
                                      const TolerantObject& specification, AttachmentOrigin origin) {
  AttachmentSummary summary;
  summary.origin = std::move(origin);
  const TolerantDictionary* spec = resolve_dictionary(source, specification);
  if (spec == nullptr) {
    summary.name = std::move(default_name);
    return summary;
  }
  if (const TolerantObject* ef_entry = lookup(*spec, "EF")) {
    if (const TolerantDictionary* ef = resolve_dictionary(source, *ef_entry)) {
      const TolerantObject* file = lookup(*ef, "F");
      // The stream is looked for under "F" before "UF", while the name below prefers "UF" before
      // "F".
      if (file == nullptr) file = lookup(*ef, "UF");
      const auto* stream =
          file != nullptr ? std::get_if<pdf_reader::TolerantStream>(&resolve_or_raw(source, *file).value()) : nullptr;
      if (stream != nullptr) {
        summary.size = static_cast<std::int64_t>(stream->content.size());
        if (const TolerantObject* params_entry = lookup(stream->dictionary, "Params")) {
          if (const TolerantDictionary* params = resolve_dictionary(source, *params_entry)) {
            if (const TolerantObject* size = lookup(*params, "Size")) {
              // The content length set above stands unless "Size" is directly an integer: 1200
              // bytes of content with /Size 5000 are reported as 5000.
              if (const auto* value = std::get_if<std::int64_t>(&size->value())) summary.size = *value;
            }
          }
        }
      }
    }
  }
  summary.name = read_text_entry(source, *spec, "UF")
                     .or_else([&] { return read_text_entry(source, *spec, "F"); })
                     .value_or(std::move(default_name));
  summary.description = read_text_entry(source, *spec, "Desc");
  return summary;
}

}  // namespace quirelet::render
