// Tint transforms of Separation and DeviceN spaces.

#include "quirelet/pdf-interpret/colour_conversion.hpp"
#include "quirelet/pdf-interpret/pdf_function.hpp"

namespace quirelet::pdf_interpret {
namespace {

// Appends the function's outputs for one input group, or the alternate's initial colour when
// there is no function or it cannot evaluate the group.
void append_tints(const SharedFunction& function, const SharedColorSpace& alternate, std::span<const float> group,
                  std::vector<float>& out) {
  ColorComponents inputs;
  for (const float v : group) inputs.push_back(v);
  std::optional<ColorComponents> outputs;
  if (function) outputs = function->evaluate(std::move(inputs));
  if (!outputs && alternate) outputs = alternate->initial_color();
  if (!outputs) return;
  const std::span<const float> values = outputs->items();
  out.insert(out.end(), values.begin(), values.end());
}

}  // namespace

std::vector<float> map_separation_tints(const SeparationSpace& space, std::span<const float> samples) {
  std::vector<float> out;
  // A shading's run of tints through the transform in one go where its kind allows.
  if (space.tint_transform && space.tint_transform->evaluate_each(samples, out)) return out;
  out.reserve(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    append_tints(space.tint_transform, space.alternate, samples.subspan(i, 1), out);
  }
  return out;
}

std::vector<float> map_devicen_tints(const DeviceNSpace& space, std::span<const float> samples) {
  std::vector<float> out;
  const std::size_t m = space.component_count;
  if (m == 0) return out;
  for (std::size_t i = 0; i + m <= samples.size(); i += m) {
    append_tints(space.tint_transform, space.alternate, samples.subspan(i, m), out);
  }
  return out;
}

}  // namespace quirelet::pdf_interpret
