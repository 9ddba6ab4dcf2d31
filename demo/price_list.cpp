/*
 * Builds the sample price list from the catalogue and writes it to a file. samplePriceList keeps
 * the parts that have a price and a category of zero or more, sorts them by code, raises each
 * price by four percent and appends fixed lines. unknownPartCode supplies a code that no part
 * uses. writeSamplePriceList creates the parent folder when needed and writes the text unchanged.
 */
#include "price_list.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <vector>

namespace demo {

namespace {

// Cents as "12,34".
std::string commaPrice(int cents) {
    char buf[32];
    // Whole euros, then the cents padded to two digits: 1234 gives "12,34", 5 gives "0,05".
    std::snprintf(buf, sizeof buf, "%d,%02d", cents / 100, cents % 100);
    return buf;
}

} // namespace

std::string unknownPartCode(const Catalogue& cat) {
    std::set<std::string> codes;
    for (const Part& p : cat.parts)
        codes.insert(p.code);
    // Tries codes from the top down, so the first candidate is "9999.999"; below a million the
    // left field is zero-padded, e.g. 1234 gives "0001.234".
    for (int n = 9999999; n > 0; --n) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d.%03d", n / 1000, n % 1000);
        if (!codes.count(buf))
            return buf;
    }
    // Reached only when every code from "9999.999" down to "0000.001" is taken.
    throw std::invalid_argument("no free part code");
}

std::string samplePriceList(const Catalogue& cat) {
    std::vector<const Part*> priced;
    for (const Part& p : cat.parts)
        if (p.category >= 0 && p.priceCents)
            priced.push_back(&p);
    // Plain std::string comparison, so the order is byte by byte.
    std::sort(priced.begin(), priced.end(), [](const Part* a, const Part* b) { return a->code < b->code; });

    const std::string end = "\r\n";
    std::string out = "Code;Price" + end;
    for (size_t i = 0; i < priced.size(); ++i) {
        const Part& p = *priced[i];
        // Rounds half up: 999 cents gives (103896 + 50) / 100 = 1039, i.e. "10,39".
        const int cents = (*p.priceCents * 104 + 50) / 100; // 4 % up, to the cent
        // Indexes count sorted priced parts, so these special lines appear only when there are at
        // least four or six of them.
        if (i == 3)
            out += p.code + "; " + commaPrice(cents) + end; // a blank before the price
        else if (i == 5)
            out += p.code + ";n/a" + end; // no number: the part keeps its price
        else
            out += p.code + ";" + commaPrice(cents) + end;
    }
    out += "s/r;45,00" + end; // the service-replacement parts, "S/R", in lower case
    out += unknownPartCode(cat) + ";12,00" + end;
    out += "Prices in EUR, VAT excluded" + end;
    return out;
}

void writeSamplePriceList(const Catalogue& cat, const std::string& file) {
    const std::filesystem::path path(file);
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps "\r\n" as written on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << samplePriceList(cat);
    out.close();
    // Checked after close, so a failed open, write or flush all end up here.
    if (!out)
        throw std::runtime_error("Cannot write " + file);
}

} // namespace demo
