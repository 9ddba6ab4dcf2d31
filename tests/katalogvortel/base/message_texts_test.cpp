// The catalogue's named texts in both languages, whichever language the build speaks: the English
// wording that the log and the messages have always had, and a Polish version of each.
#include "base/message_texts.h"
#include "base/parametry.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Sets the language for one check and restores the build's afterwards.
class Language {
public:
    // Saves the global JEZYK and sets it. The destructor restores it even when a check in the
    // scope fails, so the next case and test see the build's language.
    explicit Language(int jezyk) : saved_(JEZYK) { JEZYK = jezyk; }
    ~Language() { JEZYK = saved_; }

private:
    int saved_;
};

// name becomes the parameter's test name. text is a callable so that the texts are built inside
// the test under the language just set, not at instantiation under the build's language.
struct TextCase {
    const char* name;
    std::function<QString()> text;
    const char* english;
    const char* polish;
};

class BothLanguages : public ::testing::TestWithParam<TextCase> {};

TEST_P(BothLanguages, EachLanguageHasItsOwnText) {
    const TextCase& c = GetParam();
    {
        // The braces end the English scope before the Polish one begins, so the two Language
        // guards never overlap.
        Language english(1);
        EXPECT_EQ(c.text().toStdString(), c.english);
    }
    {
        Language polish(0);
        EXPECT_EQ(c.text().toStdString(), c.polish);
    }
}

// Builds the exception the SystemFailures case formats from a message and an origin, with the
// middle field always true.
CaughtException caught(CaughtException::Origin origin, const char* message) {
    return CaughtException{message, true, origin};
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BothLanguages,
    ::testing::Values(
        // The merge's log keeps its columns: the labels are filled with blanks up to the colon.
        TextCase{"MergeLines",
                 [] {
                     // Joining with '|' checks several texts in one comparison. The labels are
                     // padded so the colons line up: "  Add    :" in English and "  Dodane    :"
                     // in Polish.
                     return QStringList{texts::MergeTableLine(3, 12, "czesci"),
                                        texts::MergeAdded(2),
                                        texts::MergeUpdated(0),
                                        texts::MergeDeleted(1),
                                        texts::MergeCount(3),
                                        texts::MergeError("k1", "UNIQUE constraint failed")}
                         .join(u'|');
                 },
                 "3\\12 [czesci] Please wait ...|  Add    : 2|  Update : 0|  Delete : 1|  Count  : 3|  Error "
                 " : [k1] "
                 "UNIQUE constraint failed",
                 "3\\12 [czesci] Proszę czekać ...|  Dodane    : 2|  Zmienione : 0|  Usunięte  : 1|  Razem   "
                 "  : 3|"
                 "  Błąd      : [k1] UNIQUE constraint failed"},
        TextCase{"UpdateEnds",
                 [] {
                     // Each text wraps the one inside it after its own words, three levels deep
                     // here.
                     return texts::UpdateStopped("x") + u'|' +
                            texts::PackageNotLoaded(texts::PackageRefused(texts::EntryIsAbsolute("/etc/a")));
                 },
                 "Update stopped by an error: x|Update package not loaded: The package is refused: "
                 "\"/etc/a\" is an "
                 "absolute path.",
                 "Aktualizacja przerwana przez błąd: x|Pakiet aktualizacyjny nie został wczytany: Pakiet "
                 "odrzucony: "
                 "\"/etc/a\" jest ścieżką bezwzględną."},
        // The system's detail stays as the system wrote it, after the words of what failed.
        TextCase{"SystemFailures",
                 [] {
                     using O = CaughtException::Origin;
                     // In English the database and file-system details stand alone, while Polish
                     // puts the failing area first ("Błąd bazy danych: ..."). A
                     // default-constructed exception gives the unknown-exception text.
                     return texts::CaughtText(
                                caught(O::Database, "PomDataset: attempt to write a readonly database")) +
                            u'|' + texts::CaughtText(caught(O::FileSystem, "filesystem error: cannot copy")) +
                            u'|' + texts::CaughtText(caught(O::Program, "Wrong")) + u'|' +
                            texts::CaughtText({});
                 },
                 "PomDataset: attempt to write a readonly database|filesystem error: cannot "
                 "copy|Wrong|Unknown exception",
                 "Błąd bazy danych: PomDataset: attempt to write a readonly database|Błąd systemu plików: "
                 "filesystem "
                 "error: cannot copy|Wrong|Nieznany wyjątek"},
        TextCase{
            "PageCounts",
            [] {
                QStringList counts;
                // The numbers cover Polish plurals. 2–4 and 22 take "strony", 5, 21 and 25 take
                // "stron", and 12, 14 and 112 take "stron" as well, since teens never take
                // "strony"; 122 takes "strony" again.
                for (int n : {1, 2, 4, 5, 12, 14, 21, 22, 25, 112, 122})
                    counts << texts::PageCount(n);
                return counts.join(u'|');
            },
            "1 page|2 pages|4 pages|5 pages|12 pages|14 pages|21 pages|22 pages|25 pages|112 pages|122 pages",
            "1 strona|2 strony|4 strony|5 stron|12 stron|14 stron|21 stron|22 strony|25 stron|112 stron|122 "
            "strony"},
        TextCase{"Preview",
                 [] {
                     return QStringList{texts::PreviewTitle(), texts::PreviewPrint(), texts::PreviewClose(),
                                        texts::ZoomWholePage(), texts::ZoomPageWidth()}
                         .join(u'|');
                 },
                 "Preview|Print...|Close|Whole page|Page width",
                 "Podgląd wydruku|Drukuj...|Zamknij|Cała strona|Szerokość strony"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
