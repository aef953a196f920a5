// XFA packet text from arbitrary bytes: decoded strictly and lossily, then read as a template,
// as datasets, and written into as a datasets packet and as a whole XDP. Input is capped so
// each run stays small; the readers' own limits bound the rest.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "quirelet/xfa/data.hpp"
#include "quirelet/xfa/data_writer.hpp"
#include "quirelet/xfa/packets.hpp"
#include "quirelet/xfa/template.hpp"

namespace {

using namespace quirelet::xfa;

constexpr std::size_t kMaxInput = 1 << 16;

std::string packet_text(std::span<const std::uint8_t> bytes) {
  if (auto strict = decode_xfa_text(bytes)) {
    // What was decoded must encode back to the same bytes.
    if (encode_xfa_text(strict->text, strict->encoding, strict->byte_order_mark) !=
        std::vector<std::uint8_t>(bytes.begin(), bytes.end()))
      __builtin_trap();
    return strict->text;
  }
  return decode_utf16_lossy(bytes, ByteOrder::LittleEndian);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  const std::string text = packet_text({data, size});
  if (auto parsed = parse_xfa_template(text)) (void)template_has_scripts(parsed->xfa_template);
  if (auto tree = parse_xfa_datasets(text)) {
    const std::vector<SomPathStep> steps = {{"form1", 0}, {"name", 0}};
    (void)read_data_value(*tree, steps);
    apply_data_change(*tree, XfaDataChange::SetValue{steps, "x"});
    if (read_data_value(*tree, steps) != "x" && resolve_data_path(*tree, steps)->children.empty()) __builtin_trap();
  }
  XfaNotices notices;
  const std::vector<XfaDataBatch> batches = {
      XfaDataBatch::Write{{{"form1.name", parse_som_path("form1.name"), "A<&\"", false},
                           {"form1.row[2].v", parse_som_path("form1.row[2].v"), "2", false}}},
      XfaDataBatch::Remove{parse_som_path("form1.old")}};
  for (const bool whole_xdp : {false, true})
    if (auto written = write_xfa_data_batches(text, whole_xdp, batches, notices)) {
      // A written text must read back as data.
      if (!parse_xfa_datasets(*written) && parse_xfa_datasets(text)) __builtin_trap();
    }
  return 0;
}
