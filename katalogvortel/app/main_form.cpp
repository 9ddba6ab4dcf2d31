/*
 * Builds the Info window: the constructor styles the heading, the invitation, the link label and
 * the three memos, then FormCreate reads the contact settings once into contact_ and fills the
 * widgets from it. Label3 is the spare-parts address as a link; eventFilter turns pointer moves,
 * leaving and left-button releases on it into an italic hover and a click. The click opens a
 * mailto URL through the opener installed with SetUrlOpener, shared by every instance, or through
 * QDesktopServices when none is installed. Each handler runs inside RunHandler.
 */
#include "app/main_form.h"

#include "app/nag_form.h"
#include "base/message_texts.h"
#include "base/parametry.h"
#include "ui_main_form.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPixmap>
#include <QTextDocument>
#include <QUrl>

Tmain_form* main_form = nullptr;

namespace {
// A function-local static, empty until SetUrlOpener; an empty opener means QDesktopServices is
// used.
Tmain_form::UrlOpener& urlOpener() {
    static Tmain_form::UrlOpener opener;
    return opener;
}

// Pixel sizes keep the text the same height in pixels whatever the screen's DPI.
void setPixelSize(QWidget* w, int px) {
    QFont f = w->font();
    f.setFamilies(CaptionFontFamilies());
    f.setPixelSize(px);
    w->setFont(f);
}
} // namespace

void Tmain_form::SetUrlOpener(UrlOpener opener) {
    urlOpener() = std::move(opener);
}

Tmain_form::Tmain_form(QWidget* parent) : KvWindow(parent), ui(std::make_unique<Ui::main_form>()) {
    ui->setupUi(this);
    move(374, 224);

    setPixelSize(ui->Label1, 14);
    setPixelSize(ui->Label2, 13);
    setPixelSize(ui->Label3, 13);
    // The link in the system's colour for links.
    QPalette link = ui->Label3->palette();
    // Label3 draws its text in the palette's link colour.
    link.setColor(QPalette::WindowText, link.color(QPalette::Link));
    ui->Label3->setPalette(link);
    for (QPlainTextEdit* memo : {ui->Memo1, ui->Memo2, ui->Memo3}) {
        setPixelSize(memo, 14);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->document()->setDocumentMargin(2);
        QPalette p = memo->palette();
        // The memo background takes the button colour, so the addresses read as part of the window
        // rather than as editable fields.
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        memo->setPalette(p);
    }
    ui->Label2->setText(texts::ContactInvitation());
    ui->Label2->adjustSize();
    // Without this filter eventFilter never sees Label3's events, and the link neither reacts to
    // hovering nor opens.
    ui->Label3->installEventFilter(this);
    ui->Memo1->setFocus();

    OnClick(ui->Button1, [this] { Button1Click(); });
    // Runs last because it writes into the widgets that setupUi has just made.
    FormCreate();
}

Tmain_form::~Tmain_form() = default;

// The contact data, read once from the installation's settings file.
void Tmain_form::FormCreate() {
    contact_ = ReadContactInfo(KATALOGPROGRAMU + ContactSettingsFileName(), KATALOGPROGRAMU);
    ui->Label1->setText(contact_.heading);
    ui->Label1->adjustSize();
    ui->Memo1->setPlainText(contact_.offices[0].join(QLatin1Char('\n')));
    // Memo3 takes the second office and Memo2 the third.
    ui->Memo3->setPlainText(contact_.offices[1].join(QLatin1Char('\n')));
    ui->Memo2->setPlainText(contact_.offices[2].join(QLatin1Char('\n')));
    ui->Label3->setText(contact_.sparePartsEmail);
    ui->Label3->adjustSize();
    QPixmap logo;
    // An empty path or a failed load clears the picture, so no stale logo stays.
    if (!contact_.logoFile.isEmpty() && logo.load(contact_.logoFile))
        ui->Image1->setPixmap(logo);
    else
        ui->Image1->clear();
}

void Tmain_form::FormShow() {
    ui->Button1->setText(TLUM[text::CancelWindow]);
}

void Tmain_form::Button1Click() {
    close();
}

void Tmain_form::Label3Click() {
    const QUrl url = ContactMailUrl(contact_.sparePartsEmail);
    if (urlOpener())
        urlOpener()(url);
    else
        QDesktopServices::openUrl(url);
}

void Tmain_form::Label3MouseMove() {
    SetLinkItalic(true);
}

void Tmain_form::Label3MouseLeave() {
    SetLinkItalic(false);
}

void Tmain_form::SetLinkItalic(bool italic) {
    QFont f = ui->Label3->font();
    // Mouse moves arrive repeatedly; returning early avoids setting the font and resizing on each
    // one.
    if (f.italic() == italic)
        return;
    f.setItalic(italic);
    ui->Label3->setFont(f);
    // Italic text is wider, so the label is resized to fit it.
    ui->Label3->adjustSize();
}

bool Tmain_form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->Label3) {
        switch (event->type()) {
        case QEvent::MouseMove:
            RunHandler([this] { Label3MouseMove(); });
            break;
        case QEvent::Leave:
            RunHandler([this] { Label3MouseLeave(); });
            break;
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(event);
            // Only a left-button release inside the label opens the link; pressing, then dragging
            // out and releasing outside, opens nothing.
            if (me->button() == Qt::LeftButton && ui->Label3->rect().contains(me->position().toPoint()))
                RunHandler([this] { Label3Click(); });
            break;
        }
        default:
            break;
        }
    }
    // The event is passed on, not consumed, so Label3 still receives it.
    return KvWindow::eventFilter(watched, event);
}
