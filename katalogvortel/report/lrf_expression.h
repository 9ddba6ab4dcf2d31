#pragma once
// The texts of a report's memos: every bracketed part of a line ("[code]", "[Dataset."Field"]",
// "[PAGE#]", "[[a]*[b]]", "[SUM(..., band) #N#,###.00]") is replaced by the formatted value of what
// is inside. What the engine cannot evaluate (an unknown name or function, a malformed expression)
// prints as empty text; it never stops the report.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A value met while evaluating: nothing, a number or a text.
struct ReportValue {
    enum class Kind { Null, Number, Text };
    Kind kind = Kind::Null;
    double number = 0;
    QString text;

    static ReportValue null() { return {}; }
    static ReportValue num(double v) { return {Kind::Number, v, {}}; }
    static ReportValue str(const QString& s) { return {Kind::Text, 0, s}; }

    bool isNull() const { return kind == Kind::Null; }
    // A number, or a text that reads as one ("." or "," as separator); nullopt otherwise.
    std::optional<double> asNumber() const;
    // The value as printed without a format: numbers in their shortest form with "." as separator.
    QString asText() const;
    bool truthy() const;
};

// What the expressions of one memo can reach; the engine answers for the band being printed.
class ExpressionContext {
public:
    virtual ~ExpressionContext() = default;
    // An unqualified name: a special name (PAGE#, DATE ...) or a field of the band's dataset.
    virtual std::optional<ReportValue> Name(const QString& name) = 0;
    // A qualified field: `dataset` names a report or database dataset (a module prefix removed).
    virtual std::optional<ReportValue> Field(const QString& dataset, const QString& field) = 0;
    // Visits the rows of the dataset of the band of that name, calling `row` on each (aggregates).
    // False when there is no such band.
    virtual bool ForEachRow(const QString& band, const std::function<void()>& row) = 0;
};

// A line with every bracketed part replaced; `format` and `formatStr` are the memo's own format.
QString SubstituteLine(const QString& line, ExpressionContext& ctx, quint32 format = 0,
                       const QString& formatStr = QString());

// The value of one bracket's inner text without formatting; nullopt when it cannot be evaluated.
std::optional<ReportValue> EvaluateExpression(const QString& text, ExpressionContext& ctx);

// A value formatted by a memo's format word (category, sub-format, decimals, separator) or, with
// sub-format 4, by `formatStr`.
QString FormatValue(const ReportValue& value, quint32 format, const QString& formatStr);

// A number formatted by a Delphi-style pattern ("#,###.00", "$,#.00", "0.000").
QString FormatFloat(const QString& pattern, double value, QChar decimalSeparator = u'.');
