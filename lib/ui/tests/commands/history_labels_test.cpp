// History labels and the undo menu's titles in a translated interface: a label the catalog knows
// is translated whole, a label naming a field, file or key keeps that name inside the translated
// words, anything else stays English; the undo and redo titles carry the label.
#include "commands/history_labels.hpp"

#include <gtest/gtest.h>

#include "quirelet/ui/text/language.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// Switches the thread's interface language for one test and back to English afterwards.
class InLanguage {
 public:
  explicit InLanguage(std::string_view code) {
    const ui::UiLanguage* language = ui::UiLanguage::find(code);
    EXPECT_NE(language, nullptr) << code;
    ui::set_current_language(language != nullptr ? *language : ui::english());
  }
  InLanguage(const InLanguage&) = delete;
  InLanguage& operator=(const InLanguage&) = delete;
  ~InLanguage() { ui::set_current_language(ui::english()); }
};

TEST(HistoryLabels, TranslatedWholeOrAroundTheDocumentsOwnWord) {
  const InLanguage german("de");
  struct Case {
    const char* label;
    const char* shown;
  };
  const Case cases[] = {
      {"Rotate page", "Seite drehen"},
      {"Fill in Customer.Name", "Customer.Name ausfüllen"},
      {"Insert pages from Fill in.pdf", "Seiten aus Fill in.pdf einfügen"},
      // A standard Info key is translated too; any other key leaves the label to be looked up
      // whole, and so do near misses of the standard ones.
      {"Change Title", "Titel ändern"},
      {"Change Keywords", "Stichwörter ändern"},
      {"Change Titles", "Change Titles"},
      {"change Title", "change Title"},
      {"Change MyKey", "Change MyKey"},
      // Nothing after the form's words: the template with an empty name.
      {"Fill in ", " ausfüllen"},
      // The words must begin the label.
      {"Refill in Name", "Refill in Name"},
      {"Run JavaScript", "JavaScript ausführen"},
      {"Paint the margins", "Paint the margins"},
      // Labels the engine builds around a noun of its own are translated whole, as any other.
      {"Add sticky note", "Haftnotiz hinzufügen"},
      {"Add inserted text", "eingefügten Text hinzufügen"},
      {"Update watermark", "Wasserzeichen aktualisieren"},
      {"Add header & footer", "Kopf- und Fußzeile hinzufügen"},
      {"Set status Accepted", "Status festlegen: Angenommen"},
      {"Measure distance", "Abstand messen"},
      {"Move pages", "Seiten verschieben"},
      {"Move page", "Seite verschieben"},
      // A label translated whole keeps its own words; a word no catalogue knows keeps the label.
      {"Add bookmark", "Lesezeichen hinzufügen"},
      {"Add gizmo", "Add gizmo"},
      {"Add ", "Add "},
  };
  for (const Case& c : cases) EXPECT_EQ(history_label(c.label), c.shown) << c.label;
}

TEST(HistoryLabels, ALabelWithoutItsOwnEntryStaysEnglishThoughItsWordsAreKnown) {
  // Czech knows the status "None" but not the label: the label is shown as it is, with no
  // English template around a Czech word.
  const InLanguage czech("cs");
  ASSERT_NE(ui::tr("None"), "None");
  EXPECT_EQ(history_label("Set status None"), "Set status None");
  EXPECT_EQ(history_label("Rotate page"), std::string(ui::tr("Rotate page")));
}

TEST(HistoryLabels, UndoAndRedoTitlesCarryTheTranslatedLabel) {
  struct Case {
    const char* language;
    const char* title;
    const char* shown;
  };
  const Case cases[] = {
      {"de", "Undo Fill in Name", "Rückgängig: Name ausfüllen"},
      {"de", "Redo Rotate page", "Wiederholen: Seite drehen"},
      {"de", "Undo Paint the margins", "Rückgängig: Paint the margins"},
      {"de", "Undo", "Rückgängig"},
      {"ja", "Undo Rotate page", "ページを回転を元に戻す"},
      {"cs", "Undo Rotate page", "Zpět: Otočit stránku"},
      // Without a template (pt-br has none) the translated verb stands before the label.
      {"pt-br", "Undo Rotate page", "Desfazer Girar página"},
      {"en", "Undo Fill in Name", "Undo Fill in Name"},
      {"en", "Undo ", "Undo "},
      // The verb and its space alone still take the template, with an empty label.
      {"de", "Undo ", "Rückgängig: "},
      {"de", "Undone", "Undone"},
  };
  for (const Case& c : cases) {
    const InLanguage language(c.language);
    EXPECT_EQ(translate_command_title(c.title), c.shown) << c.language << ": " << c.title;
  }
}

}  // namespace
}  // namespace quirelet::gui
