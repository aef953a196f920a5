// The document rules and the run that joins them with the object rules.
#include "quirelet/preflight/verify.hpp"

#include <map>
#include <string_view>
#include <tuple>
#include <unordered_set>

#include "cos_reading.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/preflight/xmp.hpp"
#include "resource_use.hpp"

namespace quirelet::preflight {
namespace {

// Caps the decoded size of one stream at 1 GiB, so that a small compressed stream can't use up
// memory.
constexpr std::uint64_t kDecodeLimit = 1ULL << 30;

// CMYK is kept apart from gray and RGB because it leads to a finding of its own.
struct ColourUse {
  bool device = false;
  bool cmyk = false;
};

// What a piece of content names, before default colour spaces are taken into account.
struct DeviceFamilies {
  bool gray = false;
  bool rgb = false;
  bool cmyk = false;
};

// Content is cut at line feeds and spaces only; this is deliberately rough.
DeviceFamilies scan_operators(std::span<const std::uint8_t> data) {
  DeviceFamilies seen;
  std::size_t start = 0;
  // Runs one step past the data so that a last operator with no separator after it is still seen:
  // in "0 g" the token g is cut at index 3, the size. The test below checks the index before
  // reading.
  for (std::size_t i = 0; i <= data.size(); ++i) {
    if (i < data.size() && data[i] != 0x0A && data[i] != 0x20) continue;
    const std::string_view token = base::text_view(data.subspan(start, i - start));
    // Whole tokens are compared, so rg counts as RGB and not also as gray. Separators in a row
    // give empty tokens, which match nothing.
    if (token == "G" || token == "g") seen.gray = true;
    if (token == "RG" || token == "rg") seen.rgb = true;
    if (token == "K" || token == "k") seen.cmyk = true;
    start = i + 1;
  }
  return seen;
}

// Device colour that a DefaultGray, DefaultRGB or DefaultCMYK of the resources drawing it
// remaps is no device colour any more, and needs no output intent.
void add_uncovered(const DeviceFamilies& seen, const detail::DefaultSpaces& covered, ColourUse& use) {
  // Each family needs its own cover: with only DefaultRGB present, rg is let through but g still
  // counts as device colour.
  if ((seen.gray && !covered.gray) || (seen.rgb && !covered.rgb)) use.device = true;
  if (seen.cmyk && !covered.cmyk) use.cmyk = true;
}

ColourUse scan_colour_use(const cos::CosDocument& doc, const std::vector<DocumentObject>& objects,
                          const std::vector<pagetree::PageEntry>& pages) {
  // Built once for the whole document, since cover depends on every place that draws a stream. A
  // stream missing from the map is taken as uncovered.
  const std::map<std::uint32_t, detail::DefaultSpaces> defaults = detail::default_spaces_by_stream(doc, objects, pages);
  ColourUse use;
  for (const DocumentObject& entry : objects) {
    const cos::CosDictionary* dict = entry.object->dictionary_of();
    if (dict == nullptr) continue;
    const auto found = defaults.find(entry.id.number);
    const detail::DefaultSpaces covered = found == defaults.end() ? detail::DefaultSpaces{} : found->second;
    const cos::ObjectRef space = detail::resolved_entry(doc, *dict, "ColorSpace");
    // Only a plain name can be a device space here; an array such as an ICC-based space gives no
    // name. This comes before the stream tests below, so images are judged by their ColorSpace
    // even though their data is never scanned.
    if (const auto name = space->name())
      add_uncovered({*name == "DeviceGray", *name == "DeviceRGB", *name == "DeviceCMYK"}, covered, use);
    const cos::CosStream* stream = entry.object->as_stream();
    if (stream == nullptr) continue;
    if (dict->contains("Type")) continue;
    // Image samples and other binary data could contain an operator's letters by chance, so
    // streams with a different Subtype are left out.
    if (const cos::CosObject* subtype = dict->get("Subtype"); subtype != nullptr && !detail::is_name(subtype, "Form"))
      continue;
    const auto decoded = stream->decode(kDecodeLimit);
    // A stream that fails to decode, for instance by passing the limit, adds nothing and raises no
    // finding here.
    if (decoded) add_uncovered(scan_operators(*decoded), covered, use);
  }
  return use;
}

void document_rules(const cos::CosDocument& doc, bool pdfa3, const std::vector<DocumentObject>& objects,
                    const std::vector<pagetree::PageEntry>& pages, PdfaReport& out) {
  const cos::CosDictionary catalog = catalog_dictionary(doc);
  const auto packet = read_metadata_xml(doc);
  // The identification and title checks need the packet, so a document without one gets this
  // single finding instead of several that follow from it.
  if (!packet) {
    out.push_back({"6.6.2.1", "The document has no XMP metadata", std::nullopt, true});
  } else {
    const auto part = xmp_property(*packet, "pdfaid:part");
    const auto conformance = xmp_property(*packet, "pdfaid:conformance");
    // An absent property fails the test just as a wrong value does. The conformance letter is
    // accepted in either case.
    const bool part_ok = part && *part == (pdfa3 ? "3" : "2");
    const bool conformance_ok = conformance && (*conformance == "B" || *conformance == "b");
    if (!part_ok || !conformance_ok)
      out.push_back({"6.6.4", "The metadata doesn't identify the file as " + std::string(pdfa_level_name(pdfa3)),
                     std::nullopt, true});
    std::optional<std::string> info_title;
    if (const cos::CosObject* info = doc.trailer().get("Info")) {
      const cos::ObjectRef info_object = doc.resolve(*info);
      if (const cos::CosDictionary* dict = info_object->dictionary_of()) {
        const cos::ObjectRef title = detail::resolved_entry(doc, *dict, "Title");
        if (const cos::CosString* string = title->as_string()) info_title = cos::decode_text_string(*string);
      }
    }
    const auto xmp_title = xmp_property(*packet, "dc:title");
    // Titles are compared only when both exist; one that is missing on either side is not a
    // difference.
    if (info_title && xmp_title && *info_title != *xmp_title)
      out.push_back({"6.6.3", "The title in the metadata and the document information differ", std::nullopt, true});
  }
  if (doc.trailer().contains("Encrypt")) out.push_back({"6.1.3", "The document is encrypted", std::nullopt, true});

  const ColourUse use = scan_colour_use(doc, objects, pages);
  // Gray or RGB alone gives the first finding. CMYK gives both, and turns the first one's last
  // value false, since the needed intent isn't added automatically.
  if ((use.device || use.cmyk) && !has_pdfa_output_intent(doc)) {
    out.push_back({"6.2.3", "Device colour is used, but there is no PDF/A output intent", std::nullopt, !use.cmyk});
    if (use.cmyk)
      out.push_back({"6.2.4.3", "DeviceCMYK is used: it needs a CMYK output intent (not added automatically)",
                     std::nullopt, false});
  }
  if (catalog.contains("AA")) out.push_back({"6.5.2", "The document has additional actions (/AA)", std::nullopt, true});
  const cos::ObjectRef names = detail::resolved_entry(doc, catalog, "Names");
  if (const cos::CosDictionary* dict = names->dictionary_of(); dict != nullptr && dict->contains("JavaScript"))
    out.push_back({"6.5.1", "The document has document-level JavaScript", std::nullopt, true});
  const cos::ObjectRef form = detail::resolved_entry(doc, catalog, "AcroForm");
  if (const cos::CosDictionary* dict = form->dictionary_of()) {
    const cos::CosObject* need = dict->get("NeedAppearances");
    if (need != nullptr && need->as_bool() != nullptr && *need->as_bool())
      out.push_back({"6.4.1", "The form asks viewers to make appearances (NeedAppearances)", std::nullopt, true});
  }
  // The finding stores the page index from zero, while its message counts from one: index 0 is
  // reported as Page 1.
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (pages[i].dict.contains("AA"))
      out.push_back({"6.5.2", "Page " + std::to_string(i + 1) + " has additional actions", i, true});
}

// Holds a pointer to spare copying the strings, but compares what it points to. The finding must
// outlive the key and stay unchanged while the key is in a set.
struct FindingKey {
  const PdfaFinding* finding;
  friend bool operator==(const FindingKey& a, const FindingKey& b) {
    return a.finding->clause == b.finding->clause && a.finding->message == b.finding->message &&
           a.finding->page == b.finding->page;
  }
};

// Uses the same three fields as the comparison, so equal findings share a hash. Adding one to the
// page keeps the first page apart from a finding with no page, which adds 0.
struct FindingHash {
  std::size_t operator()(const FindingKey& key) const noexcept {
    const std::hash<std::string> text;
    std::size_t h = text(key.finding->clause) * 31 + text(key.finding->message);
    return h * 31 + (key.finding->page ? *key.finding->page + 1 : 0);
  }
};

// Keeps the first of each group of equal findings and the order they came in. The keys point into
// the input and not into the growing result.
PdfaReport without_duplicates(const PdfaReport& findings) {
  PdfaReport kept;
  kept.reserve(findings.size());
  std::unordered_set<FindingKey, FindingHash> seen;
  for (const PdfaFinding& finding : findings)
    if (seen.insert(FindingKey{&finding}).second) kept.push_back(finding);
  return kept;
}

}  // namespace

std::string_view pdfa_level_name(bool pdfa3) {
  return pdfa3 ? "PDF/A-3b" : "PDF/A-2b";
}

// Pairs each object with its number and current generation, in the order the document gives the
// numbers, so that a caller can store a changed object under the same id.
std::vector<DocumentObject> document_objects(const cos::CosDocument& doc) {
  std::vector<DocumentObject> objects;
  const std::vector<std::uint32_t> numbers = doc.object_numbers();
  objects.reserve(numbers.size());
  for (const std::uint32_t number : numbers)
    objects.push_back({{number, doc.generation_of(number)}, doc.get_object(number)});
  return objects;
}

// One matching intent is enough. DestOutputProfile only has to be present; the profile itself
// isn't opened, and a missing or non-array OutputIntents gives false.
bool has_pdfa_output_intent(const cos::CosDocument& doc) {
  const cos::CosDictionary catalog = catalog_dictionary(doc);
  const cos::ObjectRef intents = detail::resolved_entry(doc, catalog, "OutputIntents");
  const cos::CosArray* array = intents->as_array();
  if (array == nullptr) return false;
  for (const cos::CosObject& element : *array) {
    const cos::ObjectRef intent = doc.resolve(element);
    const cos::CosDictionary* dict = intent->dictionary_of();
    if (dict != nullptr && detail::is_name(dict->get("S"), "GTS_PDFA1") && dict->contains("DestOutputProfile"))
      return true;
  }
  return false;
}

// Objects and pages are read once and shared by both sets of rules. Duplicates are dropped only
// after both have run, and since the document rules go first, their copy of an equal finding is
// the one kept.
PdfaReport verify_pdfa(const cos::CosDocument& doc, bool pdfa3) {
  const std::vector<DocumentObject> objects = document_objects(doc);
  const std::vector<pagetree::PageEntry> pages = pagetree::flatten_page_tree(doc);
  PdfaReport findings;
  document_rules(doc, pdfa3, objects, pages, findings);
  check_object_rules(doc, pdfa3, objects, pages, findings);
  return without_duplicates(findings);
}

}  // namespace quirelet::preflight
