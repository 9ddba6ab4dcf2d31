/*
 * Upper-cases or compares text by ASCII case only, byte by byte.
 */
#include "ascii.h"

#include <algorithm>

namespace ascii {

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = toUpper(c);
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The size check must come first: std::equal with three iterators reads past b's end when b is
    // shorter.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return toUpper(x) == toUpper(y); });
}

} // namespace ascii
