#pragma once
// State that every window of the catalogue shares: the program folder, where the database lives,
// the version, the language, the text table and the part-code test. Set once at start-up by
// InitParametry() before any window exists; read-only afterwards.
#include "base/text_slots.h"

#include <QString>

#include <array>

#ifndef KV_JEZYK
#define KV_JEZYK 1
#endif

class VortelFunc {
public:
    // False for the placeholder codes "N/A" and "S/R" (exact, case-sensitive); true otherwise.
    bool CODECOND(const QString& code) const;
};

// The text table: 200 slots numbered from 1, read by name (TLUM[text::PartCardButton]); a slot
// holds at most 60 characters; an empty or unknown slot reads as the empty text.
class TextTable {
public:
    static constexpr int Slots = 200;
    static constexpr int SlotLength = 60;

    const QString& operator[](int slot) const;
    void set(int slot, const QString& text); // cut to SlotLength characters
    void clear();

private:
    std::array<QString, Slots + 1> slots_{};
};

// Fills the slots that the system reads from the Polish column when `jezyk` is 0, otherwise from
// the English column. Slots 161 to 200 stay empty.
void FillTextTable(TextTable& table, int jezyk);

extern VortelFunc* VFUNC;
extern QString KATALOGPROGRAMU; // folder of the executable, ending with the separator
extern QString BAZA_KAT;        // folder of the database, of "zam.dat" and of graf/
extern QString BAZA_FILE;       // "baza11.db"
extern QString SP_VERSION;      // "1.1"
extern QString GMAIL;           // recipient of the order e-mail; empty
extern int JEZYK;               // 0 Polish, other English; fixed when the program is built
extern TextTable TLUM;

// Runs once at program start, before the first window is created.
void InitParametry();

// BAZA_KAT + BAZA_FILE, the database every window works on.
QString DatabasePath();
