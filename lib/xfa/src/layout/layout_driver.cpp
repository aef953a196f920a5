// The pipeline that lays a dynamic XFA form out when it is opened: packets, template, data,
// the stored script overrides, the layout run and the writing of pages and fields.
#include "quirelet/xfa/layout_driver.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cos_access.hpp"
#include "layout_notes.hpp"
#include "quirelet/xfa/data.hpp"
#include "quirelet/xfa/layout.hpp"
#include "quirelet/xfa/overrides.hpp"
#include "quirelet/xfa/packets.hpp"
#include "quirelet/xfa/pdf_writer.hpp"
#include "text.hpp"

namespace quirelet::xfa {

namespace {

// An integer, or a finite integral real saturated to the integer range; else 0.
std::int64_t stored_count(const cos::CosObject* value) {
  if (value == nullptr) return 0;
  if (const std::int64_t* integer = value->as_integer()) return *integer;
  const double* real = value->as_real();
  if (real == nullptr || !std::isfinite(*real) || std::trunc(*real) != *real) return 0;
  if (*real >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (*real <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(*real);
}

std::uint64_t limited(std::int64_t value, std::uint64_t most) {
  if (value < 0) return 0;
  return std::min(static_cast<std::uint64_t>(value), most);
}

}  // namespace

std::vector<std::string> without_repeated_neighbours(std::vector<std::string> notes) {
  notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
  return notes;
}

std::optional<XfaLayoutRecord> read_xfa_layout_record(const cos::CosDocument& document) {
  const auto root = document.trailer().get_reference("Root");
  if (!root) return std::nullopt;
  const cos::ObjectRef catalog = document.get_object(root->number);
  const cos::CosDictionary* catalog_dict = catalog ? catalog->dictionary_of() : nullptr;
  if (catalog_dict == nullptr) return std::nullopt;
  const detail::Held form = detail::resolve_entry(document, *catalog_dict, "AcroForm");
  if (form.dictionary() == nullptr) return std::nullopt;
  const detail::Held stored = detail::resolve_entry(document, *form.dictionary(), "QZXfaLayout");
  const cos::CosDictionary* record_dict = stored.dictionary();
  if (record_dict == nullptr) return std::nullopt;

  XfaLayoutRecord record;
  const detail::Held warnings = detail::resolve_entry(document, *record_dict, "Warnings");
  if (const cos::CosArray* array = warnings->as_array()) {
    for (const cos::CosObject& element : *array) {
      if (record.warnings.size() >= kMaxRecordWarnings) break;
      if (const cos::CosString* text = element.as_string()) record.warnings.push_back(cos::decode_text_string(*text));
    }
  }
  record.pages = limited(stored_count(record_dict->get("Pages")), kMaxRecordPages);
  record.fields = limited(stored_count(record_dict->get("Fields")), kMaxRecordFields);
  return record;
}

namespace {

// A form that declares rendering unnecessary and already has fields is static.
bool is_dynamic(const XfaPackets& packets) {
  return packets.needs_rendering || !packets.has_fields;
}

}  // namespace

bool needs_xfa_layout(const cos::CosDocument& document) {
  if (read_xfa_layout_record(document)) return false;
  const auto packets = read_xfa_packets(document);
  if (!packets || !*packets) return false;
  return is_dynamic(**packets);
}

std::expected<XfaLayoutRecord, XfaError> XfaLayoutForm(cos::CosDocument& document) {
  // The packets are read before the test whether a layout is needed, not through
  // needs_xfa_layout, which drops a reading error: a form whose packets cannot be read (too
  // large, a broken filter) would otherwise be reported as "not an XFA form", which it is.
  if (read_xfa_layout_record(document)) return std::unexpected(XfaError::NotXfa{});
  auto packets = read_xfa_packets(document);
  if (!packets) return std::unexpected(std::move(packets.error()));
  if (!*packets || !is_dynamic(**packets)) return std::unexpected(XfaError::NotXfa{});
  const std::string& text = (*packets)->xml;
  if (detail::trim(text).empty()) return std::unexpected(XfaError::Template{"the XFA packets hold no template"});
  auto parsed = parse_xfa_template(text);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  const std::optional<XfaDataTree> data = parse_xfa_datasets(text);
  const XfaTemplate overridden = template_with_overrides(parsed->xfa_template, read_xfa_overrides(document));
  auto laid_out = layout_template_pages(overridden, data ? &*data : nullptr);
  if (!laid_out) return std::unexpected(std::move(laid_out.error()));
  std::vector<std::string> notes = std::move(parsed->notes);
  notes.insert(notes.end(), laid_out->notes.begin(), laid_out->notes.end());
  if (laid_out->pages.empty()) return std::unexpected(XfaError::Template{"the template laid out to no pages"});
  auto summary = XfaWritePdf(document, laid_out->pages);
  if (!summary) return std::unexpected(std::move(summary.error()));
  notes.insert(notes.end(), summary->warnings.begin(), summary->warnings.end());
  return XfaLayoutRecord{without_repeated_neighbours(std::move(notes)), summary->pages, summary->fields};
}

}  // namespace quirelet::xfa
