/*
 * Turns the bracketed expressions of report texts into printed text: SubstituteLine finds each
 * top-level bracket, bracketText splits off an inline format, EvaluateExpression computes the
 * value, and FormatValue or applyInlineFormat prints it. EvaluateExpression first tries the whole
 * text as one name, then runs Evaluator, a recursive-descent parser that computes values as it
 * reads, with one method per precedence level from or down to primary. It reaches fields, names
 * and band rows only through the ExpressionContext. Every failure inside is an EvalFailure that
 * ends as an empty result, and a thread-local counter bounds the recursion across nested
 * evaluations.
 */
#include "report/lrf_expression.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Raised inside the evaluator; the bracket then prints empty.
struct EvalFailure {};

// How deep brackets and parentheses may nest, and how many operators may stack up ("- - - 1"), before
// a text stops being evaluated: every level is a step of recursion, and the texts come from templates
// and from the catalogue's data.
constexpr int kMaxNesting = 256;

// Levels of evaluation under way on this thread, across nested brackets and function arguments.
thread_local int evaluationDepth = 0;

// Holds one level of evaluationDepth for its scope. The constructor throws before counting when
// the limit is reached, so a refused guard never decrements; the destructor gives the level back
// also while an EvalFailure unwinds.
class DepthGuard {
public:
    DepthGuard() {
        if (evaluationDepth >= kMaxNesting)
            throw EvalFailure{};
        ++evaluationDepth;
    }
    ~DepthGuard() { --evaluationDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

// Walks `s` outside its quoted texts, keeping count of the brackets and parentheses open;
// `visit(i, depth)` sees every such character (after the count changed) and returns true to stop.
template <typename Visit> void walkOutsideQuotes(QStringView s, Visit visit) {
    // The count can go below 0 when a closer comes first, and visit sees that. Inside quoted text
    // only the quote that opened it ends it, so a double quote within single quotes is plain text;
    // visit sees the opening quote but nothing up to and including the closing one.
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"')
            quote = c;
        else if (c == u'[' || c == u'(')
            ++depth;
        else if (c == u']' || c == u')')
            --depth;
        if (visit(i, depth))
            return;
    }
}

// The deepest nesting of brackets and parentheses outside quoted texts.
int nestingDepth(QStringView s) {
    int deepest = 0;
    walkOutsideQuotes(s, [&](qsizetype, int depth) {
        deepest = std::max(deepest, depth);
        return false;
    });
    return deepest;
}

// '#' counts as a name character so that PAGE# reads as one name, and eatWord refuses a keyword
// that is followed by any of these characters.
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'#';
}

// Index of the bracket closing the one opened at `open`, skipping quoted texts and nested brackets;
// -1 when it is never closed.
int matchingBracket(const QString& s, int open) {
    // Only square brackets are counted. Example: in [a['x]']] from 0, the quoted x] is skipped,
    // the inner pair brings the count back to 1, and index 8 is returned.
    int depth = 0;
    QChar quote;
    for (int i = open; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (i > open && (c == u'\'' || c == u'"')) {
            quote = c;
        } else if (c == u'[') {
            ++depth;
        } else if (c == u']') {
            if (--depth == 0)
                return i;
        }
    }
    return -1;
}

// Splits "expression #format" at the first " #" outside quotes, brackets and parentheses.
std::pair<QString, QString> splitInlineFormat(const QString& s) {
    // Example: "Price #N0.00" gives "Price" and "N0.00". "f(a #b)" does not split because the " #"
    // lies inside parentheses, and neither does a " #" after a stray closer, where the count is
    // below 0.
    qsizetype at = -1;
    walkOutsideQuotes(s, [&](qsizetype i, int depth) {
        if (depth == 0 && s[i] == u' ' && i + 1 < s.size() && s[i + 1] == u'#')
            at = i;
        return at >= 0;
    });
    if (at < 0)
        return {s, QString()};
    return {s.left(at), s.mid(at + 2)};
}

// s_, pos_ and ctx_ are the whole state: each level calls the next tighter one for its operands,
// and a nested bracket or function argument starts a new Evaluator through EvaluateExpression with
// the same context.
class Evaluator {
public:
    Evaluator(const QString& text, ExpressionContext& ctx) : s_(text), ctx_(ctx) {}

    // Text left over after a complete expression, as in "1 2", fails the whole expression.
    ReportValue run() {
        ReportValue v = orExpr();
        skipSpace();
        if (pos_ != s_.size())
            throw EvalFailure{};
        return v;
    }

private:
    void skipSpace() {
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
    }
    bool peekChar(QChar c) {
        skipSpace();
        return pos_ < s_.size() && s_[pos_] == c;
    }
    bool eatChar(QChar c) {
        if (!peekChar(c))
            return false;
        ++pos_;
        return true;
    }
    // Case-insensitive and whole-word: "OR" is taken in "a OR b", but "or" is not taken at the
    // start of "order" because a name character follows it.
    bool eatWord(QStringView w) {
        skipSpace();
        if (QStringView(s_).mid(pos_, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const int end = pos_ + int(w.size());
        if (end < s_.size() && isNameChar(s_[end]))
            return false;
        pos_ = end;
        return true;
    }
    // Exact characters with no word check, so comparison must try "<>", "<=" and ">=" before "<",
    // ">" and "="; otherwise "<=" would read as "<" followed by a stray "=".
    bool eatOp(QStringView op) {
        skipSpace();
        if (QStringView(s_).mid(pos_, op.size()) != op)
            return false;
        pos_ += int(op.size());
        return true;
    }

    // NULL and blank text count as 0, and numeric text counts as its number. Any other operand
    // fails the expression, so 'abc' * 2 prints empty.
    static double num(const ReportValue& v) {
        if (v.isNull())
            return 0;
        if (auto n = v.asNumber())
            return *n;
        if (v.kind == ReportValue::Kind::Text && v.text.trimmed().isEmpty())
            return 0;
        throw EvalFailure{};
    }
    static ReportValue boolean(bool b) { return ReportValue::num(b ? 1 : 0); }

    // The guard here counts every parenthesis and bracket level, since both pass through orExpr.
    // Both operands are always evaluated, and the result is 1 or 0, not one of the operands.
    ReportValue orExpr() {
        const DepthGuard guard;
        ReportValue v = andExpr();
        while (eatWord(u"or")) {
            const ReportValue r = andExpr();
            v = boolean(v.truthy() || r.truthy());
        }
        return v;
    }
    ReportValue andExpr() {
        ReportValue v = notExpr();
        while (eatWord(u"and")) {
            const ReportValue r = notExpr();
            v = boolean(v.truthy() && r.truthy());
        }
        return v;
    }
    ReportValue notExpr() {
        if (eatWord(u"not")) {
            const DepthGuard guard;
            return boolean(!notExpr().truthy());
        }
        return comparison();
    }
    ReportValue comparison() {
        ReportValue l = additive();
        // At most one comparison: after the first operator the function returns, so in "1 < 2 < 3"
        // the rest stays unread and run fails. Values compare as numbers only when both read as
        // numbers, otherwise as texts by code unit: 10 = '10.0' gives 1, and 'abc' < 'b' gives 1.
        for (QStringView op : {u"<>", u"<=", u">=", u"=", u"<", u">"}) {
            if (!eatOp(op))
                continue;
            const ReportValue r = additive();
            int cmp;
            const auto ln = l.asNumber(), rn = r.asNumber();
            if (ln && rn)
                cmp = *ln < *rn ? -1 : (*ln > *rn ? 1 : 0);
            else
                cmp = l.asText().compare(r.asText());
            if (op == u"<>")
                return boolean(cmp != 0);
            if (op == u"<=")
                return boolean(cmp <= 0);
            if (op == u">=")
                return boolean(cmp >= 0);
            if (op == u"=")
                return boolean(cmp == 0);
            if (op == u"<")
                return boolean(cmp < 0);
            return boolean(cmp > 0);
        }
        return l;
    }
    ReportValue additive() {
        ReportValue v = multiplicative();
        for (;;) {
            if (eatChar(u'+')) {
                const ReportValue r = multiplicative();
                // Text on either side makes '+' concatenate: '1' + 2 gives "12", while 1 + 2 gives
                // 3 and a NULL added to 2 gives 2. '-' below is numeric only.
                const bool numeric = v.kind != ReportValue::Kind::Text && r.kind != ReportValue::Kind::Text;
                v = numeric ? ReportValue::num(num(v) + num(r)) : ReportValue::str(v.asText() + r.asText());
            } else if (eatChar(u'-')) {
                const ReportValue r = multiplicative();
                v = ReportValue::num(num(v) - num(r));
            } else {
                return v;
            }
        }
    }
    ReportValue multiplicative() {
        ReportValue v = unary();
        for (;;) {
            if (eatChar(u'*')) {
                v = ReportValue::num(num(v) * num(unary()));
            } else if (eatChar(u'/')) {
                const double d = num(unary());
                if (d == 0)
                    throw EvalFailure{};
                v = ReportValue::num(num(v) / d);
            } else if (eatWord(u"mod") || eatWord(u"div")) {
                // Both words have three letters, so the characters just consumed tell which one
                // matched. Operands are truncated to 64-bit integers: 7.9 div 2.5 is 7 div 2 = 3,
                // and -7 mod 2 is -1.
                const bool isMod = s_.mid(pos_ - 3, 3).compare(u"mod", Qt::CaseInsensitive) == 0;
                const qint64 d = qint64(num(unary()));
                if (d == 0)
                    throw EvalFailure{};
                const qint64 a = qint64(num(v));
                v = ReportValue::num(double(isMod ? a % d : a / d));
            } else {
                return v;
            }
        }
    }
    // Each sign is a guarded level, so a long run of signs fails at kMaxNesting instead of
    // recursing without bound.
    ReportValue unary() {
        if (eatChar(u'-')) {
            const DepthGuard guard;
            return ReportValue::num(-num(unary()));
        }
        if (eatChar(u'+')) {
            const DepthGuard guard;
            return ReportValue::num(num(unary()));
        }
        return primary();
    }

    QString quoted(QChar q) {
        // pos_ stands on the opening quote; a doubled quote stands for itself.
        QString out;
        ++pos_;
        while (pos_ < s_.size()) {
            if (s_[pos_] == q) {
                if (pos_ + 1 < s_.size() && s_[pos_ + 1] == q) {
                    out += q;
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                return out;
            }
            out += s_[pos_++];
        }
        throw EvalFailure{};
    }

    ReportValue primary() {
        skipSpace();
        if (pos_ >= s_.size())
            throw EvalFailure{};
        const QChar c = s_[pos_];
        if (c == u'(') {
            ++pos_;
            ReportValue v = orExpr();
            if (!eatChar(u')'))
                throw EvalFailure{};
            return v;
        }
        if (c == u'[') {
            const int close = matchingBracket(s_, pos_);
            if (close < 0)
                throw EvalFailure{};
            // The inner text is evaluated on its own, so [Name] inside an expression yields that
            // name's value. An empty or failing bracket fails the outer expression, and no inline
            // format applies here.
            const QString inner = s_.mid(pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
            auto v = EvaluateExpression(inner, ctx_);
            if (!v)
                throw EvalFailure{};
            return *v;
        }
        if (c == u'\'')
            return ReportValue::str(quoted(u'\''));
        // Digits and dots are taken greedily and then parsed, so "1.2.3" fails instead of stopping
        // at the second dot. A leading dot counts only before a digit, as in .5.
        if (c.isDigit() || (c == u'.' && pos_ + 1 < s_.size() && s_[pos_ + 1].isDigit())) {
            const int start = pos_;
            while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == u'.'))
                ++pos_;
            bool ok = false;
            const double d = s_.mid(start, pos_ - start).toDouble(&ok);
            if (!ok)
                throw EvalFailure{};
            return ReportValue::num(d);
        }
        if (c == u'"' || isNameChar(c))
            return reference();
        throw EvalFailure{};
    }

    // A name path (Dataset.Field, Module.Dataset."Field", PAGE#) or a function call.
    ReportValue reference() {
        // Parts split at a dot followed by a name character or a double quote, and a double-quoted
        // part may hold spaces or dots. With three or more parts only the last two are used, as
        // dataset and field.
        QStringList parts;
        for (;;) {
            if (pos_ < s_.size() && s_[pos_] == u'"') {
                parts << quoted(u'"');
            } else {
                const int start = pos_;
                while (pos_ < s_.size() && isNameChar(s_[pos_]))
                    ++pos_;
                if (pos_ == start)
                    throw EvalFailure{};
                parts << s_.mid(start, pos_ - start);
            }
            if (pos_ < s_.size() && s_[pos_] == u'.' && pos_ + 1 < s_.size() &&
                (isNameChar(s_[pos_ + 1]) || s_[pos_ + 1] == u'"')) {
                ++pos_;
                continue;
            }
            break;
        }
        // Only a single bare name followed by '(' is a call. Otherwise one part goes to Name and a
        // path goes to Field, and a lookup with no value fails the expression.
        if (parts.size() == 1 && peekChar(u'('))
            return call(parts.front());
        std::optional<ReportValue> v;
        if (parts.size() == 1)
            v = ctx_.Name(parts.front());
        else
            v = ctx_.Field(parts[parts.size() - 2], parts.back());
        if (!v)
            throw EvalFailure{};
        return *v;
    }

    // Arguments as texts, split at top-level commas; pos_ stands after the closing parenthesis.
    QStringList argumentTexts() {
        // Arguments stay unevaluated so that aggregates can evaluate theirs once per row. Example:
        // (a, f(b, c), ')') gives "a", " f(b, c)" and " ')'"; () gives no argument, while (, )
        // gives two blank ones.
        eatChar(u'(');
        QStringList args;
        int depth = 0, start = pos_;
        QChar quote;
        for (; pos_ < s_.size(); ++pos_) {
            const QChar c = s_[pos_];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == u'\'' || c == u'"') {
                quote = c;
            } else if (c == u'(' || c == u'[') {
                ++depth;
            } else if (c == u']') {
                --depth;
            } else if (c == u')') {
                if (depth == 0) {
                    const QString last = s_.mid(start, pos_ - start);
                    if (!last.trimmed().isEmpty() || !args.isEmpty())
                        args << last;
                    ++pos_;
                    return args;
                }
                --depth;
            } else if (c == u',' && depth == 0) {
                args << s_.mid(start, pos_ - start);
                start = pos_ + 1;
            }
        }
        throw EvalFailure{};
    }

    ReportValue eval(const QString& text) {
        auto v = EvaluateExpression(text, ctx_);
        if (!v)
            throw EvalFailure{};
        return *v;
    }

    ReportValue call(const QString& name) {
        const QString f = name.toUpper();
        const QStringList args = argumentTexts();
        const auto argc = args.size();
        if (f == u"COUNT" || f == u"SUM" || f == u"AVG" || f == u"MIN" || f == u"MAX") {
            // COUNT takes the band as its first argument; SUM, AVG, MIN and MAX take the
            // expression first and the band second.
            const QString band =
                (f == u"COUNT" ? (argc ? args[0] : QString()) : (argc > 1 ? args[1] : QString())).trimmed();
            if ((f != u"COUNT" && argc < 1) || band.isEmpty())
                throw EvalFailure{};
            double sum = 0, lo = 0, hi = 0;
            int n = 0;
            bool failed = false;
            // A false return from ForEachRow fails the aggregate, and so does a single row whose
            // value is not a number; a NULL row value counts as 0.
            const bool known = ctx_.ForEachRow(band, [&] {
                if (f == u"COUNT") {
                    ++n;
                    return;
                }
                const auto v = EvaluateExpression(args[0], ctx_);
                const auto d = v ? (v->isNull() ? std::optional<double>(0) : v->asNumber()) : std::nullopt;
                if (!d) {
                    failed = true;
                    return;
                }
                // lo and hi start at the first row's value, while n is still 0. Example: rows 4,
                // NULL and 7 give SUM 11, AVG 11/3, MIN 0 and MAX 7; with no rows, every result is
                // 0.
                lo = n ? std::min(lo, *d) : *d;
                hi = n ? std::max(hi, *d) : *d;
                sum += *d;
                ++n;
            });
            if (!known || failed)
                throw EvalFailure{};
            if (f == u"COUNT")
                return ReportValue::num(n);
            if (f == u"SUM")
                return ReportValue::num(sum);
            if (f == u"AVG")
                return ReportValue::num(n ? sum / n : 0);
            return ReportValue::num(f == u"MIN" ? lo : hi);
        }
        // All arguments are evaluated before the function name is checked. Any argument that fails
        // makes the call fail, and need() demands the exact argument count.
        std::vector<ReportValue> v;
        for (const QString& a : args)
            v.push_back(eval(a));
        auto need = [&](qsizetype k) {
            if (qsizetype(v.size()) != k)
                throw EvalFailure{};
        };
        if (f == u"UPPERCASE") {
            need(1);
            return ReportValue::str(v[0].asText().toUpper());
        }
        if (f == u"LOWERCASE") {
            need(1);
            return ReportValue::str(v[0].asText().toLower());
        }
        // Only the first character becomes upper case: "hELLO wORLD" becomes "Hello world".
        if (f == u"NAMECASE") {
            need(1);
            QString t = v[0].asText().toLower();
            if (!t.isEmpty())
                t[0] = t[0].toUpper();
            return ReportValue::str(t);
        }
        if (f == u"TRIM") {
            need(1);
            return ReportValue::str(v[0].asText().trimmed());
        }
        if (f == u"LENGTH") {
            need(1);
            return ReportValue::num(double(v[0].asText().size()));
        }
        // Takes a one-based start and a length, both truncated: COPY('abcdef', 2, 3) gives "bcd".
        if (f == u"COPY") {
            need(3);
            return ReportValue::str(v[0].asText().mid(qsizetype(num(v[1])) - 1, qsizetype(num(v[2]))));
        }
        // One-based position of the first text in the second, 0 when absent: POS('c', 'abc') gives
        // 3.
        if (f == u"POS") {
            need(2);
            return ReportValue::num(double(v[1].asText().indexOf(v[0].asText()) + 1));
        }
        if (f == u"STR") {
            need(1);
            return ReportValue::str(v[0].asText());
        }
        if (f == u"INT") {
            need(1);
            return ReportValue::num(std::trunc(num(v[0])));
        }
        if (f == u"FRAC") {
            need(1);
            return ReportValue::num(num(v[0]) - std::trunc(num(v[0])));
        }
        if (f == u"ROUND") {
            need(1);
            return ReportValue::num(std::round(num(v[0])));
        }
        if (f == u"MAXNUM") {
            need(2);
            return ReportValue::num(std::max(num(v[0]), num(v[1])));
        }
        if (f == u"MINNUM") {
            need(2);
            return ReportValue::num(std::min(num(v[0]), num(v[1])));
        }
        if (f == u"FORMATFLOAT") {
            need(2);
            return ReportValue::str(FormatFloat(v[0].asText(), num(v[1])));
        }
        throw EvalFailure{}; // unknown function: prints empty
    }

    QString s_;
    int pos_ = 0;
    ExpressionContext& ctx_;
};

// Delphi date and time patterns in Qt's letters: m after h is minutes (n too), mmmm month names.
QString qtDatePattern(const QString& p) {
    // Works on runs of one letter, with case ignored. Example: "dd/mm/yyyy hh:nn" becomes
    // "dd/MM/yyyy hh:mm". In "hh:mm" the m stays minutes because only letters reset afterHour, so
    // "h d m" would read its m as month. Letters without a rule are copied as typed.
    QString out;
    bool afterHour = false;
    for (int i = 0; i < p.size();) {
        const QChar c = p[i].toLower();
        int n = 1;
        while (i + n < p.size() && p[i + n].toLower() == c)
            ++n;
        const QString run(n, c);
        if (c == u'd')
            out += n >= 3 ? QString(n, u'd') : run;
        else if (c == u'y')
            out += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        else if (c == u'm')
            out += afterHour ? QString(std::min(n, 2), u'm') : QString(n, u'M');
        else if (c == u'n')
            out += QString(std::min(n, 2), u'm');
        else if (c == u'h')
            out += run;
        else if (c == u's')
            out += QString(std::min(n, 2), u's');
        else
            out += p.mid(i, n);
        if (c == u'h')
            afterHour = true;
        else if (c.isLetter())
            afterHour = false;
        i += n;
    }
    return out;
}

// Tries an ISO date-time first, then the first ten characters as an ISO date at midnight, then an
// ISO time alone on the fixed date below. An invalid result makes callers print the plain text.
QDateTime dateOf(const ReportValue& v) {
    const QString t = v.asText().trimmed();
    QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    if (!dt.isValid()) {
        const QTime tm = QTime::fromString(t, Qt::ISODate);
        if (tm.isValid())
            dt = QDateTime(QDate(1899, 12, 30), tm);
    }
    return dt;
}

// sub 0 and 2 print up to two decimals, without and with grouping; 1 and 3 print exactly
// `decimals` decimals, without and with grouping; any other sub uses formatStr. Example: sub 3,
// decimals 2 and 1234.5 with '.' give "1,234.50".
QString formatNumber(double d, int sub, int decimals, QChar sep, const QString& formatStr) {
    switch (sub) {
    case 0:
        return FormatFloat(QStringLiteral("###.##"), d, sep);
    case 1:
        return FormatFloat(
            decimals > 0 ? QStringLiteral("0.") + QString(decimals, u'0') : QStringLiteral("0"), d, sep);
    case 2:
        return FormatFloat(QStringLiteral("#,###.##"), d, sep);
    case 3:
        return FormatFloat(decimals > 0 ? QStringLiteral("#,##0.") + QString(decimals, u'0')
                                        : QStringLiteral("#,##0"),
                           d, sep);
    default:
        return FormatFloat(formatStr, d, sep);
    }
}

// An inline format after " #": N + number pattern, D/T + date/time pattern, B + "no;yes",
// or digits with a separator (#10.2: two decimals, "." as separator).
QString applyInlineFormat(const ReportValue& v, const QString& fmt) {
    // Example: #N0.00 on 3.14159 gives "3.14", and #10,2 on 3.5 gives "3,50": the leading digits
    // are not used, and the next character is the separator. A value that reads as no number or
    // date prints as plain text.
    if (fmt.isEmpty())
        return v.asText();
    const QChar kind = fmt[0].toUpper();
    const QString rest = fmt.mid(1);
    if (kind == u'N') {
        const auto d = v.isNull() ? std::optional<double>(0) : v.asNumber();
        return d ? FormatFloat(rest, *d) : v.asText();
    }
    if (kind == u'D' || kind == u'T') {
        const QDateTime dt = dateOf(v);
        return dt.isValid() ? dt.toString(qtDatePattern(rest)) : v.asText();
    }
    if (kind == u'B') {
        const QStringList parts = rest.split(u';');
        // NULL is false here, so #Bno;yes prints "no", whereas FormatValue's boolean category
        // prints a NULL as its plain text.
        return parts.size() == 2 ? parts[v.truthy() ? 1 : 0] : v.asText();
    }
    if (kind.isDigit()) {
        int i = 0;
        while (i < fmt.size() && fmt[i].isDigit())
            ++i;
        if (i < fmt.size()) {
            const QChar sep = fmt[i];
            const int decimals = fmt.mid(i + 1).toInt();
            const auto d = v.isNull() ? std::optional<double>(0) : v.asNumber();
            if (d)
                return FormatFloat(decimals > 0 ? QStringLiteral("0.") + QString(decimals, u'0')
                                                : QStringLiteral("0"),
                                   *d, sep);
        }
    }
    return v.asText();
}

// The value of one bracket's inner text, formatted.
std::optional<QString> bracketText(const QString& inner, ExpressionContext& ctx, quint32 format,
                                   const QString& formatStr) {
    // An inline format replaces the object's format word entirely. A failed expression gives
    // nothing, which SubstituteLine prints as an empty text.
    const auto [expr, inlineFormat] = splitInlineFormat(inner);
    const auto v = EvaluateExpression(expr, ctx);
    if (!v)
        return std::nullopt;
    if (!inlineFormat.isEmpty())
        return applyInlineFormat(*v, inlineFormat);
    return FormatValue(*v, format, formatStr);
}

} // namespace

// Text is trimmed and read with '.' as the separator. Failing that, text with exactly one comma
// and no dot reads the comma as the separator, so "3,5" is 3.5 and "1,2,3" is not a number. NULL
// is never a number.
std::optional<double> ReportValue::asNumber() const {
    if (kind == Kind::Number)
        return number;
    if (kind != Kind::Text)
        return std::nullopt;
    QString t = text.trimmed();
    bool ok = false;
    double d = t.toDouble(&ok);
    if (!ok && t.count(u',') == 1 && !t.contains(u'.'))
        d = t.replace(u',', u'.').toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Whole numbers below 1e15 in magnitude print without decimals, so 3.0 gives "3". Other numbers
// use at most 15 significant digits, so 0.1 + 0.2 gives "0.3" and 1e20 gives "1e+20".
QString ReportValue::asText() const {
    switch (kind) {
    case Kind::Null:
        return {};
    case Kind::Number: {
        if (number == std::trunc(number) && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 15);
    }
    case Kind::Text:
        return text;
    }
    return {};
}

// Text that is not a number is true unless it is blank or "false" in any letter case, so 'no' is
// true.
bool ReportValue::truthy() const {
    if (kind == Kind::Null)
        return false;
    if (const auto d = asNumber())
        return *d != 0;
    const QString t = text.trimmed().toLower();
    return !t.isEmpty() && t != u"false";
}

std::optional<ReportValue> EvaluateExpression(const QString& text, ExpressionContext& ctx) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // A whole text that is one name (it may hold spaces: a variable or a field "Part name").
    if (!t.contains(u'(') && !t.contains(u'[') && !t.contains(u'\'') && !t.contains(u'"') &&
        !t.contains(u'.')) {
        // When Name has no value, the text is still parsed, so "a + b" works when no name equals
        // it.
        if (auto v = ctx.Name(t))
            return v;
    }
    try {
        return Evaluator(t, ctx).run();
    } catch (const EvalFailure&) {
        return std::nullopt;
    }
}

// Example: "Qty: [n] pcs" with n evaluating to 3 gives "Qty: 3 pcs". From an unclosed bracket such
// as "[1 +" onwards, the rest is copied as typed.
QString SubstituteLine(const QString& line, ExpressionContext& ctx, quint32 format,
                       const QString& formatStr) {
    QString out;
    int i = 0;
    while (i < line.size()) {
        const int open = int(line.indexOf(u'[', i));
        if (open < 0) {
            out += QStringView(line).mid(i);
            break;
        }
        out += QStringView(line).mid(i, open - i);
        const int close = matchingBracket(line, open);
        if (close < 0) { // an unclosed bracket prints as it stands
            out += QStringView(line).mid(open);
            break;
        }
        const QString inner = line.mid(open + 1, close - open - 1);
        // Measured before evaluating, so a text too deep for the depth counter shows as typed
        // instead of printing empty.
        if (nestingDepth(inner) >= kMaxNesting) // too deep to evaluate: printed as it stands
            out += QStringView(line).mid(open, close - open + 1);
        else
            out += bracketText(inner, ctx, format, formatStr).value_or(QString());
        i = close + 1;
    }
    return out;
}

// The format word packs the category in bits 24-27, the sub-format in 16-23, the decimals in 8-15
// and the separator's character in 0-7, with '.' when those bits are 0. Category 1 formats
// numbers, 2 dates, 3 times and 4 booleans; any other category prints plain text. Example:
// category 1, sub 3, decimals 2 and separator 0 turn 1234.5 into "1,234.50".
QString FormatValue(const ReportValue& value, quint32 format, const QString& formatStr) {
    const int category = int((format >> 24) & 0x0F);
    const int sub = int((format >> 16) & 0xFF);
    const int decimals = int((format >> 8) & 0xFF);
    const QChar sep = (format & 0xFF) ? QChar(char16_t(format & 0xFF)) : QChar(u'.');
    switch (category) {
    case 1: {
        // A NULL prints as its plain, empty text here, not as 0 as the inline N format does.
        const auto d = value.isNull() ? std::optional<double>() : value.asNumber();
        return d ? formatNumber(*d, sub, decimals, sep, formatStr) : value.asText();
    }
    case 2:
    case 3: {
        const QDateTime dt = dateOf(value);
        if (!dt.isValid())
            return value.asText();
        static const char* const dates[] = {"MM.dd.yy", "MM.dd.yyyy", "d MMM yyyy", "d MMMM yyyy"};
        static const char* const times[] = {"hh:mm:ss", "h:mm:ss", "hh:mm", "h:mm"};
        // Sub-formats from 4 upwards take their pattern from formatStr; below 4, sub indexes the
        // tables directly.
        if (sub >= 4)
            return dt.toString(qtDatePattern(formatStr));
        return dt.toString(QString::fromLatin1(category == 2 ? dates[sub] : times[sub]));
    }
    case 4: {
        static const char* const bools[] = {"0;1", "No;Yes", "_;x", "False;True"};
        const QString pattern = sub >= 4 ? formatStr : QString::fromLatin1(bools[sub]);
        const QStringList parts = pattern.split(u';');
        if (value.isNull() || parts.size() != 2)
            return value.asText();
        return parts[value.truthy() ? 1 : 0];
    }
    default:
        return value.asText();
    }
}

// Example: "#,##0.0 kg" on -1234.56 with ',' gives "-1.234,6 kg". In the pattern, '.' always marks
// the decimals and ',' the grouping, while the printed group separator is the opposite of the
// decimal one. The minus goes before the prefix.
QString FormatFloat(const QString& patternText, double value, QChar decimalSeparator) {
    // Only the first section of "pos;neg;zero" is used; a negative number gets a leading minus.
    QString pattern = patternText.section(u';', 0, 0);
    if (pattern.isEmpty())
        return ReportValue::num(value).asText();
    QString prefix, suffix;
    int firstPh = -1, lastPh = -1;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
            if (firstPh < 0)
                firstPh = i;
            lastPh = i;
        }
    }
    // A pattern without placeholders prints as itself, whatever the value.
    if (firstPh < 0)
        return pattern;
    auto literal = [](const QString& s) {
        QString out = s;
        out.remove(u'"');
        out.remove(u'\'');
        return out;
    };
    prefix = literal(pattern.left(firstPh));
    suffix = literal(pattern.mid(lastPh + 1));
    const QString body = pattern.mid(firstPh, lastPh - firstPh + 1);
    const int dot = int(body.indexOf(u'.'));
    const QString intPart = dot < 0 ? body : body.left(dot);
    const QString fracPart = dot < 0 ? QString() : body.mid(dot + 1);
    const bool grouping = intPart.contains(u',');
    const int minInt = int(intPart.count(u'0'));
    const int minFrac = int(fracPart.count(u'0'));
    const int maxFrac = minFrac + int(fracPart.count(u'#'));

    const bool negative = value < 0;
    // Rounding to maxFrac happens once here, then trailing zeros are dropped down to the '0'
    // count: "0.0#" gives "2.5" for 2.5 and "2.57" for 2.567.
    QString digits = QString::number(std::abs(value), 'f', maxFrac);
    QString ip = digits.section(u'.', 0, 0), fp = digits.section(u'.', 1, 1);
    while (fp.size() > minFrac && fp.endsWith(u'0'))
        fp.chop(1);
    // Without a '0' before the point, a zero integer part disappears: "#.##" on 0.5 gives ".5",
    // and 0 ends as "0" through the empty check below.
    if (ip == u"0" && minInt == 0)
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend(u'0');
    if (grouping && ip.size() > 3) {
        const QChar groupSep = decimalSeparator == u',' ? QChar(u'.') : QChar(u',');
        for (int k = int(ip.size()) - 3; k > 0; k -= 3)
            ip.insert(k, groupSep);
    }
    QString out = ip;
    if (!fp.isEmpty())
        out += decimalSeparator + fp;
    if (out.isEmpty())
        out = QStringLiteral("0");
    // A value that rounds to zero loses its minus: -0.001 with "0.00" gives "0.00".
    const bool allZero = !out.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (negative && !allZero ? QStringLiteral("-") : QString()) + prefix + out + suffix;
}
