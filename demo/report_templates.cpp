/*
 * Writes three report templates as XML files into a "reps" folder: a portrait parts list, a
 * portrait part card and a landscape drawing sheet. Each page is a flat vector of Obj records made
 * by small factory helpers, with the shared letterhead and footer added on the portrait pages.
 * writeTemplate writes the page settings, then hands each Obj to writeObject, which numbers them
 * Object1, Object2 and so on in vector order. Bands get the page width when written, while other
 * objects keep their own. Pictures are embedded as upper-case hex PNG bytes, and the logo is drawn
 * once with QPainter and shared by all three templates.
 */
#include "report_templates.h"

#include "language.h"
#include "pictures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QXmlStreamWriter>

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace demo {

namespace {

// House colours of the printed documents ($00BBGGRR).
const char* const kAccent = "$00231EB0"; // VORTEL red
// Same $00BBGGRR notation; these strings go into colour values unchanged.
const char* const kInk = "$00303030";
const char* const kGrey = "$00707070";
const char* const kRule = "$00BEBEBE";
const char* const kShade = "$00F1F1F1";
const char* const kCompany = "VORTEL Heating Systems";
// Evaluated during static initialisation, before main runs, unlike the inLanguage calls in the
// builders below, which run only when the templates are written.
const char* const kService = pick("VORTEL Heating Systems \xC2\xB7 Spare parts service",
                                  "VORTEL Heating Systems \xC2\xB7 Serwis części zamiennych");

// Text format words: plain text, and a number with two decimals and "." as separator.
constexpr unsigned kText = 558;
// Packed one field per byte from bit 24 down; the value written is 16843310.
constexpr unsigned kMoney = (1u << 24) | (1u << 16) | (2u << 8) | 46u;

// Band flags: shown on the first and last page (48), repeated on every page (0x40), stretched
// (0x01), printed when its dataset is empty (0x04).
constexpr int kBand = 48;

// One report object of any kind. writeObject reads only the fields its kind needs: bandType and
// dataset for bands, font, format, alignment and layout only for memos, and image only for
// pictures. Memos keep the default flags of 3; lines set 0.
struct Obj {
    // The order indexes the class and type name arrays in writeObject, so a new kind needs an
    // entry in both.
    enum Kind { Band, Memo, Picture, Line } kind = Memo;
    QString name;
    int x = 0, y = 0, w = 0, h = 0;
    int flags = 3;
    QString bandType, dataset;
    QString text;
    QString font = QStringLiteral("Arial");
    int size = 10;
    QString color = QStringLiteral("clBlack");
    QString style;
    QString align = QStringLiteral("taLeftJustify");
    QString layout = QStringLiteral("tlTop");
    QString fill = QStringLiteral("clNone");
    QString borders;
    double frameWidth = 1;
    QString frameColor = QStringLiteral("clBlack");
    unsigned format = kText;
    // When empty, the picture is written with type 0, no extension and no data.
    QByteArray image; // PNG bytes
};

// Width stays 0 here and x is always 0; writeObject writes the page width instead. An empty
// dataset writes an empty DatasetStr.
Obj band(const QString& name, const char* type, int y, int h, int flags = kBand, const char* dataset = "") {
    Obj o;
    o.kind = Obj::Band;
    o.name = name;
    o.bandType = QString::fromLatin1(type);
    o.dataset = QString::fromLatin1(dataset);
    o.x = 0;
    o.y = y;
    o.w = 0; // set to the page width when written
    o.h = h;
    o.flags = flags;
    return o;
}

Obj memo(const QString& name, int x, int y, int w, int h, const QString& text, int size = 10,
         const char* style = "", const char* color = kInk) {
    Obj o;
    o.name = name;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = h;
    o.text = text;
    o.size = size;
    o.style = QString::fromLatin1(style);
    o.color = QString::fromLatin1(color);
    return o;
}

// Height 0; the line's thickness and colour travel in frameWidth and frameColor, which writeObject
// writes under Frames.
Obj line(const QString& name, int x, int y, int w, double width, const char* color) {
    Obj o;
    o.kind = Obj::Line;
    o.name = name;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = 0;
    o.flags = 0;
    o.frameWidth = width;
    o.frameColor = QString::fromLatin1(color);
    return o;
}

Obj picture(const QString& name, int x, int y, int w, int h, int flags, const QByteArray& png) {
    Obj o;
    o.kind = Obj::Picture;
    o.name = name;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = h;
    o.flags = flags;
    o.image = png;
    return o;
}

// Both change the object in place and return it. Because they need an lvalue, callers name the Obj
// before pushing it.
Obj& right(Obj& o) {
    o.align = QStringLiteral("taRightJustify");
    return o;
}
Obj& center(Obj& o) {
    o.align = QStringLiteral("taCenter");
    return o;
}

QByteArray pngOf(const QImage& img) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// The manufacturer's mark: a red badge with a white flame and the name beside it.
QByteArray logoPng() {
    // A transparent 440 x 120 canvas: the 112-pixel badge at the left, text from x 130. The red is
    // the kAccent colour read in $00BBGGRR order.
    QImage img(440, 120, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red(0xB0, 0x1E, 0x23);
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawRoundedRect(QRectF(4, 4, 112, 112), 18, 18);
    // Five cubic segments that end back at the start point (60, 18).
    QPainterPath flame;
    flame.moveTo(60, 18);
    flame.cubicTo(92, 48, 96, 72, 84, 92);
    flame.cubicTo(76, 106, 44, 106, 36, 92);
    flame.cubicTo(26, 74, 38, 56, 50, 44);
    flame.cubicTo(50, 58, 56, 66, 62, 68);
    flame.cubicTo(66, 52, 64, 36, 60, 18);
    p.setBrush(Qt::white);
    p.drawPath(flame);
    // Drawing text needs a running QGuiApplication, as the pictures do.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(66);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(f);
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.drawText(QRectF(130, 0, 310, 92), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VORTEL"));
    QFont s(QStringLiteral("DejaVu Sans"));
    s.setPixelSize(19);
    s.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(s);
    p.setPen(red);
    p.drawText(QRectF(133, 82, 310, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("HEATING SYSTEMS"));
    // Painting must end before the image is encoded.
    p.end();
    return pngOf(img);
}

// `index` names the element Object<index>; `pageWidth` is used only for bands.
void writeObject(QXmlStreamWriter& w, const Obj& o, int index, int pageWidth) {
    auto value = [&](const char* name, const QString& v) {
        w.writeStartElement(QString::fromLatin1(name));
        w.writeAttribute(QStringLiteral("Value"), v);
        w.writeEndElement();
    };
    // QString::number drops a zero fraction: 2.0 gives "2", 1.5 gives "1.5".
    auto num = [&](const char* name, double v) { value(name, QString::number(v)); };
    static const char* const classes[] = {"TfrBandView", "TfrMemoView", "TfrPictureView", "TfrLineView"};
    static const char* const types[] = {"gtBand", "gtMemo", "gtPicture", "gtLine"};
    w.writeStartElement(QStringLiteral("Object%1").arg(index));
    value("Name", o.name);
    value("ClassName", QString::fromLatin1(classes[o.kind]));
    value("Visible", QStringLiteral("True"));
    value("Typ", QString::fromLatin1(types[o.kind]));
    value("StreamMode", QStringLiteral("0"));
    w.writeStartElement(QStringLiteral("Size"));
    num("Left", o.x);
    num("Top", o.y);
    num("Width", o.kind == Obj::Band ? pageWidth : o.w);
    num("Height", o.h);
    w.writeEndElement();
    num("Flags", o.flags);
    // FillColor is written only for memos and pictures.
    if (o.kind != Obj::Band && o.kind != Obj::Line)
        value("FillColor", o.fill);
    if (o.kind != Obj::Band) {
        w.writeStartElement(QStringLiteral("Frames"));
        value("FrameColor", o.frameColor);
        value("FrameStyle", QStringLiteral("frsSolid"));
        num("FrameWidth", o.frameWidth);
        // Lines get a colour, style and width but no FrameBorders.
        if (o.kind != Obj::Line)
            value("FrameBorders", o.borders);
        w.writeEndElement();
    }
    w.writeStartElement(QStringLiteral("Data"));
    if (o.kind == Obj::Memo) {
        value("Format", QString::number(o.format));
        value("FormatStr", QString());
    }
    if (o.kind != Obj::Line)
        value("Memo", o.text.isEmpty() ? QString() : o.text + QStringLiteral("\r\n"));
    value("Script", QString());
    w.writeEndElement();
    if (o.kind == Obj::Memo) {
        w.writeStartElement(QStringLiteral("Font"));
        value("Name", o.font);
        num("Size", o.size);
        value("Color", o.color);
        value("Charset", QStringLiteral("0"));
        value("Style", o.style);
        w.writeEndElement();
        value("Alignment", o.align);
        value("Layout", o.layout);
        value("Angle", QStringLiteral("0"));
    }
    if (o.kind == Obj::Picture) {
        w.writeStartElement(QStringLiteral("Picture"));
        value("SharedName", QString());
        w.writeStartElement(QStringLiteral("Type"));
        // Empty image: Ext "", Value "0", Size 0 and empty Data. Otherwise "png" and "255", with
        // the byte count and a hex string twice as long, e.g. 1000 bytes give 2000 characters.
        w.writeAttribute(QStringLiteral("Ext"), o.image.isEmpty() ? QString() : QStringLiteral("png"));
        w.writeAttribute(QStringLiteral("Value"),
                         o.image.isEmpty() ? QStringLiteral("0") : QStringLiteral("255"));
        w.writeEndElement();
        num("Size", double(o.image.size()));
        value("Data", QString::fromLatin1(o.image.toHex().toUpper()));
        w.writeEndElement();
    }
    if (o.kind == Obj::Band) {
        value("BandType", o.bandType);
        value("Condition", QString());
        value("DatasetStr", o.dataset);
    }
    w.writeEndElement();
}

struct PageSpec {
    bool landscape = false;
    std::vector<Obj> objects;
};

// The whole document is built in memory and written in one call. A failed open or a short write
// throws, leaving the file possibly truncated.
void writeTemplate(const fs::path& file, const QString& title, const PageSpec& page) {
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("CONFIG"));
    w.writeStartElement(QStringLiteral("LazReport"));
    auto value = [&](const char* name, const QString& v) {
        w.writeStartElement(QString::fromLatin1(name));
        w.writeAttribute(QStringLiteral("Value"), v);
        w.writeEndElement();
    };
    value("Version", QStringLiteral("31"));
    value("Title", title);
    value("Subject", QString());
    value("ReportAutor", QString::fromLatin1(kCompany));
    w.writeStartElement(QStringLiteral("Pages"));
    value("PrintToDefault", QStringLiteral("False"));
    value("DoublePass", QStringLiteral("True"));
    value("SelectedPrinter", QStringLiteral("Default printer"));
    value("PageCount", QStringLiteral("1"));
    w.writeStartElement(QStringLiteral("Page1"));
    value("Name", QStringLiteral("Page1"));
    value("ClassName", QStringLiteral("TfrPageReport"));
    value("Visible", QStringLiteral("True"));
    // Width and height swap for landscape.
    value("Width", page.landscape ? QStringLiteral("2970") : QStringLiteral("2100"));
    value("Height", page.landscape ? QStringLiteral("2100") : QStringLiteral("2970"));
    value("PgSize", QStringLiteral("9"));
    w.writeStartElement(QStringLiteral("Margins"));
    for (const char* m : {"left", "Top", "Right", "Bottom"})
        value(m, QStringLiteral("36"));
    w.writeEndElement();
    value("Orientation", page.landscape ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait"));
    value("UseMargins", QStringLiteral("True"));
    value("PrintToPrevPage", QStringLiteral("False"));
    value("ColCount", QStringLiteral("1"));
    value("ColGap", QStringLiteral("0"));
    value("LayoutOrder", QStringLiteral("loColumns"));
    // Matches the number of Object elements written below.
    value("ObjectCount", QString::number(page.objects.size()));
    int n = 0;
    for (const Obj& o : page.objects)
        writeObject(w, o, ++n, page.landscape ? 1064 : 752);
    w.writeEndElement(); // Page1
    w.writeEndElement(); // Pages
    w.writeEndElement(); // LazReport
    w.writeEndElement(); // CONFIG
    w.writeEndDocument();

    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(xml) != xml.size())
        throw std::runtime_error("Cannot write " + file.string());
}

// Page header of the portrait documents: logo, service line, the document's title and subject on
// the right, a red rule.
void letterhead(std::vector<Obj>& v, const QString& titleName, const QString& title,
                const QString& subjectName, const QString& subject, const QByteArray& logo) {
    // The band covers y 36 to 132, and the rule at 112 falls inside it; the column captions in
    // partsList start at 140, below it.
    v.push_back(band(QStringLiteral("PageHeader1"), "btPageHeader", 36, 96));
    v.push_back(picture(QStringLiteral("Logo"), 36, 40, 168, 46, 5, logo));
    v.push_back(
        memo(QStringLiteral("ServiceLine"), 36, 90, 330, 16, QString::fromUtf8(kService), 8, "", kGrey));
    // Title and subject both end at x 716 (300 + 416), the same right edge as the rule (36 + 680).
    Obj t = memo(titleName, 300, 40, 416, 28, title, 17, "fsBold", kAccent);
    v.push_back(right(t));
    Obj s = memo(subjectName, 300, 70, 416, 36, subject, 11, "fsBold", kInk);
    v.push_back(right(s));
    v.push_back(line(QStringLiteral("HeaderRule"), 36, 112, 680, 2, kAccent));
}

// Page footer: thin rule, service line, print date, page of pages.
void footer(std::vector<Obj>& v) {
    // The rule and the three memos sit inside the band (y 1000 to 1035). The memos span x 36–336,
    // 336–516 and 536–716, so the page counter ends on the rule's right edge.
    v.push_back(band(QStringLiteral("PageFooter1"), "btPageFooter", 1000, 35));
    v.push_back(line(QStringLiteral("FooterRule"), 36, 1004, 680, 1, kRule));
    v.push_back(
        memo(QStringLiteral("FooterService"), 36, 1008, 300, 16, QString::fromUtf8(kService), 7, "", kGrey));
    // Bracketed names such as [DATE] and [PAGE#] are written as plain text into the memo for the
    // report to fill in.
    Obj d = memo(QStringLiteral("FooterDate"), 336, 1008, 180, 16,
                 inLanguage("Printed [DATE]", "Wydrukowano [DATE]"), 7, "", kGrey);
    v.push_back(center(d));
    Obj p = memo(QStringLiteral("FooterPage"), 536, 1008, 180, 16,
                 inLanguage("Page [PAGE#] of [TOTALPAGES]", "Strona [PAGE#] z [TOTALPAGES]"), 8, "", kInk);
    v.push_back(right(p));
}

// A shaded caption cell of a table or a field list.
Obj caption(const QString& name, int x, int y, int w, int h, const QString& text) {
    // Shaded fill, rules above and below in kRule, text centred vertically.
    Obj c = memo(name, x, y, w, h, text, 9, "fsBold", kInk);
    c.fill = QString::fromLatin1(kShade);
    c.borders = QStringLiteral("frbTop,frbBottom");
    c.frameColor = QString::fromLatin1(kRule);
    c.layout = QStringLiteral("tlCenter");
    return c;
}

// A value cell with a thin rule under it.
Obj cell(const QString& name, int x, int y, int w, int h, const QString& text, int size = 10,
         const char* style = "") {
    // Only a bottom rule; unlike caption, no fill.
    Obj c = memo(name, x, y, w, h, text, size, style, kInk);
    c.borders = QStringLiteral("frbBottom");
    c.frameColor = QString::fromLatin1(kRule);
    c.layout = QStringLiteral("tlCenter");
    return c;
}

// The columns span x 36–88, 88–184, 184–556 and 556–716. The widths add up to 680, the rule's
// length, and captions and row cells share each x and width so the columns line up.
PageSpec partsList(const QByteArray& logo) {
    PageSpec page;
    auto& v = page.objects;
    letterhead(v, QStringLiteral("Memo1"), inLanguage("Parts list", "Pozycje schematu"),
               QStringLiteral("NazwaUrzadzenia"), inLanguage("Device", "Urządzenie"), logo);
    // Column captions, repeated on every page.
    v.push_back(band(QStringLiteral("MasterHeader1"), "btMasterHeader", 140, 24, kBand | 0x40));
    Obj pos = caption(QStringLiteral("Position"), 36, 140, 52, 24, inLanguage("Pos", "Poz"));
    v.push_back(center(pos));
    v.push_back(caption(QStringLiteral("Code"), 88, 140, 96, 24, inLanguage("Code", "Kod")));
    v.push_back(
        caption(QStringLiteral("Description"), 184, 140, 372, 24, inLanguage("Description", "Nazwa")));
    v.push_back(
        caption(QStringLiteral("ProducerCaption"), 556, 140, 160, 24, inLanguage("Producer", "Producent")));
    // One row per position; long descriptions wrap and the row grows.
    v.push_back(band(QStringLiteral("MasterData1"), "btMasterData", 172, 20, kBand | 0x01, "frDBDataSet1"));
    Obj rp = cell(QStringLiteral("RowPosition"), 36, 172, 52, 20, QStringLiteral("[position]"), 10, "fsBold");
    v.push_back(center(rp));
    v.push_back(cell(QStringLiteral("RowCode"), 88, 172, 96, 20, QStringLiteral("[code]"), 10));
    v.push_back(cell(QStringLiteral("RowDescription"), 184, 172, 372, 20, QStringLiteral("[sdesc]"), 10));
    v.push_back(cell(QStringLiteral("RowProducer"), 556, 172, 160, 20, QStringLiteral("[nazwa_prod]"), 9));
    v.push_back(band(QStringLiteral("MasterFooter1"), "btMasterFooter", 200, 30));
    // COUNT names the data band "MasterData1", so renaming that band means changing both
    // translations here.
    Obj count =
        memo(QStringLiteral("RowCount"), 36, 206, 680, 16,
             inLanguage("Positions listed: [COUNT(MasterData1)]", "Liczba pozycji: [COUNT(MasterData1)]"), 8,
             "", kGrey);
    v.push_back(right(count));
    footer(v);
    return page;
}

// The four fact rows sit at y 240, 266, 292 and 318, 26 apart. The last ends at 342, like the
// photo (146 + 196), inside PartBand (140 + 226 = 366).
PageSpec partCard(const QByteArray& logo, const QByteArray& noPhoto) {
    PageSpec page;
    auto& v = page.objects;
    letterhead(v, QStringLiteral("CardTitle"), inLanguage("Part specification", "Karta części"),
               QStringLiteral("CardSubject"),
               inLanguage("Spare parts catalogue", "Katalog części zamiennych"), logo);
    // The part: name, photo and the main facts.
    v.push_back(band(QStringLiteral("PartBand"), "btMasterData", 140, 226, kBand, "frDBDataSet1"));
    v.push_back(
        memo(QStringLiteral("PartName"), 36, 146, 404, 44, QStringLiteral("[description]"), 14, "fsBold"));
    v.push_back(
        memo(QStringLiteral("PartCode"), 36, 190, 404, 24, QStringLiteral("[code]"), 12, "fsBold", kAccent));
    // The no-photo picture is embedded as the frame's initial image.
    Obj photo = picture(QStringLiteral("Picture1"), 456, 146, 260, 196, 7, noPhoto);
    photo.borders = QStringLiteral("frbLeft,frbTop,frbRight,frbBottom");
    photo.frameColor = QString::fromLatin1(kRule);
    v.push_back(photo);
    const struct {
        const char* name;
        const char* text;
        const char* value;
        const char* style;
    } facts[] = {
        {"Code", pick("Code", "Kod"), "[code]", "fsBold"},
        {"Price", pick("Price", "Cena"), "[price]", "fsBold"},
        {"Producer", pick("Producer", "Producent"), "[nazwa_prod]", ""},
        {"ReplacedBy", pick("Replaced by", "Zamiennik"), "[scode]", ""},
    };
    int y = 240;
    for (const auto& f : facts) {
        v.push_back(caption(QString::fromLatin1(f.name), 36, y, 120, 24, QString::fromUtf8(f.text)));
        Obj val = cell(QString::fromLatin1(f.name) + QStringLiteral("Value"), 156, y, 284, 24,
                       QString::fromLatin1(f.value), 10, f.style);
        // Only the price value is formatted as money; the others keep kText.
        if (QByteArray(f.name) == "Price")
            val.format = kMoney;
        v.push_back(val);
        y += 26;
    }
    // Long texts, each in a band of its own that grows with its text.
    const struct {
        const char* band;
        const char* name;
        const char* text;
        const char* value;
        int y;
    } texts[] = {
        {"RemarksBand", "Remarks", pick("Remarks", "Uwagi"), "[remarks]", 380},
        {"TechBand", "TechData", pick("Technical data", "Dane techniczne"), "[tech_data]", 410},
        {"NotesBand", "Notes", pick("Notes", "Notatki"), "[notes]", 440},
    };
    for (const auto& t : texts) {
        v.push_back(band(QString::fromLatin1(t.band), "btMasterData", t.y, 26, kBand | 0x01, "frDBDataSet1"));
        Obj c = caption(QString::fromLatin1(t.name), 36, t.y, 120, 24, QString::fromUtf8(t.text));
        // Captions are top-aligned so they stay level with the first line when the value grows.
        c.layout = QStringLiteral("tlTop");
        v.push_back(c);
        Obj val = cell(QString::fromLatin1(t.name) + QStringLiteral("Value"), 156, t.y, 560, 24,
                       QString::fromLatin1(t.value), 10);
        val.layout = QStringLiteral("tlTop");
        v.push_back(val);
    }
    // The devices that use the part; the caption also when there is none.
    v.push_back(band(QStringLiteral("DevicesHeader"), "btMasterHeader", 480, 40));
    Obj other = memo(QStringLiteral("Other"), 36, 490, 680, 24,
                     inLanguage("Other devices with this part", "Urządzenia oparte na tej części"), 11,
                     "fsBold", kAccent);
    other.borders = QStringLiteral("frbBottom");
    other.frameColor = QString::fromLatin1(kAccent);
    v.push_back(other);
    // The 0x04 flag prints this band when frDBDataSet2 has no rows.
    v.push_back(band(QStringLiteral("DevicesBand"), "btMasterData", 530, 20, kBand | 0x04, "frDBDataSet2"));
    v.push_back(cell(QStringLiteral("DeviceName"), 36, 530, 680, 20,
                     QString::fromUtf8("\xE2\x96\xB8  [description]"), 10));
    footer(v);
    return page;
}

// Landscape and without the portrait letterhead or footer. The rule runs from x 36 to 1028.
PageSpec drawingSheet(const QByteArray& logo) {
    PageSpec page;
    page.landscape = true;
    auto& v = page.objects;
    v.push_back(band(QStringLiteral("PageHeader1"), "btPageHeader", 36, 58));
    v.push_back(picture(QStringLiteral("Logo"), 36, 38, 168, 46, 5, logo));
    v.push_back(
        memo(QStringLiteral("ServiceLine"), 220, 44, 420, 18, QString::fromLatin1(kCompany), 12, "fsBold"));
    v.push_back(memo(QStringLiteral("ServiceSub"), 220, 64, 420, 16,
                     inLanguage("Spare parts catalogue \xC2\xB7 exploded view",
                                "Katalog części zamiennych \xC2\xB7 schemat urządzenia"),
                     8, "", kGrey));
    v.push_back(line(QStringLiteral("HeaderRule"), 36, 90, 992, 2, kAccent));
    // The drawing area: the picture is fitted into it and centred.
    Obj sheet = memo(QStringLiteral("DrawingFrame"), 36, 100, 992, 508, QString(), 8);
    sheet.borders = QStringLiteral("frbLeft,frbTop,frbRight,frbBottom");
    sheet.frameColor = QString::fromLatin1(kRule);
    v.push_back(sheet);
    // Four pixels inside the frame on every side (40 – 36, 984 = 992 – 8). It starts with no
    // image, so it is written as type 0.
    v.push_back(picture(QStringLiteral("Picture1"), 40, 104, 984, 500, 7, QByteArray()));
    // Title block.
    Obj note = memo(
        QStringLiteral("OrderNote"), 36, 620, 600, 40,
        inLanguage("Order spare parts by the code given in the parts list of this device. The numbers in the "
                   "balloons are the position numbers of the parts list.",
                   "Części zamienne zamawiaj według kodu z listy części tego urządzenia. Liczby w kółkach to "
                   "numery pozycji na liście części."),
        8, "", kGrey);
    v.push_back(note);
    // The box spans x 664–1028 and y 616–722; TitleRule splits it at y 664 across its full width.
    Obj block = memo(QStringLiteral("TitleBlock"), 664, 616, 364, 106, QString(), 8);
    block.borders = QStringLiteral("frbLeft,frbTop,frbRight,frbBottom");
    block.frameColor = QString::fromLatin1(kInk);
    v.push_back(block);
    v.push_back(memo(QStringLiteral("Memo1"), 670, 620, 352, 40,
                     inLanguage("Exploded view", "Schemat urządzenia"), 11, "fsBold"));
    v.push_back(line(QStringLiteral("TitleRule"), 664, 664, 364, 1, kInk));
    v.push_back(
        memo(QStringLiteral("BlockCompany"), 670, 668, 352, 16, QString::fromLatin1(kCompany), 8, "fsBold"));
    v.push_back(memo(QStringLiteral("BlockDate"), 670, 686, 230, 16,
                     inLanguage("Printed [DATE]", "Wydrukowano [DATE]"), 8, "", kGrey));
    // Ends at x 1022 (900 + 122), the same right edge as the title memo (670 + 352).
    Obj sheetNo = memo(QStringLiteral("BlockSheet"), 900, 686, 122, 16,
                       inLanguage("Sheet [PAGE#]", "Arkusz [PAGE#]"), 8, "", kGrey);
    v.push_back(right(sheetNo));
    return page;
}

} // namespace

// Creates dir/reps and any missing parents, writes the three templates and returns their count. A
// failed write stops at the first failing file with std::runtime_error.
int writeReportTemplates(const std::string& dir) {
    const fs::path reps = fs::path(dir) / "reps";
    fs::create_directories(reps);
    const QByteArray logo = logoPng();
    writeTemplate(reps / "SchematTab.lrf", inLanguage("Parts list", "Pozycje schematu"), partsList(logo));
    writeTemplate(reps / "Czesci.lrf", inLanguage("Part specification", "Karta części"),
                  partCard(logo, pngOf(renderNoPhoto())));
    writeTemplate(reps / "SchematPicture.lrf", inLanguage("Exploded view", "Schemat urządzenia"),
                  drawingSheet(logo));
    return 3;
}

} // namespace demo
