// Arbitrary arguments for the form tools on a small form: the first byte picks the tool, the rest
// is the JSON argument text. Every call answers a result or a ToolError, and a refused call leaves
// the document without a new undo step.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/automation/dispatcher.hpp"
#include "quirelet/automation/json.hpp"

namespace {

using namespace quirelet;

// There is no cross-reference table, only objects and a trailer, so opening depends on the objects
// being found by scanning. The doubled backslashes leave \( and \) in the PDF text, which keep the
// script's parentheses inside its literal string.
const std::string kForm =
    "%PDF-1.7\n"
    "1 0 obj << /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R 9 0 R] "
    "/DA (/Helv 0 Tf 0 g) >> >> endobj\n"
    "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
    "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90 "
    "/Annots [4 0 R 5 0 R 7 0 R 8 0 R 9 0 R] >> endobj\n"
    "4 0 obj << /FT /Tx /T (Name) /V (Ann) /MaxLen 8 /Subtype /Widget /Rect [10 10 200 30] /P 3 0 R "
    "/AA << /F << /S /JavaScript /JS (AFNumber_Format\\(2, 0, 0, 0, \"$\", true\\);) >> >> >> endobj\n"
    "5 0 obj << /FT /Btn /T (Agree) /V /Off /AS /Off /Subtype /Widget /Rect [10 40 30 60] /P 3 0 R "
    "/AP << /N << /Yes 10 0 R /Off 10 0 R >> >> >> endobj\n"
    "6 0 obj << /FT /Btn /Ff 32768 /T (Colour) /Kids [7 0 R 8 0 R] >> endobj\n"
    "7 0 obj << /Parent 6 0 R /Subtype /Widget /Rect [10 70 30 90] /AP << /N << /Red 10 0 R >> >> >> endobj\n"
    "8 0 obj << /Parent 6 0 R /Subtype /Widget /Rect [40 70 60 90] /AP << /N << /Blue 10 0 R >> >> >> endobj\n"
    "9 0 obj << /FT /Ch /Ff 2097152 /T (Items) /Opt [(a) [(b) (Bee)]] /Subtype /Widget /Rect [10 100 90 150] "
    "/P 3 0 R >> endobj\n"
    "10 0 obj << /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length 0 >> stream\n\nendstream endobj\n"
    "trailer << /Root 1 0 R /Size 11 >>\n%%EOF\n";

// The order is part of the input format: adding or moving a name changes which tool a saved input
// reaches.
constexpr std::string_view kTools[] = {"form_fields", "form_fill", "form_reset", "form_set_props"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // With four names, a first byte of 6 gives 6 % 4 = 2 and picks form_reset.
  const std::string_view tool = kTools[data[0] % std::size(kTools)];
  // A one-byte input leaves an empty argument text. Text that does not parse ends the run before a
  // session exists.
  auto arguments = automation::parse_json_text(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  if (!arguments) return 0;
  automation::ToolSession session;
  const auto opened = session.engine.open_bytes(
      "form.pdf", base::SharedBytes(std::vector<std::uint8_t>(kForm.begin(), kForm.end())), std::nullopt);
  // The form is the same for each input, so a failure to open it is a broken setup and must not
  // pass quietly.
  if (!opened) std::abort();
  // Replaces any "doc" the input supplied, so the call names the document just opened. Arguments
  // that are not an object go through unchanged, which also exercises the dispatcher's handling of
  // them.
  if (arguments->is_object()) (*arguments)["doc"] = *opened;
  const auto result = automation::dispatch_tool(session, tool, std::move(*arguments));
  const engine::DocumentSession* document = session.engine.find(*opened);
  if (document == nullptr) std::abort();
  // The session is new for each input, so an undo step or a modified mark found after a refusal
  // can only come from the refused call.
  if (!result && (!document->undo.empty() || document->modified)) std::abort();
  return 0;
}
