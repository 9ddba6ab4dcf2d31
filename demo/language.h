#pragma once
// The language of the sample installation's fixed texts (report templates, start picture, contact
// data): the language the catalogue of the same build speaks, Polish when it is built with JEZYK 0.
#include <QString>

namespace demo {

// True when the sample is written in Polish.
constexpr bool Polish = KV_DEMO_JEZYK == 0;

// The text in the sample's language (UTF-8 literals).
constexpr const char* pick(const char* english, const char* polish) {
    return Polish ? polish : english;
}
inline QString inLanguage(const char* english, const char* polish) {
    return QString::fromUtf8(pick(english, polish));
}

} // namespace demo
