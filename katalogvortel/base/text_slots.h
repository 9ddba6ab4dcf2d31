#pragma once
// The names of the text table's slots: TLUM[text::PartCardButton] reads slot 100. Names,
// numbers and the texts of both languages stand together in tlum_texts.inc.

namespace text {

enum Slot : int {
#define KV_TEXT(name, slot, english, polish) name = slot,
#include "base/tlum_texts.inc"
#undef KV_TEXT
};

} // namespace text
