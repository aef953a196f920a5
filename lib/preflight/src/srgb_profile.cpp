// The sRGB profile: header, tag table and seven tag bodies (the three tone curves share one).
#include "quirelet/preflight/srgb_profile.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

namespace quirelet::preflight {
namespace {

// Most significant byte first, as ICC profiles need. The shift is signed so that the loop can end
// at -8 after 24, 16, 8 and 0.
void put_u32(ProfileBytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_u16(ProfileBytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void put_text(ProfileBytes& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

void put_zeros(ProfileBytes& out, std::size_t count) {
  out.insert(out.end(), count, 0);
}

// s15Fixed16: v × 65536 rounded half away from zero, limited to the signed 32-bit range.
std::uint32_t s15_fixed16(double value) {
  // For example, 0.9642 × 65536 is 63189.81, which rounds to 63190, or 0x0000F6D6.
  const double scaled = std::round(value * 65536.0);
  const double lo = static_cast<double>(std::numeric_limits<std::int32_t>::min());
  const double hi = static_cast<double>(std::numeric_limits<std::int32_t>::max());
  // The limit is applied while the value is still a double, since converting one outside the
  // integer's range is undefined. The second cast keeps the bit pattern, so -1.0 becomes
  // 0xFFFF0000.
  const double limited = scaled < lo ? lo : (scaled > hi ? hi : scaled);
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(limited));
}

struct Tag {
  std::string_view signature;
  ProfileBytes data;
};

// Rounds up to a multiple of four: 33 gives 36, and 36 stays 36.
std::size_t padded(std::size_t size) {
  return (size + 3) / 4 * 4;
}

}  // namespace

ProfileBytes xyz_tag(double x, double y, double z) {
  ProfileBytes out;
  put_text(out, "XYZ ");
  put_zeros(out, 4);
  for (const double v : {x, y, z}) put_u32(out, s15_fixed16(v));
  return out;
}

ProfileBytes description_tag() {
  constexpr std::string_view kText = "sRGB (Vellumor)";
  ProfileBytes out;
  put_text(out, "desc");
  put_zeros(out, 4);
  // The count includes the closing zero byte, so the 15 characters are stored as 16.
  put_u32(out, static_cast<std::uint32_t>(kText.size() + 1));
  put_text(out, kText);
  out.push_back(0);
  put_u32(out, 0);   // Unicode language code
  put_u32(out, 0);   // Unicode count
  put_u16(out, 0);   // ScriptCode code
  out.push_back(0);  // ScriptCode count
  // This field has a fixed width and is written in full even though its count is zero.
  put_zeros(out, 67);
  return out;
}

ProfileBytes copyright_tag() {
  ProfileBytes out;
  put_text(out, "text");
  put_zeros(out, 4);
  put_text(out, "No copyright, use freely");
  out.push_back(0);
  return out;
}

ProfileBytes srgb_curve_tag() {
  constexpr std::uint32_t kEntries = 1024;
  ProfileBytes out;
  put_text(out, "curv");
  put_zeros(out, 4);
  put_u32(out, kEntries);
  for (std::uint32_t i = 0; i < kEntries; ++i) {
    // The divisor is one less than kEntries, so the last entry is exactly 1.0 and stored as 65535.
    // The two have to change together.
    const double x = static_cast<double>(i) / 1023.0;
    // The straight part near black covers entries 0 to 41; entry 42, at about 0.04106, is the
    // first on the power curve.
    const double y = x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    const double entry = std::clamp(std::round(y * 65535.0), 0.0, 65535.0);
    put_u16(out, static_cast<std::uint16_t>(entry));
  }
  return out;
}

// Table and data are built side by side, then joined behind the header, because the header starts
// with the total size.
ProfileBytes build_srgb_profile() {
  const std::array<Tag, 7> tags{{
      {"desc", description_tag()},
      {"cprt", copyright_tag()},
      {"wtpt", xyz_tag(0.9642, 1.0, 0.8249)},
      {"rXYZ", xyz_tag(0.4361, 0.2225, 0.0139)},
      {"gXYZ", xyz_tag(0.3851, 0.7169, 0.0971)},
      {"bXYZ", xyz_tag(0.1431, 0.0606, 0.7141)},
      {"rTRC", srgb_curve_tag()},
  }};
  constexpr std::uint32_t kTagCount = 9;
  // Offsets count from the start of the profile: 128 header bytes, a 4-byte count and nine 12-byte
  // entries put the first body at 240. Adding a tag without raising kTagCount would shift every
  // offset.
  constexpr std::uint32_t kDataStart = 128 + 4 + kTagCount * 12;

  ProfileBytes table;
  put_u32(table, kTagCount);
  std::uint32_t offset = kDataStart;
  std::uint32_t curve_offset = 0;
  std::uint32_t curve_size = 0;
  ProfileBytes data;
  for (const Tag& tag : tags) {
    const auto size = static_cast<std::uint32_t>(tag.data.size());
    put_text(table, tag.signature);
    put_u32(table, offset);
    put_u32(table, size);
    if (tag.signature == "rTRC") {
      curve_offset = offset;
      curve_size = size;
    }
    data.insert(data.end(), tag.data.begin(), tag.data.end());
    put_zeros(data, padded(size) - size);
    offset += static_cast<std::uint32_t>(padded(size));
  }
  // Green and blue point at the red curve's bytes, which saves two copies of 2060 bytes.
  for (const std::string_view signature : {"gTRC", "bTRC"}) {
    put_text(table, signature);
    put_u32(table, curve_offset);
    put_u32(table, curve_size);
  }

  // The fields up to the table must add up to exactly 128 bytes, or the offsets above would miss
  // their bodies.
  const auto total = static_cast<std::uint32_t>(128 + table.size() + data.size());
  ProfileBytes profile;
  profile.reserve(total);
  put_u32(profile, total);
  put_u32(profile, 0);           // preferred CMM
  put_u32(profile, 0x02100000);  // version 2.1.0
  put_text(profile, "mntr");
  put_text(profile, "RGB ");
  put_text(profile, "XYZ ");
  put_zeros(profile, 12);  // date and time
  put_text(profile, "acsp");
  put_zeros(profile, 4 + 4 + 4 + 4 + 8);  // platform, flags, manufacturer, model, attributes
  put_u32(profile, 0);                    // perceptual
  for (const double v : {0.9642, 1.0, 0.8249}) put_u32(profile, s15_fixed16(v));
  put_u32(profile, 0);  // creator
  put_zeros(profile, 44);
  profile.insert(profile.end(), table.begin(), table.end());
  profile.insert(profile.end(), data.begin(), data.end());
  return profile;
}

}  // namespace quirelet::preflight
