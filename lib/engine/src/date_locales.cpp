// The built-in date languages.
#include <algorithm>

#include "quirelet/base/utf.hpp"
#include "quirelet/engine/date_patterns.hpp"
#include "unicode_text.hpp"

namespace quirelet::engine {
namespace {

using Twelve = std::array<std::string_view, 12>;

// Month names for Japanese, long and short, and the short names of both Chinese entries. The digit
// belongs to the name, so a pattern needs no 月 of its own after mmm: March gives "3月".
constexpr Twelve kNumberedMonths = {"1月", "2月", "3月", "4月",  "5月",  "6月",
                                    "7月", "8月", "9月", "10月", "11月", "12月"};
// Full month names shared by the Simplified and the Traditional Chinese entry, because these
// characters are the same in both scripts. Their short weekdays do differ (周 and 週), so those are
// written out in each entry.
constexpr Twelve kChineseMonths = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                   "七月", "八月", "九月", "十月", "十一月", "十二月"};

// Each entry gives the code, the language's own name, then full months, short months, full
// weekdays, short weekdays and the optional genitive months. Months run from January and are read
// at month - 1; weekdays must start on Sunday, because weekday_of returns 0 for it. English has to
// stay first: format_today falls back on entry 0. Dots such as the one in "Jan." are part of the
// name and are written with it. The array size must equal the number of entries, since a larger
// one would compile and leave blank locales at the end.
const std::array<DateLocale, 14> kLocales = {{
    {"en",
     "English",
     {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
      "December"},
     {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
     {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
     {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
     std::nullopt},
    {"ja",
     "日本語",
     kNumberedMonths,
     kNumberedMonths,
     {"日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"},
     {"日", "月", "火", "水", "木", "金", "土"},
     std::nullopt},
    {"zh-hans",
     "简体中文",
     kChineseMonths,
     kNumberedMonths,
     {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"},
     {"周日", "周一", "周二", "周三", "周四", "周五", "周六"},
     std::nullopt},
    {"zh-hant",
     "繁體中文",
     kChineseMonths,
     kNumberedMonths,
     {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"},
     {"週日", "週一", "週二", "週三", "週四", "週五", "週六"},
     std::nullopt},
    {"cs",
     "Čeština",
     {"leden", "únor", "březen", "duben", "květen", "červen", "červenec", "srpen", "září", "říjen", "listopad",
      "prosinec"},
     {"led", "úno", "bře", "dub", "kvě", "čvn", "čvc", "srp", "zář", "říj", "lis", "pro"},
     {"neděle", "pondělí", "úterý", "středa", "čtvrtek", "pátek", "sobota"},
     {"ne", "po", "út", "st", "čt", "pá", "so"},
     Twelve{"ledna", "února", "března", "dubna", "května", "června", "července", "srpna", "září", "října", "listopadu",
            "prosince"}},
    {"pt-br",
     "Português (Brasil)",
     {"janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho", "agosto", "setembro", "outubro", "novembro",
      "dezembro"},
     {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"},
     {"domingo", "segunda-feira", "terça-feira", "quarta-feira", "quinta-feira", "sexta-feira", "sábado"},
     {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"},
     std::nullopt},
    {"de",
     "Deutsch",
     {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November",
      "Dezember"},
     {"Jan.", "Feb.", "März", "Apr.", "Mai", "Juni", "Juli", "Aug.", "Sept.", "Okt.", "Nov.", "Dez."},
     {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"},
     {"So.", "Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa."},
     std::nullopt},
    {"es",
     "Español",
     {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre", "noviembre",
      "diciembre"},
     {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sept", "oct", "nov", "dic"},
     {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"},
     {"dom", "lun", "mar", "mié", "jue", "vie", "sáb"},
     std::nullopt},
    {"fr",
     "Français",
     {"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre", "octobre", "novembre",
      "décembre"},
     {"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc."},
     {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"},
     {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."},
     std::nullopt},
    {"ru",
     "Русский",
     {"январь", "февраль", "март", "апрель", "май", "июнь", "июль", "август", "сентябрь", "октябрь", "ноябрь",
      "декабрь"},
     {"янв.", "февр.", "март", "апр.", "май", "июнь", "июль", "авг.", "сент.", "окт.", "нояб.", "дек."},
     {"воскресенье", "понедельник", "вторник", "среда", "четверг", "пятница", "суббота"},
     {"вс", "пн", "вт", "ср", "чт", "пт", "сб"},
     Twelve{"января", "февраля", "марта", "апреля", "мая", "июня", "июля", "августа", "сентября", "октября", "ноября",
            "декабря"}},
    {"bg",
     "Български",
     {"януари", "февруари", "март", "април", "май", "юни", "юли", "август", "септември", "октомври", "ноември",
      "декември"},
     {"яну", "фев", "март", "апр", "май", "юни", "юли", "авг", "сеп", "окт", "ное", "дек"},
     {"неделя", "понеделник", "вторник", "сряда", "четвъртък", "петък", "събота"},
     {"нд", "пн", "вт", "ср", "чт", "пт", "сб"},
     std::nullopt},
    {"te",
     "తెలుగు",
     {"జనవరి", "ఫిబ్రవరి", "మార్చి", "ఏప్రిల్", "మే", "జూన్", "జులై", "ఆగస్టు", "సెప్టెంబర్", "అక్టోబర్", "నవంబర్", "డిసెంబర్"},
     {"జన", "ఫిబ్ర", "మార్చి", "ఏప్రి", "మే", "జూన్", "జులై", "ఆగ", "సెప్టెం", "అక్టో", "నవం", "డిసెం"},
     {"ఆదివారం", "సోమవారం", "మంగళవారం", "బుధవారం", "గురువారం", "శుక్రవారం", "శనివారం"},
     {"ఆది", "సోమ", "మంగళ", "బుధ", "గురు", "శుక్ర", "శని"},
     std::nullopt},
    {"hu",
     "Magyar",
     {"január", "február", "március", "április", "május", "június", "július", "augusztus", "szeptember", "október",
      "november", "december"},
     {"jan.", "febr.", "márc.", "ápr.", "máj.", "jún.", "júl.", "aug.", "szept.", "okt.", "nov.", "dec."},
     {"vasárnap", "hétfő", "kedd", "szerda", "csütörtök", "péntek", "szombat"},
     {"V", "H", "K", "Sze", "Cs", "P", "Szo"},
     std::nullopt},
    {"uk",
     "Українська",
     {"січень", "лютий", "березень", "квітень", "травень", "червень", "липень", "серпень", "вересень", "жовтень",
      "листопад", "грудень"},
     {"січ.", "лют.", "бер.", "квіт.", "трав.", "черв.", "лип.", "серп.", "вер.", "жовт.", "лист.", "груд."},
     {"неділя", "понеділок", "вівторок", "середа", "четвер", "пʼятниця", "субота"},
     {"нд", "пн", "вт", "ср", "чт", "пт", "сб"},
     Twelve{"січня", "лютого", "березня", "квітня", "травня", "червня", "липня", "серпня", "вересня", "жовтня",
            "листопада", "грудня"}},
}};

// Folds only A to Z and passes other bytes through, so the result doesn't depend on the C locale,
// and bytes of a multi-byte UTF-8 character stay as they are.
char ascii_lower(char c) {
  // The arithmetic is done in int, hence the cast back: 'P' is 80, and 80 - 65 + 97 = 112, which
  // is 'p'.
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// Hands out the one table by reference, without a copy. The order matters to callers: entry 0 is
// the fallback language, and check_date_locale lists the codes in this order in its error message.
const std::array<DateLocale, 14>& date_locales() {
  return kLocales;
}

// Finds a locale by its code, ignoring blanks around it and the case of ASCII letters, so "
// ZH-Hant " finds "zh-hant". There is no step from a regional code to its base language: "en-US"
// finds nothing, although "en" is listed.
const DateLocale* find_date_locale(std::string_view code) {
  // A view into the caller's text, used only during this call; what is returned points into the
  // table instead.
  const std::string_view wanted = base::trim_unicode_white_space(code);
  // The codes in the table are distinct, so at most one entry can match and the order of the
  // search doesn't affect the result.
  for (const DateLocale& locale : kLocales) {
    // The whole code has to match, not just its start: "pt" doesn't find "pt-br", and "zh" doesn't
    // settle on either Chinese entry.
    if (locale.code.size() == wanted.size() &&
        std::ranges::equal(locale.code, wanted, [](char a, char b) { return ascii_lower(a) == ascii_lower(b); })) {
      // The table lives as long as the program, so the pointer stays valid and the caller must not
      // free it.
      return &locale;
    }
  }
  // Null covers an unknown code and a blank one alike. check_date_locale reports it as an error,
  // while format_today quietly uses the first locale.
  return nullptr;
}

}  // namespace quirelet::engine
