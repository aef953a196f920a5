/*
 * Supplies a fixed, read-only tree of tools, each with titled sections of actions, and looks a
 * tool up by its id. The builder writes the whole tree out as literals; the first call to reach
 * the accessor runs it and stores the result in a function-local static. The accessor and the
 * lookup both read that one stored table, so a pointer from the lookup refers to the same objects
 * that the span shows. Callers need no set-up step and may start with either function. Nothing
 * here changes the table once it is built, and nothing here runs an action: the entries only
 * describe them.
 */
#include "quirelet/engine/tool_info.hpp"

#include <algorithm>

namespace quirelet::engine {
namespace {

// The tools panel's tree, laid out by hand as the panel shows it, not by the formatter.
// clang-format off
std::vector<ToolInfo> build_tool_infos() {
  // Values are matched by position, so a new row must keep the order of its neighbours. A tool
  // gives status, id, title, icon name, sections, an optional text and a number; an action gives
  // status, label, icon name and command id. Only "ai" fills the optional text; the other tools
  // pass std::nullopt. The doubled braces are both needed: the outer pair opens a section's list
  // of actions and the inner one its first action, even where, as under "combine", there is just
  // one. The closing number does not identify a tool: "export" and "combine" share 0xE86F3A.
  return {
      {ToolStatus::available(), "export", "Export a PDF", "file-output",
       {
          {"Export to",
              {{ToolStatus::available(), "Microsoft Word (.docx)", "file-text", "export.docx"},
               {ToolStatus::planned("M10"), "Spreadsheet (.xlsx)", "grid-3x3", "export.xlsx"},
               {ToolStatus::planned("M10"), "Presentation (.pptx)", "presentation", "export.pptx"},
               {ToolStatus::available(), "Image (PNG)", "image", "export.image"},
               {ToolStatus::available(), "Export all images", "image", "export.all_images"},
               {ToolStatus::available(), "HTML web page", "file-symlink", "export.html"},
               {ToolStatus::available(), "Rich Text Format (.rtf)", "file-text", "export.rtf"},
               {ToolStatus::available(), "Text (plain)", "type", "export.text"},
               {ToolStatus::planned("M10"), "PostScript / EPS", "file-down", "export.ps"}}}
       },
       std::nullopt, 0xE86F3A},
      {ToolStatus::available(), "fill_sign", "Fill & Sign", "pen-line",
       {
          {"Fill",
              {{ToolStatus::available(), "Add text", "type", "sign.fill.text"},
               {ToolStatus::available(), "Checkmark", "check", "sign.fill.check"},
               {ToolStatus::available(), "Cross", "x", "sign.fill.cross"},
               {ToolStatus::available(), "Dot", "circle-dot", "sign.fill.dot"},
               {ToolStatus::available(), "Line", "minus", "sign.fill.line"},
               {ToolStatus::available(), "Date", "clock-3", "sign.fill.date"},
               {ToolStatus::available(), "Signature", "signature", "sign.fill.signature"},
               {ToolStatus::available(), "Initials", "signature", "sign.fill.initials"},
               {ToolStatus::available(), "Change signature", "signature", "sign.fill.signature.change"},
               {ToolStatus::available(), "Change initials", "signature", "sign.fill.initials.change"}}}
       },
       std::nullopt, 0xE64E8E},
      {ToolStatus::planned("M7"), "edit", "Edit a PDF", "file-pen-line",
       {
          {"Modify page",
              {{ToolStatus::available(), "Rotate pages", "rotate-cw", "page.rotate"},
               {ToolStatus::available(), "Insert pages", "file-plus-2", "page.insert"},
               {ToolStatus::available(), "Delete pages", "trash-2", "page.delete"},
               {ToolStatus::available(), "Extract pages", "file-output", "page.extract"},
               {ToolStatus::available(), "Organize pages", "layout-grid", "page.organize"}}},
          {"Add content",
              {{ToolStatus::available(), "Edit text & images", "text-cursor-input", "edit.edit_text"},
               {ToolStatus::available(), "Text", "type", "edit.text"},
               {ToolStatus::available(), "Image", "image-plus", "edit.image"},
               {ToolStatus::available(), "Header and footer", "heading", "edit.header_footer"},
               {ToolStatus::available(), "Watermark", "stamp", "edit.watermark"},
               {ToolStatus::available(), "Link", "link-2", "edit.link"},
               {ToolStatus::available(), "Bates numbering", "hash", "edit.bates"},
               {ToolStatus::available(), "Background", "palette", "edit.background"},
               {ToolStatus::planned("M12"), "Attach file", "paperclip", "edit.attach"}}}
       },
       std::nullopt, 0x8F3BD6},
      {ToolStatus::available(), "create", "Create a PDF", "file-plus-2",
       {
          {"Create from",
              {{ToolStatus::available(), "Single file", "file-input", "create.file"},
               {ToolStatus::available(), "Multiple files", "files", "create.multiple"},
               {ToolStatus::available(), "Images", "image", "create.images"},
               {ToolStatus::available(), "Clipboard", "copy-plus", "create.clipboard"},
               {ToolStatus::available(), "Blank page", "file-plus-2", "create.blank"}}}
       },
       std::nullopt, 0x3E3EE0},
      {ToolStatus::available(), "combine", "Combine files", "files",
       {
          {"Combine",
              {{ToolStatus::available(), "Add files to combine", "files", "page.combine"}}}
       },
       std::nullopt, 0xE86F3A},
      {ToolStatus::available(), "organize", "Organize pages", "layout-grid",
       {
          {"Page options",
              {{ToolStatus::available(), "Page grid", "layout-grid", "page.organize"},
               {ToolStatus::available(), "Rotate", "rotate-cw", "page.rotate"},
               {ToolStatus::available(), "Delete", "trash-2", "page.delete"},
               {ToolStatus::available(), "Extract", "file-output", "page.extract"},
               {ToolStatus::available(), "Insert", "file-plus-2", "page.insert"},
               {ToolStatus::available(), "Replace", "replace", "page.replace"},
               {ToolStatus::available(), "Split", "scissors", "page.split"}}},
          {"More",
              {{ToolStatus::available(), "Set page boxes", "square-dashed-mouse-pointer", "page.boxes"},
               {ToolStatus::available(), "Crop pages", "crop", "page.crop"},
               {ToolStatus::available(), "Duplicate pages", "copy-plus", "page.duplicate"},
               {ToolStatus::available(), "Page labels", "tag", "page.number"},
               {ToolStatus::planned("M4"), "Page transitions", "presentation", "page.transitions"}}}
       },
       std::nullopt, 0x5B9D2D},
      {ToolStatus::available(), "comment", "Add comments", "message-square-text",
       {
          {"Markup",
              {{ToolStatus::available(), "Sticky note", "sticky-note", "comment.note"},
               {ToolStatus::available(), "Highlight text", "highlighter", "comment.highlight"},
               {ToolStatus::available(), "Underline", "underline", "comment.underline"},
               {ToolStatus::available(), "Strikethrough", "strikethrough", "comment.strikeout"},
               {ToolStatus::available(), "Squiggly underline", "spline", "comment.squiggly"},
               {ToolStatus::available(), "Text box", "type", "comment.freetext"}}},
          {"Drawing",
              {{ToolStatus::available(), "Draw freehand", "pencil", "comment.ink"},
               {ToolStatus::available(), "Rectangle", "square", "comment.square"},
               {ToolStatus::available(), "Oval", "circle", "comment.circle"},
               {ToolStatus::available(), "Line", "minus", "comment.line"},
               {ToolStatus::available(), "Arrow", "move-right", "comment.arrow"},
               {ToolStatus::planned("M5"), "Cloud", "cloud", "comment.cloud"},
               {ToolStatus::planned("M5"), "Stamp", "stamp", "comment.stamp"}}},
          {"Review",
              {{ToolStatus::available(), "Comment list", "message-square-text", "comment.list"},
               {ToolStatus::available(), "Flatten comments", "layers", "comment.flatten"}}}
       },
       std::nullopt, 0x1A8AE8},
      {ToolStatus::available(), "scan", "Scan & OCR", "scan-text",
       {
          {"Recognize text",
              {{ToolStatus::available(), "In this file", "scan-text", "ocr.recognize"},
               {ToolStatus::available(), "In multiple files", "files", "ocr.recognize_batch"},
               {ToolStatus::planned("M10"), "Enhance scanned file", "sparkles", "ocr.enhance"},
               {ToolStatus::planned("M10"), "Correct recognized text", "text-select", "ocr.correct"}}}
       },
       std::nullopt, 0x5B9D2D},
      {ToolStatus::planned("M8"), "protect", "Protect a PDF", "shield-check",
       {
          {"Protect",
              {{ToolStatus::available(), "Protect with password", "lock", "protect.password"},
               {ToolStatus::available(), "Remove hidden information", "eye-off", "protect.remove_hidden"}}},
          {"Advanced options",
              {{ToolStatus::planned("M8"), "Encrypt with certificate", "file-lock-2", "protect.certificate"},
               {ToolStatus::available(), "Security properties", "shield-check", "protect.properties"},
               {ToolStatus::available(), "Remove security", "lock-open", "protect.remove"}}}
       },
       std::nullopt, 0xE86F3A},
      {ToolStatus::available(), "redact", "Redact a PDF", "rectangle-horizontal",
       {
          {"Redact",
              {{ToolStatus::available(), "Redact text and images", "rectangle-horizontal", "redact.mark"},
               {ToolStatus::available(), "Redact pages", "file-x", "redact.pages"},
               {ToolStatus::available(), "Find text and redact", "file-search", "redact.search"},
               {ToolStatus::available(), "Set properties", "settings-2", "redact.properties"},
               {ToolStatus::available(), "Sanitize document", "sparkles", "redact.sanitize"}}}
       },
       std::nullopt, 0x3E3EE0},
      {ToolStatus::available(), "compress", "Compress a PDF", "file-down",
       {
          {"Optimize",
              {{ToolStatus::available(), "Reduce file size", "file-down", "optimize.reduce"},
               {ToolStatus::available(), "Advanced optimization", "settings-2", "optimize.advanced"},
               {ToolStatus::planned("M11"), "Audit space usage", "gauge", "optimize.audit"}}}
       },
       std::nullopt, 0x3E3EE0},
      {ToolStatus::available(), "form", "Prepare a form", "text-cursor-input",
       {
          {"Fields",
              {{ToolStatus::available(), "Field list", "list", "form.fields"},
               {ToolStatus::available(), "Detect form fields", "scan", "form.detect"},
               {ToolStatus::available(), "Clear form", "eraser", "form.clear"},
               {ToolStatus::available(), "Field properties", "settings-2", "form.field.properties"},
               {ToolStatus::available(), "Tab order by rows", "rows-3", "form.tab_order.row"},
               {ToolStatus::available(), "Tab order by columns", "columns-3", "form.tab_order.column"},
               {ToolStatus::available(), "Flatten form fields", "layers", "form.flatten"},
               {ToolStatus::available(), "Import data", "file-input", "form.import_data"},
               {ToolStatus::available(), "Export data", "file-output", "form.export_data"}}},
          {"Add form components",
              {{ToolStatus::available(), "Text field", "text-cursor-input", "form.add.text"},
               {ToolStatus::available(), "Checkbox", "check-circle-2", "form.add.checkbox"},
               {ToolStatus::available(), "Radio button", "circle", "form.add.radio"},
               {ToolStatus::available(), "Drop-down list", "chevron-down", "form.add.combo"},
               {ToolStatus::available(), "List box", "list", "form.add.list"},
               {ToolStatus::available(), "Button", "square", "form.add.button"},
               {ToolStatus::available(), "Image field", "image", "form.add.image"},
               {ToolStatus::available(), "Date field", "clock-3", "form.add.date"},
               {ToolStatus::available(), "Digital signature", "signature", "form.add.signature"}}}
       },
       std::nullopt, 0xE64E8E},
      {ToolStatus::available(), "stamp", "Add a stamp", "stamp",
       {
          {"Stamps",
              {{ToolStatus::available(), "Stamp palette", "stamp", "comment.stamp"}}}
       },
       std::nullopt, 0xE64E8E},
      {ToolStatus::available(), "certificate", "Use a certificate", "badge-check",
       {
          {"Certificates",
              {{ToolStatus::available(), "Digitally sign", "signature", "sign.digital"},
               {ToolStatus::planned("M9"), "Timestamp", "clock-3", "sign.timestamp"},
               {ToolStatus::available(), "Validate all signatures", "badge-check", "sign.validate"},
               {ToolStatus::available(), "Certify (visible signature)", "badge-check", "sign.certify"},
               {ToolStatus::available(), "Certify (invisible signature)", "badge-check", "sign.certify_invisible"}}}
       },
       std::nullopt, 0xA89C14},
      {ToolStatus::planned("M11"), "print_production", "Use print production", "printer",
       {
          {"Print production",
              {{ToolStatus::planned("M11"), "Output preview", "layers", "prepress.output_preview"},
               {ToolStatus::planned("M11"), "Preflight", "file-check", "preflight.run"},
               {ToolStatus::planned("M11"), "Convert colors", "palette", "prepress.convert_colors"},
               {ToolStatus::available(), "Set page boxes", "square-dashed-mouse-pointer", "page.boxes"},
               {ToolStatus::planned("M11"), "Add printer marks", "ruler", "prepress.marks"},
               {ToolStatus::planned("M11"), "Fix hairlines", "minus", "prepress.hairlines"}}}
       },
       std::nullopt, 0xE64E8E},
      {ToolStatus::available(), "measure", "Measure objects", "ruler",
       {
          {"Measure",
              {{ToolStatus::available(), "Distance", "ruler", "measure.distance"},
               {ToolStatus::available(), "Perimeter", "ruler", "measure.perimeter"},
               {ToolStatus::available(), "Area", "ruler", "measure.area"},
               {ToolStatus::available(), "Drawing scale", "ruler", "measure.scale"},
               {ToolStatus::available(), "Measurement information", "ruler", "measure.info"},
               {ToolStatus::available(), "Snapping", "ruler", "measure.snap"},
               {ToolStatus::available(), "Export measurements", "file-output", "measure.export"},
               {ToolStatus::planned("M12"), "Geospatial location", "compass", "measure.geo"}}}
       },
       std::nullopt, 0x8F3BD6},
      {ToolStatus::available(), "compare", "Compare files", "git-compare",
       {
          {"Compare",
              {{ToolStatus::available(), "Select files to compare", "git-compare", "doc.compare"}}}
       },
       std::nullopt, 0x8F3BD6},
      {ToolStatus::available(), "actions", "Use guided actions", "list-checks",
       {
          {"Actions list",
              {{ToolStatus::available(), "Action Wizard", "list-checks", "actions.wizard"},
               {ToolStatus::planned("M13"), "Make accessible", "accessibility", "actions.make_accessible"},
               {ToolStatus::available(), "Prepare for distribution", "send", "actions.distribution"},
               {ToolStatus::available(), "Optimize scanned documents", "scan-text", "actions.optimize_scans"},
               {ToolStatus::planned("M13"), "Archive documents", "file-check", "actions.archive"}}}
       },
       std::nullopt, 0xE64E8E},
      {ToolStatus::available(), "accessibility", "Prepare for accessibility", "accessibility",
       {
          {"Accessibility",
              {{ToolStatus::planned("M12"), "Automatically tag PDF", "tag", "a11y.autotag"},
               {ToolStatus::available(), "Change reading options", "book-open", "a11y.reading_options"},
               {ToolStatus::available(), "Check for accessibility", "accessibility", "a11y.check"},
               {ToolStatus::available(), "Open accessibility report", "file-text", "a11y.report"},
               {ToolStatus::available(), "Add alternate text", "image", "a11y.alt_text"},
               {ToolStatus::planned("M12"), "Fix reading order", "list-ordered", "a11y.reading_order"}}}
       },
       std::nullopt, 0xE64E8E},
      {ToolStatus::available(), "standards", "Apply PDF standards", "file-check",
       {
          {"Standards",
              {{ToolStatus::available(), "Save as PDF/A", "file-check", "standards.pdfa"},
               {ToolStatus::planned("M11"), "Save as PDF/X", "file-check", "standards.pdfx"},
               {ToolStatus::planned("M11"), "Save as PDF/UA", "accessibility", "standards.pdfua"},
               {ToolStatus::planned("M11"), "Preflight", "file-check", "preflight.run"}}}
       },
       std::nullopt, 0x3E3EE0},
      {ToolStatus::planned("M12"), "search_index", "Add search index", "file-search",
       {
          {"Index",
              {{ToolStatus::planned("M12"), "Manage embedded index", "file-search", "search.index"}}}
       },
       std::nullopt, 0x5B9D2D},
      {ToolStatus::planned("M6"), "javascript", "Use JavaScript", "braces",
       {
          {"JavaScript",
              {{ToolStatus::planned("M6"), "Console", "braces", "js.console"},
               {ToolStatus::planned("M6"), "Document JavaScripts", "file-text", "js.document"},
               {ToolStatus::planned("M6"), "Document actions", "list-checks", "js.actions"}}}
       },
       std::nullopt, 0xE86F3A},
      {ToolStatus::optional(), "ai", "AI assistant", "sparkles",
       {
          {"Bring your own model (off by default)",
              {{ToolStatus::optional(), "Summarize", "sparkles", "ai.summary"},
               {ToolStatus::optional(), "Ask about this document", "message-circle-reply", "ai.ask"},
               {ToolStatus::optional(), "Translate", "languages", "ai.translate"}}}
       },
       "Optional", 0x8F3BD6},
  };
}
// clang-format on

}  // namespace

// Hands out a view of the tools in the order the builder lists them, so moving a row there changes
// the order callers see. Command ids are not unique across the tree: "page.rotate" stands under
// "edit" as "Rotate pages" and under "organize" as "Rotate". Code that walks the span to find a
// command can therefore meet it more than once, with different labels. Status is also written per
// entry: "edit" is planned while its "page.rotate" is available, so neither can be worked out from
// the other, and a change of status has to be made in each entry concerned.
std::span<const ToolInfo> tool_infos() {
  // Being a function-local static, the table is built when control first passes here, not at
  // program start, so code that runs during another file's static initialisation can already use
  // it. The language makes this initialisation happen once even if several threads arrive
  // together; the others wait for it. If building throws, for example on a failed allocation, the
  // next call tries again. The const matters as well: callers keep pointers into the vector, and
  // adding or removing elements later could move them and leave those pointers dangling.
  static const std::vector<ToolInfo> infos = build_tool_infos();
  // The vector converts to a span, which is just a pointer and a length, so no tool is copied
  // however often this is called. The span owns nothing; it stays valid because the static vector
  // lives until the program's static objects are destroyed. Returning a view of a non-static local
  // vector here would leave the caller with a dangling one.
  return infos;
}

// Finds a top-level tool by exact, case-sensitive id and returns nullptr when there is none, so
// callers must check before using the result. Section titles and command ids are not searched:
// "scan" is found, but "Scan", "ocr" and "ocr.recognize" are not. A tool's id need not be the
// prefix of its commands either, as "compress" holds "optimize.reduce". The pointer is borrowed
// from the static table: it may be kept while the program runs, must not be deleted, and is the
// same for repeated calls with one id.
const ToolInfo* find_tool(std::string_view id) {
  // Going through the accessor, rather than calling the builder, is what gives the result its
  // lifetime: a freshly built vector would be destroyed on return and take the found tool with it.
  // It also builds the table if this is its first use.
  const auto infos = tool_infos();
  // The projection makes the search compare the id of each tool with the argument instead of
  // comparing whole tools. It is a linear scan from the front, which needs no sorted order, so
  // rows can follow the panel's layout. It stops at the first match; ids must therefore stay
  // unique, since a second tool with the same id could never be reached from here. An empty id
  // matches no row and runs to the end.
  const auto found = std::ranges::find(infos, id, &ToolInfo::id);
  // The end iterator refers to no element, so it has to be tested before the dereference. Taking
  // the address of the dereferenced iterator turns it into a plain pointer to the element in the
  // static vector, not to anything inside the local span; that is why it outlives this function
  // although the span and the iterator do not.
  return found == infos.end() ? nullptr : &*found;
}

}  // namespace quirelet::engine
