#include "browsing/czesc_e.h"

#include "base/message_texts.h"
#include "base/messages.h"
#include "base/parametry.h"
#include "base/window_calls.h"
#include "browsing/list_description.h"
#include "browsing/part_card.h"
#include "browsing/picture_file.h"
#include "orders/dod_form.h"
#include "report/wydruk_form.h"
#include "ui_czesc_e.h"
#include "widgets/dataset_model.h"

#include <QLabel>
#include <QPixmap>
#include <QStringListModel>
#include <QTextCursor>
#include <QTextDocument>

Tczesc_e* czesc_e = nullptr;

namespace {

// Background of the read-only fields and of the notes in the view state: the system colour of
// inactive caption text as the classic desktop scheme has it.
const QColor InactiveCaptionText(0xD4, 0xD0, 0xC8);

void SetBackground(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
}

} // namespace

Tczesc_e::Tczesc_e(QWidget* parent) : KvWindow(parent), ui(std::make_unique<Ui::czesc_e>()) {
    ui->setupUi(this);
    ui->Label6->setText(texts::FieldDescription());
    ui->Label1->setText(texts::FieldCode());
    ui->Label2->setText(texts::FieldPrice());
    ui->Label3->setText(texts::FieldTechData());
    ui->Label4->setText(texts::FieldRemarks());
    ui->Label5->setText(texts::FieldProducer());
    QPalette title = ui->Label10->palette();
    title.setColor(QPalette::WindowText, QColor(0x40, 0x40, 0x40)); // the title in dark grey
    ui->Label10->setPalette(title);
    ui->DBEdit5->hide();

    for (QLineEdit* field : {ui->DBEdit1, ui->DBEdit2, ui->DBEdit3, ui->DBEdit4, ui->DBEdit6, ui->DBEdit7})
        SetBackground(field, InactiveCaptionText);
    QPalette black = ui->DBEdit1->palette();
    black.setColor(QPalette::Text, Qt::black);
    ui->DBEdit1->setPalette(black);

    BindToCatalogue({&Sqlite3Dataset1, &OparteDataset, &sterDataset, &SqliteUpdateDataset2});
    ui->Image1->installEventFilter(this);
    devices_ = new QStringListModel(this);
    ui->ListView1->setModel(devices_);

    RegisterOperation(calls::ShowPartOperation, [this](const QString& code) { wyp_dane(code); });
    RegisterOperation(calls::SetPartListOperation, [this](const QString& list) { wyp_DATASET(list); });

    OnClick(ui->Button1, [this] { Button1Click(); });
    OnClick(ui->Button2, [this] { Button2Click(); });
    OnClick(ui->Button3, [this] { Button3Click(); });
    OnClick(ui->Button4, [this] { Button4Click(); });
    OnClick(ui->Button5, [this] { Button5Click(); });
    OnClick(ui->Button6, [this] { Button6Click(); });
    OnClick(ui->Button7, [this] { Button7Click(); });
    OnClick(ui->Button8, [this] { Button8Click(); });
    connect(ui->Memo1->document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) {
                if (!loadingNotes_ && (removed > 0 || added > 0))
                    notesEdited_ = true;
                memoInsertBegin_ = position;
                memoInsertEnd_ = added > 0 ? position + added : -1;
            });
    connect(ui->Memo1, &QPlainTextEdit::textChanged, this, [this] { LimitMemo(); });

    SETSTATE(0);
}

Tczesc_e::~Tczesc_e() = default;

void Tczesc_e::SetCaptions() {
    setWindowTitle(TLUM[text::PartCard]);
    ui->Label10->setText(TLUM[text::PartCard]);
    ui->GroupBox2->setTitle(TLUM[text::Navigation]);
    ui->Button3->setText(TLUM[text::PreviousPart]);
    ui->Button4->setText(TLUM[text::NextPart]);
    ui->GroupBox1->setTitle(TLUM[text::PartDataGroup]);
    ui->Label8->setText(TLUM[text::OtherDevicesWithThisPart]);
    ui->Button2->setText(TLUM[text::OrderPart]);
    ui->Button1->setText(TLUM[text::CancelWindow]);
    ui->Button5->setText(TLUM[text::Printout]);
    ui->GroupBox3->setTitle(TLUM[text::Notes]);
    ui->Button6->setText(TLUM[text::Edit]);
    ui->Button7->setText(TLUM[text::Save]);
    ui->Button8->setText(TLUM[text::CancelEdit]);
    // Each field is named by its label, for screen readers (the views do not look for a buddy).
    for (QLabel* label : findChildren<QLabel*>())
        if (label->buddy())
            label->buddy()->setAccessibleName(label->text());
}

void Tczesc_e::FormShow() {
    SETSTATE(0);
    SetCaptions();
    KeepMinimumSize(QSize(797, 410));
    ui->DBEdit2->setFocus();
}

void Tczesc_e::SETSTATE(int state) {
    _EDITSTATE = state;
    const bool view = state == 0;
    ui->Memo1->setEnabled(true);
    // Edit is offered only while a part is shown: Save would write the empty memo over the notes of
    // whatever the code matches.
    ui->Button6->setEnabled(view && !RIR_ID_CZESCI.isEmpty());
    ui->Button7->setEnabled(!view);
    ui->Button8->setEnabled(!view);
    ui->Memo1->setReadOnly(view);
    SetBackground(ui->Memo1, view ? InactiveCaptionText : palette().color(QPalette::Active, QPalette::Base));
}

// ---- loading a part ----

void Tczesc_e::wyp_dane(const QString& code) {
    RIR_CODE = code;
    SqliteUpdateDataset2.Close();
    Sqlite3Dataset1.Close();
    Sqlite3Dataset1.Open(part_card::PartStatement, {SqlValue::text(code.toStdString())});
    ShowPartRow();
    RIR_ID_CZESCI = CurrentFieldText(Sqlite3Dataset1, "id_czesci");
    SETSTATE(RIR_ID_CZESCI.isEmpty() ? 0 : _EDITSTATE);
    ShowDevices(code);
    ShowPicture(part_card::PhotoToShow(KATALOGPROGRAMU, CurrentFieldText(Sqlite3Dataset1, "photo")));
}

// The data-bound fields show the part row (empty when the code matched no part).
void Tczesc_e::ShowPartRow() {
    const Dataset& ds = Sqlite3Dataset1;
    ui->DBEdit1->setText(CurrentFieldText(ds, "description"));
    ui->DBEdit2->setText(CurrentFieldText(ds, "code"));
    ui->DBEdit3->setText(CurrentFieldText(ds, "price"));
    ui->DBEdit4->setText(CurrentFieldText(ds, "tech_data"));
    ui->DBEdit7->setText(CurrentFieldText(ds, "remarks"));
    ui->DBEdit6->setText(CurrentFieldText(ds, "cprod"));
    ui->DBEdit5->setText(CurrentFieldText(ds, "photo"));
    for (QLineEdit* field : {ui->DBEdit1, ui->DBEdit2, ui->DBEdit3, ui->DBEdit4, ui->DBEdit7, ui->DBEdit6})
        field->setCursorPosition(0);
    loadingNotes_ = true;
    storedNotes_ = CurrentFieldText(ds, "notes");
    ui->Memo1->setPlainText(part_card::NotesForDisplay(storedNotes_));
    notesEdited_ = false;
    loadingNotes_ = false;
}

// The devices that use the part; none for a placeholder code or a code that matched no part.
void Tczesc_e::ShowDevices(const QString& code) {
    QStringList names;
    if (VFUNC->CODECOND(code) && !RIR_ID_CZESCI.isEmpty()) {
        OparteDataset.Close();
        OparteDataset.Open(part_card::DevicesStatement, {SqlValue::number(RIR_ID_CZESCI.toStdString())});
        const Field& description = OparteDataset.FieldByName("description");
        for (OparteDataset.First(); !OparteDataset.Eof(); OparteDataset.Next())
            names << QString::fromStdString(description.AsString());
        OparteDataset.Close();
    }
    devices_->setStringList(names);
}

void Tczesc_e::ShowPicture(const QString& file) {
    picture_ = LoadJpegPicture(file);
    shownPicture_ = file;
    ScalePicture();
}

// The photo fills its box, which grows with the window, keeping its aspect ratio.
void Tczesc_e::ScalePicture() {
    if (picture_.isNull())
        return;
    const QSize box = ui->Image1->size().expandedTo(ui->Image1->minimumSize());
    ui->Image1->setPixmap(
        QPixmap::fromImage(picture_.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool Tczesc_e::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->Image1 && event->type() == QEvent::Resize)
        ScalePicture();
    return KvWindow::eventFilter(watched, event);
}

QString Tczesc_e::PartPhotoFile() const {
    return part_card::PhotoPath(KATALOGPROGRAMU, CurrentFieldText(Sqlite3Dataset1, "photo"));
}

// ---- the step list ----

// The list is read at the first step, not here: opening the card costs the one part, however long
// the caller's list is.
void Tczesc_e::wyp_DATASET(const QString& listDescription) {
    G_ZAP = listDescription;
    sterDataset.Close();
    stepListCode_ = RIR_CODE;
    stepListRead_ = false;
}

void Tczesc_e::ReadStepList() {
    stepListRead_ = true;
    const ListDescription list = ListDescription::decode(G_ZAP);
    if (list.kind() == ListDescription::Kind::None)
        return; // no list to step through
    sterDataset.Open(list.statement(), list.params());
    if (!sterDataset.Locate("code", stepListCode_.toStdString()))
        sterDataset.First();
}

void Tczesc_e::Step(bool forward) {
    if (!stepListRead_)
        ReadStepList();
    if (!sterDataset.Active() || sterDataset.RecordCount() == 0)
        return;
    const int code = sterDataset.FieldByName("code").Index();
    const int row = part_card::StepRow(sterDataset.RecordCount(), sterDataset.RecNo(), forward, [&](int r) {
        return QString::fromStdString(sterDataset.CellText(r, code));
    });
    if (row < 0)
        return; // no orderable part in the list: the card keeps the shown part
    sterDataset.SetRecNo(row);
    wyp_dane(QString::fromStdString(sterDataset.CellText(row, code)));
}

void Tczesc_e::Button3Click() {
    Step(false);
}

void Tczesc_e::Button4Click() {
    Step(true);
}

// ---- order, print, close ----

void Tczesc_e::Button2Click() {
    const QString code = CurrentFieldText(Sqlite3Dataset1, "code");
    if (!VFUNC->CODECOND(code)) {
        msg::ShowMessage(TLUM[text::CannotOrderPart]);
        return;
    }
    dod_form->ShowForCode(code);
}

// A new dialog per press, owned by the card: the shown part's card with the part's own photo file,
// which the dialog receives whether the file exists or not.
void Tczesc_e::Button5Click() {
    TWydrukForm::CREATECZESCI(this, RIR_ID_CZESCI, PartPhotoFile())->ShowModal();
}

void Tczesc_e::Button1Click() {
    close();
}

// ---- notes ----

void Tczesc_e::Button6Click() {
    SETSTATE(2);
}

// Notes that were not edited are stored back exactly as read; edited notes keep every character the
// memo holds (no-break spaces, line separators), only the line breaks become carriage returns.
void Tczesc_e::Button7Click() {
    if (RIR_ID_CZESCI.isEmpty())
        return; // no part shown: nothing to save to
    const QString notes =
        notesEdited_ ? part_card::NotesForStorage(part_card::MemoText(*ui->Memo1->document())) : storedNotes_;
    SETSTATE(0);
    SqliteUpdateDataset2.Close();
    part_card::SaveNotes(SqliteUpdateDataset2, RIR_CODE, notes);
    storedNotes_ = notes;
    notesEdited_ = false;
}

void Tczesc_e::Button8Click() {
    SETSTATE(0);
}

void Tczesc_e::LimitMemo() {
    if (loadingNotes_)
        return;
    QPlainTextEdit* memo = ui->Memo1;
    const int length = memo->document()->characterCount() - 1;
    const int excess = length - NotesMaxLength;
    if (excess <= 0 || memoInsertEnd_ < 0)
        return;
    const int end = std::min(memoInsertEnd_, length);
    const int begin = std::max(memoInsertBegin_, end - excess);
    QTextCursor cursor(memo->document());
    cursor.setPosition(begin);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    memoInsertEnd_ = -1;
    cursor.removeSelectedText();
}
