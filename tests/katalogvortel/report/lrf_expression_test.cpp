// Filling memo texts: bracket substitution, expressions, formats; what cannot be evaluated prints
// empty.
#include "report/lrf_expression.h"

#include <gtest/gtest.h>

#include <QHash>

namespace {

// Fields of the band's dataset and of "Detail"; a band "bndDetail" with three rows.
class FakeContext : public ExpressionContext {
public:
    // PAGE# matches in any case and always gives 3. Other names are lowercased before the lookup
    // in own, so own's keys must be lowercase, and [CODE] finds "code". An unknown name gives
    // nullopt, which prints empty.
    std::optional<ReportValue> Name(const QString& name) override {
        if (name.compare(u"PAGE#", Qt::CaseInsensitive) == 0)
            return ReportValue::num(3);
        auto it = own.constFind(name.toLower());
        return it == own.constEnd() ? std::nullopt : std::optional<ReportValue>(*it);
    }
    // Only the dataset Detail is known, in any case, but its field names match case-sensitively.
    // QTY and PRICE read the current row, so aggregates see each row only through ForEachRow.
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
    // Sets row before each visit, then resets it to 0, so a lone field outside an aggregate reads
    // the first row; that is why [ReportDM.Detail.QTY] gives 2. Any other band gives false.
    bool ForEachRow(const QString& band, const std::function<void()>& visit) override {
        if (band != u"bndDetail")
            return false;
        for (row = 0; row < 3; ++row)
            visit();
        row = 0;
        return true;
    }
    // "none" is a known name with a null value, which prints empty. "part name" (Lamp) differs
    // from Detail's field (Grille), so the cases can tell plain names from dataset fields.
    QHash<QString, ReportValue> own{{"code", ReportValue::str("1100.070")},
                                    {"price", ReportValue::num(1234.5)},
                                    {"none", ReportValue::null()},
                                    {"part name", ReportValue::str("Lamp")}};
    // Over the three rows: SUM of PRICE×QTY is 10×2 + 2.5×1 + 0.25×4 = 23.5, MIN of QTY is 1, AVG
    // of QTY is 7/3 ≈ 2.33, MAX of PRICE is 10 and COUNT is 3.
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

// Each case builds a fresh context, so row starts at 0 and an insert by another test cannot leak
// in.
TEST_P(Substitution, FillsWhatItCanAndLeavesTheRestEmpty) {
    FakeContext ctx;
    EXPECT_EQ(SubstituteLine(QString::fromUtf8(GetParam().line), ctx),
              QString::fromUtf8(GetParam().expected));
}

// An unknown function, name or dataset, and division by zero, all print empty while the text
// around them stays. An unclosed bracket leaves the line as it stands.
INSTANTIATE_TEST_SUITE_P(
    Lines, Substitution,
    ::testing::Values(
        Case{"plain text", "plain text"}, Case{"Code [code].", "Code 1100.070."}, Case{"[CODE]", "1100.070"},
        Case{"[none]|", "|"}, Case{"[Part name]", "Lamp"}, Case{"[Detail.\"Part name\"]", "Grille"},
        Case{"[ReportDM.Detail.QTY]", "2"}, Case{"Page [PAGE#]", "Page 3"},
        Case{"[[Detail.\"QTY\"]*[Detail.\"PRICE\"]]", "20"}, Case{"[COUNT(bndDetail)] x", "3 x"},
        Case{"[SUM([Detail.\"PRICE\"]*[Detail.\"QTY\"], bndDetail) #N#,###.00]", "23.50"},
        Case{"[price #N#,##0.00]", "1,234.50"}, Case{"[StockFlag([Detail.\"QTY\"])]", ""},
        Case{"[unknown] [Other.QTY]", " "}, Case{"[1+2*3] ['a'+'b']", "7 ab"},
        Case{"[UPPERCASE(code)]", "1100.070"}, Case{"a [unclosed", "a [unclosed"}, Case{"[1/0]", ""},
        Case{"['[x]']", "[x]"},
        // Comparisons give 1 or 0; numbers compare as numbers, texts as texts.
        Case{"[1<>2][2<>2]", "10"}, Case{"[2<=2][3<=2][1<=2]", "101"}, Case{"[2>=3][3>=3][4>=3]", "011"},
        Case{"[2<10]['b'>'a'][2=2.0]", "111"},
        // COPY and POS count from 1; POS of a missing text is 0.
        Case{"[COPY('abcdef', 2, 3)]|[COPY('abc', 1, 9)]", "bcd|abc"},
        Case{"[POS('cd', 'abcdef')] [POS('a', 'abc')] [POS('x', 'abc')]", "3 1 0"},
        // Aggregates over a band start from its first row, not from 0.
        Case{"[MIN([Detail.\"QTY\"], bndDetail)]", "1"}, Case{"[MAX(-[Detail.\"QTY\"], bndDetail)]", "-1"},
        Case{"[MAX([Detail.\"PRICE\"], bndDetail)] [AVG([Detail.\"QTY\"], bndDetail) #N0.00]", "10 2.33"},
        // Logic, arithmetic in order, and + joining as soon as one side is a text.
        Case{"[1 and 0][1 or 0][0 or 0][not 0][2 > 1 and 3 > 2]", "01011"},
        Case{"[10-4] [2-3*2] [7 mod 4] [7 div 2]", "6 -4 3 3"}, Case{"['a'+1] ['a'+'b'] [1+2]", "a1 ab 3"},
        // A doubled quote inside a text stands for one quote.
        Case{"['it''s'] ['']|", "it's |"}, Case{"[LENGTH('it''s')]", "4"}));

// Texts nested deeper than the evaluator follows print as they stand (brackets, parentheses) or
// empty (a pile of operators); none of them may exhaust the stack.
TEST(Substitution, DeepNestingIsNeverFollowedToTheEnd) {
    FakeContext ctx;
    // Builds n openers, the inner text, then n closers; nested(2, "(", "2", ")") is "((2))".
    const auto nested = [](int n, const char* open, const char* inner, const char* close) {
        return QString(QString::fromLatin1(open).repeated(n) + QString::fromLatin1(inner) +
                       QString::fromLatin1(close).repeated(n));
    };
    EXPECT_EQ(SubstituteLine("[" + nested(100, "[", "1", "]") + "]", ctx), "1");
    EXPECT_EQ(SubstituteLine("[" + nested(100, "(", "2", ")") + "]", ctx), "2");
    // Depth 100 is still followed but 300 is not, so the cutoff lies between them; 10000 checks
    // that the result stays the same far past it.
    for (int depth : {300, 10000}) {
        const QString brackets = nested(depth, "[", "1", "]");
        EXPECT_EQ(SubstituteLine("x " + brackets + " y", ctx), "x " + brackets + " y");
        const QString parens = "[" + nested(depth, "(", "1", ")") + "]";
        EXPECT_EQ(SubstituteLine(parens, ctx), parens);
        const QString calls = "[" + nested(depth, "UPPERCASE(", "'a'", ")") + "]";
        EXPECT_EQ(SubstituteLine(calls, ctx), calls);
        EXPECT_EQ(SubstituteLine("[" + QString("-").repeated(depth) + "1]", ctx), "");
        EXPECT_EQ(SubstituteLine("[" + QString("not ").repeated(depth) + "1]", ctx), "");
    }
}

TEST(Formats, NumbersByTheMemosFormatWord) {
    const ReportValue v = ReportValue::num(1234.5);
    // In these tests the top byte picks the kind (1 number, 2 date, 3 time, 4 Yes/No), bits 16–23
    // a variant, bits 8–15 the decimals, and the low byte the decimal separator: 46 is '.', 44 is
    // ','. Number variant 3 adds thousands separators.
    const quint32 twoDecimals = (1u << 24) | (1u << 16) | (2u << 8) | 46u;
    EXPECT_EQ(FormatValue(v, twoDecimals, {}), "1234.50");
    EXPECT_EQ(FormatValue(v, (1u << 24) | (1u << 16) | (2u << 8) | 44u, {}), "1234,50");
    EXPECT_EQ(FormatValue(v, (1u << 24) | (3u << 16) | (2u << 8) | 46u, {}), "1,234.50");
    // 17039918 is 16777216 + 262144 + 512 + 46, that is kind 1, variant 4, 2 decimals and '.';
    // variant 4 takes the pattern from the format string instead.
    EXPECT_EQ(FormatValue(v, 17039918, QStringLiteral("$#,###.00")), "$1,234.50");
    EXPECT_EQ(FormatValue(ReportValue::null(), twoDecimals, {}), ""); // no price prints nothing
    EXPECT_EQ(FormatValue(ReportValue::str("x"), twoDecimals, {}), "x");
    // 558 is 512 + 46, so the kind is 0, and the value prints plainly as 1234.5 even though two
    // decimals are set.
    EXPECT_EQ(FormatValue(v, 558, {}), "1234.5");
    EXPECT_EQ(FormatValue(ReportValue::num(1), (4u << 24) | (1u << 16), {}), "Yes");
}

TEST(Formats, DelphiNumberPatterns) {
    EXPECT_EQ(FormatFloat("#,###.00", 1234567.891), "1,234,567.89");
    // # is an optional digit, so 0.5 prints as "$.50" with no leading zero, while 0 forces a
    // digit.
    EXPECT_EQ(FormatFloat("$,#.00", 0.5), "$.50");
    EXPECT_EQ(FormatFloat("###.##", 12.0), "12");
    EXPECT_EQ(FormatFloat("0.000", -2.5), "-2.500");
    // The third argument sets the decimal separator. As a double, 1.005 lies just below 1.005, so
    // it rounds down to 1,00.
    EXPECT_EQ(FormatFloat("0.00", 1.005, u','), "1,00");
    // A negative number that rounds to zero prints without its sign.
    EXPECT_EQ(FormatFloat("0.00", -0.001), "0.00");
    EXPECT_EQ(FormatFloat("#.##", -0.001), "0");
    EXPECT_EQ(FormatFloat("0", -0.4), "0");
    EXPECT_EQ(FormatFloat("#,##0.00", -1234.5), "-1,234.50");
    EXPECT_EQ(FormatFloat("0.00", -0.006), "-0.01");
}

TEST(Formats, DatesAndTimesByTheFormatWordAndInline) {
    struct Row {
        const char* value;
        quint32 format;
        const char* formatStr;
        const char* expected;
    };
    // Date and time variants 0–3 are fixed layouts; variant 4 uses formatStr. A text that is not a
    // date passes through unchanged.
    const quint32 date = 2u << 24, time = 3u << 24;
    for (const Row& r :
         {Row{"2024-03-05", date | (0u << 16), "", "03.05.24"},
          Row{"2024-03-05", date | (1u << 16), "", "03.05.2024"},
          Row{"2024-03-05", date | (2u << 16), "", "5 Mar 2024"},
          Row{"2024-03-05", date | (3u << 16), "", "5 March 2024"},
          Row{"09:05:03", time | (0u << 16), "", "09:05:03"},
          Row{"09:05:03", time | (1u << 16), "", "9:05:03"}, Row{"09:05:03", time | (2u << 16), "", "09:05"},
          Row{"09:05:03", time | (3u << 16), "", "9:05"},
          // m after h is minutes, elsewhere the month; n is always minutes.
          Row{"2024-03-05T09:05:03", date | (4u << 16), "dd/mm/yyyy hh:mm", "05/03/2024 09:05"},
          Row{"2024-03-05T09:05:03", time | (4u << 16), "h:nn d.m.yy", "9:05 5.3.24"},
          Row{"not a date", date, "", "not a date"}})
        EXPECT_EQ(FormatValue(ReportValue::str(r.value), r.format, QString::fromLatin1(r.formatStr)),
                  QString::fromUtf8(r.expected))
            << r.value << " " << r.formatStr;
    // Within brackets, #D and #T give an inline date or time pattern, just as #N gives a number
    // pattern.
    FakeContext ctx;
    ctx.own.insert("when", ReportValue::str("2024-12-31T23:59:00"));
    EXPECT_EQ(SubstituteLine("[when #Dd mmm yyyy] [when #Thh:nn] [when #Dyyyy-mm-dd]", ctx),
              "31 Dec 2024 23:59 2024-12-31");
}
