/*
 * Gathers from a mask dictionary and the current interpreter state what is needed to draw the
 * mask's group later, and returns it as one shared, constant SoftMask. The dictionary is checked
 * before the mask is filled in, so a failed check returns null with nothing half built. The group
 * is read twice, once as a reference for its identity and once as the stream that holds its
 * content.
 */
#include "soft_mask.hpp"

#include "quirelet/base/byte_views.hpp"
#include "quirelet/pdf-interpret/interpreter_context.hpp"
#include "quirelet/pdf-interpret/pdf_function.hpp"
#include "quirelet/pdf-interpret/typed_access.hpp"

namespace quirelet::pdf_interpret {
namespace {

// The name borrows the text, which must outlive it; the callers here pass string literals.
pdf_syntax::SyntaxName key(std::string_view text) {
  return pdf_syntax::SyntaxName::borrow(base::byte_view(text));
}

// G as written in the dictionary: "number number R", white space optional between.
std::optional<std::array<std::uint32_t, 2>> group_reference(const pdf_syntax::SyntaxDict& dict) {
  // The raw value is read because the resolved stream would not show the object number: "12 0 R"
  // gives {12, 0}.
  std::optional<pdf_syntax::SyntaxReader> reader = dict.value_reader("G");
  if (!reader) return std::nullopt;
  const std::optional<std::int32_t> number = reader->read_i32();
  if (!number) return std::nullopt;
  reader->skip_white_space();
  const std::optional<std::int32_t> generation = reader->read_i32();
  if (!generation) return std::nullopt;
  reader->skip_white_space();
  if (!reader->consume("R")) return std::nullopt;
  return std::array<std::uint32_t, 2>{static_cast<std::uint32_t>(*number), static_cast<std::uint32_t>(*generation)};
}

SharedColorSpace group_color_space(const pdf_syntax::SyntaxStream& group, const InterpreterContext& context) {
  if (const std::optional<pdf_syntax::SyntaxDict> attributes = group.dict.get_dict("Group")) {
    if (const std::optional<pdf_syntax::SyntaxObject> cs = attributes->get_object(key("CS"))) {
      if (std::optional<SharedColorSpace> space = ColorSpace::load(*cs, context.cache.objects); space && *space) {
        return std::move(*space);
      }
    }
  }
  // Reached when Group or CS is absent or the colour space does not load, so a bad colour space
  // does not discard the mask.
  return ColorSpace::device_rgb();
}

}  // namespace

std::shared_ptr<const SoftMask> build_soft_mask(const pdf_syntax::SyntaxDict& dict, const InterpreterContext& context,
                                                const pdf_syntax::SyntaxResources& resources) {
  const std::optional<std::array<std::uint32_t, 2>> group_id = group_reference(dict);
  if (!group_id) return nullptr;
  const std::optional<pdf_syntax::SyntaxStream> group_stream = dict.get_stream("G");
  if (!group_stream) return nullptr;
  std::optional<FormXObject> group = FormXObject::load(*group_stream);
  if (!group) return nullptr;
  SharedColorSpace space = group_color_space(*group_stream, context);
  SharedFunction transfer;
  if (const std::optional<pdf_syntax::SyntaxObject> tr = dict.get_object(key("TR"))) {
    transfer = PdfFunction::from_object(*tr);
  }
  const std::optional<pdf_syntax::SyntaxName> subtype = dict.get_name("S");
  if (!subtype || !(*subtype == "Luminosity" || *subtype == "Alpha")) return nullptr;
  const SoftMaskKind kind = *subtype == "Luminosity" ? SoftMaskKind::Luminosity : SoftMaskKind::Alpha;

  SoftMask mask;
  mask.group = std::move(*group);
  mask.resources = resources.clone();
  mask.settings = std::make_shared<const InterpreterSettings>(context.settings);
  mask.cache = context.cache;
  std::optional<ColorComponents> backdrop;
  // BC is read for Luminosity alone, so an Alpha mask takes the default below.
  if (kind == SoftMaskKind::Luminosity) backdrop = get_color_components(dict, "BC");
  if (backdrop) {
    // The components of BC are numbers in the group's own colour space, so the two are stored
    // together.
    mask.backdrop = {std::move(space), std::move(*backdrop), 1.0F};
  } else {
    // The default is black in gray, whatever the group's space, so that the single component 0
    // matches the space it is stored with.
    mask.backdrop = {ColorSpace::device_gray(), ColorComponents{}, 1.0F};
    mask.backdrop.components.push_back(0.0F);
  }
  mask.xref = context.xref;
  mask.group_id = *group_id;
  // The matrix is the one in force at this call, not the one in force when the mask is drawn.
  mask.ctm = context.top().ctm;
  // The innermost box applies; with an empty stack, where back() would be undefined, a unit box is
  // used.
  mask.bbox = context.bbox_stack.empty() ? std::array<double, 4>{0, 0, 1, 1} : context.bbox_stack.back();
  mask.transfer = std::move(transfer);
  // One level below the context, so nested masks count upwards: a context at depth 2 gives 3.
  mask.depth = context.depth + 1;
  mask.kind = kind;
  return std::make_shared<const SoftMask>(std::move(mask));
}

}  // namespace quirelet::pdf_interpret
