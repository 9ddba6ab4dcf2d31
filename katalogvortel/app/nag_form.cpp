#include "app/nag_form.h"

#include "app/main_form.h"
#include "base/message_texts.h"
#include "base/messages.h"
#include "base/parametry.h"
#include "browsing/czesci_view.h"
#include "browsing/urzadzenia_form.h"
#include "orders/dod_form.h"
#include "orders/order_store.h"
#include "ui_nag_form.h"
#include "update/rir_form.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

Tnag_form* nag_form = nullptr;

namespace {
const QColor kMaroon(0x80, 0x00, 0x00);
}

QStringList CaptionFontFamilies() {
    // Sans-serif faces with the narrow metrics that the fixed control sizes are made for; the
    // platform's default face when none is installed.
    return {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
            QApplication::font().family()};
}

Tnag_form::Tnag_form(QWidget* parent) : KvWindow(parent), ui(std::make_unique<Ui::nag_form>()) {
    ui->setupUi(this);
    SetMainWindow(true);
    BindToCatalogue({&pomdataset, &zamowienie_edataset});

    // A fixed strip: no resizing, no maximising; system menu (with its close item) and minimise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(944, 92);
    move(1, 3);
    setWindowIcon(MakeWindowIcon());

    QPalette panel = ui->Panel1->palette();
    panel.setColor(QPalette::Window, Qt::black);
    ui->Panel1->setPalette(panel);
    ui->Image1->setPixmap(MakeBannerPicture());

    for (QPushButton* b : {ui->klawisz1, ui->Button2, ui->Button3, ui->Button4, ui->Button5}) {
        QFont f = b->font();
        f.setFamilies(CaptionFontFamilies());
        f.setBold(true);
        f.setPixelSize(14);
        b->setFont(f);
        QPalette p = b->palette();
        p.setColor(QPalette::Button, kMaroon);
        p.setColor(QPalette::ButtonText, Qt::black);
        b->setPalette(p);
        b->setAutoFillBackground(false);
    }
    ui->klawisz1->setFocus();

    OnClick(ui->klawisz1, [this] { klawisz1Click(); });
    OnClick(ui->Button2, [this] { Button2Click(); });
    OnClick(ui->Button3, [this] { Button3Click(); });
    OnClick(ui->Button4, [this] { Button4Click(); });
    OnClick(ui->Button5, [this] { Button5Click(); });
}

Tnag_form::~Tnag_form() = default;

void Tnag_form::FormShow() {
    setWindowTitle(TLUM[text::CatalogueTitle] + QStringLiteral("  ") + SP_VERSION);
    ui->klawisz1->setText(TLUM[text::Catalogue]);
    ui->Button2->setText(TLUM[text::PartsDatabase]);
    ui->Button3->setText(TLUM[text::Update]);
    ui->Button4->setText(TLUM[text::Order]);
}

void Tnag_form::klawisz1Click() {
    urzadzenia_form->ResetForCatalogue();
    urzadzenia_form->show();
}

void Tnag_form::Button2Click() {
    czesci_view->show();
}

void Tnag_form::Button3Click() {
    rir_form->show();
}

void Tnag_form::Button4Click() {
    dod_form->ShowForCode(QString());
}

void Tnag_form::Button5Click() {
    main_form->show();
}

// Closing ends the program after the check for an unfinished order; purchaser data typed into an
// order window that is still open are stored as its own closing would store them.
void Tnag_form::FormClose(CloseAction& action) {
    CheckOpenOrder(action);
    if (action != CloseAction::None && dod_form)
        dod_form->ProgramEnding();
}

// The check for an unfinished order: an open order (stan 0) with lines may be taken up again in
// the order window, or its lines are deleted (its totals set to 0 with them); its order row stays
// for the next start.
void Tnag_form::CheckOpenOrder(CloseAction& action) {
    const std::optional<QString> id = order_store::FindOpenOrder(pomdataset);
    if (!id || !order_store::HasLines(zamowienie_edataset, *id))
        return;

    if (msg::AskOkCancel(TLUM[text::CompleteOpenOrder], TLUM[text::OpenOrderDetected])) {
        dod_form->ShowForCode(QString());
        action = CloseAction::None;
        return;
    }
    // A delete that cannot be prepared goes to the exception report and the window stays. One that
    // fails while running (a locked file, say) lets the program end: the lines and totals then
    // simply stay, and the order window offers them again at the next start.
    order_store::DeleteLines(pomdataset, *id);
}

QPixmap MakeBannerPicture() {
    QPixmap pm(947, 88);
    pm.fill(Qt::black);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient bg(0, 0, 947, 0);
    bg.setColorAt(0.0, QColor(0x30, 0x00, 0x00));
    bg.setColorAt(0.35, QColor(0x08, 0x08, 0x08));
    bg.setColorAt(1.0, Qt::black);
    p.fillRect(pm.rect(), bg);

    // A flame in a ring.
    p.setPen(QPen(QColor(0xc0, 0x10, 0x10), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(44, 44), 30, 30);
    QPainterPath flame;
    flame.moveTo(44, 70);
    flame.cubicTo(22, 62, 26, 40, 40, 22);
    flame.cubicTo(40, 34, 48, 38, 50, 30);
    flame.cubicTo(62, 44, 64, 62, 44, 70);
    QLinearGradient fire(44, 20, 44, 70);
    fire.setColorAt(0.0, QColor(0xff, 0xd0, 0x40));
    fire.setColorAt(1.0, QColor(0xd0, 0x20, 0x10));
    p.setPen(Qt::NoPen);
    p.setBrush(fire);
    p.drawPath(flame);

    QFont big(QStringLiteral("Sans"));
    big.setPixelSize(40);
    big.setBold(true);
    big.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.setFont(big);
    p.setPen(Qt::white);
    p.drawText(QRect(88, 8, 270, 48), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VORTEL"));

    QFont small(QStringLiteral("Sans"));
    small.setPixelSize(13);
    p.setFont(small);
    p.setPen(QColor(0xc8, 0xc8, 0xc8));
    p.drawText(QRect(90, 56, 270, 22), Qt::AlignLeft | Qt::AlignVCenter, texts::BannerSubtitle());

    // A red rule under the buttons.
    p.fillRect(QRect(370, 40, 571, 3), QColor(0xc0, 0x10, 0x10));
    p.setPen(QColor(0x90, 0x90, 0x90));
    p.drawText(QRect(370, 48, 571, 30), Qt::AlignRight | Qt::AlignVCenter, texts::BannerTagline());
    return pm;
}

QIcon MakeWindowIcon() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x80, 0x00, 0x00));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    QFont f(QStringLiteral("Sans"));
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("V"));
    return QIcon(pm);
}
