#pragma once
// The open order as the order window shows it, and the order e-mail built from it: a "mailto:" URL
// whose subject and body the user's mail program opens in a new message.
//
// The order window fills an OrderSheet from its boxes, memos and datasets (every value as the text
// the control or dataset gives) and hands it to OrderMailUrl / OpenOrderMail here, or to the printed
// order (order_print.h).
#include "widgets/memo_lines.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <vector>

// One line of the order, each column as the lines dataset gives it.
struct OrderSheetLine {
    QString poz;
    QString code;
    QString nazwa;
    QString cena;
    QString ilosc;
    QString wartosc;
};

class TextTable;

// The captions of the order e-mail and the printed order, in the catalogue's language.
struct OrderCaptions {
    QString order;       // "ORDER", before the order number
    QString date;        // "date"
    QString purchaser;   // "Purchaser name"
    QString partsList;   // "PARTS LIST"
    QString code;        // "Code"
    QString description; // "Description" (e-mail)
    QString quantity;    // "Quantity" (e-mail)
    QString summary;     // "SUMMARY"
    QString value;       // "Value" (e-mail summary)
    QString remarks;     // "Remarks"
    // The head of the printed table: "Pos", "Code" (above), "Description", "Price", "Quantity", "Value".
    QString pos;
    QString partDescription;
    QString price;
    QString quantityColumn;
    QString valueColumn;

    // The captions from their slots of the text table.
    static OrderCaptions FromTextTable(const TextTable& table);
};

// The open order's texts at the moment the user sends or prints it.
struct OrderSheet {
    QString number;                    // order-number box, as typed
    QString date;                      // date box, "yyyy-mm-dd"
    QStringList purchaserLines;        // purchaser memo, lines as displayed (see MemoDisplayLines)
    QStringList remarkLines;           // remarks memo, lines as displayed
    std::vector<OrderSheetLine> lines; // in ascending poz
    QString totalQuantity;             // header ilosc
    QString totalValue;                // header wartosc
    OrderCaptions captions;
};

// A part description as the order e-mail lists it: the description followed by ", ", with every
// '#', '&' and '"' removed.
QString CleanedPartName(const QString& nazwa);

// Subject of the order e-mail: the caption "ORDER".
QString OrderMailSubject(const OrderCaptions& captions);

// Body of the order e-mail, its line breaks as single line feeds ('\n').
QString OrderMailBody(const OrderSheet& order);

// The complete "mailto:" URL, percent-encoded in UTF-8 (RFC 6068): every character of the recipient
// other than letters, digits, "-._~" and "@", and of subject and body other than letters, digits
// and "-._~", is written as %XX, so the mail program decodes exactly OrderMailSubject() and
// OrderMailBody() whatever the values hold.
QByteArray OrderMailEncodedUrl(const OrderSheet& order, const QString& recipient);
QUrl OrderMailUrl(const OrderSheet& order, const QString& recipient);

// Longest "mailto:" URL handed to the desktop, in bytes: the URL travels as one argument of a program
// (the opener, then the mail program), which the system limits (32 767 characters for a whole command
// line on Windows, 128 KiB for one argument on Linux).
#ifdef Q_OS_WIN
inline constexpr qsizetype kMaxMailUrlBytes = 32000;
#else
inline constexpr qsizetype kMaxMailUrlBytes = 128 * 1024 - 1;
#endif

// Whether the order's e-mail URL is short enough to be handed to the desktop.
bool OrderMailFits(const OrderSheet& order, const QString& recipient);

// Called at most once, later, when an opener that had not answered in time fails after all.
using LateFailure = std::function<void()>;

// Hands a URL to the desktop; true when a program took it or is still taking it (then `lateFailure`
// runs if it fails after all).
using UrlOpener = std::function<bool(const QUrl&, const LateFailure& lateFailure)>;

// Seconds that the desktop's opener is given to report on a URL before the window goes on.
inline constexpr int kUrlOpenerWaitMs = 3000;

// Runs `program` with the URL as its one argument (no shell) and waits up to `waitMs` for its exit
// status: 0 is success; a program that cannot be started, crashes or ends with another status has
// failed. One still running after the wait counts as taking the URL and is watched without blocking:
// when it then fails, `lateFailure` runs (on the thread of the caller's event loop).
bool RunUrlOpener(const QString& program, const QUrl& url, int waitMs, const LateFailure& lateFailure = {});

// Hands a URL to the desktop and reports whether it was taken. On Linux and the other free desktops
// "xdg-open" (whose start alone says nothing: it fails afterwards when no program takes the URL)
// through RunUrlOpener; elsewhere QDesktopServices::openUrl, which reports the shell's answer.
bool OpenUrlOnDesktop(const QUrl& url, const LateFailure& lateFailure = {});

// Opens the order e-mail in the user's mail program through `opener` (OpenUrlOnDesktop when empty).
// Returns false when the URL could not be opened, so that the caller can tell the user and keep the
// order open.
bool OpenOrderMail(const OrderSheet& order, const QString& recipient, const UrlOpener& opener = {},
                   const LateFailure& lateFailure = {});
