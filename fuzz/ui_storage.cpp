// The window's storage file as it may be found on disk: any bytes, read into texts by key.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "quirelet/base/log.hpp"
#include "quirelet/ui/shell/persistence.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 20) return 0;
  quirelet::base::install_log_filter(quirelet::base::LogFilter::parse("off"));
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  quirelet::ui::shell::Storage storage = quirelet::ui::shell::Storage::from_text("storage.json", text);
  if (auto value = storage.get_string("Quirelet")) storage.set_string("Quirelet", *value + "x");
  (void)storage.get_string(quirelet::ui::shell::kToolkitMemoryKey);
  return 0;
}
