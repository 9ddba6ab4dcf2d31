#include "orders/dod_form.h"

#include "numtext.h"
#include "orders/farch_zam.h"
#include "orders/order_store.h"
#include "orders/purchaser_file.h"
#include "shell/messages.h"
#include "shell/parametry.h"

#include <QDate>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextDocument>

#include <algorithm>
#include <stdexcept>

Tdod_form* dod_form = nullptr;

namespace {

std::string Std(const QString& s) {
    return s.toStdString();
}
QString Qs(const std::string& s) {
    return QString::fromStdString(s);
}

QString Today() {
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

int DisplayedLineCount(const QPlainTextEdit* memo) {
    return static_cast<int>(MemoDisplayLines(*memo->document()).size());
}

Tdod_form::Tdod_form(QWidget* parent) : KvWindow(parent) {
    ui.setupUi(this);
    ui.DBEdit6->hide();

    linesModel_ = std::make_unique<DatasetModel>(Zamowienie_eDataset);
    linesModel_->setColumns({
        {QStringLiteral("Poz"), TLUM[10], 30, {}},
        {QStringLiteral("Code"), TLUM[11], -1, {}},
        {QStringLiteral("Cena"), TLUM[12], -1, {}},
        {QStringLiteral("Ilosc"), TLUM[13], -1, {}},
        {QStringLiteral("Wartosc"), TLUM[14], -1,
         [](const std::string& text) {
             auto v = numtext::parseFloat(text);
             return v ? FormatGroupedNumber(*v, 2) : QString::fromStdString(text);
         }},
        {QStringLiteral("Nazwa"), TLUM[15], 200, {}},
    });
    BindGrid(ui.DBGrid1, linesModel_.get());
    // The columns keep their widths; the grid does not stretch the description over the rest.
    ui.DBGrid1->horizontalHeader()->setStretchLastSection(false);

    // The read-only total boxes show the header row.
    ZamowienieDataset.Subscribe([this](Dataset::Event) { ShowHeader(); });

    connect(ui.Button1, &QPushButton::clicked, this, [this] { RunHandler([this] { Button1Click(); }); });
    connect(ui.Button2, &QPushButton::clicked, this, [this] { RunHandler([this] { Button2Click(); }); });
    connect(ui.Button3, &QPushButton::clicked, this, [this] { RunHandler([this] { Button3Click(); }); });
    connect(ui.Button4, &QPushButton::clicked, this, [this] { RunHandler([this] { Button4Click(); }); });
    connect(ui.Button5, &QPushButton::clicked, this, [this] { RunHandler([this] { Button5Click(); }); });
    connect(ui.Button6, &QPushButton::clicked, this, [this] { RunHandler([this] { Button6Click(); }); });
    connect(ui.Button7, &QPushButton::clicked, this, [this] { RunHandler([this] { Button7Click(); }); });
    connect(ui.Button8, &QPushButton::clicked, this, [this] { RunHandler([this] { Button8Click(); }); });
    connect(ui.Edit2, &QLineEdit::editingFinished, this,
            [this] { RunHandler([this] { Edit2EditingDone(); }); });
    for (QPlainTextEdit* memo : {ui.Memo1, ui.Memo2}) {
        MemoEditOf(memo).length = memo->document()->characterCount() - 1;
        connect(memo->document(), &QTextDocument::contentsChange, this,
                [this, memo](int position, int, int added) {
                    if (added > 0)
                        MemoEditOf(memo).insertedEnd = position + added;
                });
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { LimitMemo(memo); });
    }
    ui.Memo1->installEventFilter(this);
    ui.Memo2->installEventFilter(this);
}

Tdod_form::~Tdod_form() = default;

void Tdod_form::SetCaptions() {
    setWindowTitle(TLUM[62]);
    ui.Label10->setText(TLUM[62]);
    ui.GroupBox2->setTitle(TLUM[20]);
    ui.Button8->setText(TLUM[27]);
    ui.Label4->setText(TLUM[25]);
    ui.Label6->setText(TLUM[24]);
    ui.Label3->setText(TLUM[22]);
    ui.Label5->setText(TLUM[23]);
    ui.Label9->setText(TLUM[21]);
    ui.Button2->setText(TLUM[26]);
    ui.Label8->setText(TLUM[13]);
    ui.Label7->setText(TLUM[14]);
    ui.Button7->setText(TLUM[18]);
    ui.Button6->setText(TLUM[17]);
    ui.Button4->setText(TLUM[9]);
    ui.Button3->setText(TLUM[6]);
    ui.Button1->setText(TLUM[5]);
    ui.Button5->setText(TLUM[16]);
    const int titles[] = {10, 11, 12, 13, 14, 15};
    for (int c = 0; c < 6; ++c)
        linesModel_->setColumnTitle(c, TLUM[titles[c]]);
}

void Tdod_form::ShowHeader() {
    ui.DBEdit6->setText(CurrentFieldText(ZamowienieDataset, "id_zamowienie"));
    ui.DBEdit7->setText(CurrentFieldText(ZamowienieDataset, "ilosc"));
    ui.DBEdit8->setText(CurrentFieldText(ZamowienieDataset, "wartosc"));
}

// ---- the open order ----

void Tdod_form::WYP_ZAM() {
    ui.Edit4->setText(Today());
    const std::string db = Std(DatabasePath());
    PomDataset.SetFileName(db);
    ZamowienieDataset.SetFileName(db);
    Zamowienie_eDataset.SetFileName(db);

    if (auto open = order_store::FindOpenOrder(PomDataset)) {
        RIR_ID_ZAMOWIENIE = Qs(*open);
    } else {
        RIR_ID_ZAMOWIENIE = Qs(order_store::NextOrderId(PomDataset));
        order_store::CreateOrder(PomDataset, Std(RIR_ID_ZAMOWIENIE), Std(ui.Edit4->text()));
    }
    const std::string id = Std(RIR_ID_ZAMOWIENIE);

    order_store::OpenHeader(ZamowienieDataset, id);
    ui.Edit2->setText(CurrentFieldText(ZamowienieDataset, "cid_zamowienia"));

    order_store::OpenLines(Zamowienie_eDataset, id);
    const bool hasLines = Zamowienie_eDataset.RecordCount() > 0;
    ui.Button1->setEnabled(hasLines);
    ui.Button3->setEnabled(hasLines);
    ui.Button4->setEnabled(hasLines);
    ui.Button6->setEnabled(hasLines);
    ui.DBGrid1->viewport()->update();
}

void Tdod_form::LICZ_SUM() {
    PomDataset.SetFileName(Std(DatabasePath()));
    Zamowienie_eDataset.SetFileName(Std(DatabasePath()));
    const std::string id = Std(RIR_ID_ZAMOWIENIE);
    order_store::StoreTotals(PomDataset, id, order_store::ComputeTotals(PomDataset, id));
    order_store::RenumberLines(PomDataset, Zamowienie_eDataset, id);
    WYP_ZAM();
    Zamowienie_eDataset.First();
    ui.DBGrid1->viewport()->update();
}

void Tdod_form::ZAK_ZAM() {
    PomDataset.SetFileName(Std(DatabasePath()));
    order_store::CloseOrder(PomDataset, Std(RIR_ID_ZAMOWIENIE),
                            order_store::JoinRemarks(Std(ui.Memo2->toPlainText())), Std(ui.Edit2->text()));
    WYP_ZAM();
}

bool Tdod_form::WYP_DANE() {
    FORM_STAN = 0;
    if (RIR_CODE.isEmpty()) {
        KOD_NIEZNANY = true;
        ui.Button2->setEnabled(false);
    } else {
        KOD_NIEZNANY = false;
        ui.Button2->setEnabled(true);
        ui.Edit5->setEnabled(true);
    }
    Sqlite3Dataset1.SetFileName(Std(DatabasePath()));
    bool found = order_store::FindPart(Sqlite3Dataset1, Std(RIR_CODE));
    if (found) {
        const std::string replacement = Sqlite3Dataset1.FieldByName("scode").AsString();
        if (!replacement.empty()) {
            RIR_CODE = Qs(replacement);
            found = order_store::FindPart(Sqlite3Dataset1, replacement);
        }
    }
    // An empty code names no part, even where a part row carries an empty code.
    if (found && !RIR_CODE.isEmpty()) {
        KOD_NIEZNANY = false;
        ui.Edit1->setText(Qs(Sqlite3Dataset1.FieldByName("description").AsString()));
        ui.Edit3->setText(Qs(Sqlite3Dataset1.FieldByName("code").AsString()));
        return true;
    }
    KOD_NIEZNANY = true;
    return false;
}

// ---- lines ----

long long Tdod_form::Quantity() const {
    const QString text = ui.Edit5->cleanText().trimmed();
    const auto value = numtext::parseInteger(Std(text));
    if (!value)
        throw std::runtime_error("\"" + Std(text) + "\" is an invalid integer");
    return *value;
}

void Tdod_form::StoreHeaderFromLines() {
    const std::string id = Std(RIR_ID_ZAMOWIENIE);
    const order_store::Totals totals = order_store::ComputeTotals(PomDataset, id);
    order_store::StoreHeader(PomDataset, id, totals, Std(ui.Edit2->text()),
                             order_store::JoinRemarks(Std(ui.Memo2->toPlainText())));
}

void Tdod_form::Button2Click() {
    if (KOD_NIEZNANY && FORM_STAN == 0) {
        msg::ShowMessage(TLUM[105]);
        return;
    }
    ui.Button2->setText(TLUM[26]);
    PomDataset.SetFileName(Std(DatabasePath()));
    const std::string id = Std(RIR_ID_ZAMOWIENIE);

    if (FORM_STAN == 0) {
        if (!Sqlite3Dataset1.Active() || Sqlite3Dataset1.RecNo() < 0) {
            msg::ShowMessage(TLUM[105]);
            return;
        }
        const std::string code = Sqlite3Dataset1.FieldByName("code").AsString();
        if (code == "S/R" || code == "N/A") {
            msg::ShowMessage(TLUM[104]);
            return;
        }
        const long long quantity = Quantity();
        order_store::Line line;
        line.poz = order_store::NextLineNumber(PomDataset, id);
        line.code = code;
        // A part without a price is ordered all the same; its price and value stay empty.
        line.cena = Sqlite3Dataset1.FieldByName("price").AsString();
        line.ilosc = std::to_string(quantity);
        line.wartosc = order_store::LineValue(quantity, line.cena);
        line.nazwa = Sqlite3Dataset1.FieldByName("description").AsString();
        order_store::InsertLine(PomDataset, id, line);
    } else {
        const long long quantity = Quantity();
        // With no current line (the last one was deleted meanwhile) no line changes.
        if (Zamowienie_eDataset.Active() && Zamowienie_eDataset.RecNo() >= 0) {
            const std::string price = Zamowienie_eDataset.FieldByName("cena").AsString();
            order_store::UpdateLineQuantity(PomDataset, id, Zamowienie_eDataset.FieldByName("poz").AsString(),
                                            std::to_string(quantity),
                                            order_store::LineValue(quantity, price));
        }
        FORM_STAN = 0;
    }

    StoreHeaderFromLines();
    WYP_ZAM();
    Zamowienie_eDataset.Last();
    ui.DBGrid1->viewport()->update();
    if (KOD_NIEZNANY) {
        ui.Edit5->setEnabled(false);
        ui.Button2->setEnabled(false);
    }
}

void Tdod_form::Button6Click() {
    if (Zamowienie_eDataset.Active() && Zamowienie_eDataset.RecNo() >= 0)
        ui.Edit5->setValue(static_cast<int>(Zamowienie_eDataset.FieldByName("ilosc").AsInteger()));
    ui.Edit5->setEnabled(true);
    ui.Button2->setEnabled(true);
    ui.Edit5->selectAll();
    ui.Edit5->setFocus();
    FORM_STAN = 1;
    ui.Button2->setText(TLUM[103]);
}

void Tdod_form::Button4Click() {
    if (!Zamowienie_eDataset.Active())
        return;
    const std::string oid = CurrentFieldText(Zamowienie_eDataset, "oid").toStdString();
    if (oid.empty())
        return;
    PomDataset.SetFileName(Std(DatabasePath()));
    order_store::DeleteLine(PomDataset, Std(RIR_ID_ZAMOWIENIE), oid);
    LICZ_SUM();
}

void Tdod_form::Button7Click() {
    farch_zam->ShowModal([this] { ArchiveClosed(); });
}

void Tdod_form::ArchiveClosed() {
    if (farch_zam->WART_ZWR != 1)
        return;
    ui.Edit4->setText(Today());
    PomDataset.SetFileName(Std(DatabasePath()));
    const std::string id = Std(RIR_ID_ZAMOWIENIE);
    Dataset& archived = farch_zam->Sqlite3Dataset2;
    if (archived.Active()) {
        for (archived.First(); !archived.Eof(); archived.Next()) {
            order_store::Line line;
            line.poz = archived.FieldByName("poz").AsString();
            line.code = archived.FieldByName("code").AsString();
            line.cena = archived.FieldByName("cena").AsString();
            line.ilosc = archived.FieldByName("ilosc").AsString();
            line.wartosc = archived.FieldByName("wartosc").AsString();
            line.nazwa = archived.FieldByName("nazwa").AsString();
            order_store::InsertLine(PomDataset, id, line);
        }
    }
    if (Zamowienie_eDataset.Active())
        Zamowienie_eDataset.First();
    ui.DBGrid1->viewport()->update();
    LICZ_SUM();
}

// ---- the part code, order number and memos ----

void Tdod_form::Button8Click() {
    RIR_CODE = ui.Edit3->text();
    if (!WYP_DANE()) {
        ui.Edit1->clear();
        ui.Edit3->clear();
        ui.Button2->setEnabled(false);
    }
}

void Tdod_form::Edit2EditingDone() {
    if (RIR_ID_ZAMOWIENIE.isEmpty())
        return;
    PomDataset.SetFileName(Std(DatabasePath()));
    order_store::StoreOrderNumber(PomDataset, Std(RIR_ID_ZAMOWIENIE), Std(ui.Edit2->text()));
}

void Tdod_form::MemoKeyPress(QPlainTextEdit* memo, QChar& key) {
    if (key == QChar(13) && DisplayedLineCount(memo) >= MemoMaxLines)
        key = QChar(0);
}

void Tdod_form::Memo1KeyPress(QChar& Key) {
    MemoKeyPress(ui.Memo1, Key);
}
void Tdod_form::Memo2KeyPress(QChar& Key) {
    MemoKeyPress(ui.Memo2, Key);
}

void Tdod_form::LimitMemo(QPlainTextEdit* memo) {
    MemoEdit& edit = MemoEditOf(memo);
    QTextDocument* doc = memo->document();
    const int length = doc->characterCount() - 1;
    const int end = std::min(edit.insertedEnd, length);
    edit.insertedEnd = -1;
    // A memo that already holds more (loaded from the file) keeps it, but takes nothing further.
    const int allowed = std::max(MemoMaxLength, edit.length);
    if (loadingPurchaser_ || length <= allowed || end < 0) {
        edit.length = length;
        return;
    }
    QTextCursor cut(doc);
    cut.setPosition(std::max(0, end - (length - allowed)));
    cut.setPosition(end, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    edit.length = doc->characterCount() - 1;
}

bool Tdod_form::eventFilter(QObject* watched, QEvent* event) {
    auto* memo = qobject_cast<QPlainTextEdit*>(watched);
    if (memo && (memo == ui.Memo1 || memo == ui.Memo2) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter) {
            QChar k(13);
            RunHandler([&] { memo == ui.Memo1 ? Memo1KeyPress(k) : Memo2KeyPress(k); });
            if (k.isNull())
                return true;
        }
        // A typed character that would pass the length limit is dropped.
        const QString text = enter ? QStringLiteral("\n") : key->text();
        if (!text.isEmpty() && (enter || text.at(0).isPrint())) {
            const int length = memo->document()->characterCount() - 1;
            const QTextCursor cursor = memo->textCursor();
            const int selected = cursor.selectionEnd() - cursor.selectionStart();
            if (length - selected + text.size() > MemoMaxLength)
                return true;
        }
    }
    return KvWindow::eventFilter(watched, event);
}

// ---- show and close ----

void Tdod_form::FormShow() {
    SetCaptions();
    if (auto text = purchaser_file::Read(purchaser_file::PathIn(BAZA_KAT))) {
        loadingPurchaser_ = true;
        ui.Memo1->setPlainText(*text);
        loadingPurchaser_ = false;
    }
    KOD_NIEZNANY = false;
    WYP_ZAM();
    WYP_DANE();
    if (KOD_NIEZNANY)
        ui.Edit3->setFocus();
    else
        ui.Edit5->setFocus();
}

void Tdod_form::FormClose(CloseAction& action) {
    Q_UNUSED(action);
    purchaser_file::Write(purchaser_file::PathIn(BAZA_KAT), ui.Memo1->toPlainText());
}

void Tdod_form::Button5Click() {
    close();
}

// The e-mail and the printed order close the order with ZAK_ZAM when they are done.
OrderSheet Tdod_form::CurrentSheet() {
    OrderSheet sheet;
    sheet.number = ui.Edit2->text();
    sheet.date = ui.Edit4->text();
    sheet.purchaserLines = MemoDisplayLines(*ui.Memo1->document());
    sheet.remarkLines = MemoDisplayLines(*ui.Memo2->document());
    Dataset& lines = Zamowienie_eDataset;
    if (lines.Active()) {
        const Field& poz = lines.FieldByName("poz");
        const Field& code = lines.FieldByName("code");
        const Field& nazwa = lines.FieldByName("nazwa");
        const Field& cena = lines.FieldByName("cena");
        const Field& ilosc = lines.FieldByName("ilosc");
        const Field& wartosc = lines.FieldByName("wartosc");
        for (lines.First(); !lines.Eof(); lines.Next())
            sheet.lines.push_back({Qs(poz.AsString()), Qs(code.AsString()), Qs(nazwa.AsString()),
                                   Qs(cena.AsString()), Qs(ilosc.AsString()), Qs(wartosc.AsString())});
    }
    if (ZamowienieDataset.Active()) {
        sheet.totalQuantity = Qs(ZamowienieDataset.FieldByName("ilosc").AsString());
        sheet.totalValue = Qs(ZamowienieDataset.FieldByName("wartosc").AsString());
    }
    return sheet;
}

void Tdod_form::Button1Click() {
    const OrderSheet sheet = CurrentSheet();
    if (!OpenOrderMail(sheet, GMAIL, urlOpener_)) {
        // Without a mail program the order would be archived unsent: keep it open instead.
        msg::ShowMessage(QStringLiteral("The mail program could not be opened. The order stays open."));
        return;
    }
    ZAK_ZAM();
}

void Tdod_form::Button3Click() {
    const OrderSheet sheet = CurrentSheet();
    QPrinter printer(QPrinter::HighResolution);
    if (!AskAndPrintOrder(printer, this, sheet, printDialogRunner_))
        return; // cancelled: nothing printed, the order stays open
    ZAK_ZAM();
}
