// The sample price list of the sample installation, imported into the sample catalogue.
#include "update/price_list_import.h"

#include "database.h"
#include "generator.h"
#include "price_list.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <sstream>

// Builds the sample catalogue into a temporary database file and writes the sample price list for
// it. It then parses that list to record which codes carry a price and which single code carries
// "n/a", and snapshots every part's price by row id. It feeds the list to price_list::Import from
// an in-memory buffer, collecting each log line. Finally it checks the expected log lines and that
// each part's price changed exactly as the list says.
TEST(SamplePriceList, ImportsIntoTheSampleCatalogue) {
    const demo::Options installation;
    const demo::Catalogue cat = demo::buildCatalogue({installation.parts, installation.devices});
    QTemporaryDir dir;
    const std::string dbFile = dir.filePath("baza11.db").toStdString();
    demo::writeDatabase(cat, dbFile);
    const std::string text = demo::samplePriceList(cat);

    // The lines of the file that carry a number, by code.
    std::map<std::string, std::string> listed;
    std::istringstream in(text);
    std::string line, naCode;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        // Each line ends with a carriage return that getline keeps; dropping it lets the price
        // compare exactly, so "n/a" is matched and std::stod sees no trailing character.
        line.pop_back(); // CR
        const size_t semi = line.find(price_list::Separator);
        if (semi == std::string::npos)
            continue;
        std::string price = line.substr(semi + 1);
        // Decimal commas become points so std::stod can read the price later, e.g. "12,50" becomes
        // "12.50".
        std::replace(price.begin(), price.end(), ',', '.');
        if (price == "n/a")
            naCode = line.substr(0, semi);
        else
            listed[line.substr(0, semi)] = price;
    }
    ASSERT_FALSE(naCode.empty());

    Database db(dbFile);
    // Keyed by row id rather than code, so parts that share a code are still compared row by row
    // after the import.
    std::map<std::int64_t, std::optional<double>> before; // by row id
    std::set<std::string> codes;
    {
        Statement st(db, "select rowid, code, price from czesci");
        while (st.step()) {
            before[st.columnInt(0)] = st.columnIsNull(2) ? std::nullopt : std::optional(st.columnDouble(2));
            codes.insert(st.columnText(1));
        }
    }

    std::vector<std::string> log;
    price_list::Options o;
    o.started = "S";
    o.finished = "F";
    o.log = [&](const std::vector<std::string>& lines) { log.insert(log.end(), lines.begin(), lines.end()); };
    QBuffer buffer;
    buffer.setData(text.data(), qsizetype(text.size()));
    buffer.open(QIODevice::ReadOnly);
    price_list::Import(buffer, "prices.csv", db, o);

    const std::string unknown = demo::unknownPartCode(cat);
    for (const std::string& expected :
         {std::string("s/r - 45.00"), unknown + " - 12.00", std::string(" - Prices in EUR. VAT excluded")})
        EXPECT_NE(std::find(log.begin(), log.end(), expected), log.end()) << expected;
    // Worked count: a header plus N priced lines, each ending in a newline, holds N + 1 newlines,
    // and the log holds N + 2 lines (N items plus S and F).
    EXPECT_EQ(log.size(), size_t(std::count(text.begin(), text.end(), '\n')) + 1); // header out, S and F in

    Statement st(db, "select rowid, code, price from czesci");
    int changed = 0;
    while (st.step()) {
        const std::optional<double> was = before[st.columnInt(0)];
        const std::string code = st.columnText(1);
        const std::optional<double> price =
            st.columnIsNull(2) ? std::nullopt : std::optional(st.columnDouble(2));
        if (price != was)
            ++changed;
        // This part is checked before the `listed` lookup because its price must be 45.0, the
        // value its log line "s/r - 45.00" reports.
        if (code == "S/R")
            EXPECT_EQ(price, 45.0);
        else if (listed.count(code))
            EXPECT_EQ(price, std::stod(listed[code])) << code;
        else
            EXPECT_EQ(price, was) << code; // "N/A", the "n/a" line's part, unlisted parts
    }
    // More than 100 changed rows shows the import really wrote prices rather than passing by
    // leaving everything as it was.
    EXPECT_GT(changed, 100);
    // The code reported as "unknown" must be absent from the catalogue, while the "n/a" line's
    // code must belong to exactly one part.
    EXPECT_EQ(codes.count(unknown), 0u);
    EXPECT_EQ(codes.count(naCode), 1u);
}
