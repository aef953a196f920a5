// Arbitrary text as a stored settings record: restoring never fails, and whatever it restored
// is written as a record that reads again.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "quirelet/ui/settings/settings_io.hpp"

namespace {

constexpr std::size_t kMaxInput = 64 * 1024;

quirelet::ui::SettingsServices fuzz_services() {
  auto services = quirelet::ui::default_settings_services();
  // No file-system queries per input: every recent file counts as present.
  services.file_exists = [](const std::string&) { return true; };
  services.decode_signature_image =
      [](std::span<const std::uint8_t> bytes) -> std::expected<quirelet::ui::SignatureImage, std::string> {
    if (bytes.empty()) return std::unexpected(std::string("empty picture"));
    return quirelet::ui::SignatureImage{
        quirelet::base::SharedBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end())), {}, 1, 1};
  };
  return services;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet::ui;
  if (size > kMaxInput) return 0;
  static const SettingsServices services = fuzz_services();
  GuiSettings settings;
  (void)SettingsReader{services}.restore(settings, std::string_view(reinterpret_cast<const char*>(data), size));
  if (settings.pinned_folders.size() > kMaxPinnedFolders || settings.last_session.files.size() > kMaxSessionFiles) {
    __builtin_trap();
  }
  const std::string text = SettingsWriter{settings}.text();
  GuiSettings again;
  if (!SettingsReader{services}.restore(again, text).read) __builtin_trap();
  return 0;
}
