/*
 * Reads a report template into a ReportTemplate of pages and their objects; the template is XML
 * whose CONFIG root holds LazReport/Pages/PageN/ObjectN. parseXml streams the XML into a Node
 * tree, but turns each page object into a ReportObject as soon as its element closes and keeps it
 * in that page node's map. ParseReportTemplate then walks the visible report pages, moves their
 * objects out, and fills in paper size and margins. Settings are read from Value attributes
 * through Node's typed readers, which fall back to a default on a missing or unreadable value.
 * Errors in reading, parsing or recognising the file throw ReportError, but an undecodable
 * embedded picture only adds a warning.
 */
#include "report/lrf_template.h"

#include "base/message_texts.h"
#include "report/picture_reader.h"

#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>

namespace {

// Positions, sizes, margins and gaps are held to this many units either way (about 280 m): far
// beyond any paper, and small enough that adding a few of them up never overflows an int.
constexpr int kMaxUnits = 1'000'000;
// Frames and fonts far beyond any printed one are held to these (a frame in units, a font in points).
constexpr double kMaxFrameWidth = 1000;
constexpr int kMaxFontPoints = 1000;

// Holds a position or size to ±kMaxUnits, so a stored 5'000'000 reads as 1'000'000 and -5'000'000
// as -1'000'000.
int units(int value) {
    return std::clamp(value, -kMaxUnits, kMaxUnits);
}

// The template's XML as a plain tree: every setting lives in an attribute (almost always "Value").
struct Node {
    // The element's local name exactly as written; lookups through child() ignore letter case.
    QString name;
    // Every attribute of the element; the readers below only look at "Value".
    QHash<QString, QString> attrs;
    // Owned subtrees; tearing down the root frees them recursively, which is why kMaxElementDepth
    // bounds the nesting.
    std::vector<std::unique_ptr<Node>> children;
    // A page's objects by their number, read as soon as each one ends (see parseXml).
    mutable std::map<int, ReportObject> objects;

    // The first child of that name (letter case ignored: old files write Margins/left).
    const Node* child(QStringView n) const {
        // The first match in document order wins, so a repeated setting element keeps its first
        // value.
        for (const auto& c : children)
            if (c->name.compare(n, Qt::CaseInsensitive) == 0)
                return c.get();
        return nullptr;
    }
    // The Value attribute of a path of children ("Size/Left"); nullptr when any step is missing.
    const QString* value(QStringView path) const {
        // Each step of the path descends one level, so "Size/Left" reads the Value of this node's
        // Size child's Left child.
        const Node* n = this;
        for (QStringView step : path.split(u'/')) {
            n = n->child(step);
            if (!n)
                return nullptr;
        }
        auto it = n->attrs.constFind(QStringLiteral("Value"));
        // Returns a pointer into attrs, which stays valid only while the node lives and is not
        // changed.
        return it == n->attrs.constEnd() ? nullptr : &it.value();
    }
    QString text(QStringView path, const QString& def = QString()) const {
        const QString* v = value(path);
        return v ? *v : def;
    }
    int integer(QStringView path, int def = 0) const {
        const QString* v = value(path);
        if (!v)
            return def;
        bool ok = false;
        // Tries an int first; "12.6" fails here and takes the double path below.
        const int i = v->trimmed().toInt(&ok);
        if (ok)
            return i;
        const double d = v->trimmed().toDouble(&ok);
        // A number an int cannot hold (or no finite number) reads as no value.
        if (!ok || !std::isfinite(d) || d <= double(INT_MIN) - 0.5 || d >= double(INT_MAX) + 0.5)
            return def;
        // Rounds to nearest, so "12.6" reads as 13 and "-2.5" as -3.
        return int(std::lround(d));
    }
    // A real number held to [lo, hi]; `def` when there is none or it is no finite number.
    double real(QStringView path, double def, double lo, double hi) const {
        const QString* v = value(path);
        bool ok = false;
        const double d = v ? v->trimmed().toDouble(&ok) : 0;
        // A missing value leaves ok false, so it yields `def` unclamped; "5000" with hi 1000 gives
        // 1000.
        return ok && std::isfinite(d) ? std::clamp(d, lo, hi) : def;
    }
    bool boolean(QStringView path, bool def) const {
        const QString* v = value(path);
        if (!v)
            return def;
        const QString t = v->trimmed().toLower();
        // Only true/false/1/0 are understood, in any case; "yes" gives `def`.
        if (t == u"true" || t == u"1")
            return true;
        if (t == u"false" || t == u"0")
            return false;
        return def;
    }
    // Children named Prefix<N>, sorted by N.
    std::vector<const Node*> numbered(const QString& prefix) const {
        std::map<int, const Node*> found;
        for (const auto& c : children) {
            // Skips a bare "Page"; "Pages" passes here but fails the number check below because
            // "s" is no number.
            if (!c->name.startsWith(prefix) || c->name.size() == prefix.size())
                continue;
            bool ok = false;
            const int n = QStringView(c->name).mid(prefix.size()).toInt(&ok);
            // When two names give the same number ("Page1" and "Page01"), the one met first is
            // kept.
            if (ok && !found.count(n))
                found[n] = c.get();
        }
        std::vector<const Node*> out;
        // std::map iterates in ascending key order, which is what sorts the result by N.
        for (const auto& [n, node] : found)
            out.push_back(node);
        return out;
    }
};

// How deep the elements of a template may nest. A template needs six levels (CONFIG, LazReport,
// Pages, Page, Object, Font ...); anything much deeper is no template, and the tree of a very deep
// one would be torn down by recursion.
constexpr int kMaxElementDepth = 256;

// Declared early because parseXml builds objects while it reads.
ReportObject objectOf(const Node& o);

// The number N when the innermost element of `stack` is an object of a page
// (CONFIG/LazReport/Pages/PageN/ObjectN); -1 otherwise.
int objectNumber(const std::vector<Node*>& stack) {
    // Called at an EndElement, when the closing element is still on the stack, so the size is 5
    // only when the object element itself closes; its Size, Font and other child elements sit
    // deeper and give -1. Only the third level's name is checked; the first two levels are not.
    if (stack.size() != 5 || stack[2]->name.compare(u"Pages", Qt::CaseInsensitive) != 0)
        return -1;
    auto numberAfter = [](const QString& name, QStringView prefix) {
        if (!name.startsWith(prefix) || name.size() == prefix.size())
            return -1;
        bool ok = false;
        const int k = QStringView(name).mid(prefix.size()).toInt(&ok);
        return ok ? k : -1;
    };
    // Both the page and the object name must carry a number after their prefix; "PageX" or
    // "ObjectA" gives -1.
    if (numberAfter(stack[3]->name, u"Page") < 0)
        return -1;
    return numberAfter(stack[4]->name, u"Object");
}

// The XML as a tree, except that every object of a page is turned into a ReportObject as soon as
// it has been read and its elements are dropped: memory follows the objects, not the XML.
std::unique_ptr<Node> parseXml(const QByteArray& xml, const QString& source) {
    QXmlStreamReader reader(xml);
    std::unique_ptr<Node> root;
    std::vector<Node*> stack;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // Checked before pushing, so at most kMaxElementDepth elements are ever open at once.
            if (stack.size() >= size_t(kMaxElementDepth))
                throw ReportError(texts::ReportTemplateTooDeep(source, kMaxElementDepth).toStdString());
            auto node = std::make_unique<Node>();
            node->name = reader.name().toString();
            for (const QXmlStreamAttribute& a : reader.attributes())
                node->attrs.insert(a.name().toString(), a.value().toString());
            Node* raw = node.get();
            // The first element becomes the root; a later top-level element cannot occur in
            // well-formed XML, and a malformed one ends in reader.hasError below.
            if (stack.empty())
                root = std::move(node);
            else
                stack.back()->children.push_back(std::move(node));
            stack.push_back(raw);
        } else if (token == QXmlStreamReader::EndElement) {
            // The object is converted while its subtree is still complete, before it is popped.
            const int k = objectNumber(stack);
            if (k >= 0) {
                Node* page = stack[3];
                // With a duplicate object number the first object read is kept.
                if (!page->objects.count(k))
                    page->objects.emplace(k, objectOf(*stack[4]));
                // The object element is the page's last child, because it was appended when it
                // opened and its own children went beneath it.
                page->children.pop_back(); // the object's elements, now read
            }
            stack.pop_back();
        }
    }
    // Checked after the loop, so a truncated file fails with the parser's line and message, not as
    // an empty template.
    if (reader.hasError())
        throw ReportError(
            texts::TemplateNotXml(source, reader.lineNumber(), reader.errorString()).toStdString());
    if (!root)
        throw ReportError(texts::TemplateEmpty(source).toStdString());
    return root;
}

// Keys are lower case, so callers look up a lowered name; the table is built once, on the first
// call.
const QHash<QString, QColor>& namedColors() {
    static const QHash<QString, QColor> colors = {
        {QStringLiteral("clblack"), QColor(0, 0, 0)},
        {QStringLiteral("clmaroon"), QColor(128, 0, 0)},
        {QStringLiteral("clgreen"), QColor(0, 128, 0)},
        {QStringLiteral("clolive"), QColor(128, 128, 0)},
        {QStringLiteral("clnavy"), QColor(0, 0, 128)},
        {QStringLiteral("clpurple"), QColor(128, 0, 128)},
        {QStringLiteral("clteal"), QColor(0, 128, 128)},
        {QStringLiteral("clgray"), QColor(128, 128, 128)},
        {QStringLiteral("clgrey"), QColor(128, 128, 128)},
        {QStringLiteral("clsilver"), QColor(192, 192, 192)},
        {QStringLiteral("clred"), QColor(255, 0, 0)},
        {QStringLiteral("cllime"), QColor(0, 255, 0)},
        {QStringLiteral("clyellow"), QColor(255, 255, 0)},
        {QStringLiteral("clblue"), QColor(0, 0, 255)},
        {QStringLiteral("clfuchsia"), QColor(255, 0, 255)},
        {QStringLiteral("claqua"), QColor(0, 255, 255)},
        {QStringLiteral("clwhite"), QColor(255, 255, 255)},
        {QStringLiteral("clcream"), QColor(255, 251, 240)},
        {QStringLiteral("clmoneygreen"), QColor(192, 220, 192)},
        {QStringLiteral("clskyblue"), QColor(166, 202, 240)},
        {QStringLiteral("clmedgray"), QColor(160, 160, 164)},
        {QStringLiteral("clltgray"), QColor(192, 192, 192)},
        {QStringLiteral("cldkgray"), QColor(128, 128, 128)},
        // System colours as a white window with black text shows them.
        {QStringLiteral("clwindow"), QColor(255, 255, 255)},
        {QStringLiteral("clwindowtext"), QColor(0, 0, 0)},
        {QStringLiteral("clbtnface"), QColor(240, 240, 240)},
        {QStringLiteral("clbtntext"), QColor(0, 0, 0)},
        {QStringLiteral("clhighlight"), QColor(0, 120, 215)},
        {QStringLiteral("clhighlighttext"), QColor(255, 255, 255)},
        {QStringLiteral("clinfobk"), QColor(255, 255, 225)},
        {QStringLiteral("clinfotext"), QColor(0, 0, 0)},
        {QStringLiteral("clbtnshadow"), QColor(160, 160, 160)},
        {QStringLiteral("clgraytext"), QColor(109, 109, 109)},
        {QStringLiteral("clform"), QColor(240, 240, 240)},
    };
    return colors;
}

BandType bandTypeOf(const QString& text) {
    static const QHash<QString, BandType> types = {
        {QStringLiteral("btreporttitle"), BandType::ReportTitle},
        {QStringLiteral("btreportsummary"), BandType::ReportSummary},
        {QStringLiteral("btpageheader"), BandType::PageHeader},
        {QStringLiteral("btpagefooter"), BandType::PageFooter},
        {QStringLiteral("btmasterheader"), BandType::MasterHeader},
        {QStringLiteral("btmasterdata"), BandType::MasterData},
        {QStringLiteral("btmasterfooter"), BandType::MasterFooter},
        {QStringLiteral("btdetailheader"), BandType::DetailHeader},
        {QStringLiteral("btdetaildata"), BandType::DetailData},
        {QStringLiteral("btdetailfooter"), BandType::DetailFooter},
        {QStringLiteral("btsubdetailheader"), BandType::SubDetailHeader},
        {QStringLiteral("btsubdetaildata"), BandType::SubDetailData},
        {QStringLiteral("btsubdetailfooter"), BandType::SubDetailFooter},
        {QStringLiteral("btoverlay"), BandType::Overlay},
        {QStringLiteral("btcolumnheader"), BandType::ColumnHeader},
        {QStringLiteral("btcolumnfooter"), BandType::ColumnFooter},
        {QStringLiteral("btgroupheader"), BandType::GroupHeader},
        {QStringLiteral("btgroupfooter"), BandType::GroupFooter},
        {QStringLiteral("btcrossheader"), BandType::CrossHeader},
        {QStringLiteral("btcrossdata"), BandType::CrossData},
        {QStringLiteral("btcrossfooter"), BandType::CrossFooter},
        {QStringLiteral("btchild"), BandType::Child},
    };
    // Accepts a name in any case or a plain number; "btMasterData" and its enum number give the
    // same type.
    const QString t = text.trimmed().toLower();
    auto it = types.constFind(t);
    if (it != types.constEnd())
        return it.value();
    bool ok = false;
    const int n = t.toInt(&ok);
    // A number outside 0..None gives None, as does any unknown name.
    if (ok && n >= 0 && n <= int(BandType::None))
        return BandType(n);
    return BandType::None;
}

// Kind of an object from Typ (name or number) and ClassName.
ObjectKind kindOf(const Node& o) {
    // Typ is tried first and ClassName is consulted only as listed below.
    const QString typ = o.text(u"Typ").trimmed().toLower();
    const QString cls = o.text(u"ClassName").trimmed().toLower();
    if (typ == u"gtband" || typ == u"2")
        return ObjectKind::Band;
    if (typ == u"gtmemo" || typ == u"0")
        return ObjectKind::Memo;
    if (typ == u"gtpicture" || typ == u"1")
        return ObjectKind::Picture;
    if (typ == u"gtline" || typ == u"4")
        return ObjectKind::Line;
    // ClassName decides only when Typ is empty; a Typ that is set but unknown falls through to the
    // check below.
    if (typ.isEmpty()) {
        if (cls == u"tfrbandview")
            return ObjectKind::Band;
        if (cls == u"tfrmemoview" || cls == u"tfrframedmemoview")
            return ObjectKind::Memo;
        if (cls == u"tfrpictureview")
            return ObjectKind::Picture;
        if (cls == u"tfrlineview")
            return ObjectKind::Line;
    }
    // A framed memo counts as a memo even when its Typ is unrecognised, e.g. Typ "gtother" with
    // ClassName "TfrFramedMemoView".
    if (cls == u"tfrframedmemoview")
        return ObjectKind::Memo;
    return ObjectKind::Other;
}

QStringList memoLines(const QString& value) {
    if (value.isEmpty())
        return {};
    QString v = value;
    // CRLF is replaced before lone CR, so "a\r\nb" becomes two lines and not three.
    v.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    v.replace(u'\r', u'\n');
    QStringList lines = v.split(u'\n');
    // Only one trailing empty line is dropped: "a\nb\n" gives ["a","b"], but "a\n\n" gives
    // ["a",""].
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The picture stored in the template; an empty image for none, and for data that cannot be decoded
// (`undecodable` then says so).
QImage pictureOf(const Node& pic, bool& undecodable) {
    const QString* data = pic.value(u"Data");
    // Without data, `undecodable` is left as the caller had it.
    if (!data || data->isEmpty())
        return {};
    // The picture is stored as hexadecimal text and decoded to raw bytes before reading.
    const QByteArray bytes = QByteArray::fromHex(data->toLatin1());
    QImage img = ReadPicture(bytes); // sniffs the format
    undecodable = img.isNull();
    return img;
}

ReportObject objectOf(const Node& o) {
    ReportObject r;
    r.name = o.text(u"Name");
    r.className = o.text(u"ClassName");
    r.kind = kindOf(o);
    r.visible = o.boolean(u"Visible", true);
    // Each coordinate is clamped on its own, so a huge Width cannot overflow later sums of left
    // plus width.
    r.rect = QRect(units(o.integer(u"Size/Left")), units(o.integer(u"Size/Top")),
                   units(o.integer(u"Size/Width")), units(o.integer(u"Size/Height")));
    r.flags = o.integer(u"Flags");
    // FillColor is set only when the attribute exists; otherwise r.fill keeps its default.
    if (const QString* fill = o.value(u"FillColor"))
        r.fill = ParseReportColor(*fill, Qt::white);
    const QString borders = o.text(u"Frames/FrameBorders");
    for (const QString& side : borders.split(u',', Qt::SkipEmptyParts)) {
        const QString s = side.trimmed().toLower();
        // Sides are ORed together; an unknown side name adds 0, so "frbLeft,frbTop" gives
        // kFrameLeft | kFrameTop.
        r.frameSides |= s == u"frbleft"    ? kFrameLeft
                        : s == u"frbtop"   ? kFrameTop
                        : s == u"frbright" ? kFrameRight
                                           : (s == u"frbbottom" ? kFrameBottom : 0);
    }
    r.frameWidth = o.real(u"Frames/FrameWidth", 1, 0, kMaxFrameWidth);
    if (const QString* fc = o.value(u"Frames/FrameColor"))
        r.frameColor = ParseReportColor(*fc, Qt::black);
    const QString style = o.text(u"Frames/FrameStyle").trimmed().toLower();
    // Any style not listed, an empty one included, draws as Solid.
    r.frameStyle = style == u"frsdash"         ? PenStyle::Dash
                   : style == u"frsdot"        ? PenStyle::Dot
                   : style == u"frsdashdot"    ? PenStyle::DashDot
                   : style == u"frsdashdotdot" ? PenStyle::DashDotDot
                   : style == u"frsdouble"     ? PenStyle::Double
                                               : PenStyle::Solid;
    r.memo = memoLines(o.text(u"Data/Memo"));
    // Parsed as a 64-bit integer and then cast to 32 bits; text that does not parse gives 0.
    r.format = quint32(o.text(u"Data/Format").toLongLong());
    r.formatStr = o.text(u"Data/FormatStr");
    r.gapX = units(o.integer(u"Data/GapX"));
    r.gapY = units(o.integer(u"Data/GapY"));
    r.lineSpacing = o.real(u"Data/LineSpacing", 2, -kMaxFontPoints, kMaxFontPoints);
    r.paragraphGap = units(o.integer(u"Data/ParagraphGap"));

    if (const Node* font = o.child(u"Font")) {
        const QString family = font->text(u"Name").trimmed();
        if (!family.isEmpty())
            r.font.family = family;
        // The font size defaults to 10 points, a size of zero or less also gives 10, and anything
        // larger than kMaxFontPoints is capped.
        const int size = font->integer(u"Size", 10);
        r.font.pointSize = size > 0 ? std::min(size, kMaxFontPoints) : 10;
        // A missing colour reads as clBlack; one ParseReportColor cannot read falls back to black.
        r.font.color = ParseReportColor(font->text(u"Color", QStringLiteral("clBlack")), Qt::black);
        for (const QString& st : font->text(u"Style").split(u',', Qt::SkipEmptyParts)) {
            const QString s = st.trimmed().toLower();
            r.font.bold |= s == u"fsbold";
            r.font.italic |= s == u"fsitalic";
            r.font.underline |= s == u"fsunderline";
            r.font.strikeOut |= s == u"fsstrikeout";
        }
    }
    const QString align = o.text(u"Alignment").trimmed().toLower();
    // Unknown or missing alignment and layout default to Left and Top.
    r.align = align == u"tarightjustify" ? HAlign::Right
              : align == u"tacenter"     ? HAlign::Center
                                         : HAlign::Left;
    const QString layout = o.text(u"Layout").trimmed().toLower();
    r.layout = layout == u"tlcenter"   ? VLayout::Center
               : layout == u"tlbottom" ? VLayout::Bottom
                                       : VLayout::Top;
    r.angle = o.integer(u"Angle");

    if (const Node* pic = o.child(u"Picture"))
        r.picture = pictureOf(*pic, r.pictureUndecodable);

    // Band settings are read only for band objects; other kinds keep the defaults of these fields.
    if (r.kind == ObjectKind::Band) {
        r.bandType = bandTypeOf(o.text(u"BandType"));
        r.datasetStr = o.text(u"DatasetStr").trimmed();
        r.condition = o.text(u"Condition");
        r.child = o.text(u"Child");
    }
    return r;
}

// Paper sizes of the usual Windows paper codes, in millimetres (portrait).
QSizeF paperOfCode(int code) {
    // An unknown code gives an empty size, which readPaper treats as "no paper from the code".
    switch (code) {
    case 1:
    case 2:
        return {215.9, 279.4}; // Letter
    case 3:
        return {279.4, 431.8}; // Tabloid
    case 5:
        return {215.9, 355.6}; // Legal
    case 6:
        return {139.7, 215.9}; // Statement
    case 7:
        return {184.15, 266.7}; // Executive
    case 8:
        return {297, 420}; // A3
    case 9:
    case 10:
        return {210, 297}; // A4
    case 11:
        return {148, 210}; // A5
    case 12:
        return {250, 353}; // B4
    case 13:
        return {182, 257}; // B5
    default:
        return {};
    }
}

struct KnownPaper {
    QSizeF mm;
    QPageSize::PageSizeId id;
};
// The order matters to readPaper's guess from band width, where the first paper that fits wins,
// and A4 is tried first.
const KnownPaper kKnownPapers[] = {
    {{210, 297}, QPageSize::A4},
    {{215.9, 279.4}, QPageSize::Letter},
    {{297, 420}, QPageSize::A3},
    {{148, 210}, QPageSize::A5},
    {{215.9, 355.6}, QPageSize::Legal},
    {{250, 353}, QPageSize::B4},
    {{182, 257}, QPageSize::B5},
    {{279.4, 431.8}, QPageSize::Tabloid},
    {{184.15, 266.7}, QPageSize::Executive},
};

QPageSize pageSizeOf(const QSizeF& portraitMm) {
    // Each side may differ by under 1 mm, so 210.4 × 297.3 mm is taken as A4; anything else
    // becomes a custom size in millimetres.
    for (const KnownPaper& k : kKnownPapers)
        if (std::abs(k.mm.width() - portraitMm.width()) < 1 &&
            std::abs(k.mm.height() - portraitMm.height()) < 1)
            return QPageSize(k.id);
    return QPageSize(portraitMm, QPageSize::Millimeter);
}

// The page's paper from its code, its stored size or the width of its bands (in that order of trust).
void readPaper(const Node& p, const QString& printerName, TemplatePage& page,
               const std::vector<ReportObject>& objs) {
    const bool landscape = p.text(u"Orientation").trimmed().toLower() == u"polandscape";
    QSizeF mm = paperOfCode(p.integer(u"PgSize"));
    // The stored Width/Height count only when no paper code matched.
    if (mm.isEmpty()) {
        const double w = p.integer(u"Width"), h = p.integer(u"Height");
        // With a printer named "Default printer" the sizes are read as tenths of a millimetre;
        // otherwise they are read as 1/72 inch, so 595 × 842 gives about 209.9 × 297.0 mm, which
        // pageSizeOf then matches to A4.
        const bool tenthsMm = printerName.trimmed().compare(u"Default printer", Qt::CaseInsensitive) == 0;
        if (tenthsMm && w >= 500 && h >= 500 && w <= 20000 && h <= 20000)
            mm = QSizeF(std::min(w, h) / 10, std::max(w, h) / 10);
        else if (!tenthsMm && w >= 100 && h >= 100 && w <= 5000 && h <= 5000)
            mm = QSizeF(std::min(w, h) * 25.4 / 72, std::max(w, h) * 25.4 / 72);
    }
    bool land = landscape;
    if (mm.isEmpty()) {
        // The widest band is taken as the printable width; with no bands it stays 0 and no paper
        // matches.
        int bandWidth = 0;
        for (const ReportObject& o : objs)
            if (o.isBand())
                bandWidth = std::max(bandWidth, o.rect.width());
        for (const KnownPaper& k : kKnownPapers) {
            // Each paper is tried portrait and then landscape, within 2 units: a band 752 wide
            // matches A4 portrait, and one 1064 wide matches A4 landscape. A match here overrides
            // the page's Orientation.
            if (std::abs(PaperUnits(k.mm).width() - bandWidth) <= 2) {
                mm = k.mm;
                land = false;
                break;
            }
            if (std::abs(PaperUnits(k.mm.transposed()).width() - bandWidth) <= 2) {
                mm = k.mm;
                land = true;
                break;
            }
        }
    }
    if (mm.isEmpty())
        mm = QSizeF(210, 297);
    page.pageSize = pageSizeOf(mm);
    page.orientation = land ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Units follow the printed orientation, so landscape A4 is 1064 wide and 752 high.
    const QSize units = PaperUnits(land ? mm.transposed() : mm);
    page.widthUnits = units.width();
    page.heightUnits = units.height();
}

} // namespace

QSize PaperUnits(const QSizeF& mm) {
    // Works per axis with different divisors: A4 (210 × 297 mm) gives 752 × 1071.
    const double wIn = mm.width() / 25.4, hIn = mm.height() / 25.4;
    return QSize(int(std::lround(wIn * 93 / 1.022)), int(std::lround(hIn * 93 / 1.015)));
}

QColor ParseReportColor(const QString& text, const QColor& fallback) {
    // The trimmed text keeps its case for the numeric parse; names are matched in lower case.
    const QString t = text.trimmed();
    const QString lower = t.toLower();
    if (lower == u"clnone" || lower == u"cldefault")
        return QColor();
    auto it = namedColors().constFind(lower);
    if (it != namedColors().constEnd())
        return it.value();
    bool ok = false;
    qlonglong v = 0;
    // "$" marks hexadecimal, otherwise decimal; the low byte is red, so "$0000FF" and "255" give
    // pure red, and "$FF0000" gives pure blue.
    if (t.startsWith(u'$'))
        v = t.mid(1).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // Text that does not parse, or a negative number, gives the fallback.
    if (!ok || v < 0)
        return fallback;
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

void ReportObject::SetDataText(const QString& text) {
    // Replaces the whole memo with one line, and every line then counts as data.
    memo = QStringList{text};
    dataLinesFrom = 0;
}

void ReportObject::AppendDataLine(const QString& text) {
    // Marks where the first appended line will land unless dataLinesFrom already points earlier:
    // with two lines and a larger dataLinesFrom it becomes 2.
    dataLinesFrom = std::min(dataLinesFrom, memo.size());
    memo << text;
}

void ReportObject::LoadPicture(const QString& fileName) {
    QImageReader reader(fileName);
    PictureProblem problem;
    QImage img = ReadPicture(reader, fileName, &problem);
    // The picture is replaced only on success; a too-large picture reports its own message, and
    // every other failure reports it as unreadable.
    if (img.isNull())
        throw ReportError(problem.tooLarge ? problem.message.toStdString()
                                           : texts::ReportPictureUnreadable(fileName).toStdString());
    picture = img;
}

ReportObject* ReportTemplate::FindObject(const QString& name) {
    // Pages and objects are searched in order, and the first name matching without regard to case
    // is returned.
    for (TemplatePage& p : pages)
        for (ReportObject& o : p.objects)
            if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                return &o;
    return nullptr;
}

const ReportObject* ReportTemplate::FindObject(const QString& name) const {
    // The const overload reuses the non-const search and changes nothing.
    return const_cast<ReportTemplate*>(this)->FindObject(name);
}

ReportTemplate ParseReportTemplate(const QByteArray& xml, const QString& source) {
    const std::unique_ptr<Node> root = parseXml(xml, source);
    // The root name must be "CONFIG" in exact case, while LazReport is found in any case through
    // child().
    const Node* report = root->name == u"CONFIG" ? root->child(u"LazReport") : nullptr;
    if (!report)
        throw ReportError(texts::TemplateNotLazReport(source).toStdString());

    ReportTemplate t;
    t.version = report->integer(u"Version");
    t.title = report->text(u"Title");
    const Node* pages = report->child(u"Pages");
    // A template without Pages is valid and simply has no pages.
    if (!pages)
        return t;
    t.doublePass = pages->boolean(u"DoublePass", false);
    const QString printer = pages->text(u"SelectedPrinter");
    for (const Node* p : pages->numbered(QStringLiteral("Page"))) {
        // A page without ClassName counts as a report page; pages of another class and hidden
        // pages are skipped.
        const QString cls = p->text(u"ClassName", QStringLiteral("TfrPageReport"));
        if (cls.compare(u"TfrPageReport", Qt::CaseInsensitive) != 0 || !p->boolean(u"Visible", true))
            continue;
        TemplatePage page;
        page.name = p->text(u"Name");
        // The objects are moved out of the mutable map, so this parse tree cannot hand them out a
        // second time.
        for (auto& [n, o] : p->objects) {
            // Only visible objects with an unreadable picture give a warning; hidden ones are
            // loaded silently.
            if (o.pictureUndecodable && o.visible)
                t.warnings << texts::TemplatePictureUnreadable(o.name);
            page.objects.push_back(std::move(o));
        }
        // Called after the objects are moved into the page because the paper guess needs the
        // page's bands.
        readPaper(*p, printer, page, page.objects);
        if (p->boolean(u"UseMargins", true)) {
            auto margin = [&](QStringView path) {
                const int m = units(p->integer(path));
                // A missing, zero or negative margin becomes 18 units.
                return m > 0 ? m : 18;
            };
            // The lower-case "left" still finds "Left", because child() ignores case.
            page.marginLeft = margin(u"Margins/left");
            page.marginTop = margin(u"Margins/Top");
            page.marginRight = margin(u"Margins/Right");
            page.marginBottom = margin(u"Margins/Bottom");
        } else {
            page.marginLeft = page.marginTop = page.marginRight = page.marginBottom = 0;
        }
        page.printToPrevPage = p->boolean(u"PrintToPrevPage", false);
        t.pages.push_back(std::move(page));
    }
    return t;
}

ReportTemplate LoadReportTemplate(const QString& fileName) {
    QFile f(fileName);
    // A missing file and one that cannot be opened give distinct messages.
    if (!f.exists())
        throw ReportError(texts::TemplateMissing(fileName).toStdString());
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(texts::TemplateUnreadable(fileName, f.errorString()).toStdString());
    return ParseReportTemplate(f.readAll(), fileName);
}
