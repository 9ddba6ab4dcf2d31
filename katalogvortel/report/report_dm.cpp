/*
 * Prints the catalogue's reports: it opens the SQLite datasets that a template's bands read, loads
 * the template, writes translated headings and data into memos found by name, and converts a part
 * photo or drawing into one temporary bitmap that the picture object Picture1 loads. DOPRINT then
 * previews or prints the filled report. The activation calls must run before DOPRINT, because
 * preparing reads whatever rows the datasets hold at that moment. Every picture goes through the
 * same temp/repImg.bmp, so each report loads it before the next conversion overwrites it.
 */
#include "report/report_dm.h"

#include "base/message_texts.h"
#include "base/messages.h"
#include "base/parametry.h"
#include "progfolder.h"
#include "report/device_parts.h"
#include "report/jpg_to_bmp.h"

#include <QDir>
#include <QFileInfo>

// Set by the constructor and cleared by the destructor only while it still refers to that module,
// so destroying an older module leaves a newer one in place.
TReportDM* ReportDM = nullptr;

namespace {

// The left join keeps parts that have no producer row; DataModuleCreate appends " limit 1" to this
// statement.
const char* const kPartStatement =
    "select czesci.*, CASE WHEN producenci.description IS NULL THEN '-' ELSE producenci.description END as "
    "nazwa_prod from czesci left join producenci on czesci.id_producenci=producenci.id_producenci";
const char* const kDevicesStatement = "select * from urzadzenia limit 5";

// The part of the card with its producer's name, "-" when the producer row is missing.
const char* const kCardPartStatement =
    "select czesci.*, CASE WHEN producenci.description IS NULL THEN '-' ELSE producenci.description END as "
    "nazwa_prod from czesci left join producenci on czesci.id_producenci=producenci.id_producenci "
    "where czesci.id_czesci = ?";

// The devices that use the part, in the database's order.
const char* const kCardDevicesStatement = "select u.* from urzadzenia u join czesci_urzadzenia cu on "
                                          "u.id_urzadzenia = cu.id_urzadzenia where cu.id_czesci = ?";

} // namespace

TReportDM::TReportDM(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("ReportDM"));
    // Each binding answers to its own name and to its dataset's name, so a template may use either
    // one. A master data band that names no dataset reads frDBDataSet1.
    frDBDataSet1.names = {QStringLiteral("frDBDataSet1"), QStringLiteral("Sqlite3Dataset1")};
    frDBDataSet1.dataset = &Sqlite3Dataset1;
    frDBDataSet2.names = {QStringLiteral("frDBDataSet2"), QStringLiteral("Sqlite3Dataset2")};
    frDBDataSet2.dataset = &Sqlite3Dataset2;
    frReport1.Data.datasets = {frDBDataSet1, frDBDataSet2};
    frReport1.Data.mainDataset = QStringLiteral("frDBDataSet1");
    // The global is set before DataModuleCreate runs. If that throws, the global is reset and the
    // exception passes on, so ReportDM never refers to a module that failed to construct.
    ReportDM = this;
    try {
        DataModuleCreate(this);
    } catch (...) {
        ReportDM = nullptr;
        throw;
    }
}

TReportDM::~TReportDM() {
    if (ReportDM == this)
        ReportDM = nullptr;
}

void TReportDM::DataModuleCreate(QObject* SENDER) {
    Q_UNUSED(SENDER);
    // Both datasets are closed and then reopened on the catalogue database.
    const std::string db = DatabasePath().toStdString();
    Sqlite3Dataset1.Close();
    Sqlite3Dataset1.SetFileName(db);
    Sqlite3Dataset1.Open(std::string(kPartStatement) + " limit 1");
    Sqlite3Dataset2.Close();
    Sqlite3Dataset2.SetFileName(db);
    Sqlite3Dataset2.Open(kDevicesStatement);

    // Paths relative to KATALOGPROGRAMU. Folders end in the platform separator, so joining is
    // plain concatenation, e.g. "temp/" + "repImg.bmp".
    PICTNAMES.clear();
    const QString sep = QString::fromStdString(progfolder::separator());
    SCHEMATDIRNAME = QStringLiteral("schemat") + sep;
    TEMPDIRNAME = QStringLiteral("temp") + sep;
    TEMPIMAGENAME = QStringLiteral("repImg.bmp");
    REPORTFILENAME = QStringLiteral("reps") + sep + QStringLiteral("SchematPicture.lrf");
    REPORTSCHEMATLISTFILENAME = QStringLiteral("reps") + sep + QStringLiteral("SchematTab.lrf");
    REPORTCZESCIFILENAME = QStringLiteral("reps") + sep + QStringLiteral("Czesci.lrf");
}

// Touches dataset 1 only: it is always closed, and true reopens it on the device's parts, with
// RIR_ID_URZADZENIA bound as text.
void TReportDM::ACTIVATEDATA(bool BOOL) {
    Sqlite3Dataset1.Close();
    if (BOOL)
        Sqlite3Dataset1.Open(device_parts::Statement(false),
                             {SqlValue::text(RIR_ID_URZADZENIA.toStdString())});
}

// Both statements bind the trimmed ID_CZESCI as a number, one for the part's row and one for the
// devices that use it.
void TReportDM::ACTIVATEDATACZESCI(bool BOOL) {
    Sqlite3Dataset1.Close();
    Sqlite3Dataset2.Close();
    if (!BOOL)
        return;
    Sqlite3Dataset1.Open(kCardPartStatement, {SqlValue::number(ID_CZESCI.trimmed().toStdString())});
    Sqlite3Dataset2.Open(kCardDevicesStatement, {SqlValue::number(ID_CZESCI.trimmed().toStdString())});
}

// A non-empty override replaces every report's own template.
void TReportDM::LoadTemplate(const QString& relativeName) {
    frReport1.LoadFromFile(templateOverride_.isEmpty() ? KATALOGPROGRAMU + relativeName : templateOverride_);
}

// A missing name, or an object that is not a memo, is skipped without error, so a template without
// that memo still prints.
void TReportDM::FillMemo(const QString& name, const QString& text) {
    ReportObject* o = frReport1.FindObject(name);
    if (o && o->kind == ObjectKind::Memo)
        o->SetDataText(text); // printed as it stands, never read as an expression
}

ReportObject* TReportDM::PictureObject(const QString& name) {
    ReportObject* o = frReport1.FindObject(name);
    return o && o->kind == ObjectKind::Picture ? o : nullptr;
}

QString TReportDM::TempImagePath() const {
    return KATALOGPROGRAMU + TEMPDIRNAME + TEMPIMAGENAME;
}

// mkdir creates only the last level, so the program folder must already exist; a failure throws
// ReportError.
void TReportDM::MakeTempFolder() {
    const QString folder = KATALOGPROGRAMU + TEMPDIRNAME;
    if (QFileInfo(folder).isDir())
        return;
    if (!QDir().mkdir(folder))
        throw ReportError(texts::FolderNotCreated(QDir::toNativeSeparators(folder)).toStdString());
}

// The preview reports the engine's own error and shows nothing when no page was prepared; direct
// printing shows a general message instead.
void TReportDM::DOPRINT() {
    if (!BPRINT) {
        // The preview shows zoom, print and close only.
        if (!frReport1.PrepareReport()) {
            msg::ShowMessage(frReport1.LastError());
            return;
        }
        if (!frReport1.Prepared().pages.empty())
            frReport1.ShowPreparedReport();
        return;
    }
    // Every prepared page is printed once, without a print dialog.
    if (frReport1.PrepareReport())
        frReport1.PrintPreparedReport();
    else
        msg::ShowMessage(texts::PrepareReportFailed());
}

void TReportDM::SCHOWSCHEMATTAB() {
    ACTIVATEDATA(true);
    LoadTemplate(REPORTSCHEMATLISTFILENAME);
    FillMemo(QStringLiteral("Memo1"), TLUM[text::DrawingPartsList]);
    FillMemo(QStringLiteral("Position"), TLUM[text::PosColumn]);
    FillMemo(QStringLiteral("Code"), TLUM[text::CodeColumn]);
    FillMemo(QStringLiteral("Description"), TLUM[text::DescriptionColumn]);
    FillMemo(QStringLiteral("NazwaUrzadzenia"), HEADERTEXT);
    DOPRINT();
    ACTIVATEDATA(false);
}

void TReportDM::SHOWCZESCI(const QString& PICTNAME) {
    ACTIVATEDATACZESCI(true);
    LoadTemplate(REPORTCZESCIFILENAME);
    FillMemo(QStringLiteral("Code"), TLUM[text::PartCode]);
    FillMemo(QStringLiteral("Price"), TLUM[text::PartPrice]);
    FillMemo(QStringLiteral("Remarks"), TLUM[text::Remarks]);
    FillMemo(QStringLiteral("Producer"), TLUM[text::Producer]);
    FillMemo(QStringLiteral("Other"), TLUM[text::OtherDevices]);
    FillMemo(QStringLiteral("Notes"), TLUM[text::Notes]);
    MakeTempFolder();
    // When PICTNAME is not an existing file, no conversion runs and Picture1 keeps what the
    // template holds.
    const bool photo = QFileInfo(PICTNAME).isFile();
    if (photo)
        TJPGtoBmp().CONVERT(PICTNAME, TempImagePath());
    if (ReportObject* picture = PictureObject(QStringLiteral("Picture1")); picture && photo)
        picture->LoadPicture(TempImagePath());
    DOPRINT();
    ACTIVATEDATA(false);
}

void TReportDM::ADDPICT(const QString& PICTNAME) {
    PICTNAMES << PICTNAME;
}

void TReportDM::SHOWREPPICTURES() {
    for (const QString& name : std::as_const(PICTNAMES))
        SHOWREPPICTURE(name);
}

// The name is checked before any conversion; a rejected name throws ReportError naming it.
void TReportDM::SHOWREPPICTURE(const QString& PICTNAME) {
    MakeTempFolder();
    // A drawing name from the catalogue database stays inside schemat/.
    if (!progfolder::isNameInsideFolder(PICTNAME.toStdString()))
        throw ReportError(texts::DrawingNameNotAllowed(PICTNAME).toStdString());
    TJPGtoBmp().CONVERT(KATALOGPROGRAMU + SCHEMATDIRNAME + PICTNAME, TempImagePath());
    LoadTemplate(REPORTFILENAME);
    if (ReportObject* picture = PictureObject(QStringLiteral("Picture1"))) {
        picture->LoadPicture(TempImagePath());
        // The object shrinks to a picture smaller in both directions and never grows.
        const QSize px = picture->picture.size();
        // Example: a 400 × 300 picture in a 600 × 500 box makes the box 400 × 300, while a 700 ×
        // 300 picture leaves the box at 600 × 500.
        if (px.width() < picture->rect.width() && px.height() < picture->rect.height())
            picture->rect.setSize(px);
    }
    // The drawing name follows Memo1's own lines as a data line, so it prints exactly as written.
    if (ReportObject* memo = frReport1.FindObject(QStringLiteral("Memo1"));
        memo && memo->kind == ObjectKind::Memo)
        memo->AppendDataLine(PICTNAME);
    DOPRINT();
}
