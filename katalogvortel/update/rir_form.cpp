/*
 * Runs the update window: it builds two open-file dialogs, wires the two Load buttons and either
 * starts a catalogue update on a worker thread or imports a price list on the GUI thread.
 * Button3Click starts a TMyThread whose hand-over calls AppendLog for each log line and RunEnded
 * at the end. TRWA_RIR stays true in between, which refuses closing and keeps Button3 disabled.
 * StopUpdate asks the worker to stop and waits for it; it runs from the destructor and on
 * aboutToQuit. Both dialogs go through ChooseFile, which uses an installed chooser when one is
 * set.
 */
#include "update/rir_form.h"
#include "update/price_list_import.h"

#include "base/message_texts.h"
#include "base/messages.h"
#include "base/parametry.h"
#include "ui_rir_form.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextCursor>

Takt_form* rir_form = nullptr;

namespace {

// The window is the dialog's Qt parent and deletes it, so OpenDialog1 and OpenDialog2 need no
// delete of their own.
QFileDialog* makeOpenDialog(QWidget* parent, const char* name, const char* filter) {
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(QString::fromUtf8(OpenDialogTitle));
    dialog->setNameFilter(QString::fromLatin1(filter));
    // A typed name of a file that does not exist comes back as chosen.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    return dialog;
}

} // namespace

Takt_form::Takt_form(QWidget* parent) : KvWindow(parent), ui(std::make_unique<Ui::rir_form>()) {
    ui->setupUi(this);
    QFont title = ui->Label2->font();
    title.setPixelSize(20);
    ui->Label2->setFont(title);
    ui->Memo1->setPlainText(QString()); // one empty first line
    ui->Memo2->setPlainText(QString());
    OpenDialog1 = makeOpenDialog(this, "OpenDialog1", PackageFilter);
    OpenDialog2 = makeOpenDialog(this, "OpenDialog2", PriceListFilter);

    OnClick(ui->Button3, [this] { Button3Click(); });
    OnClick(ui->Button2, [this] { Button2Click(); });
    // The program ends by leaving its event loop: a running update stops at a batch boundary first.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { StopUpdate(); });
    FormCreate();
}

// The hand-over lambdas capture this, so the worker must have ended before the window and its
// widgets go.
Takt_form::~Takt_form() {
    StopUpdate();
}

void Takt_form::FormCreate() {
    BindToCatalogue({&Sqlite3Dataset4});
}

void Takt_form::FormShow() {
    setWindowTitle(TLUM[text::Update]);
    ui->Label2->setText(TLUM[text::CatalogueUpdate]);
    ui->GroupBox1->setTitle(TLUM[text::CatalogueUpdate]);
    ui->Button1->setText(TLUM[text::Load]);
    ui->Button3->setText(TLUM[text::Load]);
    ui->Label1->setText(TLUM[text::FilePath]);
    ui->GroupBox2->setTitle(TLUM[text::PriceListUpdate]);
    ui->Label3->setText(TLUM[text::FilePath]);
    ui->Button2->setText(TLUM[text::Load]);
    // Each showing starts with no update marked as running.
    TRWA_RIR = false;
}

// Leaving the action untouched lets the close proceed; None keeps the window open while TRWA_RIR
// is set.
void Takt_form::FormClose(CloseAction& action) {
    if (TRWA_RIR) {
        msg::ShowMessage(texts::UpdateRunning());
        action = CloseAction::None;
    }
}

// Returns false and leaves path unchanged when the dialog is cancelled or selects nothing;
// otherwise path is absolute, with native separators.
bool Takt_form::ChooseFile(QFileDialog* dialog, QString& path) {
    if (chooser_)
        return chooser_(*dialog, path);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    path = QDir::toNativeSeparators(QFileInfo(dialog->selectedFiles().constFirst()).absoluteFilePath());
    return true;
}

void Takt_form::Button3Click() {
    if (ui->Edit1->text().isEmpty()) {
        QString path;
        if (!ChooseFile(OpenDialog1, path))
            return;
        ui->Edit1->setText(path);
    }
    TRWA_RIR = true;
    ui->Button3->setEnabled(false);
    // MYTHREAD is replaced a few lines below, so the old worker must have finished before its
    // object is destroyed.
    if (MYTHREAD)
        MYTHREAD->wait(); // the previous run has handed its end over already

    update::PassSite site;
    site.programFolder = KATALOGPROGRAMU.toStdString();
    site.catalogueDatabase = DatabasePath().toStdString();
    site.databaseFile = BAZA_FILE.toStdString();
    site.pleaseWait = TLUM[text::PleaseWait].toStdString();
    TMyThread::HandOver handOver{[this](const QString& line) { AppendLog(line); }, [this] { RunEnded(); }};
    MYTHREAD = std::make_unique<TMyThread>(ui->Edit1->text(), site, this, handOver);
    MYTHREAD->start();
}

void Takt_form::AppendLog(const QString& line) {
    // A new last line, below the empty first one, and the log scrolled to it.
    QTextCursor cursor(ui->Memo1->document());
    cursor.movePosition(QTextCursor::End);
    // Starts a new paragraph, so each line sits below the previous one and never joins it.
    cursor.insertBlock();
    cursor.insertText(line);
    QScrollBar* bar = ui->Memo1->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void Takt_form::RunEnded() {
    TRWA_RIR = false;
    ui->Button3->setEnabled(true);
}

void Takt_form::StopUpdate() {
    if (!MYTHREAD)
        return;
    // RunEnded afterwards clears TRWA_RIR and re-enables Button3 here, since the stopped worker's
    // end may not have been handed over yet.
    MYTHREAD->RequestStop();
    MYTHREAD->wait();
    RunEnded();
}

// The price-list group's Load: runs on the GUI thread beside a running update, with its own dataset.
void Takt_form::Button2Click() {
    price_list::LoadControls controls;
    controls.chooseFile = [this]() -> std::optional<QString> {
        QString path;
        if (!ChooseFile(OpenDialog2, path))
            return std::nullopt;
        return path;
    };
    controls.setPath = [this](const QString& text) { ui->Edit2->setText(text); };
    controls.clearLog = [this] { ui->Memo2->clear(); };
    controls.appendLog = [this](const QString& block) { ui->Memo2->appendPlainText(block); };
    // Brace order follows the LoadSettings fields: databasePath, fileMissing, started, finished.
    const price_list::LoadSettings settings{DatabasePath(), TLUM[text::FileDoesNotExist],
                                            TLUM[text::PriceListUpdating].toStdString(),
                                            TLUM[text::PriceListUpdated].toStdString()};
    // Runs to the end before returning; a PriceListError or DbError leaves through this handler.
    price_list::ImportPriceList(controls, Sqlite3Dataset4, settings);
}
