// Every form-data reader on one input, chosen by its first byte: the text tables, XML field
// data, the XFDF fields of the merge, the merge's choice of reader, and the whole import
// (FDF, XFDF with comments, XML, text) into a small form with two pages.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "quirelet/cos/document.hpp"
#include "quirelet/xfdf/merge.hpp"
#include "quirelet/xfdf/readers.hpp"

namespace {

constexpr std::string_view kForm =
    "%PDF-1.7\n"
    "1 0 obj\n<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R 7 0 R] >> >>\nendobj\n"
    "2 0 obj\n<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>\nendobj\n"
    "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [5 0 R 6 0 R 7 0 R] >>\nendobj\n"
    "4 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>\nendobj\n"
    "5 0 obj\n<< /FT /Tx /T (a) /Ff 1 /Type /Annot /Subtype /Widget /Rect [0 0 50 20] /P 3 0 R >>\nendobj\n"
    "6 0 obj\n<< /FT /Btn /T (b) /Type /Annot /Subtype /Widget /Rect [0 30 20 50] /P 3 0 R >>\nendobj\n"
    "7 0 obj\n<< /FT /Ch /T (c) /Ff 2097152 /Opt [(x) (y)] /Type /Annot /Subtype /Widget /Rect [0 60 50 90] "
    "/P 3 0 R >>\nendobj\n"
    "trailer\n<< /Root 1 0 R >>\n%%EOF\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 16384) return 0;
  using namespace quirelet;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
  switch (data[0] % 5) {
    case 0: (void)xfdf::read_text_form_data(text); break;
    case 1: (void)xfdf::read_xml_field_data(text); break;
    case 2: (void)xfdf::read_xfdf_field_entries(text); break;
    case 3: (void)xfdf::read_form_data_values(rest); break;
    default: {
      auto document = cos::load_document(base::SharedBytes(std::vector<std::uint8_t>(kForm.begin(), kForm.end())),
                                         std::nullopt, 1U << 20);
      if (document) (void)xfdf::FormDataImport(*document, rest);
    }
  }
  return 0;
}
