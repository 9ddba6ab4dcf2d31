/*
 * Holds the start-up state every window reads and the text table. InitParametry sets each global
 * once, points VFUNC at a function-local instance, and fills TLUM from the compiled-in rows in the
 * build's language.
 */
#include "base/parametry.h"

#include "progfolder.h"

VortelFunc* VFUNC = nullptr;
QString KATALOGPROGRAMU;
QString BAZA_KAT;
QString BAZA_FILE;
QString SP_VERSION;
QString GMAIL;
int JEZYK = 1;
TextTable TLUM;

bool VortelFunc::CODECOND(const QString& code) const {
    if (code == QLatin1String("N/A"))
        return false;
    if (code == QLatin1String("S/R"))
        return false;
    return true;
}

const QString& TextTable::operator[](int slot) const {
    // Slot 0 and numbers past 200 read as this shared empty text, and writes to them are ignored.
    static const QString empty;
    if (slot < 1 || slot > Slots)
        return empty;
    return slots_[static_cast<size_t>(slot)];
}

void TextTable::set(int slot, const QString& text) {
    if (slot < 1 || slot > Slots)
        return;
    slots_[static_cast<size_t>(slot)] = text.left(SlotLength);
}

void TextTable::clear() {
    for (auto& s : slots_)
        s.clear();
}

namespace {

struct TextRow {
    int slot;
    const char* english;
    const char* polish;
};

// The slots that the catalogue reads, in both languages (UTF-8).
const TextRow kTexts[] = {
#define KV_TEXT(name, slot, english, polish) {text::name, english, polish},
#include "base/tlum_texts.inc"
#undef KV_TEXT
};

} // namespace

void FillTextTable(TextTable& table, int jezyk) {
    table.clear();
    // Clearing first leaves every slot without a row empty.
    for (const TextRow& row : kTexts)
        table.set(row.slot, QString::fromUtf8(jezyk == 0 ? row.polish : row.english));
}

void InitParametry() {
    // VFUNC stays valid after InitParametry returns.
    static VortelFunc instance; // lives until the process ends
    VFUNC = &instance;
    KATALOGPROGRAMU = QString::fromStdString(progfolder::executableFolder());
    GMAIL.clear();
    // The database sits beside the executable, so DatabasePath gives that folder plus "baza11.db".
    BAZA_KAT = KATALOGPROGRAMU;
    BAZA_FILE = QStringLiteral("baza11.db");
    SP_VERSION = QStringLiteral("1.1");
    JEZYK = KV_JEZYK;
    FillTextTable(TLUM, JEZYK);
}

QString DatabasePath() {
    return BAZA_KAT + BAZA_FILE;
}
