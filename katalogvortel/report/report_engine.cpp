#include "report/report_engine.h"

#include "base/message_texts.h"
#include "dataset.h"
#include "report/lrf_expression.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QMutex>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>

namespace {

constexpr double kUnitsPerPoint = 96.0 / 72.0;
// Text is measured on a 72 dpi image at kTextScale times its size, without hinting, so widths scale.
constexpr double kMeasureScale = kTextScale;

QString withoutPrefix(const QString& name) {
    const int dot = int(name.lastIndexOf(u'.'));
    return (dot < 0 ? name : name.mid(dot + 1)).trimmed();
}

// The family the system draws for a family a template names: a foundry in brackets
// ("helvetica [urw]") is dropped, and a family the system lacks is replaced by a metric-compatible
// stand-in when there is one. Asking the font database is slow, so every name is looked up once.
QString resolvedFamily(const QString& family) {
    static QMutex mutex;
    static QHash<QString, QString> known;
    const QMutexLocker lock(&mutex);
    if (auto it = known.constFind(family); it != known.constEnd())
        return it.value();
    QString name = family;
    const int bracket = int(name.indexOf(u'['));
    if (bracket > 0)
        name = name.left(bracket).trimmed();
    static const std::map<QString, QStringList> standIns = {
        {QStringLiteral("helvetica"),
         {QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"), QStringLiteral("Arial")}},
        {QStringLiteral("arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")}},
        {QStringLiteral("times new roman"),
         {QStringLiteral("Liberation Serif"), QStringLiteral("Nimbus Roman")}},
        {QStringLiteral("times"), {QStringLiteral("Liberation Serif"), QStringLiteral("Nimbus Roman")}},
        {QStringLiteral("courier new"),
         {QStringLiteral("Liberation Mono"), QStringLiteral("Nimbus Mono PS")}},
        {QStringLiteral("courier"), {QStringLiteral("Liberation Mono"), QStringLiteral("Nimbus Mono PS")}},
    };
    if (!QFontDatabase::hasFamily(name)) {
        auto it = standIns.find(name.toLower());
        if (it != standIns.end())
            for (const QString& alt : it->second)
                if (QFontDatabase::hasFamily(alt)) {
                    name = alt;
                    break;
                }
    }
    if (known.size() >= 1024) // templates name few families; this only bounds odd ones
        known.clear();
    known.insert(family, name);
    return name;
}

// A memo's font at `pointSize` (in the painter's or the measuring device's points).
QFont qtFont(const ReportFont& f, double pointSize) {
    QFont font(resolvedFamily(f.family));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

const QPaintDevice* measureDevice() {
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(2835); // 72 dpi
        img.setDotsPerMeterY(2835);
        return img;
    }();
    return &device;
}

// What wrapping measures with, one per family, size and style: the font's metrics and the advances
// of the Latin letters, signs and spaces (U+0020 to U+024F) one by one.
class TextMeasure {
public:
    explicit TextMeasure(const QFont& font) : fm_(font, measureDevice()) {
        for (char16_t c = 0; c < kLatinEnd; ++c)
            advance_[c] = c < 0x20 ? -1 : fm_.horizontalAdvance(QChar(c));
        slack_ = 0.15 * fm_.height();
    }

    // The width of a text in units.
    double width(QStringView s) const { return fm_.horizontalAdvance(s.toString()) / kMeasureScale; }

    // Whether a text is at most `limit` units wide. Shaping a text costs far more than adding up its
    // characters' advances; for Latin text that sum, with room for kerning, bounds the shaped width,
    // so a text well within the limit is not shaped at all.
    bool fits(QStringView s, double limit) const {
        double sum = 0;
        for (const QChar c : s) {
            if (c.unicode() >= kLatinEnd || advance_[c.unicode()] < 0)
                return width(s) <= limit;
            sum += advance_[c.unicode()];
        }
        if (sum * 1.02 + slack_ <= limit * kMeasureScale)
            return true;
        return width(s) <= limit;
    }

private:
    static constexpr char16_t kLatinEnd = 0x250;
    QFontMetricsF fm_;
    std::array<double, kLatinEnd> advance_{};
    double slack_ = 0;
};

std::shared_ptr<const TextMeasure> measureOf(const ReportFont& f) {
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const TextMeasure>> cache;
    const QString key =
        f.family + QChar(0x1f) + QString::number(f.pointSize) + QChar(0x1f) +
        QString::number(int(f.bold) | int(f.italic) << 1 | int(f.underline) << 2 | int(f.strikeOut) << 3);
    const QMutexLocker lock(&mutex);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return it.value();
    auto m = std::make_shared<const TextMeasure>(qtFont(f, f.pointSize * kUnitsPerPoint * kMeasureScale));
    if (cache.size() >= 1024)
        cache.clear();
    cache.insert(key, m);
    return m;
}

// A line may end after a run of spaces and after ". , -" that no space follows: the position after it.
bool breaksAfter(QStringView text, qsizetype i) {
    const QChar c = text[i];
    const bool nextIsSpace = i + 1 < text.size() && text[i + 1] == u' ';
    return !nextIsSpace && (c == u' ' || c == u'.' || c == u',' || c == u'-');
}

// Appends the lines of one paragraph broken to `width`, at most until `out` holds `maxLines` lines.
// Each line is found by measuring prefixes of doubling length from the length of the line before,
// then halving the interval between one that fits and one that does not (the width of a prefix grows
// with its length), so a word of n characters costs O(n log n), not O(n^2).
void wrapParagraph(QStringView text, const TextMeasure& measure, double width, qsizetype maxLines,
                   QStringList& out) {
    const qsizetype n = text.size();
    if (n == 0) {
        out << QString();
        return;
    }
    auto fits = [&](qsizetype from, qsizetype to) {
        return measure.fits(text.mid(from, to - from).trimmed(), width);
    };
    // Most paragraphs fit on one line: one measurement (a very long one is never measured whole).
    if (n <= 4096 && fits(0, n)) {
        out << text.toString();
        return;
    }
    qsizetype pos = 0, guess = 8;
    while (pos < n && out.size() < maxLines) {
        // The longest prefix from pos that fits, at least one character: from the length of the line
        // before, steps that double while it fits, then steps that halve.
        qsizetype good = pos + 1, bad = n + 1, step = std::max<qsizetype>(1, guess - 1);
        while (good < n) {
            const qsizetype next = std::min(n, good + step);
            if (!fits(pos, next)) {
                bad = next;
                break;
            }
            good = next;
            step *= 2;
        }
        while (bad - good > 1) { // good fits, bad does not
            const qsizetype mid = good + (bad - good) / 2;
            (fits(pos, mid) ? good : bad) = mid;
        }
        guess = good - pos;
        if (good == n) {
            out << (pos == 0 ? text.toString() : text.mid(pos).trimmed().toString());
            return;
        }
        // Back to the last place where a line may end; inside a word when there is none.
        qsizetype end = good;
        while (end > pos && !breaksAfter(text, end - 1))
            --end;
        if (end == pos) {
            end = good;
            if (text[end].isLowSurrogate() && end - 1 > pos) // never between the halves of a character
                --end;
        }
        out << text.mid(pos, end - pos).trimmed().toString();
        pos = end;
    }
}

// Rows of a band: a dataset the program offers, a number of empty rows, or none.
struct RowSource {
    const ReportDatasetBinding* binding = nullptr;
    int virtualRows = -1; // >= 0 for a virtual dataset
    int virtualRow = 0;

    bool valid() const { return binding || virtualRows >= 0; }
    Dataset* dataset() const { return binding ? binding->dataset : nullptr; }
    void start() {
        if (binding && binding->beforeStart)
            binding->beforeStart();
        if (Dataset* ds = dataset()) {
            if (ds->Active())
                ds->First();
        }
        virtualRow = 0;
    }
    bool eof() const {
        if (virtualRows >= 0)
            return virtualRow >= virtualRows;
        const Dataset* ds = dataset();
        return !ds || !ds->Active() || ds->RecordCount() == 0 || ds->Eof();
    }
    void next() {
        if (virtualRows >= 0)
            ++virtualRow;
        else if (Dataset* ds = dataset())
            ds->Next();
    }
    bool empty() {
        start();
        return eof();
    }
};

struct BandInfo {
    const ReportObject* band = nullptr;
    std::vector<const ReportObject*> members;
    RowSource rows;
    // Data bands: their header and footer and the bands of the next level down.
    BandInfo* header = nullptr;
    BandInfo* footer = nullptr;
    std::vector<BandInfo*> details;
    int lineNo = 0;      // LINE#
    int lineThrough = 0; // LINETHROUGH#

    bool printable() const { return band->visible && !members.empty(); }
    int flags() const { return band->flags; }
};

BandType dataTypeOf(int level) {
    return level == 0 ? BandType::MasterData : level == 1 ? BandType::DetailData : BandType::SubDetailData;
}
BandType headerTypeOf(int level) {
    return level == 0   ? BandType::MasterHeader
           : level == 1 ? BandType::DetailHeader
                        : BandType::SubDetailHeader;
}
BandType footerTypeOf(int level) {
    return level == 0   ? BandType::MasterFooter
           : level == 1 ? BandType::DetailFooter
                        : BandType::SubDetailFooter;
}

class Preparer : public ExpressionContext {
public:
    Preparer(const ReportTemplate& t, const ReportData& d, const QDateTime& now, int totalPages,
             const ReportLimits& limits)
        : t_(t), data_(d), now_(now), totalPages_(totalPages), limits_(limits) {}

    PreparedReport run() {
        out_.warnings = t_.warnings;
        for (const TemplatePage& page : t_.pages)
            runPage(page);
        if (page_)
            finishPage(true);
        return std::move(out_);
    }

    // ExpressionContext
    std::optional<ReportValue> Name(const QString& name) override {
        if (current_) {
            if (auto v = fieldOf(current_, name))
                return v;
        }
        const QString n = name.trimmed().toUpper();
        if (n == u"PAGE#")
            return ReportValue::num(pageNo_);
        if (n == u"TOTALPAGES")
            return ReportValue::num(t_.doublePass ? totalPages_ : 0);
        if (n == u"DATE")
            return ReportValue::str(now_.date().toString(QStringLiteral("yyyy-MM-dd")));
        if (n == u"TIME")
            return ReportValue::str(now_.time().toString(QStringLiteral("hh:mm")));
        if (n == u"LINE#")
            return ReportValue::num(currentBand_ ? currentBand_->lineNo : 0);
        if (n == u"LINETHROUGH#" || n == u"CURRENT#")
            return ReportValue::num(currentBand_ ? currentBand_->lineThrough : 0);
        if (n == u"COLUMN#")
            return ReportValue::num(1);
        if (n == u"REPORTTITLE")
            return ReportValue::str(t_.title);
        return std::nullopt;
    }
    std::optional<ReportValue> Field(const QString& dataset, const QString& field) override {
        const ReportDatasetBinding* b = binding(dataset);
        if (!b)
            return std::nullopt;
        return fieldOf(b, field);
    }
    bool ForEachRow(const QString& bandName, const std::function<void()>& row) override {
        BandInfo* band = nullptr;
        for (auto& b : bands_)
            if (b->band->name.compare(bandName.trimmed(), Qt::CaseInsensitive) == 0)
                band = b.get();
        if (!band || !band->rows.valid())
            return false;
        Dataset* ds = band->rows.dataset();
        const int saved = ds ? ds->RecNo() : 0;
        const ReportDatasetBinding* savedCurrent = current_;
        current_ = band->rows.binding;
        if (ds) {
            if (ds->Active())
                for (ds->First(); ds->RecordCount() > 0 && !ds->Eof(); ds->Next())
                    row();
            if (ds->Active() && saved >= 0)
                ds->SetRecNo(saved);
        } else {
            for (int i = 0; i < band->rows.virtualRows; ++i)
                row();
        }
        current_ = savedCurrent;
        return true;
    }

private:
    const ReportDatasetBinding* binding(const QString& name) const {
        const QString n = withoutPrefix(name);
        for (const ReportDatasetBinding& b : data_.datasets)
            for (const QString& bn : b.names)
                if (bn.compare(n, Qt::CaseInsensitive) == 0)
                    return &b;
        return nullptr;
    }

    static std::optional<ReportValue> fieldOf(const ReportDatasetBinding* b, const QString& name) {
        const Dataset* ds = b->dataset;
        if (!ds || !ds->Active())
            return std::nullopt;
        const ::Field* f = ds->FindField(name.trimmed().toStdString());
        if (!f)
            return std::nullopt;
        if (ds->RecordCount() == 0 || f->IsNull())
            return ReportValue::null();
        if (f->DataType() == FieldType::Integer || f->DataType() == FieldType::Float)
            return ReportValue::num(f->AsFloat());
        return ReportValue::str(QString::fromStdString(f->AsString()));
    }

    RowSource rowsOf(const ReportObject& band) {
        RowSource r;
        QString ds = band.datasetStr;
        if (ds.isEmpty()) {
            if (band.bandType != BandType::MasterData)
                return r;
            ds = data_.mainDataset;
        }
        if (!ds.isEmpty() && ds[0] >= u'1' && ds[0] <= u'9') {
            // Rows beyond what the pages could take (a row takes at least one unit) are never read:
            // one of them is enough to fail the page limit.
            const qint64 most = qint64(limits_.maxPages) * std::max(1, design_->heightUnits) + 1;
            bool ok = false;
            const qint64 rows = ds.toLongLong(&ok);
            r.virtualRows = int(std::min(ok ? rows : 0, most));
            return r;
        }
        r.binding = binding(ds);
        if (!r.binding)
            warn(QStringLiteral(
                     "Band %1 reads the dataset \"%2\", which the program does not offer: it prints "
                     "no rows.")
                     .arg(band.name, ds));
        return r;
    }

    void warn(const QString& w) {
        if (!out_.warnings.contains(w))
            out_.warnings << w;
    }

    // Bands of one design page with their members and their pairing.
    void collectBands(const TemplatePage& page) {
        bands_.clear();
        free_.clear();
        std::vector<BandInfo*> ordered;
        for (const ReportObject& o : page.objects)
            if (o.isBand() && o.bandType != BandType::None) {
                auto b = std::make_unique<BandInfo>();
                b->band = &o;
                ordered.push_back(b.get());
                bands_.push_back(std::move(b));
            }
        // Band type order, then top to bottom, decides which band takes an object.
        std::stable_sort(ordered.begin(), ordered.end(), [](const BandInfo* a, const BandInfo* b) {
            return a->band->rect.top() < b->band->rect.top();
        });
        byType_.assign(size_t(BandType::None) + 1, {});
        for (BandInfo* b : ordered)
            byType_[size_t(b->band->bandType)].push_back(b);
        // Per type, the lowest bottom edge reached so far going down: the first band holding a y is
        // found by halving instead of trying every band.
        std::vector<std::vector<qint64>> reach(byType_.size());
        for (size_t t = 0; t < byType_.size(); ++t) {
            qint64 most = std::numeric_limits<qint64>::min();
            for (const BandInfo* b : byType_[t]) {
                most = std::max(most, qint64(b->band->rect.top()) + b->band->rect.height());
                reach[t].push_back(most);
            }
        }
        for (const ReportObject& o : page.objects) {
            if (o.isBand())
                continue;
            BandInfo* home = nullptr;
            const qint64 y = o.rect.top();
            for (size_t t = 0; t < byType_.size() && !home; ++t) {
                const auto it = std::lower_bound(reach[t].begin(), reach[t].end(), y);
                const size_t i = size_t(it - reach[t].begin());
                if (i < byType_[t].size() && byType_[t][i]->band->rect.top() <= y)
                    home = byType_[t][i];
            }
            if (home)
                home->members.push_back(&o);
            else if (o.kind != ObjectKind::Other)
                free_.push_back(&o);
        }
        // Headers pair with the first data band of their level below them, footers with the last
        // above; a detail band belongs to the nearest data band one level up above it.
        for (int level = 0; level < 3; ++level) {
            const std::vector<BandInfo*>& data = ofType(dataTypeOf(level));
            for (BandInfo* d : data)
                d->rows = rowsOf(*d->band);
            for (BandInfo* h : ofType(headerTypeOf(level)))
                for (BandInfo* d : data)
                    if (d->band->rect.top() > h->band->rect.top() && !d->header) {
                        d->header = h;
                        break;
                    }
            for (BandInfo* f : ofType(footerTypeOf(level)))
                for (auto it = data.rbegin(); it != data.rend(); ++it)
                    if ((*it)->band->rect.top() < f->band->rect.top() && !(*it)->footer) {
                        (*it)->footer = f;
                        break;
                    }
            if (level == 0)
                continue;
            const std::vector<BandInfo*>& parents = ofType(dataTypeOf(level - 1));
            for (BandInfo* d : data) {
                BandInfo* parent = parents.empty() ? nullptr : parents.front();
                for (BandInfo* p : parents)
                    if (p->band->rect.top() < d->band->rect.top())
                        parent = p;
                if (parent)
                    parent->details.push_back(d);
            }
        }
    }

    // The bands of a type, top to bottom.
    const std::vector<BandInfo*>& ofType(BandType t) const { return byType_[size_t(t)]; }
    BandInfo* first(BandType t) const {
        const auto& v = ofType(t);
        return v.empty() ? nullptr : v.front();
    }

    void runPage(const TemplatePage& page) {
        design_ = &page;
        collectBands(page);
        pageHeader_ = first(BandType::PageHeader);
        pageFooter_ = first(BandType::PageFooter);
        overlay_ = first(BandType::Overlay);
        repeatHeaders_.clear();
        if (!(page_ && page.printToPrevPage)) {
            if (page_)
                finishPage(false);
            startPage(true);
        }
        // Free objects, once, where the design puts them.
        current_ = binding(data_.mainDataset);
        currentBand_ = nullptr;
        for (const ReportObject* o : free_)
            if (o->visible)
                placeFree(*o);

        if (BandInfo* title = first(BandType::ReportTitle))
            printBand(*title, nullptr);
        if (firstOfDesign_) {
            if (pageHeader_ && (pageHeader_->flags() & kBandOnFirstPage))
                printFixed(*pageHeader_);
            if (BandInfo* ch = first(BandType::ColumnHeader))
                printFixed(*ch);
        }
        for (BandInfo* master : ofType(BandType::MasterData))
            printDataBand(*master);
        if (BandInfo* cf = first(BandType::ColumnFooter))
            printBand(*cf, nullptr);
        if (BandInfo* summary = first(BandType::ReportSummary))
            printBand(*summary, nullptr);
    }

    // All rows of a data band with its header, footer and detail levels.
    void printDataBand(BandInfo& d) {
        d.rows.start();
        d.lineNo = 0;
        const bool empty = d.rows.eof();
        if (empty && !(d.flags() & kBandPrintIfEmpty))
            return;
        const ReportDatasetBinding* saved = current_;
        current_ = d.rows.binding;
        currentBand_ = &d;
        if (d.header) {
            printBand(*d.header, &d);
            if (d.header->flags() & kBandRepeatHeader)
                repeatHeaders_.push_back(d.header);
        }
        for (; !d.rows.eof(); d.rows.next()) {
            ++d.lineNo;
            ++d.lineThrough;
            // A master row whose detail level has no rows prints only with "print if empty".
            bool detailRows = d.details.empty();
            for (BandInfo* det : d.details)
                detailRows = detailRows || (det->rows.valid() && !det->rows.empty());
            if (!detailRows && !(d.flags() & kBandPrintIfEmpty))
                continue;
            current_ = d.rows.binding;
            currentBand_ = &d;
            printBand(d, &d);
            for (BandInfo* det : d.details) {
                printDataBand(*det);
                current_ = d.rows.binding;
                currentBand_ = &d;
            }
        }
        if (d.header && (d.header->flags() & kBandRepeatHeader))
            repeatHeaders_.erase(std::remove(repeatHeaders_.begin(), repeatHeaders_.end(), d.header),
                                 repeatHeaders_.end());
        current_ = d.rows.binding;
        currentBand_ = &d;
        if (d.footer)
            printBand(*d.footer, &d);
        current_ = saved;
    }

    struct Laid {
        std::vector<PreparedItem> items;
        int height = 0;
    };

    // The band's members at offset 0, with their texts filled, and the band's height.
    Laid layBand(const BandInfo& b) {
        Laid laid;
        const QRect& br = b.band->rect;
        int height = br.height();
        std::vector<int> needed;
        const bool stretched = b.flags() & kBandStretched;
        for (const ReportObject* o : b.members) {
            PreparedItem item{*o};
            item.object.rect.moveTop(o->rect.top() - br.top());
            if (o->kind == ObjectKind::Memo)
                fillMemo(item.object, stretched);
            // A rotated memo's lines stack across it, so they do not make the band taller.
            if (o->kind == ObjectKind::Memo && stretched && o->visible && o->angle != 90) {
                const MemoMetrics m = MemoMetricsOf(item.object);
                const int need =
                    int(std::ceil(item.object.rect.top() + item.object.memo.size() * m.pitch + 2 * m.vInset));
                height = std::max(height, need);
            }
            laid.items.push_back(std::move(item));
        }
        const int grow = height - br.height();
        if (grow > 0) {
            for (PreparedItem& it : laid.items) {
                ReportObject& o = it.object;
                if (!(o.flags & kMemoStretched) || (o.kind != ObjectKind::Memo && o.kind != ObjectKind::Line))
                    continue;
                if (o.kind == ObjectKind::Line && o.rect.height() == 0)
                    o.rect.translate(0, grow);
                else
                    o.rect.setBottom(std::max(o.rect.bottom(), height - 1));
            }
        }
        laid.items.erase(std::remove_if(laid.items.begin(), laid.items.end(),
                                        [](const PreparedItem& i) { return !i.object.visible; }),
                         laid.items.end());
        laid.height = height;
        return laid;
    }

    // The lines of a memo that can be seen: a memo that grows with its band shows no more than a page
    // holds, one at the top of its box no more than its box holds. (Centred and bottom text shows
    // its middle or its end, so it keeps every line.)
    qsizetype visibleLines(const ReportObject& o, bool grows) const {
        const double pitch = MemoMetricsOf(o).pitch;
        const int extent = grows && o.angle != 90 ? design_->heightUnits
                           : o.angle == 90        ? o.rect.width()
                                                  : o.rect.height();
        if (!grows && o.layout != VLayout::Top)
            return std::numeric_limits<qsizetype>::max();
        return qsizetype(std::max(0, extent) / pitch) + 2;
    }

    // The memo's text as printed: its own lines with their bracketed parts filled (the program's data
    // lines as they stand), wrapped, and only as many lines as can be seen.
    void fillMemo(ReportObject& o, bool grows) {
        const qsizetype most = visibleLines(o, grows);
        QStringList paragraphs;
        for (qsizetype i = 0; i < o.memo.size() && paragraphs.size() < most; ++i) {
            const QString& line = o.memo[i];
            if (i >= o.dataLinesFrom)
                paragraphs << line.split(u'\n');
            else
                paragraphs << SubstituteLine(line, *this, o.format, o.formatStr).split(u'\n');
        }
        if ((o.flags & kMemoHideZero) && paragraphs.size() == 1) {
            if (const auto d = ReportValue::str(paragraphs.front()).asNumber(); d && *d == 0)
                paragraphs = QStringList{QString()};
        }
        o.memo = WrapMemoLines(o, paragraphs, most);
        o.dataLinesFrom = std::numeric_limits<qsizetype>::max();
    }

    // A band in the flow: a new page first when it does not fit above the page footer.
    void printBand(BandInfo& b, BandInfo* dataBand) {
        if (!b.printable())
            return;
        if (breakPending_)
            newPage();
        if (dataBand)
            currentBand_ = dataBand;
        Laid laid = layBand(b);
        // A page takes no more bands than it has units, so that rows of no height still fill pages
        // and the page limit holds for them.
        if ((y_ + laid.height > bottom_ || bandsOnPage_ >= design_->heightUnits) && !pageEmpty()) {
            newPage();
            laid = layBand(b); // page-dependent texts change
        }
        place(laid, y_);
        y_ += laid.height;
        ++bandsOnPage_;
        if (b.flags() & kBandNewPageAfter)
            breakPending_ = true;
    }

    // Page header, column header, page footer: where they belong, without a break check.
    void printFixed(BandInfo& b, int atY = -1) {
        if (!b.printable())
            return;
        const ReportDatasetBinding* saved = current_;
        BandInfo* savedBand = currentBand_;
        current_ = binding(data_.mainDataset);
        Laid laid = layBand(b);
        place(laid, atY >= 0 ? atY : y_);
        if (atY < 0)
            y_ += laid.height;
        current_ = saved;
        currentBand_ = savedBand;
    }

    void place(const Laid& laid, int y) {
        for (const PreparedItem& it : laid.items) {
            PreparedItem copy = it;
            copy.object.rect.translate(0, y);
            page_->items.push_back(std::move(copy));
        }
        contentOnPage_ = true;
    }

    void placeFree(const ReportObject& o) {
        PreparedItem item{o};
        if (o.kind == ObjectKind::Memo)
            fillMemo(item.object, false);
        page_->items.push_back(std::move(item));
    }

    bool pageEmpty() const { return y_ <= afterHeaders_ && bandsOnPage_ == 0; }

    void startPage(bool firstOfDesign) {
        if (int(out_.pages.size()) >= limits_.maxPages)
            throw ReportError(texts::ReportTooLong(limits_.maxPages).toStdString());
        PreparedPage p;
        p.widthUnits = design_->widthUnits;
        p.heightUnits = design_->heightUnits;
        p.pageSize = design_->pageSize;
        p.orientation = design_->orientation;
        out_.pages.push_back(std::move(p));
        page_ = &out_.pages.back();
        pageNo_ = int(out_.pages.size());
        firstOfDesign_ = firstOfDesign;
        breakPending_ = false;
        contentOnPage_ = false;
        bandsOnPage_ = 0;
        y_ = design_->marginTop;
        const int footerHeight =
            pageFooter_ && pageFooter_->printable() ? pageFooter_->band->rect.height() : 0;
        bottom_ = design_->heightUnits - design_->marginBottom - footerHeight;
        if (overlay_ && overlay_->printable())
            printFixed(*overlay_, overlay_->band->rect.top());
        if (!firstOfDesign) {
            if (pageHeader_)
                printFixed(*pageHeader_);
            if (BandInfo* ch = first(BandType::ColumnHeader))
                printFixed(*ch);
        }
        afterHeaders_ = y_;
        if (!firstOfDesign)
            for (BandInfo* h : repeatHeaders_) {
                Laid laid = layBand(*h);
                place(laid, y_);
                y_ += laid.height;
            }
        afterHeaders_ = y_;
    }

    void finishPage(bool last) {
        if (pageFooter_ && pageFooter_->printable()) {
            const bool show = (!firstOfDesign_ || (pageFooter_->flags() & kBandOnFirstPage)) &&
                              (!last || (pageFooter_->flags() & kBandOnLastPage));
            if (show)
                printFixed(*pageFooter_, bottom_);
        }
    }

    void newPage() {
        if (BandInfo* cf = first(BandType::ColumnFooter))
            printFixed(*cf);
        finishPage(false);
        startPage(false);
    }

    const ReportTemplate& t_;
    const ReportData& data_;
    QDateTime now_;
    int totalPages_;
    ReportLimits limits_;
    PreparedReport out_;

    const TemplatePage* design_ = nullptr;
    std::vector<std::unique_ptr<BandInfo>> bands_;
    std::vector<const ReportObject*> free_;
    BandInfo* pageHeader_ = nullptr;
    BandInfo* pageFooter_ = nullptr;
    BandInfo* overlay_ = nullptr;
    std::vector<BandInfo*> repeatHeaders_;

    PreparedPage* page_ = nullptr;
    int pageNo_ = 0;
    bool firstOfDesign_ = true;
    bool breakPending_ = false;
    bool contentOnPage_ = false;
    int y_ = 0;
    int bottom_ = 0;
    int afterHeaders_ = 0;
    int bandsOnPage_ = 0;
    std::vector<std::vector<BandInfo*>> byType_ =
        std::vector<std::vector<BandInfo*>>(size_t(BandType::None) + 1);

    const ReportDatasetBinding* current_ = nullptr;
    BandInfo* currentBand_ = nullptr;
};

} // namespace

QStringList PreparedPage::Texts() const {
    QStringList out;
    for (const PreparedItem& it : items)
        if (it.object.kind == ObjectKind::Memo)
            out << it.object.memo;
    return out;
}

std::vector<const PreparedItem*> PreparedPage::ItemsNamed(const QString& name) const {
    std::vector<const PreparedItem*> out;
    for (const PreparedItem& it : items)
        if (it.object.name.compare(name, Qt::CaseInsensitive) == 0)
            out.push_back(&it);
    return out;
}

MemoMetrics MemoMetricsOf(const ReportObject& memo) {
    MemoMetrics m;
    // Halves round to even, as the format's own arithmetic does: a 1-unit frame adds no inset.
    const int halfFrame = int(std::nearbyint(memo.frameWidth / 2));
    m.hInset = halfFrame + 2 + memo.gapX;
    m.vInset = halfFrame / 2 + 1 + memo.gapY;
    m.pitch = std::round(memo.font.pointSize * kUnitsPerPoint + memo.lineSpacing);
    if (m.pitch < 1)
        m.pitch = 1;
    return m;
}

double MemoLineWidth(const ReportObject& memo) {
    const MemoMetrics m = MemoMetricsOf(memo);
    // A rotated memo's lines run up its height.
    return (memo.angle == 90 ? memo.rect.height() : memo.rect.width()) - 2 * m.hInset - 1;
}

QStringList WrapMemoLines(const ReportObject& memo, const QStringList& paragraphs, qsizetype maxLines) {
    const double width = MemoLineWidth(memo);
    if (!(memo.flags & kMemoWordWrap) || width <= 1)
        return paragraphs.size() > maxLines ? paragraphs.mid(0, maxLines) : paragraphs;
    const auto measure = measureOf(memo.font);
    QStringList out;
    for (const QString& p : paragraphs) {
        if (out.size() >= maxLines)
            break;
        wrapParagraph(p, *measure, width, maxLines, out);
    }
    return out;
}

QFont ReportQFont(const ReportFont& f, double deviceDpiY) {
    return qtFont(f, f.pointSize * kUnitsPerPoint * kTextScale * 72.0 / deviceDpiY);
}

PreparedReport PrepareReport(const ReportTemplate& report, const ReportData& data, const QDateTime& now,
                             const ReportLimits& limits) {
    PreparedReport first = Preparer(report, data, now, 0, limits).run();
    if (!report.doublePass)
        return first;
    return Preparer(report, data, now, int(first.pages.size()), limits).run();
}
