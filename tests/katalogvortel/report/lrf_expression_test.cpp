// Filling memo texts: bracket substitution, expressions, formats; what cannot be evaluated prints
// empty.
#include "report/lrf_expression.h"

#include <gtest/gtest.h>

#include <QHash>

namespace {

// Fields of the band's dataset and of "Detail"; a band "bndDetail" with three rows.
class FakeContext : public ExpressionContext {
public:
    std::optional<ReportValue> Name(const QString& name) override {
        if (name.compare(u"PAGE#", Qt::CaseInsensitive) == 0)
            return ReportValue::num(3);
        auto it = own.constFind(name.toLower());
        return it == own.constEnd() ? std::nullopt : std::optional<ReportValue>(*it);
    }
    std::optional<ReportValue> Field(const QString& ds, const QString& field) override {
        if (ds.compare(u"Detail", Qt::CaseInsensitive) != 0)
            return std::nullopt;
        if (field == u"QTY")
            return ReportValue::num(qty[row]);
        if (field == u"PRICE")
            return ReportValue::num(price[row]);
        if (field == u"Part name")
            return ReportValue::str(QStringLiteral("Grille"));
        return std::nullopt;
    }
    bool ForEachRow(const QString& band, const std::function<void()>& visit) override {
        if (band != u"bndDetail")
            return false;
        for (row = 0; row < 3; ++row)
            visit();
        row = 0;
        return true;
    }
    QHash<QString, ReportValue> own{{"code", ReportValue::str("1100.070")},
                                    {"price", ReportValue::num(1234.5)},
                                    {"none", ReportValue::null()},
                                    {"part name", ReportValue::str("Lamp")}};
    double qty[3] = {2, 1, 4};
    double price[3] = {10, 2.5, 0.25};
    int row = 0;
};

struct Case {
    const char* line;
    const char* expected;
};

class Substitution : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(Substitution, FillsWhatItCanAndLeavesTheRestEmpty) {
    FakeContext ctx;
    EXPECT_EQ(SubstituteLine(QString::fromUtf8(GetParam().line), ctx),
              QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Substitution,
    ::testing::Values(Case{"plain text", "plain text"}, Case{"Code [code].", "Code 1100.070."},
                      Case{"[CODE]", "1100.070"}, Case{"[none]|", "|"}, Case{"[Part name]", "Lamp"},
                      Case{"[Detail.\"Part name\"]", "Grille"}, Case{"[ReportDM.Detail.QTY]", "2"},
                      Case{"Page [PAGE#]", "Page 3"}, Case{"[[Detail.\"QTY\"]*[Detail.\"PRICE\"]]", "20"},
                      Case{"[COUNT(bndDetail)] x", "3 x"},
                      Case{"[SUM([Detail.\"PRICE\"]*[Detail.\"QTY\"], bndDetail) #N#,###.00]", "23.50"},
                      Case{"[price #N#,##0.00]", "1,234.50"}, Case{"[StockFlag([Detail.\"QTY\"])]", ""},
                      Case{"[unknown] [Other.QTY]", " "}, Case{"[1+2*3] ['a'+'b']", "7 ab"},
                      Case{"[UPPERCASE(code)]", "1100.070"}, Case{"a [unclosed", "a [unclosed"},
                      Case{"[1/0]", ""}, Case{"['[x]']", "[x]"}));

TEST(Formats, NumbersByTheMemosFormatWord) {
    const ReportValue v = ReportValue::num(1234.5);
    const quint32 twoDecimals = (1u << 24) | (1u << 16) | (2u << 8) | 46u;
    EXPECT_EQ(FormatValue(v, twoDecimals, {}), "1234.50");
    EXPECT_EQ(FormatValue(v, (1u << 24) | (1u << 16) | (2u << 8) | 44u, {}), "1234,50");
    EXPECT_EQ(FormatValue(v, (1u << 24) | (3u << 16) | (2u << 8) | 46u, {}), "1,234.50");
    EXPECT_EQ(FormatValue(v, 17039918, QStringLiteral("$#,###.00")), "$1,234.50");
    EXPECT_EQ(FormatValue(ReportValue::null(), twoDecimals, {}), ""); // no price prints nothing
    EXPECT_EQ(FormatValue(ReportValue::str("x"), twoDecimals, {}), "x");
    EXPECT_EQ(FormatValue(v, 558, {}), "1234.5");
    EXPECT_EQ(FormatValue(ReportValue::num(1), (4u << 24) | (1u << 16), {}), "Yes");
}

TEST(Formats, DelphiNumberPatterns) {
    EXPECT_EQ(FormatFloat("#,###.00", 1234567.891), "1,234,567.89");
    EXPECT_EQ(FormatFloat("$,#.00", 0.5), "$.50");
    EXPECT_EQ(FormatFloat("###.##", 12.0), "12");
    EXPECT_EQ(FormatFloat("0.000", -2.5), "-2.500");
    EXPECT_EQ(FormatFloat("0.00", 1.005, u','), "1,00");
}
