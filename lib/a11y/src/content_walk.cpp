/*
 * Walks the content operators of a page and records what it paints, which fonts it selects and how
 * many painted items lie outside tagged or artifact content. walk_marked_content handles one
 * stream with its own StreamState, whose stack follows the open marked-content sequences. A Do
 * operator that draws a form leads through walk_form back into walk_marked_content, with the
 * marked state at that point passed down. The WalkContext is shared by the whole recursion and
 * holds the survey and the guards against loops and runaway nesting.
 */
#include "quirelet/a11y/content_walk.hpp"

#include <vector>

#include "quirelet/content/content.hpp"
#include "quirelet/pagetree/page_content.hpp"
#include "reading.hpp"

namespace quirelet::a11y {
namespace {

// Operators that fill, stroke or shade. The n operator is absent because it ends a path without
// painting it.
bool is_painting(std::string_view op) {
  static constexpr std::string_view kPainting[] = {"B", "F", "S", "b", "f", "s", "B*", "b*", "f*", "sh"};
  for (const std::string_view paint : kPainting)
    if (op == paint) return true;
  return false;
}

// Judged by the operator alone, so showing an empty string still counts as text.
bool is_text_showing(std::string_view op) {
  return op == "Tj" || op == "TJ" || op == "'" || op == "\"";
}

bool has_mcid(const cos::CosObject& value) {
  const cos::CosDictionary* dict = value.dictionary_of();
  return dict != nullptr && dict->contains("MCID");
}

// Whether a BMC or BDC opens artifact content or content tagged with a marked-content id.
bool opens_qualifying_content(const content::ContentOperation& operation, const cos::CosDictionary& properties,
                              const cos::CosDocument& doc) {
  if (operation.operands.empty()) return false;
  if (operation.operands[0].name() == "Artifact") return true;
  // BMC has no property list, so the Artifact tag above was its one way to qualify.
  if (operation.op == "BMC" || operation.operands.size() < 2) return false;
  const cos::CosObject& list = operation.operands[1];
  // "/P <</MCID 3>> BDC" is decided here. For "/P /MC0 BDC" the name MC0 is looked up in the
  // Properties resources below.
  if (const cos::CosDictionary* inline_list = list.as_dictionary()) return inline_list->contains("MCID");
  const auto name = list.name();
  if (!name) return false;
  const cos::CosObject* named = properties.get(*name);
  return named != nullptr && has_mcid(*doc.resolve(*named));
}

// State of one content stream. The resource dictionaries are looked up once, when the stream
// starts, because names such as /F1 mean what that stream's own resources say.
struct StreamState {
  WalkContext& context;
  const cos::CosDictionary& resources;
  cos::CosDictionary fonts;
  cos::CosDictionary xobjects;
  cos::CosDictionary properties;
  std::vector<bool> stack;
  std::uint64_t untagged = 0;
  unsigned depth = 0;

  void paint(bool marked) {
    if (!marked) ++untagged;
  }

  // Fonts are recorded by object id when selected, even if no text follows. A font written
  // directly in the resources has no id and isn't recorded.
  void select_font(const content::ContentOperation& operation) {
    if (operation.operands.empty() || fonts.empty()) return;
    const auto name = operation.operands[0].name();
    if (!name) return;
    if (const auto font = fonts.get_reference(*name)) context.survey.fonts_used[context.page_index].insert(*font);
  }

  void paint_xobject(const content::ContentOperation& operation, bool marked) {
    if (operation.operands.empty() || xobjects.empty()) return;
    const auto name = operation.operands[0].name();
    if (!name) return;
    const auto id = xobjects.get_reference(*name);
    if (!id) return;
    // This handle stays in scope during walk_form, which reads the stream by reference.
    const cos::ObjectRef object = context.doc.get_object(id->number);
    const cos::CosStream* stream = object->as_stream();
    if (stream == nullptr || stream->dict.empty()) return;
    const auto subtype = stream->dict.get_name("Subtype");
    if (subtype == "Image") {
      context.survey.has_image = true;
      paint(marked);
    } else if (subtype == "Form") {
      // The form itself isn't counted as an item; the operators inside it are.
      walk_form(*id, *stream, marked);
    }
  }

  void walk_form(cos::ObjectId id, const cos::CosStream& form, bool marked) {
    // The count limits repeated drawing, which the depth limit alone wouldn't: a chain of 20
    // forms, each drawing the next one twice, would need about a million walks.
    if (depth > kMaxFormDepth || context.forms_walked >= kMaxFormWalksPerPage) return;
    // True means the form is already open further up, as when A draws B and B draws A, so the walk
    // stops there.
    if (insert_object_id(context.forms_on_path, id)) return;
    ++context.forms_walked;
    // A form without a usable Resources dictionary falls back to the resources of the stream that
    // draws it.
    cos::CosDictionary form_resources = resources;
    if (form.dict.contains("Resources")) {
      if (auto own = dictionary_from_object(resolve_entry(context.doc, form.dict, "Resources")))
        form_resources = std::move(*own);
    }
    // Stays empty when decoding fails, so such a form adds nothing to the survey.
    std::vector<std::uint8_t> data;
    // Not the 1 GiB a whole document may decode to: every form on the path keeps its decoded
    // bytes while the forms inside it are walked, so a dozen nested flate bombs at that limit
    // would hold more memory than a machine has and end the process instead of the check.
    if (auto decoded = form.decode(pagetree::kContentReadLimit)) data = std::move(*decoded);
    walk_marked_content(context, data, form_resources, marked, depth + 1);
    // The set holds the open path, not every form seen, so the same form can be walked again when
    // drawn later.
    context.forms_on_path.erase(id);
  }
};

}  // namespace

cos::CosDictionary resource_subdictionary(const cos::CosDictionary& resources, const cos::CosDocument& doc,
                                          std::string_view key) {
  return resolved_dictionary(doc, resources, key);
}

void walk_marked_content(WalkContext& context, std::span<const std::uint8_t> content,
                         const cos::CosDictionary& resources, bool marked, unsigned depth) {
  StreamState state{context,
                    resources,
                    resource_subdictionary(resources, context.doc, "Font"),
                    resource_subdictionary(resources, context.doc, "XObject"),
                    resource_subdictionary(resources, context.doc, "Properties"),
                    {},
                    0,
                    depth};
  for (const content::ContentOperation& operation : content::parse_content(content)) {
    // A stream entered as marked stays marked throughout, since its own EMC operators can't close
    // a sequence of the stream that draws it.
    const bool now_marked = marked || (!state.stack.empty() && state.stack.back());
    const std::string_view op = operation.op;
    if (is_painting(op)) {
      state.paint(now_marked);
    } else if (is_text_showing(op)) {
      context.survey.has_text = true;
      state.paint(now_marked);
    } else if (op == "BI") {
      // An inline image is counted at BI; ID and EI match no branch, so it counts once.
      context.survey.has_image = true;
      state.paint(now_marked);
    } else if (op == "Do") {
      state.paint_xobject(operation, now_marked);
    } else if (op == "Tf") {
      state.select_font(operation);
    } else if (op == "BMC" || op == "BDC") {
      // Each entry includes the state around it, so reading the top is enough. A plain Span inside
      // a sequence with an MCID pushes true; the same Span at the outer level pushes false.
      state.stack.push_back(now_marked || opens_qualifying_content(operation, state.properties, context.doc));
    } else if (op == "EMC") {
      // A surplus EMC is ignored.
      if (!state.stack.empty()) state.stack.pop_back();
    }
  }
  // Adds rather than assigns, because the page and each form it draws report to the same page
  // entry.
  if (state.untagged > 0) context.survey.untagged_items[context.page_index] += state.untagged;
}

}  // namespace quirelet::a11y
