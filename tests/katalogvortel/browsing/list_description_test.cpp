// The list description: its one-text form survives any text a user can type, a malformed text is no
// list, and each list's statement with its bound values gives the rows of that list.
#include "browsing/list_description.h"
#include "catalogue_rows.h"
#include "dataset.h"
#include "program_folder.h"

#include <gtest/gtest.h>

namespace {

// Covers a null and an empty string, LIKE wildcards, separators, both quote kinds, backslashes,
// every kind of line break, a tab, text that looks like an encoded description, JSON punctuation,
// non-Latin letters and a character outside the basic plane. It also covers surrounding spaces and
// an embedded NUL. Each must come back unchanged from encode and decode.
const QString HostileTexts[] = {
    QString(),
    QStringLiteral(""),
    QStringLiteral("%"),
    QStringLiteral("_"),
    QStringLiteral("a;b;c"),
    QStringLiteral("code=1;price=2"),
    QStringLiteral("\"quoted\" and 'single'"),
    QStringLiteral("back\\slash\\"),
    QStringLiteral("line one\nline two\r\nline three\r"),
    QStringLiteral("tab\there"),
    QStringLiteral("{\"list\":\"device\",\"device\":\"1\"}"),
    QStringLiteral("} , ] : ["),
    QStringLiteral("zażółć gęślą jaźń ÄÖÜ ß ёж 中文 🔥"),
    QStringLiteral("  leading and trailing  "),
    QString(QChar(0)) + QStringLiteral("nul inside"),
};

// Collects the code column from First until Eof, in the order the statement returns rows, so the
// tests check order as well as content.
std::vector<std::string> Codes(Dataset& ds) {
    std::vector<std::string> codes;
    for (ds.First(); !ds.Eof(); ds.Next())
        codes.push_back(ds.FieldByName("code").AsString());
    return codes;
}

} // namespace

// Each text is used as the code pattern and, wrapped in percent signs, as the description pattern.
// The encoded form must hold no CR or LF, so it stays one line. Decoding must give the same kind
// and both patterns back, with the three number conditions still off.
TEST(ListDescriptionText, SearchConditionsSurviveEveryText) {
    for (const QString& text : HostileTexts) {
        PartsSearchConditions c;
        c.codePattern = text;
        c.descriptionPattern = QStringLiteral("%") + text + QStringLiteral("%");
        const ListDescription d = ListDescription::partsSearch(c);
        const QString encoded = d.encode();
        EXPECT_FALSE(encoded.contains(QLatin1Char('\n')) || encoded.contains(QLatin1Char('\r')))
            << encoded.toStdString();
        const ListDescription back = ListDescription::decode(encoded);
        EXPECT_EQ(back.kind(), ListDescription::Kind::PartsSearch) << encoded.toStdString();
        // ASSERT rather than EXPECT, because the next line dereferences the optional and would be
        // undefined if it were empty.
        ASSERT_TRUE(back.search().codePattern.has_value()) << encoded.toStdString();
        EXPECT_EQ(*back.search().codePattern, text) << encoded.toStdString();
        EXPECT_EQ(*back.search().descriptionPattern, *c.descriptionPattern) << encoded.toStdString();
        EXPECT_FALSE(back.search().lowestPrice || back.search().highestPrice || back.search().producerId);
    }
}

// The device id is kept as text, so the same hostile strings must come back exactly as the id of a
// device list.
TEST(ListDescriptionText, DeviceIdSurvivesEveryText) {
    for (const QString& text : HostileTexts) {
        const ListDescription back = ListDescription::decode(ListDescription::deviceParts(text).encode());
        EXPECT_EQ(back.kind(), ListDescription::Kind::DeviceParts) << text.toStdString();
        EXPECT_EQ(back.deviceId(), text);
    }
}

// The values are chosen to break lossy number text. 0.1 + 0.2 is not exactly 0.3, 1e-300 and 1e300
// sit near the ends of the double range, and -0.0 is a signed zero. 9007199254740993 is 2^53 + 1,
// which a double cannot hold, and the largest qint64 is also included.
TEST(ListDescriptionText, NumbersComeBackExactly) {
    struct Case {
        std::optional<double> lowest, highest;
        std::optional<qint64> producer;
    } cases[] = {
        {12.5, 99.99, 1},
        {0.1 + 0.2, 1e-300, 9007199254740993LL}, // a double would round this id
        {0, -0.0, -1},
        {std::nullopt, 1e300, std::numeric_limits<qint64>::max()},
        {7, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        PartsSearchConditions in;
        in.lowestPrice = c.lowest;
        in.highestPrice = c.highest;
        in.producerId = c.producer;
        const ListDescription d = ListDescription::partsSearch(in);
        // The whole description is compared, so every condition and whether it is on must survive.
        EXPECT_EQ(ListDescription::decode(d.encode()), d) << d.encode().toStdString();
    }
}

// A default search has every condition off and must decode back to default conditions, not to
// empty patterns.
TEST(ListDescriptionText, OffConditionsStayOff) {
    const ListDescription d = ListDescription::partsSearch({});
    const ListDescription back = ListDescription::decode(d.encode());
    EXPECT_EQ(back.kind(), ListDescription::Kind::PartsSearch);
    EXPECT_EQ(back.search(), PartsSearchConditions{});
    // An empty pattern is a condition that is on, not an off one.
    PartsSearchConditions empty;
    // Assigning even a null QString engages the optional, and that on state must survive the round
    // trip.
    empty.codePattern = QString();
    EXPECT_TRUE(ListDescription::decode(ListDescription::partsSearch(empty).encode()).search().codePattern);
}

// The texts cover text that is not JSON, JSON that is not an object, no or an unknown list kind,
// and a device id that is missing or a number. They also cover wrong value types: a number or null
// for a pattern, a string or a bool for a price. A producer given as a JSON number, as "3x" or as
// "" is refused too, as is JSON cut off before its end.
TEST(ListDescriptionText, MalformedTextIsNoList) {
    const char* texts[] = {
        "",
        "not json",
        "[1,2]",
        "{}",
        R"({"list":"other"})",
        R"({"list":"device"})",
        R"({"list":"device","device":7})",
        R"({"list":"search","code":5})",
        R"({"list":"search","description":null})",
        R"({"list":"search","lowest":"12"})",
        R"({"list":"search","highest":true})",
        R"({"list":"search","producer":3})",
        R"({"list":"search","producer":"3x"})",
        R"({"list":"search","producer":""})",
        R"({"list":"search","code":"a")",
    };
    // A refused text yields kind None with no statement and no bound values, so nothing can be run
    // from it.
    for (const char* t : texts) {
        const ListDescription d = ListDescription::decode(QString::fromUtf8(t));
        EXPECT_EQ(d.kind(), ListDescription::Kind::None) << t;
        EXPECT_TRUE(d.statement().empty()) << t;
        EXPECT_TRUE(d.params().empty()) << t;
    }
    // The default description encodes to empty text.
    EXPECT_TRUE(ListDescription().encode().isEmpty());
}

// ---- the statements ----

class ListStatement : public ::testing::Test {
protected:
    // Producer 3 gets an empty name, so the dash test can tell a nameless producer from a missing
    // one. The Dataset is pointed at the folder's database before any test opens it.
    void SetUp() override {
        rows.Producer(1, "Thermotec");
        rows.Producer(2, "Ventaro");
        rows.Producer(3, ""); // a producer without a name
        ds.SetFileName(folder.dbPath());
    }

    // Opens the description's own statement with its own values, so the tests check the pair the
    // list would really run.
    std::vector<std::string> Run(const ListDescription& d) {
        ds.Open(d.statement(), d.params());
        return Codes(ds);
    }

    // Members are built in declaration order, so folder must stay above rows, whose initializer
    // uses it.
    TestProgramFolder folder;
    CatalogueRows rows{folder};
    Dataset ds{"ListDataset"};
};

// The codes differ in case and hold literal "%" and "_". The prices include an empty one, and
// "N/A" points at producer 99, which has no row.
TEST_F(ListStatement, SearchKeepsToTheConditionsThatAreOn) {
    rows.Part("xab-2", "Small fan blade", "20", 2);
    rows.Part("AB-100", "Fan motor", "10", 1);
    rows.Part("CD_1", "Knob", "5.5", 1);
    rows.Part("CDX1", "knob cap", "", 2);
    rows.Part("ab%x", "Percent code", "30", 1);
    rows.Part("N/A", "Frame", "", 99); // its producer row is missing

    struct Case {
        const char* name;
        PartsSearchConditions c;
        std::vector<std::string> codes;
    };
    auto code = [](const char* p) {
        PartsSearchConditions c;
        c.codePattern = QString::fromUtf8(p);
        return c;
    };
    auto description = [](const char* p) {
        PartsSearchConditions c;
        c.descriptionPattern = QString::fromUtf8(p);
        return c;
    };
    PartsSearchConditions cheap;
    cheap.highestPrice = 10;
    PartsSearchConditions dear;
    dear.lowestPrice = 10.5;
    PartsSearchConditions producer2;
    producer2.producerId = 2;
    PartsSearchConditions all;
    all.codePattern = QStringLiteral("%");
    all.descriptionPattern = QStringLiteral("%KNOB%");
    all.lowestPrice = 5;
    all.highestPrice = 6;
    all.producerId = 1;

    // The first case's order puts upper case before lower case and "CDX1" before "CD_1", because
    // 'X' sorts before '_' by character code. The missing producer does not drop "N/A". The
    // case-insensitive cases match ASCII letters either way, and "_" and "%" act as wildcards. The
    // price bounds are inclusive (10 keeps "AB-100"), and parts without a price fall out of any
    // price condition. In "AllFiveTogether", 5 to 6 leaves only "CD_1" at 5.5 among the knobs.
    const Case cases[] = {
        {"NothingOnListsEveryPartByCode", {}, {"AB-100", "CDX1", "CD_1", "N/A", "ab%x", "xab-2"}},
        {"StartsWithInAnyCase", code("ab%"), {"AB-100", "ab%x"}},
        {"ContainsInAnyCase", code("%AB%"), {"AB-100", "ab%x", "xab-2"}},
        {"UnderscoreIsAWildcard", code("CD_1%"), {"CDX1", "CD_1"}},
        {"PercentIsAWildcard", code("a%0%"), {"AB-100"}},
        {"DescriptionContains", description("%fan%"), {"AB-100", "xab-2"}},
        {"DescriptionStartsWith", description("fan%"), {"AB-100"}},
        {"HighestPriceIncludedNoPriceLeftOut", cheap, {"AB-100", "CD_1"}},
        {"LowestPrice", dear, {"ab%x", "xab-2"}},
        {"Producer", producer2, {"CDX1", "xab-2"}},
        {"AllFiveTogether", all, {"CD_1"}},
        {"NoResult", code("zzz%"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(ListDescription::partsSearch(c.c)), c.codes) << c.name;
}

// With codes "1" to "4" in code order, only the part with a named producer shows a name. A
// producer row that is missing, no producer id and an empty name all show "-".
TEST_F(ListStatement, SearchShowsADashForAMissingProducer) {
    rows.Part("1", "with producer", "", 1);
    rows.Part("2", "producer row missing", "", 99);
    rows.Part("3", "no producer", "", std::nullopt);
    rows.Part("4", "producer without a name", "", 3);
    Run(ListDescription::partsSearch({}));
    std::vector<std::string> producers;
    for (ds.First(); !ds.Eof(); ds.Next())
        producers.push_back(ds.FieldByName("nazwa_prod").AsString());
    EXPECT_EQ(producers, (std::vector<std::string>{"Thermotec", "-", "-", "-"}));
}

// All five values are bound even when a condition is off, in the order code, description, lowest,
// highest, producer. Off ones are null, patterns are text, prices are doubles and the producer is
// a 64-bit integer.
TEST_F(ListStatement, SearchBindsItsValuesAsTheirKinds) {
    PartsSearchConditions c;
    c.codePattern = QStringLiteral("12%");
    c.lowestPrice = 1.5;
    c.producerId = 4;
    const SqlParams p = ListDescription::partsSearch(c).params();
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(std::get<std::string>(p[0].storage()), "12%");
    EXPECT_TRUE(p[1].isNull());
    EXPECT_EQ(std::get<double>(p[2].storage()), 1.5);
    EXPECT_TRUE(p[3].isNull());
    EXPECT_EQ(std::get<std::int64_t>(p[4].storage()), 4);
}

// Screw sits at two positions, and the orphan's producer row is missing. The "elsewhere" part is
// used by device 7 but has no position there.
TEST_F(ListStatement, DevicePartsOnePerPositionInPositionOrder) {
    rows.Device(7, "Heater");
    rows.Device(8, "Other heater");
    const int knob = rows.Part("1400.001", "Knob");
    const int screw = rows.Part("2400.001", "Screw");
    const int fan = rows.Part("3000.001", "Fan");
    const int orphan = rows.Part("5000.001", "Part without producer row", "", 99);
    const int elsewhere = rows.Part("6000.001", "Used by the other heater");
    rows.Position(7, screw, "10", 10);
    rows.Position(7, knob, "9", 9);
    rows.Position(7, screw, "2", 2);
    rows.Position(7, fan, "1", 1);
    rows.Position(7, orphan, "3", 3);
    rows.Position(8, elsewhere, "1", 1);
    rows.Uses(7, elsewhere); // used, but not on the drawings

    const ListDescription d = ListDescription::deviceParts(QStringLiteral("7"));
    // A digit-only device id is still bound as text.
    EXPECT_EQ(std::get<std::string>(d.params().at(0).storage()), "7"); // bound as text
    // The rows come in position order 1, 2, 9, 10, which is numeric: text order would put "10"
    // before "2". Screw appears once per position. Unlike the search, the orphan at position 3 is
    // left out, and "elsewhere" is absent too.
    EXPECT_EQ(Run(d), (std::vector<std::string>{"3000.001", "2400.001", "1400.001", "2400.001"}));
    std::vector<std::string> positions;
    for (ds.First(); !ds.Eof(); ds.Next())
        positions.push_back(ds.FieldByName("position").AsString() + " " + ds.FieldByName("sdesc").AsString() +
                            " " + ds.FieldByName("nazwa_prod").AsString());
    EXPECT_EQ(positions.front(), "1 on drawing Thermotec");
    EXPECT_EQ(positions.back(), "10 on drawing Thermotec");

    // An unknown device gives no rows.
    EXPECT_TRUE(Run(ListDescription::deviceParts(QStringLiteral("9"))).empty());
}
