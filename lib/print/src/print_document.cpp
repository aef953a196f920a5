// The sheets as pages of a clone of the source: a new page tree and catalog under new numbers,
// every placed source page drawn through one form however often it appears.
#include "quirelet/print/print_document.hpp"

#include <cmath>
#include <map>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/pagetree/page_geometry.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/print/page_form.hpp"

namespace quirelet::print {
namespace {

using Six = std::array<double, 6>;

Six inverse(const content::Matrix& m) {
  const double det = m.a * m.d - m.b * m.c;
  if (!std::isfinite(det) || std::abs(det) < 1e-12) return {1, 0, 0, 1, 0, 0};
  return {m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.f - m.d * m.e) / det, (m.b * m.e - m.a * m.f) / det};
}

void append_numbers(std::string& out, std::initializer_list<double> numbers) {
  for (const double n : numbers) {
    out += format_print_number(n);
    out += ' ';
  }
}

std::string sheet_content(const PrintSheet& sheet, const std::vector<Six>& inverses) {
  std::string out;
  for (std::size_t k = 0; k < sheet.placements.size(); ++k) {
    const PlacedPage& placed = sheet.placements[k];
    const Six& m = placed.matrix;
    const Six& inv = inverses[placed.page];
    out += "q ";
    append_numbers(out, {m[0], m[1], m[2], m[3], m[4], m[5]});
    out += "cm ";
    append_numbers(out,
                   {placed.clip.x0, placed.clip.y0, placed.clip.x1 - placed.clip.x0, placed.clip.y1 - placed.clip.y0});
    out += "re W n ";
    append_numbers(out, {inv[0], inv[1], inv[2], inv[3], inv[4], inv[5]});
    out += "cm /P" + std::to_string(k) + " Do Q\n";
  }
  if (sheet.frames.empty() && sheet.marks.empty()) return out;
  out += "q 0 G 0.5 w\n";
  for (const SheetRect& frame : sheet.frames) {
    append_numbers(out, {frame.x0, frame.y0, frame.x1 - frame.x0, frame.y1 - frame.y0});
    out += "re S\n";
  }
  for (const auto& mark : sheet.marks) {
    append_numbers(out, {mark[0], mark[1]});
    out += "m ";
    append_numbers(out, {mark[2], mark[3]});
    out += "l S\n";
  }
  out += "Q\n";
  return out;
}

cos::CosObject reference(std::uint32_t number) {
  return cos::CosObject(cos::ObjectId{number, 0});
}

}  // namespace

PageSizes document_page_sizes(const cos::CosDocument& doc) {
  PageSizes sizes;
  for (const pagetree::PageEntry& page : pagetree::flatten_page_tree(doc)) {
    const pagetree::DisplaySize size = pagetree::page_display_size(doc, page.dict);
    sizes.emplace_back(size.width, size.height);
  }
  return sizes;
}

std::expected<std::vector<std::uint8_t>, PrintError> build_print_document(const cos::CosDocument& doc,
                                                                          const PrintOptions& options) {
  const std::vector<pagetree::PageEntry> pages = pagetree::flatten_page_tree(doc);
  PageSizes sizes;
  std::vector<Six> inverses;
  for (const pagetree::PageEntry& page : pages) {
    const pagetree::DisplaySize size = pagetree::page_display_size(doc, page.dict);
    sizes.emplace_back(size.width, size.height);
    inverses.push_back(inverse(pagetree::page_display_matrix(doc, page.dict)));
  }
  auto sheets = compute_print_layout(sizes, options);
  if (!sheets) return std::unexpected(sheets.error());

  cos::CosDocument work = doc.clone();
  const std::vector<pagetree::PageEntry> work_pages = pagetree::flatten_page_tree(work);
  const std::uint32_t root = work.add_object(cos::CosObject());
  std::map<std::uint64_t, cos::ObjectId> page_forms;
  cos::CosArray kids;
  for (const PrintSheet& sheet : *sheets) {
    cos::CosDictionary xobjects;
    for (std::size_t k = 0; k < sheet.placements.size(); ++k) {
      const std::uint64_t index = sheet.placements[k].page;
      auto form = page_forms.find(index);
      if (form == page_forms.end())
        form = page_forms.emplace(index, build_page_form(work, work_pages[index], options.comments_forms)).first;
      xobjects.set("P" + std::to_string(k), cos::CosObject(form->second));
    }
    const std::string content = sheet_content(sheet, inverses);
    const std::uint32_t stream =
        work.add_object(cos::CosObject(cos::CosStream::new_flate({}, base::byte_view(content))));
    cos::CosDictionary resources;
    resources.set("XObject", cos::CosObject(std::move(xobjects)));
    cos::CosDictionary page;
    page.set("Type", cos::CosObject::new_name("Page"));
    page.set("Parent", reference(root));
    page.set("MediaBox", cos::CosObject(cos::CosArray{0.0, 0.0, sheet.width, sheet.height}));
    page.set("Resources", cos::CosObject(std::move(resources)));
    page.set("Contents", reference(stream));
    kids.push_back(reference(work.add_object(cos::CosObject(std::move(page)))));
  }
  cos::CosDictionary tree;
  tree.set("Type", cos::CosObject::new_name("Pages"));
  tree.set("Count", cos::CosObject(static_cast<std::int64_t>(kids.size())));
  tree.set("Kids", cos::CosObject(std::move(kids)));
  work.set_object({root, 0}, cos::CosObject(std::move(tree)));
  cos::CosDictionary catalog;
  catalog.set("Type", cos::CosObject::new_name("Catalog"));
  catalog.set("Pages", reference(root));
  work.set_trailer_entry("Root", reference(work.add_object(cos::CosObject(std::move(catalog)))));
  work.remove_trailer_entry("Info");
  if (work.trailer().contains("Encrypt")) work.remove_encryption();
  auto saved =
      cos::save_document(work, {.modification_date = {}, .file_id_seed = cos::kFileIdSeed, .object_streams = true});
  if (!saved) return std::unexpected(PrintError::Document{saved.error()});
  return std::move(*saved);
}

}  // namespace quirelet::print
