#pragma once
// The sample price list, written beside the sample installation: the kind of file a manufacturer
// sends between catalogue packages, to be loaded in the update window's price-list group.
//
// A header line, then one line "code;price" per priced part of the catalogue in code order, with new
// prices written with "," as the decimal separator, and the lines that show how an import reads a
// file: a code in lower case ("s/r", the service-replacement parts), a code that matches no part, a
// price with a blank before it, a price that is no number ("n/a"), and a closing note without ";".
// Lines end with CR LF.
#include "catalogue.h"

#include <string>

namespace demo {

// A code that no part of `cat` has.
std::string unknownPartCode(const Catalogue& cat);

// The file's content for the catalogue.
std::string samplePriceList(const Catalogue& cat);

// Writes it to `file`, creating its folder when missing. Throws std::runtime_error when it cannot.
void writeSamplePriceList(const Catalogue& cat, const std::string& file);

} // namespace demo
