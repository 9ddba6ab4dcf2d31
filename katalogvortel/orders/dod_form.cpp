#include "orders/dod_form.h"

#include "base/message_texts.h"
#include "base/messages.h"
#include "base/parametry.h"
#include "numtext.h"
#include "orders/farch_zam.h"
#include "orders/order_error.h"
#include "orders/order_store.h"
#include "orders/purchaser_file.h"
#include "ui_dod_form.h"
#include "widgets/fit_content.h"

#include <QDate>
#include <QGuiApplication>
#include <QPointer>
#include <QPrinter>
#include <QScopeGuard>

Tdod_form* dod_form = nullptr;

namespace {
QString Today() {
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

Tdod_form::Tdod_form(QWidget* parent) : KvWindow(parent), ui(std::make_unique<Ui::dod_form>()) {
    ui->setupUi(this);
    ui->Label1->setText(texts::FieldDescription());
    ui->Label2->setText(texts::FieldCode());
    ui->Memo1->setPlainText(texts::PurchaserPlaceholder() + QLatin1Char('\n'));
    ui->DBEdit6->hide();
    BindToCatalogue({&PomDataset, &ZamowienieDataset, &Zamowienie_eDataset, &Sqlite3Dataset1});

    linesModel_ = std::make_unique<DatasetModel>(Zamowienie_eDataset);
    linesModel_->setColumns({
        {QStringLiteral("Poz"), TLUM[text::PosColumn], 30, {}},
        {QStringLiteral("Code"), TLUM[text::CodeColumn], -1, {}},
        {QStringLiteral("Cena"), TLUM[text::PriceColumn], -1, {}},
        {QStringLiteral("Ilosc"), TLUM[text::QuantityColumn], -1, {}},
        {QStringLiteral("Wartosc"), TLUM[text::ValueColumn], -1,
         [](const std::string& text) {
             auto v = numtext::parseFloat(text);
             return v ? FormatGroupedNumber(*v, 2) : QString::fromStdString(text);
         }},
        {QStringLiteral("Nazwa"), TLUM[text::DescriptionColumn], 200, {}},
    });
    BindGrid(ui->DBGrid1, linesModel_.get());
    // The columns keep their widths; the grid does not stretch the description over the rest.
    ui->DBGrid1->horizontalHeader()->setStretchLastSection(false);

    // The read-only total boxes show the header row; the line buttons follow the lines.
    ZamowienieDataset.Subscribe([this](Dataset::Event) { ShowHeader(); });
    Zamowienie_eDataset.Subscribe([this](Dataset::Event) { FollowLines(); });
    FollowLines();

    OnClick(ui->Button1, [this] { Button1Click(); });
    OnClick(ui->Button2, [this] { Button2Click(); });
    OnClick(ui->Button3, [this] { Button3Click(); });
    OnClick(ui->Button4, [this] { Button4Click(); });
    OnClick(ui->Button5, [this] { Button5Click(); });
    OnClick(ui->Button6, [this] { Button6Click(); });
    OnClick(ui->Button7, [this] { Button7Click(); });
    OnClick(ui->Button8, [this] { Button8Click(); });
    connect(ui->Edit2, &QLineEdit::editingFinished, this,
            [this] { RunHandler([this] { Edit2EditingDone(); }); });
    connect(ui->Edit3, &QLineEdit::textEdited, this, [this] { RunHandler([this] { CodeEdited(); }); });
}

Tdod_form::~Tdod_form() = default;

void Tdod_form::ShowForCode(const QString& code) {
    RIR_CODE = code;
    show();
}

void Tdod_form::ProgramEnding() {
    if (isVisible())
        purchaser_file::Write(purchaser_file::PathIn(BAZA_KAT), ui->Memo1->toPlainText());
}

void Tdod_form::SetCaptions() {
    setWindowTitle(TLUM[text::OrderWindow]);
    ui->Label10->setText(TLUM[text::OrderWindow]);
    ui->GroupBox2->setTitle(TLUM[text::OrderData]);
    ui->Button8->setText(TLUM[text::Change]);
    ui->Label4->setText(TLUM[text::OrderDate]);
    ui->Label6->setText(TLUM[text::OrderNumber]);
    ui->Label3->setText(TLUM[text::PurchaserName]);
    ui->Label5->setText(TLUM[text::Remarks]);
    ui->Label9->setText(TLUM[text::Quantity]);
    ui->Button2->setText(TLUM[text::AddToOrder]);
    ui->Label8->setText(TLUM[text::QuantityColumn]);
    ui->Label7->setText(TLUM[text::ValueColumn]);
    ui->Button7->setText(TLUM[text::LoadFromArchives]);
    ui->Button6->setText(TLUM[text::ChangeQuantity]);
    ui->Button4->setText(TLUM[text::DeleteLines]);
    ui->Button3->setText(TLUM[text::PrintOrder]);
    ui->Button1->setText(TLUM[text::OrderByEmail]);
    ui->Button5->setText(TLUM[text::Exit]);
    // Each field is named by its own label (not by the group around it), for screen readers too.
    const std::pair<QLabel*, QWidget*> labelled[] = {
        {ui->Label1, ui->Edit1}, {ui->Label2, ui->Edit3},   {ui->Label4, ui->Edit4},
        {ui->Label6, ui->Edit2}, {ui->Label3, ui->Memo1},   {ui->Label5, ui->Memo2},
        {ui->Label9, ui->Edit5}, {ui->Label8, ui->DBEdit7}, {ui->Label7, ui->DBEdit8},
    };
    for (const auto& [label, field] : labelled) {
        label->setBuddy(field);
        field->setAccessibleName(label->text());
    }
    const text::Slot titles[] = {text::PosColumn,      text::CodeColumn,  text::PriceColumn,
                                 text::QuantityColumn, text::ValueColumn, text::DescriptionColumn};
    for (int c = 0; c < 6; ++c)
        linesModel_->setColumnTitle(c, TLUM[titles[c]]);
}

void Tdod_form::ShowHeader() {
    ui->DBEdit6->setText(CurrentFieldText(ZamowienieDataset, "id_zamowienie"));
    ui->DBEdit7->setText(CurrentFieldText(ZamowienieDataset, "ilosc"));
    ui->DBEdit8->setText(CurrentFieldText(ZamowienieDataset, "wartosc"));
}

// ---- the open order ----

void Tdod_form::WYP_ZAM() {
    ui->Edit4->setText(Today());
    // Until the order has been read again, no order is loaded: a failure below leaves the grid
    // empty, the line buttons disabled and the add button in add mode (no line to apply a quantity to).
    RIR_ID_ZAMOWIENIE.clear();
    auto leaveQuantityMode = qScopeGuard([this] { SetAddMode(!KOD_NIEZNANY); });
    Zamowienie_eDataset.Close();
    ZamowienieDataset.Close();
    QString id;
    if (auto open = order_store::FindOpenOrder(PomDataset)) {
        id = *open;
    } else {
        try {
            id = order_store::NextOrderId(PomDataset);
        } catch (const order_store::NoNextOrderIdError& e) {
            throw OrderError(texts::NoNextOrderId(QString::fromStdString(e.what())));
        }
        order_store::CreateOrder(PomDataset, id, ui->Edit4->text());
    }
    order_store::OpenHeader(ZamowienieDataset, id);
    ui->Edit2->setText(CurrentFieldText(ZamowienieDataset, "cid_zamowienia"));

    order_store::OpenLines(Zamowienie_eDataset, id);
    RIR_ID_ZAMOWIENIE = id;
    leaveQuantityMode.dismiss();
    ui->DBGrid1->viewport()->update();
}

void Tdod_form::SetAddMode(bool enabled) {
    FORM_STAN = 0;
    ui->Button2->setText(TLUM[text::AddToOrder]);
    ui->Button2->setEnabled(enabled);
}

void Tdod_form::FollowLines() {
    const bool hasLines = Zamowienie_eDataset.Active() && Zamowienie_eDataset.RecordCount() > 0;
    for (QPushButton* button : {ui->Button1, ui->Button3, ui->Button4, ui->Button6})
        button->setEnabled(hasLines);
}

void Tdod_form::RequireOpenOrder() {
    if (RIR_ID_ZAMOWIENIE.isEmpty())
        WYP_ZAM();
}

void Tdod_form::LICZ_SUM() {
    RequireOpenOrder();
    order_store::StoreTotalsAndRenumber(PomDataset, RIR_ID_ZAMOWIENIE);
    WYP_ZAM();
    Zamowienie_eDataset.First();
    ui->DBGrid1->viewport()->update();
}

void Tdod_form::ZAK_ZAM() {
    order_store::CloseOrder(PomDataset, RIR_ID_ZAMOWIENIE, order_store::JoinRemarks(ui->Memo2->toPlainText()),
                            ui->Edit2->text());
    WYP_ZAM();
}

bool Tdod_form::WYP_DANE() {
    FORM_STAN = 0;
    if (RIR_CODE.isEmpty()) {
        KOD_NIEZNANY = true;
        ui->Button2->setEnabled(false);
    } else {
        KOD_NIEZNANY = false;
        ui->Button2->setEnabled(true);
        ui->Edit5->setEnabled(true);
    }
    bool found = order_store::FindPart(Sqlite3Dataset1, RIR_CODE);
    if (found) {
        const QString replacement = order_store::FieldText(Sqlite3Dataset1, "scode");
        if (!replacement.isEmpty()) {
            RIR_CODE = replacement;
            found = order_store::FindPart(Sqlite3Dataset1, replacement);
        }
    }
    // An empty code names no part, even where a part row carries an empty code.
    if (found && !RIR_CODE.isEmpty()) {
        KOD_NIEZNANY = false;
        ui->Edit1->setText(order_store::FieldText(Sqlite3Dataset1, "description"));
        ui->Edit3->setText(order_store::FieldText(Sqlite3Dataset1, "code"));
        return true;
    }
    KOD_NIEZNANY = true;
    return false;
}

// ---- lines ----

long long Tdod_form::Quantity() const {
    const QString text = ui->Edit5->cleanText().trimmed();
    const auto value = numtext::parseInteger(text.toStdString());
    if (!value)
        throw OrderError(texts::InvalidWholeNumber(text));
    return *value;
}

void Tdod_form::Button2Click() {
    if (KOD_NIEZNANY && FORM_STAN == 0) {
        msg::ShowMessage(TLUM[text::WrongCode]);
        return;
    }
    ui->Button2->setText(TLUM[text::AddToOrder]);
    RequireOpenOrder();
    const QString& id = RIR_ID_ZAMOWIENIE;
    const QString number = ui->Edit2->text();
    const QString remarks = order_store::JoinRemarks(ui->Memo2->toPlainText());

    if (FORM_STAN == 0) {
        if (!Sqlite3Dataset1.Active() || Sqlite3Dataset1.RecNo() < 0) {
            msg::ShowMessage(TLUM[text::WrongCode]);
            return;
        }
        const QString code = order_store::FieldText(Sqlite3Dataset1, "code");
        if (!VFUNC->CODECOND(code)) {
            msg::ShowMessage(TLUM[text::CannotAddPart]);
            return;
        }
        const long long quantity = Quantity();
        order_store::Line line;
        line.code = code;
        // A part without a price is ordered all the same; its price and value stay empty.
        line.cena = order_store::FieldText(Sqlite3Dataset1, "price");
        line.ilosc = QString::number(quantity);
        line.wartosc = order_store::LineValue(quantity, line.cena);
        line.nazwa = order_store::FieldText(Sqlite3Dataset1, "description");
        order_store::AddLine(PomDataset, id, line, number, remarks);
    } else {
        const long long quantity = Quantity();
        // With no current line (the last one was deleted meanwhile) no line changes.
        if (Zamowienie_eDataset.Active() && Zamowienie_eDataset.RecNo() >= 0) {
            const QString price = order_store::FieldText(Zamowienie_eDataset, "cena");
            order_store::ChangeLineQuantity(
                PomDataset, id, order_store::FieldText(Zamowienie_eDataset, "poz"), QString::number(quantity),
                order_store::LineValue(quantity, price), number, remarks);
        } else {
            order_store::StoreHeader(PomDataset, id, number, remarks);
        }
        FORM_STAN = 0;
    }

    WYP_ZAM();
    Zamowienie_eDataset.Last();
    ui->DBGrid1->viewport()->update();
    if (KOD_NIEZNANY) {
        ui->Edit5->setEnabled(false);
        ui->Button2->setEnabled(false);
    }
}

void Tdod_form::Button6Click() {
    if (Zamowienie_eDataset.Active() && Zamowienie_eDataset.RecNo() >= 0)
        ui->Edit5->setValue(static_cast<int>(Zamowienie_eDataset.FieldByName("ilosc").AsInteger()));
    ui->Edit5->setEnabled(true);
    ui->Button2->setEnabled(true);
    ui->Edit5->selectAll();
    ui->Edit5->setFocus();
    FORM_STAN = 1;
    ui->Button2->setText(TLUM[text::Apply]);
}

void Tdod_form::Button4Click() {
    if (!Zamowienie_eDataset.Active())
        return;
    const QString oid = CurrentFieldText(Zamowienie_eDataset, "oid");
    if (oid.isEmpty())
        return;
    order_store::DeleteLineAndRenumber(PomDataset, RIR_ID_ZAMOWIENIE, oid);
    WYP_ZAM();
    Zamowienie_eDataset.First();
    ui->DBGrid1->viewport()->update();
}

void Tdod_form::Button7Click() {
    farch_zam->ShowModal(this, [this] { ArchiveClosed(); });
}

// The archived lines, the totals and the renumbering go in together: a line that fails leaves the
// open order as it was.
void Tdod_form::ArchiveClosed() {
    if (!farch_zam->LoadChosen())
        return;
    ui->Edit4->setText(Today());
    const std::vector<order_store::Line> lines = farch_zam->ChosenOrderLines();
    RequireOpenOrder();
    order_store::AddLinesAndRenumber(PomDataset, RIR_ID_ZAMOWIENIE, lines);
    WYP_ZAM();
    Zamowienie_eDataset.First();
    ui->DBGrid1->viewport()->update();
}

// ---- the part code, order number and memos ----

void Tdod_form::Button8Click() {
    RIR_CODE = ui->Edit3->text();
    if (!WYP_DANE()) {
        ui->Edit1->clear();
        ui->Edit3->clear();
        ui->Button2->setEnabled(false);
        return;
    }
    ui->Edit5->selectAll();
    ui->Edit5->setFocus();
}

// A code typed over the looked-up one is not the part that "Add to order" would add, nor the part
// of the line that "Apply" would change: the window leaves the quantity mode and adding waits for
// "Change".
void Tdod_form::CodeEdited() {
    KOD_NIEZNANY = true;
    SetAddMode(false);
}

void Tdod_form::Edit2EditingDone() {
    if (RIR_ID_ZAMOWIENIE.isEmpty())
        return;
    order_store::StoreOrderNumber(PomDataset, RIR_ID_ZAMOWIENIE, ui->Edit2->text());
}

// ---- show and close ----

void Tdod_form::FormShow() {
    SetCaptions();
    // A whole date and order number, and every caption of the build's language, at the opening size.
    MakeRoomForText(ui->Edit4, QStringLiteral("0000-00-00"));
    MakeRoomForText(ui->Edit2, QStringLiteral("ZAM/0000/0000/X"));
    OpenLargeEnough(this);
    // Whatever the last showing left, the window opens in add mode; adding waits for the part's look-up.
    KOD_NIEZNANY = true;
    SetAddMode(false);
    // Purchaser data that cannot be read are reported; the order is shown all the same.
    try {
        if (auto text = purchaser_file::Read(purchaser_file::PathIn(BAZA_KAT)))
            ui->Memo1->SetTextWhole(*text);
    } catch (const OrderError& e) {
        msg::ShowMessage(QString::fromStdString(e.what()));
    }
    WYP_ZAM();
    WYP_DANE();
    if (KOD_NIEZNANY)
        ui->Edit3->setFocus();
    else
        ui->Edit5->setFocus();
}

// Closing hides the window (the default action) after the purchaser data are stored.
void Tdod_form::FormClose(CloseAction& action) {
    Q_UNUSED(action);
    purchaser_file::Write(purchaser_file::PathIn(BAZA_KAT), ui->Memo1->toPlainText());
}

void Tdod_form::Button5Click() {
    close();
}

// The e-mail and the printed order close the order when they are done.
OrderSheet Tdod_form::CurrentSheet() {
    OrderSheet sheet;
    sheet.number = ui->Edit2->text();
    sheet.date = ui->Edit4->text();
    sheet.purchaserLines = MemoDisplayLines(*ui->Memo1->document());
    sheet.remarkLines = MemoDisplayLines(*ui->Memo2->document());
    if (Zamowienie_eDataset.Active())
        for (const order_store::Line& line : order_store::ReadLines(Zamowienie_eDataset))
            sheet.lines.push_back({line.poz, line.code, line.nazwa, line.cena, line.ilosc, line.wartosc});
    sheet.totalQuantity = order_store::FieldText(ZamowienieDataset, "ilosc");
    sheet.totalValue = order_store::FieldText(ZamowienieDataset, "wartosc");
    sheet.captions = OrderCaptions::FromTextTable(TLUM);
    return sheet;
}

bool Tdod_form::CloseOrderAfter(const std::function<bool()>& handOver, const QString& doneButNotArchived) {
    bool done = false;
    try {
        done = order_store::CloseOrderWithHandOver(PomDataset, RIR_ID_ZAMOWIENIE,
                                                   order_store::JoinRemarks(ui->Memo2->toPlainText()),
                                                   ui->Edit2->text(), handOver);
    } catch (const order_store::ArchiveAfterHandOverError& e) {
        throw OrderError(doneButNotArchived.arg(QString::fromStdString(e.what())));
    } catch (const DbError& e) {
        throw OrderError(texts::OrderNotArchivedNothingSent(QString::fromStdString(e.what())));
    }
    if (done)
        WYP_ZAM();
    return done;
}

void Tdod_form::Button1Click() {
    // An order that could not be read has nothing to send.
    if (RIR_ID_ZAMOWIENIE.isEmpty() || !Zamowienie_eDataset.Active() ||
        Zamowienie_eDataset.RecordCount() == 0)
        return;
    const OrderSheet sheet = CurrentSheet();
    if (!OrderMailFits(sheet, GMAIL)) {
        msg::ShowMessage(texts::OrderTooLargeForMail());
        return;
    }
    // A mail program still starting when the wait ends counts as handed over; should it fail after
    // all, the order is put back.
    const LateFailure lateFailure = [window = QPointer<Tdod_form>(this), id = RIR_ID_ZAMOWIENIE,
                                     number = sheet.number] {
        if (window)
            RunHandler([&] { window->MailNotHandedOver(id, number); });
    };
    bool sent = false;
    {
        // The desktop's answer may take a few seconds.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        sent = CloseOrderAfter([&] { return OpenOrderMail(sheet, GMAIL, urlOpener_, lateFailure); },
                               texts::MailSentButNotArchived());
    }
    if (!sent) {
        // Without a mail program the order would be archived unsent: keep it open instead.
        msg::ShowMessage(texts::MailProgramNotOpened());
    }
}

void Tdod_form::Button3Click() {
    if (RIR_ID_ZAMOWIENIE.isEmpty() || !Zamowienie_eDataset.Active() ||
        Zamowienie_eDataset.RecordCount() == 0)
        return;
    const OrderSheet sheet = CurrentSheet();
    QPrinter printer(QPrinter::HighResolution);
    if (!RunPrintDialog(printer, this, printDialogRunner_))
        return; // cancelled: nothing printed, the order stays open
    // A print that fails is no hand-over: nothing is archived.
    QString failure;
    CloseOrderAfter(
        [&] {
            try {
                PrintOrder(printer, sheet, pagePainter_);
            } catch (const OrderError& e) {
                failure = QString::fromStdString(e.what());
                return false;
            }
            return true;
        },
        texts::PrintedButNotArchived());
    if (!failure.isEmpty())
        msg::ShowMessage(texts::OrderNotPrinted(failure));
}

void Tdod_form::MailNotHandedOver(const QString& id, const QString& number) {
    if (order_store::ReopenArchivedOrder(PomDataset, id, number)) {
        WYP_ZAM();
        msg::ShowMessage(texts::MailNotHandedOverOrderOpenAgain());
    } else {
        msg::ShowMessage(texts::MailNotHandedOverOrderArchived(number));
    }
}
