#pragma once
// Letter case of plain ASCII letters: the one rule by which field names, operation names and
// similar identifiers compare. Bytes outside 'a'..'z' and 'A'..'Z' (UTF-8 letters among them) stay
// as they are, whatever the locale.
#include <string>
#include <string_view>

namespace ascii {

constexpr char toUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// `text` with its ASCII letters upper-cased.
std::string upper(std::string_view text);

// True when the two texts differ at most in the case of ASCII letters.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

} // namespace ascii
