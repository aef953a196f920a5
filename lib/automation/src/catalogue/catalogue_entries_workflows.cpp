// Catalogue entries 89 to 140, in catalogue order: mark removal, image export, accessibility, scripts, PDF/A, actions,
// comparison, field detection, text recognition, exports, Fill & Sign, document setup, editing, revisions,
// optimisation, undo, commands and previews. Every text here is what clients are shown; keep them exact.
#include "catalogue_entries.hpp"
#include "quirelet/automation/catalogue/schema_fragments.hpp"

namespace quirelet::automation {

// clang-format off
void append_workflows_entries(std::vector<ToolSpec>& list, const SharedResultPair& /*shared*/) {
  // Catalogue order is the order of these push_back calls, so moving a block moves its entry. The
  // list after the properties names the required ones; here both are required, so a call without
  // kind doesn't fit the schema rather than meaning all three kinds. The kind values are spelled
  // with an underscore, as in header_footer. The entry carries Destructive although its text
  // promises undo, because it takes content out of the document.
  list.push_back(entry(
        "doc_remove_marks",
        "Remove header & footer, watermark or background",
        "Remove every header and footer, watermark or background Vellumor (or a compatible tool) added. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"kind", Json{{"type", "string"}, {"enum", Json::array({"header_footer", "watermark", "background"})}}}}, {"doc", "kind"}),
        std::nullopt,
        ToolFlags::Destructive));
  // The folder is required because one call can write many files, named by page number. The
  // default of 150 dpi turns a US Letter page of 612 by 792 points into 1275 by 1650 pixels; the
  // bounds of 18 and 1200 give 153 by 198 and 10200 by 13200. PNG stays out of the flattening rule
  // because it can hold transparency. The quality range applies to JPEG alone, and like format it
  // may be omitted.
  list.push_back(entry(
        "doc_export_images",
        "Export pages as images",
        "Write pages as PNG, JPEG or TIFF files (`<name>_page_<n>.png|jpg|tif`) into a folder, at a resolution (default 150 dpi). JPEG and TIFF are flattened onto white paper. Includes unsaved edits.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"folder", Json{{"type", "string"}}},
        {"format", Json{{"type", "string"}, {"enum", Json::array({"png", "jpeg", "tiff"})}}},
        {"quality", Json{
          {"type", "integer"},
          {"minimum", 1},
          {"maximum", 100},
          {"description", "JPEG quality (default 85)."}}},
        {"dpi", Json{{"type", "number"}, {"minimum", 18}, {"maximum", 1200}}},
        {"pages", make_page_numbers_property_schema("to export (default: all)")}}, {"doc", "folder"}),
        "export.image",
        ToolFlags::None));
  // The seven category names stand twice, in the text and in the enum, and must stay the same in
  // both. Rule ids are plain strings, so a misspelt id passes the schema, while a misspelt
  // category doesn't. The pages filter narrows the page rules and leaves document-wide ones such
  // as title unaffected. The entry is ReadOnly since it reports and changes nothing; fixes go
  // through accessibility_fix.
  list.push_back(entry(
        "accessibility_check",
        "Check for accessibility",
        "Run the Accessibility Checker's full check (32 rules in 7 categories: document, page_content, forms, alternate_text, tables, lists, headings). Each rule is passed, failed (with findings and pages), manual (needs a person) or skipped. Colour contrast is off unless all is true; rules (ids such as tagged-pdf, figures-alt-text) or categories narrow the check; pages limit the page rules.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"rules", Json{{"type", "array"}, {"items", Json{{"type", "string"}}}}},
        {"categories", Json{
          {"type", "array"},
          {"items", Json{
              {"type", "string"},
              {"enum", Json::array({"document", "page_content", "forms", "alternate_text", "tables", "lists", "headings"})}}}}},
        {"all", Json{
          {"type", "boolean"},
          {"description", "Include rules that are off by default (colour contrast)."}}},
        {"pages", make_page_numbers_property_schema("for the page rules (default: all)")}}, {"doc"}),
        "a11y.check",
        ToolFlags::ReadOnly));
  // Repeats the options of accessibility_check and adds path, so a new option there belongs here
  // too. Categories are plain strings in this schema, with the accepted names listed in
  // accessibility_check. It can't share that entry's ReadOnly flag because it writes a file at
  // path, which may replace one that is there.
  list.push_back(entry(
        "accessibility_report",
        "Accessibility report",
        "Run the full check and write the accessibility report (HTML) to path; returns the results too. Takes the same options as accessibility_check.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"path", Json{{"type", "string"}}},
        {"rules", Json{{"type", "array"}, {"items", Json{{"type", "string"}}}}},
        {"categories", Json{{"type", "array"}, {"items", Json{{"type", "string"}}}}},
        {"all", Json{{"type", "boolean"}}},
        {"pages", make_page_numbers_property_schema("for the page rules (default: all)")}}, {"doc", "path"}),
        "a11y.report",
        ToolFlags::Destructive));
  // The enum holds the rules that have an automatic fix, a small part of what accessibility_check
  // reports, and uses the same ids. The value isn't in the required list because tab-order takes
  // none and title falls back to the current title or file name. For primary-language it carries
  // the language code, such as en-US.
  list.push_back(entry(
        "accessibility_fix",
        "Fix an accessibility problem",
        "Apply the checker's automatic fix for a rule: primary-language (value: the language, e.g. en-US), title (value: the title; default the current title or file name; also shows it in the title bar) or tab-order (every page tabs in structure order). Returns the rule's new status. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"rule", Json{{"type", "string"}, {"enum", Json::array({"primary-language", "title", "tab-order"})}}},
        {"value", Json{{"type", "string"}}}}, {"doc", "rule"}),
        std::nullopt,
        ToolFlags::None));
  // A custom structure type that the document's role map maps to Figure counts as a figure here.
  // The numbers follow document order and are what accessibility_set_alt takes, so this is the
  // call to make before it. Boxes are measured from the top left, so y grows downwards, unlike
  // PDF's own coordinates.
  list.push_back(entry(
        "accessibility_figures",
        "List figures",
        "The tagged figures (Figure elements, through the role map) in document order: figure number, page, alternate text and where the figure is drawn (top-left-origin points).",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()}}, {"doc"}),
        "a11y.alt_text",
        ToolFlags::ReadOnly));
  // Leaving out alt clears the text, so a call with just doc and figure is an edit, not a query.
  // Marking figure 2 decorative takes it out of the tags, and a figure that was number 3 may then
  // be number 2. Take the next number from the list this call returns, not from an earlier
  // accessibility_figures result. Numbering starts at 1, hence the minimum.
  list.push_back(entry(
        "accessibility_set_alt",
        "Set alternate text",
        "Set a figure's alternate text (alt; empty or omitted clears it), or mark it decorative (decorative: true: its content becomes an artifact and the figure leaves the tags). figure is a number from accessibility_figures. Returns the figures. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"figure", Json{{"type", "integer"}, {"minimum", 1}}},
        {"alt", Json{{"type", "string"}}},
        {"decorative", Json{{"type", "boolean"}}}}, {"doc", "figure"}),
        "a11y.alt_text",
        ToolFlags::None));
  // Works on files by path and takes no doc, so nothing has to be open. Columns are the union of
  // the field names: one file with fields A and B and another with B and C give columns for A, B
  // and C and a row for each file. The minItems of 1 rules out an empty merge.
  list.push_back(entry(
        "form_merge_data",
        "Merge data files into spreadsheet",
        "Collect the field values of form data files (FDF, XFDF) or filled-in PDF forms into one CSV file at path: a column per field name, a row per file. Returns the row and column counts.",
        make_object_schema(Json{
        {"paths", Json{{"type", "array"}, {"items", Json{{"type", "string"}}}, {"minItems", 1}}},
        {"path", Json{{"type", "string"}}}}, {"paths", "path"}),
        "form.merge_data",
        ToolFlags::None));
  // In an ordinary form, field doesn't pick a stored script; it makes the given script run as that
  // button's Mouse Up event. Alerts, printing and page changes come back in the result as data for
  // the client to act on. Since field changes form one undoable step, a single edit_undo reverts a
  // script that set twenty fields.
  list.push_back(entry(
        "js_run",
        "Run JavaScript",
        "Run JavaScript in the document, as the JavaScript console does (or as push button `field`'s Mouse Up script when field is given; on a laid-out XFA form, `field` runs that button's XFA click script instead, JavaScript or FormCalc, which can add and remove rows and show or hide subforms). The form object model is available: this/getField, event, app, util, console, display, color, and the document-level scripts. Field changes and resetForm are applied as one undoable step; returns the script's alerts, console output, requests (print, page, url, submit) and error.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"script", Json{{"type", "string"}}},
        {"field", Json{{"type", "string"}, {"description", "Run as this button's Mouse Up event."}}}}, {"doc", "script"}),
        "tools.js_console",
        ToolFlags::None));
  // The names listed here are the keys that js_set_document_script replaces or deletes by. Field
  // scripts may call functions defined in these sources, so read them before changing one.
  list.push_back(entry(
        "js_document_scripts",
        "Document JavaScripts",
        "List the document-level JavaScripts (name and source), which define functions field scripts use.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()}}, {"doc"}),
        "tools.document_js",
        ToolFlags::ReadOnly));
  // The script is left out of the required list on purpose of meaning: a call with just doc and
  // name deletes that script. An existing name is replaced, not duplicated, so send the full
  // source and not an addition to it. The minLength keeps an empty name out.
  list.push_back(entry(
        "js_set_document_script",
        "Edit a document JavaScript",
        "Add or replace the document-level JavaScript `name` with `script`, or delete it (script omitted). Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"name", Json{{"type", "string"}, {"minLength", 1}}},
        {"script", Json{{"type", "string"}}}}, {"doc", "name"}),
        "tools.document_js",
        ToolFlags::None));
  // Events other than mouse_up belong to the field's own actions and deal with its value, while
  // mouse_up is a button's action. Omitting script removes the one for that event, which is why
  // the schema doesn't require it. Setting calculate also puts the field in the calculation order,
  // so it is recomputed along with the other calculated fields. Whether these scripts run depends
  // on the js_enabled preference.
  list.push_back(entry(
        "form_set_script",
        "Set a field's JavaScript",
        "Field Properties ▸ Run custom script: set field's JavaScript for event keystroke, format, validate or calculate (the field's actions; calculated fields join the calculation order) or mouse_up (a button's action). Omit script to remove it. The scripts use the form object model (event.value, event.rc, getField, util.printf, …) and run when the field changes. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"field", Json{{"type", "string"}}},
        {"event", Json{
          {"type", "string"},
          {"enum", Json::array({"keystroke", "format", "validate", "calculate", "mouse_up"})}}},
        {"script", Json{{"type", "string"}}}}, {"doc", "field", "event"}),
        "form.prepare",
        ToolFlags::None));
  // There is no format property: the extension of path makes the choice, so report.docx gives Word
  // and report.rtf gives RTF. A new format therefore has to be told apart by its extension and
  // named in this text. The text and layout are rebuilt from the page, with larger text taken as
  // headings.
  list.push_back(entry(
        "doc_export_office",
        "Export to Word, HTML or RTF",
        "Export a PDF ▸ Word (.docx), HTML (.html, one file with images inline) or RTF (.rtf), chosen by path's extension: paragraphs in reading order, headings from larger text, bold and italic, images where they fall, a page break between pages.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"path", Json{{"type", "string"}}}}, {"doc", "path"}),
        "export.docx",
        ToolFlags::None));
  // The level default of 2b is stated in the property itself, so a call with just doc checks
  // against 2b. The result marks which broken rules pdfa_convert can fix, so running this first
  // shows what would be left to do by hand. It changes nothing, unlike its partner, though both
  // use the same standards.pdfa id.
  list.push_back(entry(
        "pdfa_verify",
        "Verify PDF/A",
        "Standards ▸ Verify PDF/A compliance: the PDF/A-2b or 3b rules the document breaks (ISO 19005 clause, message, page, whether Save as PDF/A can fix it), plus what it declares.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"level", Json{{"type", "string"}, {"enum", Json::array({"2b", "3b"})}, {"description", "Default 2b."}}}}, {"doc"}),
        "standards.pdfa",
        ToolFlags::ReadOnly));
  // The enum must match the one in pdfa_verify, so that a document can be converted and checked at
  // the same level. The changes are made in the open document and reach the disk with a later
  // save. A successful call doesn't prove compliance: what remains is returned, and a font that
  // isn't embedded stays a broken rule.
  list.push_back(entry(
        "pdfa_convert",
        "Save as PDF/A",
        "Standards ▸ Save as PDF/A: fix what can be fixed for PDF/A-2b or 3b (XMP identification and metadata, an sRGB output intent, forbidden actions and JavaScript, annotation print flags, image interpolation, encryption). Returns what was fixed and what remains (e.g. fonts that aren't embedded). Undoable; save the document to keep it.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"level", Json{{"type", "string"}, {"enum", Json::array({"2b", "3b"})}}}}, {"doc"}),
        "standards.pdfa",
        ToolFlags::None));
  // Takes no arguments, so the schema has an empty property object and an empty required list. The
  // step ids and action names it returns are the vocabulary of action_run, and it also tells which
  // steps accept an arg.
  list.push_back(entry(
        "action_list",
        "List actions",
        "Action Wizard: the built-in actions (name, description, steps) and every step an action can use (id, label, whether it takes a text argument).",
        make_object_schema(Json::object(), {}),
        "actions.wizard",
        ToolFlags::ReadOnly));
  // The caller gives either action or steps; the schema requires neither, so the rule stands in
  // the text. Steps run in the order of the array, as objects because arg is optional: {step}
  // alone is enough for a step without a text argument. Results keep the input's file name, so two
  // inputs called a.pdf from different folders ask for the same output name. An error is reported
  // per file, beside the logs of the others.
  list.push_back(entry(
        "action_run",
        "Run an action",
        "Action Wizard: run a built-in action (action: its name) or a list of steps ([{step, arg}], ids from action_list) on each PDF in paths, writing the results into folder under the same names. Returns each file's step log or error.",
        make_object_schema(Json{
        {"action", Json{{"type", "string"}}},
        {"steps", Json{
          {"type", "array"},
          {"items", Json{
              {"type", "object"},
              {"properties", Json{{"step", Json{{"type", "string"}}}, {"arg", Json{{"type", "string"}}}}},
              {"required", Json::array({"step"})}}}}},
        {"paths", Json{{"type", "array"}, {"items", Json{{"type", "string"}}}, {"minItems", 1}}},
        {"folder", Json{{"type", "string"}}}}, {"paths", "folder"}),
        "actions.wizard",
        ToolFlags::None));
  // The direction matters: other is the older side, so swapping the two turns insertions into
  // deletions. Rectangles here count from the bottom left, unlike the boxes of text_lines. On a
  // page 792 points high, an edge at y 700 is 92 points below the top. The limit caps the changes
  // listed, 500 by default. The visual comparison pairs pages by number, so an inserted page
  // shifts every later pair.
  list.push_back(entry(
        "doc_compare",
        "Compare files",
        "Compare the text of two open documents: other is the older version, doc the newer. Returns counts and each change (replaced, inserted, deleted) with the old and new text, pages (1-based) and rectangles (points, origin bottom-left).",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"other", Json{{"type", "integer"}, {"description", "The older document (from doc_open)."}}},
        {"limit", Json{
          {"type", "integer"},
          {"minimum", 1},
          {"description", "List at most this many changes (default 500)."}}},
        {"visual", Json{
          {"type", "boolean"},
          {"description", "Also compare how pages look (page n with page n): regions that differ visually."}}}}, {"doc", "other"}),
        "doc.compare",
        ToolFlags::ReadOnly));
  // Has no limit property, because the report lists every change where doc_compare stops at 500 by
  // default. The roles of doc and other are the same as there, newer and older. The output is a
  // separate PDF at path, and neither compared document is altered.
  list.push_back(entry(
        "doc_compare_report",
        "Compare report",
        "Write the compare summary report (a PDF listing every change) to path.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"other", Json{{"type", "integer"}}},
        {"path", Json{{"type", "string"}}}}, {"doc", "other", "path"}),
        "doc.compare",
        ToolFlags::None));
  // The comments go into doc, the newer document, and other is just read. Deleted text no longer
  // exists in doc, so there is nothing to highlight and a note marks the place instead. Each call
  // adds comments, so undo the earlier set before marking the same pair again.
  list.push_back(entry(
        "doc_compare_mark",
        "Mark differences as comments",
        "Add the differences from other (older) to doc (newer) as comments in doc: highlights over replaced (blue) and inserted (green) text, notes where text was deleted (red), authored Compare. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"other", Json{{"type", "integer"}}}}, {"doc", "other"}),
        "doc.compare",
        ToolFlags::None));
  // The add option defaults to true, so a call with just doc edits the document, and for that
  // reason the entry isn't marked ReadOnly. Pass add: false to see the proposals first. Since the
  // created fields form one undoable step, one edit_undo removes them together. The returned
  // rectangles count from the bottom left of the page.
  list.push_back(entry(
        "form_detect_fields",
        "Detect form fields",
        "Prepare a form ▸ automatic field detection: find the blanks a printed form asks to be filled (underscore runs, lines, empty boxes, small squares for check boxes) and name each field from its label. With add (default true) the fields are created as one undoable step; otherwise they are only proposed. Returns page (1-based), kind, name and rect (points, origin bottom-left).",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"pages", make_page_numbers_property_schema("to look at (default: all)")},
        {"add", Json{{"type", "boolean"}}}}, {"doc"}),
        "form.detect",
        ToolFlags::None));
  // The read half of form_set_actions. That tool replaces the whole set, so call this first and
  // send back the actions that should stay. The triggers are named in this text, in the text of
  // form_set_actions and in its enum, and the three lists must agree.
  list.push_back(entry(
        "form_actions",
        "Field actions",
        "Field Properties ▸ Actions: the field's action for each trigger (mouse_up, mouse_down, mouse_enter, mouse_exit, on_focus, on_blur).",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"field", Json{{"type", "string"}}}}, {"doc", "field"}),
        "form.prepare",
        ToolFlags::ReadOnly));
  // The array is the complete new state, not a patch. If a field has mouse_up and on_blur actions
  // and the call lists just mouse_up, the on_blur action is lost; an empty array clears them all.
  // The schema requires only trigger in an item, and the text adds that one of the other keys goes
  // with it. An empty reset list means all fields, so it is not the same as leaving reset out.
  list.push_back(entry(
        "form_set_actions",
        "Set field actions",
        "Field Properties ▸ Actions: replace the field's actions. Each item: trigger (mouse_up, mouse_down, mouse_enter, mouse_exit, on_focus, on_blur) and one of javascript (source), url, reset (field names; [] for all), menu (Print, NextPage, PrevPage, FirstPage, LastPage), page (1-based), show / hide (field names), submit (URL). Triggers not listed lose their action. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"field", Json{{"type", "string"}}},
        {"actions", Json{
          {"type", "array"},
          {"items", Json{
              {"type", "object"},
              {"properties", Json{
                  {"trigger", Json{
                      {"type", "string"},
                      {"enum", Json::array({"mouse_up", "mouse_down", "mouse_enter", "mouse_exit", "on_focus", "on_blur"})}}},
                  {"javascript", Json{{"type", "string"}}},
                  {"url", Json{{"type", "string"}}},
                  {"reset", Json{{"type", "array"}, {"items", Json{{"type", "string"}}}}},
                  {"menu", Json{{"type", "string"}}},
                  {"page", Json{{"type", "integer"}, {"minimum", 1}}},
                  {"show", Json{{"type", "array"}, {"items", Json{{"type", "string"}}}}},
                  {"hide", Json{{"type", "array"}, {"items", Json{{"type", "string"}}}}},
                  {"submit", Json{{"type", "string"}}}}},
              {"required", Json::array({"trigger"})}}}}}}, {"doc", "field", "actions"}),
        "form.prepare",
        ToolFlags::None));
  // One entry both reads and writes: without enabled it reports the setting, which is why nothing
  // is required and the entry isn't ReadOnly. It is a preference and not part of a document, so
  // there is no doc property. Switching it off silences the scripts set with form_set_script, but
  // formatting through the built-in AF calls goes on.
  list.push_back(entry(
        "js_enabled",
        "JavaScript on or off",
        "Preferences ▸ JavaScript ▸ Enable JavaScript: set it with `enabled`, or read it. With JavaScript off, field scripts other than the built-in AF calls don't run.",
        make_object_schema(Json{
        {"enabled", Json{{"type", "boolean"}}}}, {}),
        std::nullopt,
        ToolFlags::None));
  // The recognised words are laid invisibly over the page, so the look of a scan doesn't change. A
  // page scanned at 200 dpi is read at 200 even with the default of 300, since enlarging it adds
  // no detail. Setting skip_text_pages to false on a page that was already recognised would read
  // it again. Json::array keeps the one-item language list an array, which the enum keyword
  // requires. Call ocr_status first to learn whether the models are there.
  list.push_back(entry(
        "ocr_recognize",
        "Recognize text (OCR)",
        "Scan & OCR ▸ Recognize text: render pages, read the words in them and add them as invisible text over the page image, so scanned pages become searchable and selectable (a searchable image; the image is not changed). Pages that already have text are skipped unless skip_text_pages is false. Returns each page's recognised text, word count or why it was skipped. Needs the OCR models (ocr_status). Undoable as one step.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"pages", make_page_numbers_property_schema("to recognise (default: all)")},
        {"dpi", Json{
          {"type", "number"},
          {"minimum", 72},
          {"maximum", 600},
          {"description", "Resolution pages are read at (default 300; a scanned page is read at most at its own resolution)."}}},
        {"language", Json{
          {"type", "string"},
          {"enum", Json::array({"en"})},
          {"description", "Document language (default en)."}}},
        {"skip_text_pages", Json{
          {"type", "boolean"},
          {"description", "Leave pages that already contain text alone (default true)."}}}}, {"doc"}),
        "ocr.recognize",
        ToolFlags::None));
  // The batch form of ocr_recognize, working from file to file without open documents. It has no
  // pages or skip_text_pages property: whole files are read, and pages with text are left alone.
  // The dpi bounds and languages repeat those of ocr_recognize and should change together. Output
  // names equal input names, so give inputs with distinct file names.
  list.push_back(entry(
        "ocr_recognize_files",
        "Recognize text in multiple files",
        "Scan & OCR ▸ Recognize text ▸ In multiple files: read every page of each PDF in paths and write the searchable result into folder under the same name (pages that already have text are left alone). Returns, per file, the output path, word count and skipped pages, or the error.",
        make_object_schema(Json{
        {"paths", Json{{"type", "array"}, {"items", Json{{"type", "string"}}}, {"minItems", 1}}},
        {"folder", Json{{"type", "string"}}},
        {"dpi", Json{{"type", "number"}, {"minimum", 72}, {"maximum", 600}}},
        {"language", Json{{"type", "string"}, {"enum", Json::array({"en"})}}}}, {"paths", "folder"}),
        "ocr.recognize_batch",
        ToolFlags::None));
  // The check to make before ocr_recognize or ocr_recognize_files, which can't work without the
  // models. It takes no arguments, as the answer concerns the installation and not a document. The
  // languages returned correspond to the language enum in those two entries.
  list.push_back(entry(
        "ocr_status",
        "OCR status",
        "Whether text recognition is available (its models are installed: release packages include them; a source build fetches them with `./dev setup`; QUIRELET_MODELS overrides), where it looks for them, and the languages it reads.",
        make_object_schema(Json::object(), {}),
        "ocr.recognize",
        ToolFlags::ReadOnly));
  // Takes the images stored in the document, while doc_export_images renders whole pages. JPEG
  // data is copied as it stands, so there is no second loss of quality. With min_size 64, an image
  // of 200 by 50 pixels is skipped because its shorter side is 50, and one of 64 by 64 is kept. An
  // image used on several pages is written once. Check skipped in the result before taking the
  // export as complete.
  list.push_back(entry(
        "doc_export_all_images",
        "Export all images",
        "Write the images that pages use into a folder (`<name>_Page_<n>_Image_<k>.jpg|png`), each once: JPEG images unchanged, others as PNG with their soft mask as alpha. min_size skips images with fewer pixels on their shorter side. Images that can't be decoded yet (JPEG 2000, JBIG2, CCITT, separations) are listed under skipped. Includes unsaved edits.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"folder", Json{{"type", "string"}}},
        {"pages", make_page_numbers_property_schema("whose images to export (default: all)")},
        {"min_size", Json{
          {"type", "integer"},
          {"minimum", 0},
          {"description", "Skip images smaller than this many pixels on their shorter side (default 0)."}}}}, {"doc", "folder"}),
        "export.all_images",
        ToolFlags::None));
  // A form feed between pages lets a reader split the file back into pages. The text comes in
  // reading order, which can differ from the order in which the page draws it.
  list.push_back(entry(
        "doc_export_text",
        "Export text",
        "Write the reading-order text of pages to a .txt file (pages separated by form feeds).",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"path", Json{{"type", "string"}}},
        {"pages", make_page_numbers_property_schema("to export (default: all)")}}, {"doc", "path"}),
        "export.text",
        ToolFlags::None));
  // The anchor at depends on type: the same [x, y] is the top left of text, the centre of a mark,
  // and the middle of a signature's left edge. A signature image three times as wide as it is tall
  // fits at 96 by 32 points, and as initials at 72 by 24. The schema requires just the common
  // properties, so text, path, format and language apply by type: text needs text, a signature
  // needs text or path, not both. Minimum length 1 rules out empty text.
  list.push_back(entry(
        "fill_sign_add",
        "Fill & Sign: type text or place a mark",
        "Fill in a form that has no fields: type text (`text`, 10 pt), place a check, cross, dot or line, today's date (in Preferences ▸ Date format, see fill_sign_date_format, or `format`), or a signature or initials (either `text` drawn in a script font, or `path` to a local PNG/JPEG image up to 4 MiB and 4 megapixels, preserving transparency). `at` [x, y] is in points from the top-left of the page: text's top-left, mark's centre, signature's left edge centred vertically. Image signatures fit within 150 pt wide and 32 pt tall (24 pt for initials). Creates movable, undoable annotations.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"type", Json{
          {"type", "string"},
          {"enum", Json::array({"text", "check", "cross", "dot", "line", "date", "signature", "initials"})}}},
        {"at", make_point_property_schema()},
        {"text", Json{{"type", "string"}, {"minLength", 1}}},
        {"path", Json{
          {"type", "string"},
          {"description", "PNG or JPEG for signature/initials; pass either path or text."}}},
        {"format", Json{
          {"type", "string"},
          {"description", "For type date: this pattern instead of the date-format preference, e.g. \"dd.mm.yyyy\"."}}},
        {"language", Json{
          {"type", "string"},
          {"description", "For type date: month and weekday names in this language code (see fill_sign_date_format) instead of the preference."}}},
        {"author", Json{{"type", "string"}}}}, {"doc", "page", "type", "at"}),
        "sign.fill.text",
        ToolFlags::None));
  // Without arguments it reads the preference, so neither property is required. The doubled
  // backslash is C++ escaping: clients see a single one. The pattern dd.mm gives 05.03 for the
  // fifth of March and d/m gives 5/3. A literal h has to be written with a backslash before it,
  // being a time letter. A non-empty unwritable list warns that fill_sign_add will refuse the
  // date, for instance with month names outside Western European characters.
  list.push_back(entry(
        "fill_sign_date_format",
        "Date format for Fill & Sign",
        "Preferences ▸ Date format: the pattern Fill & Sign dates use (default m/d/yyyy). Set it with `format` (a pattern of date codes yyyy yy mmmm mmm mm m dddd ddd dd d, other runs of y, m or d are refused; H h M s t are time letters and need \\ before them; \\ shows the next character as is), or read it. `language` sets the language of month and weekday names (a code from `languages`, or `auto` to follow the app's interface language; English headless). Returns the format, the language, today in them, `unwritable` (characters of today's date that Fill & Sign can't write into a PDF yet, Western European only; fill_sign_add refuses such a date), the ready-made presets and the languages.",
        make_object_schema(Json{
        {"format", Json{{"type", "string"}, {"minLength", 1}, {"maxLength", 64}}},
        {"language", Json{{"type", "string"}}}}, {}),
        std::nullopt,
        ToolFlags::None));
  // The from value decides which other properties matter: pages, width and height for blank, paths
  // and dpi for images, text or path for text. That is why from alone is required. A scan of 2550
  // by 3300 pixels at 300 dpi becomes a page of 612 by 792 points; with dpi 72 it becomes 2550 by
  // 3300 points. The pixels stay the same in both cases. The document has no file until doc_save
  // gets a path.
  list.push_back(entry(
        "doc_create",
        "Create a PDF",
        "Create a new, unsaved document and return it like doc_open: `blank` (pages, width, height in points; default 1 US Letter page), `images` (paths of PNG, JPEG, TIFF (every page), GIF or BMP files, one page each at the image's resolution) or `text` (a .txt path, or `text` directly). Save it with doc_save and a path.",
        make_object_schema(Json{
        {"from", Json{{"type", "string"}, {"enum", Json::array({"blank", "images", "text"})}}},
        {"paths", Json{{"type", "array"}, {"items", Json{{"type", "string"}}}, {"minItems", 1}}},
        {"dpi", Json{
          {"type", "number"},
          {"minimum", 1},
          {"maximum", 1200},
          {"description", "For images: override the embedded resolution without resampling. 72 gives one point per pixel; omit to use each image's resolution (72 when absent)."}}},
        {"text", Json{{"type", "string"}}},
        {"path", Json{{"type", "string"}}},
        {"pages", Json{{"type", "integer"}, {"minimum", 1}, {"maximum", 10000}}},
        {"width", Json{{"type", "number"}, {"minimum", 3}}},
        {"height", Json{{"type", "number"}, {"minimum", 3}}},
        {"name", Json{
          {"type", "string"},
          {"description", "Name for the new document (default derived from the source)."}}}}, {"from"}),
        std::nullopt,
        ToolFlags::None));
  // Fixed choices, so there are no tuning properties; doc_optimize is the adjustable counterpart.
  // An image drawn at 300 ppi lies above 225 and is halved to 150, so 1200 by 900 pixels become
  // 600 by 450. One at 200 ppi isn't downsampled, although it is finer than the 150 target, as the
  // gap avoids resampling for little gain.
  list.push_back(entry(
        "doc_reduce",
        "Reduce file size",
        "Write a smaller copy of the document to `path` with the Reduce File Size choices: images above 225 ppi downsampled to 150 ppi and JPEG-compressed (medium quality), thumbnails dropped, identical fonts and images merged, unused objects dropped, compressed object streams. The open document is unchanged.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"path", Json{{"type", "string"}}}}, {"doc", "path"}),
        "optimize.reduce",
        ToolFlags::None));
  // With just doc the call is a plain read, and with more it changes the given settings, so no
  // default may be filled in for a missing one. The empty schema of magnification accepts any JSON
  // value, because it may be a name such as fit_width or a percentage. The navigation value page
  // means no side panel but the page alone, while the page property is the number of the page to
  // open at.
  list.push_back(entry(
        "doc_initial_view",
        "Initial view",
        "Read or change how the document opens (Document Properties ▸ Initial View) and its reading options: navigation (page, bookmarks, pages, attachments, layers), layout (default, single, continuous, two_up, two_up_continuous, two_up_cover, two_up_continuous_cover), magnification (default, actual, fit_page, fit_width, fit_height, fit_visible, or a percentage), page, window options (fit_window, center_window, full_screen, display_title), interface options (hide_menubar, hide_toolbar, hide_window_ui), language and binding (left, right). Only the given ones change; returns the result. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"navigation", Json{
          {"type", "string"},
          {"enum", Json::array({"page", "bookmarks", "pages", "attachments", "layers"})}}},
        {"layout", Json{
          {"type", "string"},
          {"enum", Json::array({"default", "single", "continuous", "two_up", "two_up_continuous", "two_up_cover", "two_up_continuous_cover"})}}},
        {"magnification", Json::object()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"fit_window", Json{{"type", "boolean"}}},
        {"center_window", Json{{"type", "boolean"}}},
        {"full_screen", Json{{"type", "boolean"}}},
        {"display_title", Json{{"type", "boolean"}}},
        {"hide_menubar", Json{{"type", "boolean"}}},
        {"hide_toolbar", Json{{"type", "boolean"}}},
        {"hide_window_ui", Json{{"type", "boolean"}}},
        {"language", Json{{"type", "string"}}},
        {"binding", Json{{"type", "string"}, {"enum", Json::array({"left", "right"})}}}}, {"doc"}),
        std::nullopt,
        ToolFlags::None));
  // Helps to choose settings for doc_optimize, with which it shares the optimize.advanced id: a
  // file that is mostly fonts gains little from downsampling images. It measures the document and
  // changes nothing.
  list.push_back(entry(
        "doc_audit_space",
        "Audit space usage",
        "How many bytes each kind of content takes and its share of the file (PDF Optimizer ▸ Audit space usage): images, content streams, fonts, forms, comments, structure, bookmarks, … and document overhead.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()}}, {"doc"}),
        "optimize.advanced",
        ToolFlags::ReadOnly));
  // The line numbers are valid for one page and for its current text. An edit can change how the
  // page splits into lines, so list them again before the next text_edit. Boxes count from the top
  // left, whereas dy in text_edit counts upwards.
  list.push_back(entry(
        "text_lines",
        "List text lines",
        "The lines of existing text on a page (Edit a PDF ▸ Edit text): number, text, box (top-left-origin points), font and size. Use the number with text_edit.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}}}, {"doc", "page"}),
        "edit.edit_text",
        ToolFlags::ReadOnly));
  // Forms and raster images share one count in drawing order. If a page draws a form and then two
  // pictures, the pictures are numbers 2 and 3, not 1 and 2. Deleting the form with image_edit
  // makes them 1 and 2, so call this again after an edit. The kind tells which numbers image_save
  // and the replace action accept.
  list.push_back(entry(
        "page_images",
        "List page images",
        "The raster images and grouped Form artwork a page draws (Edit a PDF): number, box (top-left-origin points), kind (image/form), pixel size ([0,0] for forms) and resource name. Forms include nested graphics and are edited as a whole. Numbers count forms and images together in drawing order, so a page with forms numbers its images differently than before forms were listed: always take numbers from a fresh page_images call.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}}}, {"doc", "page"}),
        "edit.edit_text",
        ToolFlags::ReadOnly));
  // The action decides what else is needed: rect for move, path for replace, and quarters,
  // optional, for rotate. The schema can't tell these apart, since it requires just action and the
  // image's position. A rotation by 3 quarters is 270 degrees clockwise. There is no resize
  // action: a move whose rect has another size resizes the image. The rect needs exactly four
  // numbers.
  list.push_back(entry(
        "image_edit",
        "Edit an image",
        "Change one of a page's images (number from page_images): action move (rect: new box in top-left-origin points), rotate (quarters clockwise, default 1), flip_horizontal, flip_vertical, replace (path: an image file, drawn in the same place) or delete. Undoable. Form artwork supports move/resize/rotate/flip/delete as a group; replace and image_save only support raster images.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"image", Json{{"type", "integer"}, {"minimum", 1}}},
        {"action", Json{
          {"type", "string"},
          {"enum", Json::array({"move", "rotate", "flip_horizontal", "flip_vertical", "replace", "delete"})}}},
        {"rect", Json{
          {"type", "array"},
          {"items", Json{{"type", "number"}}},
          {"minItems", 4},
          {"maxItems", 4}}},
        {"quarters", Json{{"type", "integer"}}},
        {"path", Json{{"type", "string"}}}}, {"doc", "page", "image", "action"}),
        "edit.edit_text",
        ToolFlags::None));
  // Takes raster images from the numbers of page_images and refuses forms, which hold drawing
  // instructions and have no pixels to save. Because a missing extension is added and depends on
  // the image, the file written may not have exactly the name given in path. It leaves the
  // document alone, but may replace a file at path, hence Destructive.
  list.push_back(entry(
        "image_save",
        "Save image as",
        "Write one of a page's raster images (number from page_images; forms are refused) to path: JPEG images unchanged, others as PNG (the extension is added when missing).",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"image", Json{{"type", "integer"}, {"minimum", 1}}},
        {"path", Json{{"type", "string"}}}}, {"doc", "page", "image", "path"}),
        "edit.edit_text",
        ToolFlags::Destructive));
  list.push_back(entry(
        "text_paragraphs",
        "List paragraphs",
        "The paragraphs on a page (lines grouped by font, size, alignment and spacing): number, text, its line numbers, box (top-left-origin points), font and size. Use the number with text_edit's paragraph.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}}}, {"doc", "page"}),
        "edit.edit_text",
        ToolFlags::ReadOnly));
  // A call gives paragraph or line; the schema requires neither, so the text carries the rule.
  // With line_spacing 1.2 and size 12, baselines are 14.4 points apart. Since dy counts upwards
  // while boxes count from the top, dy 20 moves a box whose top is at 100 to 80. The
  // exclusiveMinimum keeps size above zero. Text may be left out when just formatting or position
  // changes. Read the font in the result, as a fallback may replace the original when it lacks a
  // character.
  list.push_back(entry(
        "text_edit",
        "Edit text",
        "Replace the text of one paragraph (paragraph, from text_paragraphs: rewrapped to the paragraph's width with its line spacing) or one line (line, from text_lines) in place, keeping position, size and colour. For a paragraph, also change its formatting: font (helvetica, times, courier) with bold/italic, size (points), color (#rrggbb), align (left, center, right, justify), underline, line_spacing (× size), char_spacing (points) and scale (horizontal, percent), or move it (dx, dy in points; up is +dy) and rewrap it to a new width (points); text may then be omitted. Its own font is reused when it can show every character and no font/weight change is requested; otherwise it uses a standard font matching the source style or, for Japanese and other text no standard font can show (Cyrillic, Greek), real Mincho/Gothic fallback outlines matching the requested/source family and available weight, from a face that has every character (the result shows the font used). Missing Japanese weights use Regular, not synthetic bold; the small web build has only Gothic Regular. Paragraph bold may be set without font to keep the source family. Text that no available font can show is refused. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"line", Json{{"type", "integer"}, {"minimum", 1}}},
        {"paragraph", Json{{"type", "integer"}, {"minimum", 1}}},
        {"text", Json{{"type", "string"}}},
        {"font", Json{{"type", "string"}, {"enum", Json::array({"helvetica", "times", "courier"})}}},
        {"bold", Json{{"type", "boolean"}}},
        {"italic", Json{{"type", "boolean"}}},
        {"size", Json{{"type", "number"}, {"exclusiveMinimum", 0}}},
        {"color", Json{{"type", "string"}, {"description", "#rrggbb"}}},
        {"align", Json{{"type", "string"}, {"enum", Json::array({"left", "center", "right", "justify"})}}},
        {"underline", Json{{"type", "boolean"}}},
        {"line_spacing", Json{{"type", "number"}, {"description", "Multiple of the font size (1.2 is ordinary)."}}},
        {"dx", Json{
          {"type", "number"},
          {"description", "Paragraph only: move right by this many points (negative: left)."}}},
        {"dy", Json{
          {"type", "number"},
          {"description", "Paragraph only: move up by this many points (negative: down)."}}},
        {"width", Json{
          {"type", "number"},
          {"description", "Paragraph only: rewrap to this width in points (dragging the box's edge)."}}},
        {"char_spacing", Json{{"type", "number"}, {"description", "Points."}}},
        {"scale", Json{{"type", "number"}, {"description", "Horizontal scale in percent."}}}}, {"doc", "page"}),
        "edit.edit_text",
        ToolFlags::None));
  // A PDF incremental update appends to the file and leaves earlier bytes in place, so a revision
  // is the file from its start up to the end reported here. A signature is listed with the
  // revision it covers, which shows what was added after signing. The numbers are those that
  // doc_open_revision takes.
  list.push_back(entry(
        "doc_revisions",
        "List revisions",
        "List the document's saved revisions (oldest first): each incremental update is one. Returns revision number, where it ends in the file and its size, and which signatures sign exactly that revision.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()}}, {"doc"}),
        std::nullopt,
        ToolFlags::None));
  // Numbers run from the oldest, so 1 is the earliest state and the highest number the latest
  // save. The old state opens beside the current document and doesn't replace it, so the two can
  // be passed to doc_compare, with the revision as other. Being unsaved, it needs a path when it
  // is to be kept.
  list.push_back(entry(
        "doc_open_revision",
        "Open a revision",
        "Open saved revision `revision` (1 = the oldest) of a document as a new, unsaved document, to see the file as it was then.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"revision", Json{{"type", "integer"}, {"minimum", 1}}}}, {"doc", "revision"}),
        std::nullopt,
        ToolFlags::None));
  // The color and gray objects have no inner schema; their keys and defaults are given in the
  // text, so a change there must be made in the text too. Resolution depends on the drawn size: an
  // image 600 pixels wide drawn 2 inches wide counts as 300 ppi, is above 225 and goes down to 300
  // pixels. A recompressed image that turns out no smaller is dropped in favour of the original.
  // Signed documents are refused because rewriting the file would break the signatures.
  list.push_back(entry(
        "doc_optimize",
        "Optimize PDF",
        "Write an optimized copy to `path` with these PDF Optimizer settings: color / gray: { downsample, ppi, above_ppi, compression: jpeg|zip|retain, quality 1–100 } (defaults: downsample to 150 ppi above 225, JPEG 60). Images are measured where pages draw them and replaced only when smaller. discard_*: thumbnails (default true), alternate_images (true), tags, print_settings; flate_unencoded (true); remove_invalid_links and remove_unreferenced_dests (true). discard: Remove Hidden Information categories (metadata, attachments, comments, form-fields, hidden-text, hidden-layers, bookmarks, links-actions-scripts, private-data). Signed documents are refused. The open document is unchanged.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"path", Json{{"type", "string"}}},
        {"color", Json{{"type", "object"}}},
        {"gray", Json{{"type", "object"}}},
        {"discard_thumbnails", Json{{"type", "boolean"}}},
        {"discard_alternate_images", Json{{"type", "boolean"}}},
        {"discard_tags", Json{{"type", "boolean"}}},
        {"discard_print_settings", Json{{"type", "boolean"}}},
        {"flate_unencoded", Json{{"type", "boolean"}}},
        {"remove_invalid_links", Json{{"type", "boolean"}}},
        {"remove_unreferenced_dests", Json{{"type", "boolean"}}},
        {"discard", Json{{"type", "array"}, {"items", Json{{"type", "string"}}}}}}, {"doc", "path"}),
        "optimize.advanced",
        ToolFlags::None));
  // Both options default to true, so a call with just doc flattens comments and fields alike; pass
  // fields: false to keep a form fillable. Once flattened, comments and fields are ordinary page
  // content. Undo brings them back until the document is saved, and after that they can't be
  // recovered from it, hence Destructive.
  list.push_back(entry(
        "doc_flatten",
        "Flatten",
        "Merge comment and/or form field appearances into the page content, so they print and display everywhere but can no longer be edited. Undoable until saved.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"comments", Json{{"type", "boolean"}, {"description", "Default true."}}},
        {"fields", Json{{"type", "boolean"}, {"description", "Default true."}}}}, {"doc"}),
        std::nullopt,
        ToolFlags::Destructive));
  // Works on one document's history, so edits in another document aren't touched. What counts as
  // one edit is set by the tool that made it: a js_run that changes several fields or an
  // ocr_recognize over many pages is one step.
  list.push_back(entry(
        "edit_undo",
        "Undo",
        "Undo the last edit of a document.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()}}, {"doc"}),
        "edit.undo",
        ToolFlags::None));
  // Reapplies what edit_undo took back, so it has an effect just after an undo. To try an edit and
  // compare, call the two in turn.
  list.push_back(entry(
        "edit_redo",
        "Redo",
        "Redo the last undone edit of a document.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()}}, {"doc"}),
        "edit.redo",
        ToolFlags::None));
  // The doc property is optional because commands exist without a document, but whether one is
  // enabled may depend on the document. The result names the tool behind a command, and that
  // tool's schema tells what to put in the params of command_run. Nothing is required, so an empty
  // call lists the commands unfiltered.
  list.push_back(entry(
        "command_list",
        "List commands",
        "Every registered Vellumor command with its menu, shortcut, whether it is enabled now, and the tool that automates it.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"filter", Json{{"type", "string"}}},
        {"enabled_only", Json{{"type", "boolean"}}}}, {}),
        std::nullopt,
        ToolFlags::ReadOnly));
  // The id is the command's, not the tool's, and params is an open object because its content
  // depends on the tool behind the command. A misspelt parameter doesn't stop the call: it is
  // ignored and the default applies, so look at the warnings. The Destructive flag suits the worst
  // case, since an id may lead to a tool that removes or overwrites.
  list.push_back(entry(
        "command_run",
        "Run a command",
        "Run a registry command through its headless tool. Pass that tool's arguments in params (see command_list). Unknown params are ignored with warnings; path confinement still applies.",
        make_object_schema(Json{
        {"id", Json{{"type", "string"}}},
        {"params", Json{{"type", "object"}}}}, {"id"}),
        std::nullopt,
        ToolFlags::Destructive));
  // A step has the form of a command_run call. With additionalProperties false, a step key such as
  // param instead of params doesn't fit the schema, whereas unknown names inside params are still
  // allowed by it. If the third of five steps fails with the default stop_on_error, two are
  // completed, one failed, and the last two don't run. With false, the later steps run too, so
  // they shouldn't rely on earlier ones.
  list.push_back(entry(
        "command_batch",
        "Run several commands",
        "Run steps in order (at most 1000). Returns completed/failed counts and per-step ok/result/error; stop_on_error defaults to true.",
        make_object_schema(Json{
        {"steps", Json{
          {"type", "array"},
          {"items", Json{
              {"type", "object"},
              {"properties", Json{{"id", Json{{"type", "string"}}}, {"params", Json{{"type", "object"}}}}},
              {"required", Json::array({"id"})},
              {"additionalProperties", false}}}}},
        {"stop_on_error", Json{{"type", "boolean"}}}}, {"steps"}),
        std::nullopt,
        ToolFlags::Destructive));
  // The presence of doc selects the shape of the result: information on one document, or a
  // documents array. With nothing open the array is empty and the call isn't an error, so a client
  // can start here to find out what it has to work with.
  list.push_back(entry(
        "doc_inspect",
        "Inspect open documents",
        "With doc, return doc_info; otherwise return information for every open document (empty documents array when none are open).",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()}}, {}),
        std::nullopt,
        ToolFlags::ReadOnly));
  // The max_side bounds the longer side and the other follows the page's proportions. A US Letter
  // page at the default of 1024 comes out at about 791 by 1024 pixels. Leaving out doc works with
  // exactly one open document; with none or several the choice would be unclear, so pass it. It
  // suits a look at the result between edits, since it shows the document without saving it.
  list.push_back(entry(
        "render_preview",
        "Render a preview",
        "Render a PNG bounded by max_side (default 1024), without changing or saving the document. Page defaults to 1; doc may be omitted when exactly one document is open.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"max_side", Json{{"type", "integer"}, {"minimum", 1}, {"maximum", 4096}}}}, {}),
        std::nullopt,
        ToolFlags::ReadOnly));
}
// clang-format on

}  // namespace quirelet::automation
