// One level of content (a page's streams or one form) walked operation by operation. Forms are
// entered by a fresh level with its own font cache and XObject working copy; the context is
// shared by all levels so names stay unique across a page and its forms.
#include <algorithm>
#include <cmath>
#include <memory>

#include "object_access.hpp"
#include "quirelet/redact/hidden_info.hpp"
#include "quirelet/redact/image_blank.hpp"
#include "quirelet/redact/rewrite.hpp"
#include "text_font.hpp"

namespace quirelet::redact {
namespace {

using Op = content::ContentOperation;
using detail::FontCache;
using detail::TextFont;

constexpr std::uint64_t kDecodeLimit = 1ULL << 30;
// Stops the descent into forms that draw themselves, directly or through one another.
constexpr std::uint64_t kMaxFormDepth = 12;
// An image fills this square in user space, so the square taken through the CTM is the image's
// place on the page.
const Rect kUnitSquare{0, 0, 1, 1};

// The text matrix and the text line matrix: reset at every BT, not saved by q.
struct TextMatrices {
  Matrix tm;
  Matrix tlm;
};

// What q saves and Q restores, as one copy. It holds just the parameters that decide where glyphs,
// paths and images land; scaling is kept as a factor, so Tz 100 is 1.
struct RewriteGraphicsState {
  std::shared_ptr<const TextFont> font;
  Matrix ctm;
  double font_size = 0;
  double char_spacing = 0;
  double word_spacing = 0;
  double leading = 0;
  double rise = 0;
  std::int64_t render_mode = 0;
  double horizontal_scaling = 1;
};

Matrix translation(double tx, double ty) {
  return {1, 0, 0, 1, tx, ty};
}

std::optional<double> number_at(const Op& op, std::size_t index) {
  if (index >= op.operands.size()) return std::nullopt;
  return op.operands[index].as_number();
}

// The last two operands, both numbers.
std::optional<std::pair<double, double>> last_pair(const Op& op) {
  const std::size_t n = op.operands.size();
  if (n < 2) return std::nullopt;
  const auto x = number_at(op, n - 2);
  const auto y = number_at(op, n - 1);
  if (!x || !y) return std::nullopt;
  return std::pair{*x, *y};
}

// W and W* build nothing, but they stand between a path and its painting operator, so they have to
// be held back together with it.
bool is_path_construction(std::string_view op) {
  return op == "m" || op == "l" || op == "c" || op == "v" || op == "y" || op == "re" || op == "h" || op == "W" ||
         op == "W*";
}

// n paints nothing, yet it ends the path like the others; paint() exempts it from the overlap
// test.
bool is_painting(std::string_view op) {
  return op == "B" || op == "F" || op == "S" || op == "b" || op == "f" || op == "n" || op == "s" || op == "B*" ||
         op == "b*" || op == "f*";
}

bool is_text_operator(std::string_view op) {
  static constexpr std::string_view kOps[] = {"BT", "Tc", "Tw", "TL", "Ts", "Tz", "Tr", "Tf",
                                              "Td", "TD", "Tm", "T*", "Tj", "TJ", "'",  "\""};
  return std::ranges::find(kOps, op) != std::end(kOps);
}

// Every operator a content stream may use. Anything else is damage that another reader may
// still make into text or paths, so where marks apply it is not passed on.
bool is_known_operator(std::string_view op) {
  static constexpr std::string_view kOps[] = {
      "b",  "B",  "b*", "B*", "BDC", "BI",  "BMC", "BT", "BX", "c",  "cm", "CS", "cs", "d",  "d0",
      "d1", "Do", "DP", "EI", "EMC", "ET",  "EX",  "f",  "F",  "f*", "G",  "g",  "gs", "h",  "i",
      "ID", "j",  "J",  "K",  "k",   "l",   "m",   "M",  "MP", "n",  "q",  "Q",  "re", "RG", "rg",
      "ri", "s",  "S",  "SC", "sc",  "SCN", "scn", "sh", "T*", "Tc", "Td", "TD", "Tf", "Tj", "TJ",
      "TL", "Tm", "Tr", "Ts", "Tw",  "Tz",  "v",   "w",  "W",  "W*", "y",  "'",  "\""};
  return std::ranges::find(kOps, op) != std::end(kOps);
}

bool overlaps_any(std::span<const Rect> areas, const Rect& box) {
  return std::ranges::any_of(areas, [&](const Rect& a) { return rects_overlap(box, a); });
}

// A form's /BBox: four numbers, normalised.
std::optional<Rect> read_form_bbox(const cos::CosDocument& document, const cos::CosObject& value) {
  const cos::ObjectRef held = document.resolve(value);
  if (held == nullptr || held->as_array() == nullptr) return std::nullopt;
  const std::vector<double> n = content::collect_numbers(*held->as_array());
  if (n.size() != 4) return std::nullopt;
  return Rect{std::min(n[0], n[2]), std::min(n[1], n[3]), std::max(n[0], n[2]), std::max(n[1], n[3])};
}

// A form's /Matrix: six numbers.
std::optional<Matrix> read_form_matrix(const cos::CosDocument& document, const cos::CosObject& value) {
  const cos::ObjectRef held = document.resolve(value);
  if (held == nullptr || held->as_array() == nullptr) return std::nullopt;
  return content::matrix_from_six_operands(*held->as_array());
}

// The glyph piece of one character code in a shown string.
struct GlyphPiece {
  // Byte offsets into the shown string, end exclusive, so that kept glyphs can be copied out with
  // their original codes.
  std::size_t begin = 0;
  std::size_t end = 0;
  // The distance to the next glyph with character and word spacing included, before horizontal
  // scaling.
  double advance = 0;
  bool marked = false;
};

// The current path, held back until its painting operator arrives: only then is it known whether
// the path is written as it was, clipped or dropped. The box is in page space.
struct PendingPath {
  std::vector<Op> ops;
  bool has_points = false;
  bool clip = false;
  // NaN until a point lands: a path whose points are all NaN is treated as lying under any area.
  Rect box{std::nan(""), std::nan(""), std::nan(""), std::nan("")};
};

// run() parses the content and passes each operation to step(), which keeps the graphics state
// current and writes the operation, a replacement or nothing. Replaced XObjects are stored in the
// document at once, but the resources only change in this object's own copy; the caller gets the
// added and retired names and has to apply them. When counting, findings go to `found_`.
class Level {
 public:
  Level(cos::CosDocument& document, ContentRewriteContext& context, const cos::CosDictionary& resources,
        const Matrix& initial)
      : document_(document),
        context_(context),
        resources_(resources),
        fonts_(detail::resource_subdictionary(document, resources, "Font")),
        xobjects_(detail::resource_subdictionary(document, resources, "XObject")),
        default_font_(TextFont::default_font()) {
    state_.font = default_font_;
    state_.ctm = initial;
  }

  // An entry of `streams` stays empty when that stream needs no rewriting. The streams are parsed
  // as one, because operations and graphics state may run across their borders.
  ContentRewriteResult run(std::span<const std::vector<std::uint8_t>> content) {
    ContentRewriteResult result;
    result.streams.resize(content.size());
    if (content.empty()) return result;
    std::vector<std::uint8_t> joined;
    std::vector<std::uint64_t> ends;
    for (const auto& part : content) {
      joined.insert(joined.end(), part.begin(), part.end());
      // The newline keeps the last token of one stream from running into the first of the next.
      // Each entry of `ends` lies just past it, so two parts of 10 and 20 bytes give 11 and 32.
      joined.push_back('\n');
      ends.push_back(joined.size());
    }
    std::vector<Op> ops = content::parse_content(joined);
    // Once a hidden section is gone, its place among the streams is no longer known, so all of
    // them are written anew.
    std::vector<bool> changed(content.size(), remove_hidden_sections(ops) != 0);
    std::vector<std::vector<Op>> per_stream(content.size());
    const auto stream_of = [&](std::uint64_t offset) {
      for (std::size_t s = 0; s < ends.size(); ++s) {
        if (ends[s] > offset) return s;
      }
      return ends.size() - 1;
    };
    for (Op& op : ops) {
      // An operation belongs to the stream that holds its last byte; `end` is exclusive, and the
      // test for 0 prevents an unsigned wrap. With ends at 11 and 32, an operation from 8 to 14
      // starts in stream 0 and goes whole into stream 1. Both are then rewritten, or the first
      // would keep the beginning of it.
      const std::size_t own = stream_of(op.end == 0 ? 0 : op.end - 1);
      const std::size_t first = stream_of(op.start);
      if (first < own) {
        for (std::size_t s = first; s <= own; ++s) changed[s] = true;
      }
      per_stream[own].push_back(std::move(op));
    }
    std::vector<std::string> still_drawn;
    bool shared_resources = false;
    for (std::size_t s = 0; s < per_stream.size(); ++s) {
      std::vector<Op> out;
      bool stream_changed = changed[s];
      for (Op& op : per_stream[s]) step(std::move(op), out, stream_changed);
      // The path carries over to the next stream; only its operations are written here.
      for (Op& pending : path_.ops) out.push_back(std::move(pending));
      path_.ops.clear();
      // Gathers the names drawn by what is now the content of this level, unchanged streams
      // included. A name retired by one Do may still be needed by another and must then stay in
      // the resources.
      for (const Op& op : out) {
        if (op.op != "Do" || op.operands.empty() || !op.operands[0].name()) continue;
        still_drawn.emplace_back(*op.operands[0].name());
        shared_resources = shared_resources || draws_form_without_resources(*op.operands[0].name());
      }
      if (stream_changed) result.streams[s] = content::write_content(out);
    }
    // A form without resources of its own reads this level's names, so none may go then.
    if (!shared_resources) {
      // The same name can be retired several times, once for each Do replaced or dropped, but is
      // reported once.
      for (const std::string& name : retired_) {
        if (std::ranges::find(still_drawn, name) == still_drawn.end() &&
            std::ranges::find(result.retired_xobjects, name) == result.retired_xobjects.end())
          result.retired_xobjects.push_back(name);
      }
    }
    result.added_xobjects = std::move(added_);
    result.found_count = found_;
    return result;
  }

 private:
  // Drops every marked-content section that a hidden group governs, with its BDC and EMC and
  // whatever it holds; a hidden section inside another counts once, as part of the outer one.
  std::uint64_t remove_hidden_sections(std::vector<Op>& ops) {
    if (context_.hidden_groups.empty()) return 0;
    const cos::CosDictionary properties = detail::resource_subdictionary(document_, resources_, "Properties");
    // One flag for each open section, true when it or a section around it is hidden. Visible
    // sections are pushed too, so that each EMC pops its own opening.
    std::vector<bool> open;
    std::uint64_t sections = 0;
    // The test carries state from one operation to the next and depends on seeing them in content
    // order.
    std::erase_if(ops, [&](const Op& op) {
      const bool inside = !open.empty() && open.back();
      if (op.op == "BDC" || op.op == "BMC") {
        bool hidden = false;
        if (op.op == "BDC" && op.operands.size() >= 2 && op.operands[0].name() == "OC") {
          const cos::CosObject& operand = op.operands[1];
          // The second operand is either a name to look up in /Properties or the value itself. A
          // name that isn't listed there hides nothing.
          const cos::CosObject* value = operand.name() ? properties.get(*operand.name()) : &operand;
          hidden = value != nullptr && is_hidden_optional_content(context_.hidden_groups, document_, *value);
        }
        open.push_back(inside || hidden);
        if (hidden && !inside) ++sections;
        return inside || hidden;
      }
      if (op.op == "EMC") {
        // An EMC that closes nothing is passed on.
        if (open.empty()) return false;
        const bool was_hidden = open.back();
        open.pop_back();
        return was_hidden;
      }
      return inside;
    });
    context_.hidden_content_removed += sections;
    return sections;
  }

  // Handles one operation in a fixed order: unknown operators first, then path building, then
  // painting, then everything else. Operations that aren't replaced or removed end up in `out`;
  // `changed` is set once the output differs from the input, and is never cleared here.
  void step(Op op, std::vector<Op>& out, bool& changed) {
    if (!context_.count_only && !context_.areas.empty() && !op.inline_image && !is_known_operator(op.op)) {
      changed = true;
      return;
    }
    if (is_path_construction(op.op)) {
      // The box is extended first, because the operation is moved away on the next line.
      extend_path(op);
      path_.ops.push_back(std::move(op));
      return;
    }
    if (is_painting(op.op)) {
      paint(std::move(op), out, changed);
      return;
    }
    // Another operator came before the path was painted. The held operations are written ahead of
    // it to keep their order, and the path is forgotten.
    if (!path_.ops.empty()) {
      for (Op& pending : path_.ops) out.push_back(std::move(pending));
      path_.ops.clear();
      path_.has_points = false;
      path_.clip = false;
    }
    if (op.op == "q") {
      stack_.push_back(state_);
    } else if (op.op == "Q") {
      // A Q without a matching q leaves the state alone but is still written.
      if (!stack_.empty()) {
        state_ = std::move(stack_.back());
        stack_.pop_back();
      }
    } else if (op.op == "cm") {
      // The new matrix applies before the existing one, as cm requires.
      if (const auto m = content::matrix_from_operands(op.operands)) state_.ctm = Matrix::concat(*m, state_.ctm);
    } else if (is_text_operator(op.op)) {
      // The call updates the text state even when it returns nothing; the operation then falls
      // through and is written unchanged.
      if (auto replacement = rewrite_text_operation(op)) {
        for (Op& r : *replacement) out.push_back(std::move(r));
        changed = true;
        return;
      }
    } else if (op.op == "sh") {
      shading(std::move(op), out, changed);
      return;
    } else if (op.inline_image) {
      if (!context_.areas.empty() &&
          overlaps_any(context_.areas, content::transform_rect_bounds(state_.ctm, kUnitSquare))) {
        if (context_.count_only) {
          ++found_;
        } else {
          changed = true;
          return;
        }
      }
    } else if (op.op == "Do") {
      draw_xobject(std::move(op), out, changed);
      return;
    }
    out.push_back(std::move(op));
  }

  // Points are mapped with the CTM in force when they are added. Under a matrix that doubles and
  // shifts right by 10, the point (5, 5) lands at (20, 10).
  void add_point(double x, double y) {
    const Matrix& m = state_.ctm;
    const double px = m.a * x + m.c * y + m.e;
    const double py = m.b * x + m.d * y + m.f;
    // Records that the path has a point but leaves the box as it is. While the bounds are still
    // NaN, rects_overlap uses the area's own bounds and so reports an overlap.
    if (std::isnan(px) || std::isnan(py)) {
      path_.has_points = true;
      return;
    }
    if (!path_.has_points || std::isnan(path_.box.x0)) {
      path_.box = {px, py, px, py};
    } else {
      path_.box = {std::min(path_.box.x0, px), std::min(path_.box.y0, py), std::max(path_.box.x1, px),
                   std::max(path_.box.y1, py)};
    }
    path_.has_points = true;
  }

  void extend_path(const Op& op) {
    if (op.op == "W" || op.op == "W*") {
      path_.clip = true;
      return;
    }
    if (op.op == "h") return;
    if (op.op == "re") {
      const std::size_t n = op.operands.size();
      if (n < 4) return;
      const auto x = number_at(op, n - 4);
      const auto y = number_at(op, n - 3);
      const auto w = number_at(op, n - 2);
      const auto h = number_at(op, n - 1);
      if (!x || !y || !w || !h) return;
      // All four corners are needed, since a rotated or skewed CTM can make any of them the
      // outermost.
      add_point(*x, *y);
      add_point(*x + *w, *y);
      add_point(*x, *y + *h);
      add_point(*x + *w, *y + *h);
      return;
    }
    // Control points of curves are counted like end points. A Bézier curve stays inside the hull
    // of its control points, so the box may be too large for it but not too small.
    const std::vector<double> numbers = content::collect_numbers(op.operands);
    for (std::size_t k = 0; k + 1 < numbers.size(); k += 2) add_point(numbers[k], numbers[k + 1]);
  }

  // Writes the held path with its painting operator. A path clear of the areas goes out unchanged,
  // one wholly under an area loses its painting, and one partly under is painted through a clip
  // that leaves the areas out. Nothing counts as affected in count mode or for n.
  void paint(Op op, std::vector<Op>& out, bool& changed) {
    const std::span<const Rect> areas = context_.areas;
    const bool affected = !context_.count_only && op.op != "n" && path_.has_points && overlaps_any(areas, path_.box);
    const bool clip = path_.clip;
    const Rect box = path_.box;
    // The path ends with its painting operator, so everything needed from it is taken before the
    // reset.
    std::vector<Op> pending = std::move(path_.ops);
    path_ = PendingPath{};
    const auto append = [&](std::vector<Op>& ops) {
      for (Op& p : ops) out.push_back(std::move(p));
    };
    if (!affected) {
      append(pending);
      out.push_back(std::move(op));
      return;
    }
    changed = true;
    if (area_contains_rect(areas, box)) {
      // The painting goes; a clip it set stays, so what follows is clipped as before.
      if (clip) {
        append(pending);
        out.push_back(Op::make("n", {}));
      }
      return;
    }
    std::optional<std::vector<Op>> exclusion = exclusion_clip_operations(areas, state_.ctm, box);
    if (!clip) {
      // No exclusion clip can be built when the CTM has no usable inverse. The painting is dropped
      // then, as what lies under the areas can't be cut out.
      if (!exclusion) return;
      out.push_back(Op::make("q", {}));
      // The clip has to come before the path: it is made of paths of its own, which can't be
      // started in the middle of another. Q lifts it again, so later operations aren't affected.
      append(*exclusion);
      append(pending);
      out.push_back(std::move(op));
      out.push_back(Op::make("Q", {}));
      return;
    }
    if (exclusion) {
      out.push_back(Op::make("q", {}));
      append(*exclusion);
      // A clip set between q and Q would end at the Q. So the path is painted there without its W,
      // from copies, and then `pending` is written once more outside with W and n, which sets the
      // clip for what follows.
      std::vector<Op> painted = path_ops_without_clip(pending);
      append(painted);
      out.push_back(std::move(op));
      out.push_back(Op::make("Q", {}));
    }
    append(pending);
    out.push_back(Op::make("n", {}));
  }

  // Looks in the working copy, so a Do that was redirected is judged by its replacement.
  bool draws_form_without_resources(std::string_view name) const {
    const cos::CosObject* entry = xobjects_.get(name);
    if (entry == nullptr || entry->as_reference() == nullptr) return false;
    const cos::ObjectRef object = document_.get_object(entry->as_reference()->number);
    const cos::CosStream* stream = object ? object->as_stream() : nullptr;
    return stream != nullptr && stream->dict.get_name("Subtype") == "Form" && !stream->dict.contains("Resources");
  }

  std::optional<std::vector<Op>> rewrite_text_operation(const Op& op);
  void shading(Op op, std::vector<Op>& out, bool& changed);
  void draw_xobject(Op op, std::vector<Op>& out, bool& changed);
  std::shared_ptr<const TextFont> font_named(std::string_view name);
  // Stores the new XObject, files it under a fresh name and points the Do at it.
  void redirect(Op op, std::vector<Op>& out, bool& changed, std::string_view old_name, cos::CosObject xobject);
  // The image with the pixels under the areas blanked, its masks too; CannotBlank when the image
  // or one of its masks cannot be.
  ImageBlankResult blank_image(const cos::CosStream& image);
  // `glyph_space`: the glyph's box at size 1, before the text rendering matrix.
  bool mark_glyph(const Matrix& trm, const Rect& glyph_space) const;

  cos::CosDocument& document_;
  ContentRewriteContext& context_;
  // A reference, so the dictionary given to the constructor must outlive the level.
  const cos::CosDictionary& resources_;
  cos::CosDictionary fonts_;
  // The working copy: redirect() adds replacements here, and later lookups and the choice of new
  // names see them.
  cos::CosDictionary xobjects_;
  std::shared_ptr<const TextFont> default_font_;
  // Keyed by resource name, which holds only within this level: the same name may stand for
  // another font in a form.
  FontCache font_cache_;
  RewriteGraphicsState state_;
  std::vector<RewriteGraphicsState> stack_;
  TextMatrices text_;
  PendingPath path_;
  std::vector<std::pair<std::string, cos::ObjectId>> added_;
  std::vector<std::string> retired_;
  std::uint64_t found_ = 0;
};

std::shared_ptr<const TextFont> Level::font_named(std::string_view name) {
  if (const auto it = font_cache_.find(name); it != font_cache_.end()) return it->second;
  // A missing entry, or one that isn't a dictionary, gives the default font, and that answer is
  // cached too, so text in a damaged font is still measured.
  std::shared_ptr<const TextFont> font = default_font_;
  if (const cos::CosObject* value = fonts_.get(name)) {
    const cos::ObjectRef held = document_.resolve(*value);
    if (held != nullptr && held->dictionary_of() != nullptr) font = TextFont::load(document_, *held->dictionary_of());
  }
  font_cache_.emplace(std::string(name), font);
  return font;
}

// Decides in one of two ways. With a visible box set, the glyphs marked are those that can't be
// seen: invisible modes 3 and 7, or a box outside the visible one. Without it, the glyphs marked
// are those under an area.
bool Level::mark_glyph(const Matrix& trm, const Rect& glyph_space) const {
  if (!context_.visible_box && context_.areas.empty()) return false;
  if (context_.visible_box && (state_.render_mode == 3 || state_.render_mode == 7)) return true;
  const Rect box = content::transform_rect_bounds(trm, glyph_space);
  const double gw = box.x1 - box.x0;
  const double gh = box.y1 - box.y0;
  if (context_.visible_box) {
    // A glyph without extent shows nothing wherever it lies.
    if (gw < 0.01 && gh < 0.01) return false;
    return !rects_overlap(box, *context_.visible_box);
  }
  // A glyph with almost no width or height has no overlap worth measuring, so its origin decides,
  // edges included. The negated comparisons send NaN sizes this way too.
  if (!(gw >= 0.01) || !(gh >= 0.01)) {
    const double ox = trm.e;
    const double oy = trm.f;
    return std::ranges::any_of(context_.areas,
                               [&](const Rect& a) { return a.x0 <= ox && ox <= a.x1 && a.y0 <= oy && oy <= a.y1; });
  }
  // Touching isn't enough: in both directions the overlap must exceed a fifth of the glyph or one
  // unit, whichever is less. A glyph 3 wide needs more than 0.6, one 10 wide more than 1.
  // Neighbours that only graze the edge of an area stay.
  return std::ranges::any_of(context_.areas, [&](const Rect& a) {
    const double overlap_x = std::min(box.x1, a.x1) - std::max(box.x0, a.x0);
    const double overlap_y = std::min(box.y1, a.y1) - std::max(box.y0, a.y0);
    return overlap_x > std::min(0.2 * gw, 1.0) && overlap_y > std::min(0.2 * gh, 1.0);
  });
}

// Keeps the text state up to date and, for the showing operators, works in two passes: the first
// places each glyph and marks it, the second builds an array of the remaining text. Returns
// nothing when the operation can stay as it is, which covers state operators, text without marked
// glyphs and counting.
std::optional<std::vector<Op>> Level::rewrite_text_operation(const Op& op) {
  const std::string_view name = op.op;
  const auto first_or_zero = [&] { return number_at(op, 0).value_or(0.0); };
  const auto next_line = [&] {
    // The move starts from the line matrix, not from where the last glyph ended.
    text_.tlm = Matrix::concat(translation(0, -state_.leading), text_.tlm);
    text_.tm = text_.tlm;
  };
  if (name == "BT") {
    text_.tm = text_.tlm = Matrix{};
    return std::nullopt;
  }
  if (name == "Tc") state_.char_spacing = first_or_zero();
  if (name == "Tw") state_.word_spacing = first_or_zero();
  if (name == "TL") state_.leading = first_or_zero();
  if (name == "Ts") state_.rise = first_or_zero();
  if (name == "Tz") state_.horizontal_scaling = number_at(op, 0) ? *number_at(op, 0) / 100.0 : 1.0;
  if (name == "Tr") {
    const double mode = first_or_zero();
    // Converting a double outside the integer range is undefined, so the value is clamped to just
    // within it first.
    state_.render_mode = std::isnan(mode) ? 0 : static_cast<std::int64_t>(std::clamp(mode, -9.2e18, 9.2e18));
  }
  if (name == "Tf" && !op.operands.empty()) {
    if (op.operands.size() >= 2) {
      if (const auto size = number_at(op, 1)) state_.font_size = *size;
    }
    if (const auto font = op.operands[0].name()) state_.font = font_named(*font);
  }
  if (name == "Td" || name == "TD") {
    if (const auto pair = last_pair(op)) {
      text_.tlm = Matrix::concat(translation(pair->first, pair->second), text_.tlm);
      text_.tm = text_.tlm;
      // "0 -14 TD" moves down by 14 and also sets the leading to 14 for later T*, ' and \".
      if (name == "TD") state_.leading = -pair->second;
    }
  }
  if (name == "Tm") {
    if (const auto m = content::matrix_from_operands(op.operands)) text_.tm = text_.tlm = *m;
  }
  if (name == "T*") next_line();
  if (name != "Tj" && name != "TJ" && name != "'" && name != "\"") return std::nullopt;

  std::vector<cos::CosObject> elements;
  if (name == "TJ") {
    if (!op.operands.empty() && op.operands[0].as_array() != nullptr) elements = *op.operands[0].as_array();
  } else if (!op.operands.empty()) {
    // The string is the last operand: the only one of Tj and ', the third of \".
    elements.push_back(op.operands.back());
  }
  if (name == "\"") {
    if (const auto tw = number_at(op, 0)) state_.word_spacing = *tw;
    if (const auto tc = number_at(op, 1)) state_.char_spacing = *tc;
  }
  // The line moves before any glyph is placed, so `start_tm` below is already on the new line.
  if (name == "'" || name == "\"") next_line();

  const double tfs = state_.font_size;
  const double th = state_.horizontal_scaling;
  std::vector<std::vector<GlyphPiece>> glyphs(elements.size());
  std::uint64_t marked = 0;
  const Matrix start_tm = text_.tm;
  std::size_t shown_bytes = 0;
  // Vertical writing moves down the page by the glyphs' vertical advances, and the numbers
  // of a shown array move along y without horizontal scaling.
  const bool vertical = state_.font->vertical();
  const auto move = [&](double distance) {
    text_.tm = Matrix::concat(vertical ? translation(0, distance) : translation(distance * th, 0), text_.tm);
  };
  for (std::size_t e = 0; e < elements.size(); ++e) {
    if (const auto n = elements[e].as_number(); n && elements[e].as_string() == nullptr) {
      // Numbers in the array are thousandths of the font size, taken away from the position: 250
      // at size 12 moves back by 3.
      move(-(*n / 1000.0) * tfs);
      continue;
    }
    const cos::CosString* string = elements[e].as_string();
    if (string == nullptr) continue;
    std::size_t offset = 0;
    for (const auto& [code, length] : state_.font->split_char_codes(string->bytes)) {
      const double w = state_.font->glyph_width(code);
      // From glyph space to the page: size, scaling and rise first, then the text matrix, then the
      // CTM. It is built anew for each glyph because move() changes the text matrix.
      const Matrix trm =
          Matrix::concat(Matrix::concat(Matrix{tfs * th, 0, 0, tfs, 0, state_.rise}, text_.tm), state_.ctm);
      Rect glyph_space{0, state_.font->descent(), w, state_.font->ascent()};
      double step = w;
      if (vertical) {
        const detail::TextFont::VerticalMetrics v = state_.font->vertical_metrics(code);
        // In vertical writing the glyph hangs from its vertical origin, so the box is shifted by
        // that origin and the step is the vertical advance.
        glyph_space = {-v.origin_x, state_.font->descent() - v.origin_y, w - v.origin_x,
                       state_.font->ascent() - v.origin_y};
        step = v.advance;
      }
      GlyphPiece glyph{offset, offset + length, 0, mark_glyph(trm, glyph_space)};
      // Word spacing applies to code 32 only when it is a single byte. A space 0.5 wide at size
      // 12, with character spacing 1 and word spacing 2, advances by 6 + 1 + 2 = 9.
      glyph.advance = step * tfs + state_.char_spacing + (length == 1 && code == 32 ? state_.word_spacing : 0.0);
      marked += glyph.marked ? 1 : 0;
      glyphs[e].push_back(glyph);
      move(glyph.advance);
      offset += length;
    }
    shown_bytes += string->bytes.size();
  }
  if (state_.font->uncertain_codes() && shown_bytes > 0) {
    // Codes of unknown length: every byte is given a full em, and when that stretch reaches
    // under a mark the whole operation's text goes.
    const double reach =
        static_cast<double>(shown_bytes) * (1.0 + std::fabs(state_.char_spacing) / std::max(std::fabs(tfs), 1e-9));
    // Uses the matrix from before the first glyph, since `text_.tm` is now at the end of the text.
    const Matrix trm =
        Matrix::concat(Matrix::concat(Matrix{tfs * th, 0, 0, tfs, 0, state_.rise}, start_tm), state_.ctm);
    const double travelled =
        vertical ? std::hypot(text_.tm.e - start_tm.e, text_.tm.f - start_tm.f) / std::max(std::fabs(tfs), 1e-9)
                 : std::fabs(text_.tm.e - start_tm.e) / std::max(std::fabs(tfs * th), 1e-9);
    // The larger of the two lengths counts, because numbers in the array can carry the text
    // further than its bytes alone would.
    const double end = std::max(reach, travelled);
    const Rect stretch =
        vertical ? Rect{-0.5, -end, 0.5, 0} : Rect{0, state_.font->descent(), end, state_.font->ascent()};
    if (mark_glyph(trm, stretch)) {
      for (auto& element : glyphs) {
        for (GlyphPiece& glyph : element) {
          // Adds only glyphs that weren't marked before, so none is counted twice.
          marked += glyph.marked ? 0 : 1;
          glyph.marked = true;
        }
      }
    }
  }
  if (marked == 0) return std::nullopt;
  if (context_.count_only) {
    found_ += marked;
    return std::nullopt;
  }
  context_.glyphs_removed += marked;
  cos::CosArray shown;
  // Joins neighbouring numbers into one, so a run of removed glyphs and the kerning between them
  // leaves a single gap.
  const auto add_number = [&](double x) {
    if (!shown.empty() && shown.back().as_string() == nullptr && shown.back().as_number()) {
      shown.back() = operand_number(*shown.back().as_number() + x);
    } else {
      shown.push_back(operand_number(x));
    }
  };
  for (std::size_t e = 0; e < elements.size(); ++e) {
    const cos::CosString* string = elements[e].as_string();
    if (string == nullptr) {
      if (const auto n = elements[e].as_number(); n && *n != 0) add_number(*n);
      continue;
    }
    std::vector<std::uint8_t> current;
    for (const GlyphPiece& glyph : glyphs[e]) {
      if (!glyph.marked) {
        current.insert(current.end(), string->bytes.begin() + static_cast<std::ptrdiff_t>(glyph.begin),
                       string->bytes.begin() + static_cast<std::ptrdiff_t>(glyph.end));
        continue;
      }
      // Text kept so far is written before the gap that follows it; the exchange leaves `current`
      // empty for the next piece.
      if (!current.empty()) shown.push_back(cos::CosObject(cos::CosString{std::exchange(current, {}), false}));
      if (tfs != 0) {
        // Stands in for the removed glyph so that the text after it doesn't shift. An advance of 9
        // at size 12 gives -750, which a reader turns back into 750 / 1000 * 12 = 9. At size 0 no
        // number could do this, so none is written.
        const double adjustment = -1000.0 * glyph.advance / tfs;
        if (adjustment != 0) add_number(adjustment);
      }
    }
    if (!current.empty()) shown.push_back(cos::CosObject(cos::CosString{std::move(current), false}));
  }
  std::vector<Op> replacement;
  // TJ neither moves to the next line nor sets spacing, so what ' and \" do besides showing text
  // is written out as separate operators. For \" the spacing comes first and, like the original,
  // stays in force afterwards.
  if (name == "'") replacement.push_back(Op::make("T*", {}));
  if (name == "\"") {
    replacement.push_back(Op::make("Tw", {operand_number(state_.word_spacing)}));
    replacement.push_back(Op::make("Tc", {operand_number(state_.char_spacing)}));
    replacement.push_back(Op::make("T*", {}));
  }
  replacement.push_back(Op::make("TJ", {cos::CosObject(std::move(shown))}));
  return replacement;
}

// sh paints the whole current clip and gives no extent of its own, so a very large rectangle
// serves as its bounds. The clip that leaves the areas out is confined to q and Q.
void Level::shading(Op op, std::vector<Op>& out, bool& changed) {
  if (!context_.count_only) {
    const Rect everywhere{-1'000'000, -1'000'000, 1'000'000, 1'000'000};
    if (auto exclusion = exclusion_clip_operations(context_.areas, state_.ctm, everywhere)) {
      out.push_back(Op::make("q", {}));
      for (Op& e : *exclusion) out.push_back(std::move(e));
      out.push_back(std::move(op));
      out.push_back(Op::make("Q", {}));
      changed = true;
      return;
    }
  }
  out.push_back(std::move(op));
}

// Chooses between keeping the Do, dropping it and pointing it at a replacement. Images are judged
// by the unit square and blanked where they are partly covered; forms are rewritten by a level of
// their own. Names that don't lead to a stream through a reference are passed on.
void Level::draw_xobject(Op op, std::vector<Op>& out, bool& changed) {
  const auto name = op.operands.empty() ? std::nullopt : op.operands[0].name();
  // Moves the operation away, so it has to be the last thing done on its path.
  const auto keep = [&] { out.push_back(std::move(op)); };
  // Dropping means not writing the operation. The name is read unchecked, so this may only be
  // called once the entry was found.
  const auto remove = [&] {
    changed = true;
    retired_.emplace_back(*name);
  };
  const cos::CosObject* entry = name ? xobjects_.get(*name) : nullptr;
  if (entry == nullptr || entry->as_reference() == nullptr) return keep();
  const cos::ObjectRef object = document_.get_object(entry->as_reference()->number);
  const cos::CosStream* stream = object ? object->as_stream() : nullptr;
  if (stream == nullptr) return keep();
  if (const cos::CosObject* oc = stream->dict.get("OC");
      oc != nullptr && is_hidden_optional_content(context_.hidden_groups, document_, *oc)) {
    // Counting leaves hidden XObjects alone: only applying finds and removes them.
    if (context_.count_only) return keep();
    ++context_.hidden_content_removed;
    return remove();
  }
  const auto subtype = stream->dict.get_name("Subtype");
  if (subtype == "Image") {
    if (context_.areas.empty()) return keep();
    const Rect box = content::transform_rect_bounds(state_.ctm, kUnitSquare);
    if (!overlaps_any(context_.areas, box) || context_.count_only) return keep();
    if (area_contains_rect(context_.areas, box)) return remove();
    ImageBlankResult blanked = blank_image(*stream);
    // An image whose pixels can't be blanked is no longer drawn at all, rather than left with what
    // lies under the area.
    if (blanked.kind == ImageBlankResult::Kind::CannotBlank) return remove();
    if (blanked.kind == ImageBlankResult::Kind::Unchanged) return keep();
    return redirect(std::move(op), out, changed, *name, cos::CosObject(std::move(blanked.image)));
  }
  if (subtype != "Form") return keep();
  Matrix form_matrix;
  if (const cos::CosObject* value = stream->dict.get("Matrix"))
    form_matrix = read_form_matrix(document_, *value).value_or(form_matrix);
  const Matrix form_ctm = Matrix::concat(form_matrix, state_.ctm);
  // A form whose box misses the areas can be skipped only when areas are all that matters. Text
  // outside the visible box, or hidden sections, may sit in any form, so those searches go into
  // each one.
  const bool area_mode = !context_.visible_box && context_.hidden_groups.empty();
  if (const cos::CosObject* value = area_mode ? stream->dict.get("BBox") : nullptr) {
    const std::optional<Rect> bbox = read_form_bbox(document_, *value);
    if (bbox && !overlaps_any(context_.areas, content::transform_rect_bounds(form_ctm, *bbox))) return keep();
  }
  auto decoded = context_.depth >= kMaxFormDepth ? std::nullopt : std::optional(stream->decode(kDecodeLimit));
  // Content that can't be decoded, or that lies too deep, can't be examined, so when applying, its
  // drawing is removed.
  if (!decoded || !*decoded) return context_.count_only ? keep() : remove();
  // A form without resources reads those of the level that draws it. The copy has to stay alive
  // during the child's run, as the child holds a reference to it, and it takes in the child's new
  // names afterwards.
  cos::CosDictionary form_resources =
      stream->dict.get("Resources") != nullptr
          ? detail::dictionary_from_value(document_, *stream->dict.get("Resources")).value_or(resources_.clone())
          : resources_.clone();
  const std::vector<std::uint8_t> form_content[] = {std::move(**decoded)};
  // The depth is in the shared context, so it is raised for just this call and covers the whole
  // chain of nested forms.
  ++context_.depth;
  ContentRewriteResult child = Level(document_, context_, form_resources, form_ctm).run(form_content);
  --context_.depth;
  found_ += child.found_count;
  if (context_.count_only) return keep();
  // The child was given one stream, so its result has one entry. If that is empty and no names
  // changed, the original form can stay.
  const bool child_changed = child.streams[0].has_value();
  if (!child_changed && child.added_xobjects.empty() && child.retired_xobjects.empty()) return keep();
  cos::CosDictionary dict = stream->dict.clone();
  // The length describes the old data and would be wrong for new content.
  dict.remove("Length");
  // The form gets resources of its own here, even if it had none, so the new names are found
  // without touching a dictionary that others may share.
  if (!child.added_xobjects.empty() || !child.retired_xobjects.empty()) {
    cos::CosDictionary x = detail::resource_subdictionary(document_, form_resources, "XObject");
    for (const std::string& retired : child.retired_xobjects) x.remove(retired);
    for (const auto& [added_name, id] : child.added_xobjects) x.set(added_name, cos::CosObject(id));
    form_resources.set("XObject", cos::CosObject(std::move(x)));
    dict.set("Resources", cos::CosObject(std::move(form_resources)));
  }
  cos::CosStream form;
  if (child_changed) {
    form = cos::CosStream::new_flate(std::move(dict), *child.streams[0]);
  } else {
    // Only the resources changed, so the data is kept and just the dictionary is replaced.
    form = *stream;
    form.dict = std::move(dict);
  }
  redirect(std::move(op), out, changed, *name, cos::CosObject(std::move(form)));
}

void Level::redirect(Op op, std::vector<Op>& out, bool& changed, std::string_view old_name, cos::CosObject xobject) {
  // The replacement is a new object, and the old one isn't edited: another Do, at another place or
  // on another page, may draw it where different parts are covered.
  const cos::ObjectId id = detail::add_object(document_, std::move(xobject));
  std::string new_name = redact::next_redacted_name(context_.issued_names, xobjects_);
  // Entered at once, so the next name chosen can't collide with it.
  xobjects_.set(new_name, cos::CosObject(id));
  added_.emplace_back(new_name, id);
  retired_.emplace_back(old_name);
  changed = true;
  op.operands = {cos::CosObject::new_name(new_name)};
  out.push_back(std::move(op));
}

ImageBlankResult Level::blank_image(const cos::CosStream& image) {
  ImageBlankResult result = redact_image_pixels(document_, image, state_.ctm, context_.areas);
  if (result.kind == ImageBlankResult::Kind::CannotBlank) return result;
  // Even if the image's own pixels needed no change, its masks might, and their new references
  // need a stream to be set on.
  if (result.kind == ImageBlankResult::Kind::Unchanged) result.image = image;
  // The soft mask and an explicit mask are images of their own over the same unit square: left
  // as they were they would still hold the shape of what lay under the area (a signature drawn
  // as alpha over black, say), so they are blanked too, or the drawing goes.
  bool masks_changed = false;
  for (const std::string_view key : {"SMask", "Mask"}) {
    const cos::CosObject* value = image.dict.get(key);
    const cos::ObjectId* ref = value ? value->as_reference() : nullptr;
    // A /Mask can also be an array of colour ranges; that isn't a reference and holds no picture,
    // so it is passed over.
    if (ref == nullptr) continue;
    const cos::ObjectRef held = document_.get_object(ref->number);
    const cos::CosStream* mask = held ? held->as_stream() : nullptr;
    if (mask == nullptr) continue;
    ImageBlankResult blanked_mask = redact_image_pixels(document_, *mask, state_.ctm, context_.areas);
    // One mask that can't be blanked decides for the whole image, and draw_xobject() then drops
    // the drawing.
    if (blanked_mask.kind == ImageBlankResult::Kind::CannotBlank) return blanked_mask;
    if (blanked_mask.kind == ImageBlankResult::Kind::Unchanged) continue;
    // Stored as a new object for the same reason as in redirect(): other images may share the
    // mask.
    const cos::ObjectId id = detail::add_object(document_, cos::CosObject(std::move(blanked_mask.image)));
    result.image.dict.set(std::string(key), cos::CosObject(id));
    masks_changed = true;
  }
  if (result.kind == ImageBlankResult::Kind::Unchanged && masks_changed) {
    // The image's own data stays as it was, filters and all, under the new dictionary.
    result.image.dict.remove("Length");
    // Without this the caller would take the image as unchanged and keep drawing the one with the
    // old masks.
    result.kind = ImageBlankResult::Kind::Blanked;
  }
  return result;
}

}  // namespace

// A value is hidden when it refers to a hidden group itself, or when it is a membership dictionary
// (OCMD) whose groups are all hidden. With two groups of which one is hidden, the content stays
// visible.
bool is_hidden_optional_content(std::span<const cos::ObjectId> hidden_groups, const cos::CosDocument& document,
                                const cos::CosObject& value) {
  if (hidden_groups.empty()) return false;
  const auto hidden = [&](const cos::ObjectId& id) {
    return std::ranges::find(hidden_groups, id) != hidden_groups.end();
  };
  // Tested before resolving, because a group is recognised by its id, which the resolved object
  // doesn't show.
  if (const cos::ObjectId* ref = value.as_reference(); ref != nullptr && hidden(*ref)) return true;
  const cos::ObjectRef held = document.resolve(value);
  const cos::CosDictionary* dict = held ? held->dictionary_of() : nullptr;
  if (dict == nullptr || dict->get_name("Type") != "OCMD") return false;
  std::vector<cos::ObjectId> members;
  if (const cos::CosObject* ocgs = dict->get("OCGs")) {
    const cos::ObjectRef list = document.resolve(*ocgs);
    if (list != nullptr && list->as_array() != nullptr) {
      // /OCGs may hold an array of groups or a single one. The single group is taken by its
      // reference, again because the id is what gets compared.
      members = collect_reference_ids(*list->as_array());
    } else if (const cos::ObjectId* ref = ocgs->as_reference()) {
      members.push_back(*ref);
    }
  }
  // all_of is true for an empty list, so without the first test a membership dictionary that names
  // no group would count as hidden.
  return !members.empty() && std::ranges::all_of(members, hidden);
}

// Replacement objects go straight into the document, but `resources` isn't edited: the caller must
// write back the changed streams and apply the added and retired names, or the new Do operations
// would name XObjects that can't be found.
ContentRewriteResult rewrite_content_for_redaction(cos::CosDocument& document, ContentRewriteContext& context,
                                                   std::span<const std::vector<std::uint8_t>> content,
                                                   const cos::CosDictionary& resources, const Matrix& initial_matrix) {
  return Level(document, context, resources, initial_matrix).run(content);
}

}  // namespace quirelet::redact
