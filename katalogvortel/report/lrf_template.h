#pragma once
// A report template in LazReport's XML format (".lrf"): its printable pages and their objects
// (bands, memos, pictures, lines), read from the file in any element order, with unknown elements
// ignored. Objects stay addressable by name (letter case ignored), so the program can set a memo's
// lines, load a picture into a picture object and resize it before the report is prepared.
//
// Positions and sizes are in the template's layout unit: about 3.6 units per millimetre, the page's
// top-left corner being (0, 0). A picture is drawn at one image pixel per unit when not stretched.
#include <QColor>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QRect>
#include <QString>
#include <QStringList>

#include <limits>
#include <stdexcept>
#include <vector>

// A failure of the report engine (template unreadable, report cannot be prepared), with a message
// meant for the user.
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ObjectKind { Band, Memo, Picture, Line, Other };

// Band types in the order in which objects are assigned to bands.
enum class BandType {
    ReportTitle,
    ReportSummary,
    PageHeader,
    PageFooter,
    MasterHeader,
    MasterData,
    MasterFooter,
    DetailHeader,
    DetailData,
    DetailFooter,
    SubDetailHeader,
    SubDetailData,
    SubDetailFooter,
    Overlay,
    ColumnHeader,
    ColumnFooter,
    GroupHeader,
    GroupFooter,
    CrossHeader,
    CrossData,
    CrossFooter,
    Child,
    None,
};

enum class HAlign { Left, Right, Center };
enum class VLayout { Top, Center, Bottom };
enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Double };

// Band flags.
inline constexpr int kBandStretched = 0x01;
inline constexpr int kBandNewPageAfter = 0x02;
inline constexpr int kBandPrintIfEmpty = 0x04;
inline constexpr int kBandOnFirstPage = 0x10;
inline constexpr int kBandOnLastPage = 0x20;
inline constexpr int kBandRepeatHeader = 0x40;
// Memo flags.
inline constexpr int kMemoStretched = 0x01;
inline constexpr int kMemoWordWrap = 0x02;
inline constexpr int kMemoHideZero = 0x80;
// Picture flags.
inline constexpr int kPictureStretched = 0x01;
inline constexpr int kPictureCentered = 0x02;
inline constexpr int kPictureKeepAspect = 0x04;

// Frame sides.
inline constexpr int kFrameLeft = 0x01;
inline constexpr int kFrameTop = 0x02;
inline constexpr int kFrameRight = 0x04;
inline constexpr int kFrameBottom = 0x08;

struct ReportFont {
    QString family = QStringLiteral("Arial");
    int pointSize = 10;
    QColor color = Qt::black;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

struct ReportObject {
    QString name;
    QString className;
    ObjectKind kind = ObjectKind::Other;
    bool visible = true;
    QRect rect; // units
    int flags = 0;
    QColor fill = Qt::white; // invalid: transparent
    int frameSides = 0;
    double frameWidth = 1;
    QColor frameColor = Qt::black; // invalid: no frame
    PenStyle frameStyle = PenStyle::Solid;
    QStringList memo; // memo: its lines; picture: a field reference
    // Memo: the lines from this index on are data that the program put in (a device name, a file
    // name): they print exactly as they stand and are never read as expressions.
    qsizetype dataLinesFrom = std::numeric_limits<qsizetype>::max();
    // Memo.
    ReportFont font;
    HAlign align = HAlign::Left;
    VLayout layout = VLayout::Top;
    int angle = 0;
    quint32 format = 0;
    QString formatStr;
    int gapX = 0;
    int gapY = 0;
    double lineSpacing = 2;
    int paragraphGap = 0;
    // Picture: an invalid image is an empty picture box.
    QImage picture;
    bool pictureUndecodable = false; // the template holds picture data that no reader decodes
    // Band.
    BandType bandType = BandType::None;
    QString datasetStr;
    QString condition;
    QString child;

    bool isBand() const { return kind == ObjectKind::Band; }
    // A memo's lines replaced by one line of data, or one line of data added after its own lines.
    void SetDataText(const QString& text);
    void AppendDataLine(const QString& text);
    // Loads a picture file into a picture object; throws ReportError when it cannot be read.
    void LoadPicture(const QString& fileName);
};

struct TemplatePage {
    QString name;
    int widthUnits = 752;   // page rectangle in units
    int heightUnits = 1071; // page rectangle in units
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // Limits in units measured from the paper's edges (a margin of 0 reads as 18).
    int marginLeft = 18, marginTop = 18, marginRight = 18, marginBottom = 18;
    bool printToPrevPage = false;
    std::vector<ReportObject> objects; // in drawing order
};

class ReportTemplate {
public:
    int version = 0;
    bool doublePass = false;
    QString title;
    std::vector<TemplatePage> pages; // printable pages only
    // What a user should learn about the template (a picture in it that cannot be decoded ...).
    QStringList warnings;

    // The object of that name on any page, letter case ignored; nullptr when there is none.
    ReportObject* FindObject(const QString& name);
    const ReportObject* FindObject(const QString& name) const;
};

// Reads a template file. Throws ReportError naming the file when it is missing, unreadable or no
// LazReport template.
ReportTemplate LoadReportTemplate(const QString& fileName);
// Reads a template from its XML text; `source` names it in error messages.
ReportTemplate ParseReportTemplate(const QByteArray& xml, const QString& source);

// Colour of a LazReport colour text ("clRed", "$00BBGGRR", a decimal number); an invalid colour
// for "clNone" and "clDefault"; `fallback` for a text it does not know.
QColor ParseReportColor(const QString& text, const QColor& fallback);

// The paper of a page in units for a paper size in millimetres (portrait or landscape as given).
QSize PaperUnits(const QSizeF& millimetres);
