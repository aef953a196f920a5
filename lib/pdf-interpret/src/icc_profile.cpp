#include "quirelet/pdf-interpret/icc_profile.hpp"

#include <lcms2.h>

#include <vector>

#include "cms_context.hpp"
#include "icc_limits.hpp"
#include "quirelet/pdf-interpret/colour_conversion.hpp"

namespace quirelet::pdf_interpret {
namespace detail {
void CmsProfileCloser::operator()(void* profile) const noexcept {
  cmsCloseProfile(static_cast<cmsHPROFILE>(profile));
}
void CmsTransformDeleter::operator()(void* transform) const noexcept {
  cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform));
}
}  // namespace detail

namespace {

void ignore_cms_error(cmsContext, cmsUInt32Number, const char*) {}

// Channel-only formats (no colour-space tag), so the library takes any profile of the right
// channel count and float samples are on the 0..1 scale.
cmsUInt32Number byte_format(PixelLayout layout) noexcept {
  switch (layout) {
    case PixelLayout::Gray: return CHANNELS_SH(1) | BYTES_SH(1);
    case PixelLayout::Rgb: return CHANNELS_SH(3) | BYTES_SH(1);
    case PixelLayout::FourChannel: return CHANNELS_SH(4) | BYTES_SH(1);
  }
  return 0;
}

cmsUInt32Number float_format(PixelLayout layout) noexcept {
  switch (layout) {
    case PixelLayout::Gray: return FLOAT_SH(1) | CHANNELS_SH(1) | BYTES_SH(4);
    case PixelLayout::Rgb: return FLOAT_SH(1) | CHANNELS_SH(3) | BYTES_SH(4);
    case PixelLayout::FourChannel: return FLOAT_SH(1) | CHANNELS_SH(4) | BYTES_SH(4);
  }
  return 0;
}

std::optional<PixelLayout> layout_for(std::uint32_t component_count) noexcept {
  switch (component_count) {
    case 1: return PixelLayout::Gray;
    case 3: return PixelLayout::Rgb;
    case 4: return PixelLayout::FourChannel;
    default: return std::nullopt;
  }
}

// Byte samples tagged with the profile's own colour space: only then does the library fold the
// profile's curves and tables into one precomputed table (channel-only formats made it evaluate
// every curve of a CMYK profile for every pixel, some eight times slower on photographs). Bytes
// mean the same 0..255 range either way; floats keep the channel-only format, whose 0..1 scale
// the callers rely on.
cmsUInt32Number typed_byte_format(void* profile, PixelLayout layout) noexcept {
  const cmsUInt32Number typed = cmsFormatterForColorspaceOfProfile(profile, 1, FALSE);
  return typed != 0 && T_CHANNELS(typed) == T_CHANNELS(byte_format(layout)) ? typed : byte_format(layout);
}

// A transform from `profile` in `input_format` to a fresh sRGB profile in `output_format`,
// perceptual intent, with `extra_flags` besides the usual ones; null when the library refuses.
detail::CmsTransform make_transform(void* profile, cmsUInt32Number input_format, cmsUInt32Number output_format,
                                    cmsUInt32Number extra_flags = 0) {
  const detail::CmsProfile srgb(cmsCreate_sRGBProfileTHR(cms_context()));
  if (!srgb) return nullptr;
  return detail::CmsTransform(cmsCreateTransformTHR(cms_context(), profile, input_format, srgb.get(), output_format,
                                                    INTENT_PERCEPTUAL, kCmsTransformFlags | extra_flags));
}

}  // namespace

cmsContext cms_context() noexcept {
  static const cmsContext context = [] {
    cmsContext created = cmsCreateContext(nullptr, nullptr);
    cmsSetLogErrorHandlerTHR(created, ignore_cms_error);
    return created;
  }();
  return context;
}

detail::CmsProfile IccProfile::parse(std::span<const std::uint8_t> bytes) {
  if (!icc_within_limits(bytes)) return nullptr;
  return detail::CmsProfile(
      cmsOpenProfileFromMemTHR(cms_context(), bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
}

std::shared_ptr<const IccProfile> IccProfile::create(std::span<const std::uint8_t> bytes,
                                                     std::uint32_t component_count) {
  detail::CmsProfile parsed = parse(bytes);
  if (!parsed) return nullptr;
  const bool is_srgb =
      bytes.size() >= 56 && bytes[52] == 's' && bytes[53] == 'R' && bytes[54] == 'G' && bytes[55] == 'B';
  const bool lab_data = cmsGetColorSpace(parsed.get()) == cmsSigLabData;
  return from_profile(std::move(parsed), is_srgb, lab_data, component_count);
}

std::shared_ptr<const IccProfile> IccProfile::from_profile(detail::CmsProfile parsed, bool is_srgb, bool lab_data,
                                                           std::uint32_t component_count) {
  const std::optional<PixelLayout> sample_layout = layout_for(component_count);
  if (!parsed || !sample_layout) return nullptr;
  // Our channel-only formats let the library take any profile; a profile whose data has another
  // number of channels would be read with the wrong pixel size, so it is refused here.
  if (cmsChannelsOf(cmsGetColorSpace(parsed.get())) != component_count) return nullptr;
  // The samples of an sRGB profile are taken as they are, so its byte transform converts no
  // pixel: it only shows that the library accepts the profile, which it does as well without
  // the precomputed tables that took a tenth of a one-page render to build.
  const cmsUInt32Number extra_flags = is_srgb ? cmsFLAGS_NOOPTIMIZE : 0;
  detail::CmsTransform transform =
      make_transform(parsed.get(), typed_byte_format(parsed.get(), *sample_layout), TYPE_RGB_8, extra_flags);
  if (!transform) return nullptr;
  auto profile = std::make_shared<IccProfile>();
  profile->profile = std::move(parsed);
  profile->transform_8bit = std::move(transform);
  profile->component_count = component_count;
  profile->is_srgb = is_srgb;
  profile->lab_input = lab_data;
  profile->layout = *sample_layout;
  return profile;
}

bool IccProfile::transform_bytes(std::span<const std::uint8_t> samples, std::span<std::uint8_t> out) const {
  const std::size_t pixels = samples.size() / component_count;
  if (pixels * component_count != samples.size() || out.size() != pixels * 3) return false;
  if (pixels == 0) return true;
  cmsDoTransform(transform_8bit.get(), samples.data(), out.data(), static_cast<cmsUInt32Number>(pixels));
  return true;
}

detail::CmsTransform IccProfile::build_float_transform() const {
  return make_transform(profile.get(), float_format(layout), TYPE_RGB_FLT);
}

const void* IccProfile::float_transform() const {
  std::call_once(float_once_, [this] { float_transform_ = build_float_transform(); });
  return float_transform_.get();
}

bool IccProfile::convert_floats_to_rgb8(std::span<const float> samples, std::span<std::uint8_t> out) const {
  std::vector<float> scaled;
  if (lab_input) {
    scaled.reserve(samples.size());
    for (std::size_t i = 0; i + 3 <= samples.size(); i += 3) {
      scaled.push_back(samples[i] * 0.01F);
      scaled.push_back((samples[i + 1] + 128.0F) / 255.0F);
      scaled.push_back((samples[i + 2] + 128.0F) / 255.0F);
    }
    samples = scaled;
  }
  const void* transform = float_transform();
  if (transform == nullptr) return false;
  const std::size_t pixels = samples.size() / component_count;
  // The library reads whole input pixels and writes whole output pixels: the runs must agree.
  if (pixels * component_count != samples.size() || out.size() != pixels * 3) return false;
  std::vector<float> rgb(out.size());
  if (pixels != 0) {
    cmsDoTransform(const_cast<void*>(transform), samples.data(), rgb.data(), static_cast<cmsUInt32Number>(pixels));
  }
  for (std::size_t i = 0; i < rgb.size(); ++i) out[i] = unit_to_byte(rgb[i]);
  return true;
}

const IccProfile& shared_cmyk_profile() {
  // The library precomputes the 8-bit table once here (some tens of milliseconds), the first time
  // any thread meets a CMYK colour; the transform takes no per-call cache, so threads share it.
  static const std::shared_ptr<const IccProfile> profile = IccProfile::create(builtin_cmyk_profile_bytes(), 4);
  return *profile;
}

}  // namespace quirelet::pdf_interpret
