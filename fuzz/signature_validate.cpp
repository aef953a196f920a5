// Arbitrary signature dictionaries validated over a fixed one-page document: the input is the body
// of the object the signature field's /V names, followed by a hexadecimal gap the byte range may
// or may not find.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf_file.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/sign/signature_validation.hpp"

namespace {

constexpr std::size_t kMaxInput = 4096;

std::string build_document(std::string_view signature_body) {
  const std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R] >>",
      "<< /FT /Sig /T (S) /Subtype /Widget /Rect [0 0 50 50] /P 3 0 R /V 5 0 R >>",
      std::string(signature_body),
      "<< /Type /Sig /SubFilter /ETSI.RFC3161 /ByteRange [0 10 20 5] /Contents <3082> >>",
  };
  return quirelet::fuzz::pdf_file(bodies);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  const std::string file = build_document(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<std::uint8_t> bytes(file.begin(), file.end());
  auto document =
      quirelet::cos::load_document(quirelet::cos::SharedBytes(bytes), std::nullopt, std::uint64_t{16} << 20);
  if (!document) return 0;
  quirelet::sign::ValidationCache cache;
  const auto reports = quirelet::sign::validate_signatures(*document, bytes, {}, cache);
  // The field is always found; a report never claims validity without trusted certificates.
  if (reports.empty()) __builtin_trap();
  // What the first run left in the cache must not change what a second run finds.
  if (quirelet::sign::validate_signatures(*document, bytes, {}, cache) != reports) __builtin_trap();
  for (const auto& report : reports) {
    if (report.status == quirelet::sign::SignatureStatus::Valid) __builtin_trap();
  }
  return 0;
}
