// The update window: layout and captions, the package dialog, Load and the worker's states, the log,
// and the ways a run ends (finished, missing file, refused package, error, stop).
#include "gui_fixture.h"

#include "base/message_texts.h"
#include "base/parametry.h"
#include "text_parts.h"
#include "update/rir_form.h"
#include "update/table_merge.h"
#include "update/update_worker.h"
#include "update_package.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Fixture over the global rir_form. A test sets choice_ with Choose, clicks Load and waits with
// WaitForIdle, while dialogs_ records every time the window actually asked for a file.
class UpdateWindowTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        rir_form->SetFileChooser([this](QFileDialog& dialog, QString& path) {
            dialogs_.push_back(&dialog);
            if (!choice_)
                return false;
            path = *choice_;
            return true;
        });
    }

    template <class T> T* Ctl(const char* name) {
        T* c = rir_form->findChild<T*>(QString::fromLatin1(name));
        // Non-fatal on purpose: ASSERT_* cannot be used in a function that returns a value, so a
        // missing control is reported by its name here.
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QPushButton* Load() { return Ctl<QPushButton>("Button3"); }
    QPlainTextEdit* Log() { return Ctl<QPlainTextEdit>("Memo1"); }
    // An empty editor yields one empty string, so an untouched log reads as {QString()}, and a
    // filled one starts with that empty line.
    QStringList LogLines() { return Log()->toPlainText().split(QLatin1Char('\n')); }

    void Choose(const std::string& path) { choice_ = QString::fromStdString(path); }
    void ClickLoad() { QTest::mouseClick(Load(), Qt::LeftButton); }
    // Waits until the worker has handed the end of its run back.
    void WaitForIdle() {
        // Pumps events until Load is enabled again, for up to 60 seconds, then checks that the
        // running flag agrees.
        QTRY_VERIFY_WITH_TIMEOUT(Load()->isEnabled(), 60000);
        EXPECT_FALSE(rir_form->UpdateRunning());
    }
    // Closes the window as the user does; true when it went.
    bool CloseWindow() {
        // While a run is going, close is refused (see
        // ARunDisablesLoadRefusesToCloseAndLogsUntilItsEnd), so success is judged by visibility
        // rather than assumed.
        rir_form->close();
        return !rir_form->isVisible();
    }

    std::string SamplePackage() {
        const std::string zip = folder.path().toStdString() + "sample.zip";
        demo::writeSampleUpdate(zip, {60, 2});
        return zip;
    }

    std::string Catalogue(const std::string& sql) { return folder.scalar(sql); }

    std::vector<QFileDialog*> dialogs_;
    std::optional<QString> choice_;
};

TEST_F(UpdateWindowTest, LayoutAndCaptions) {
    rir_form->show();
    EXPECT_EQ(rir_form->windowTitle(), TLUM[text::Update]);
    EXPECT_EQ(rir_form->size(), QSize(453, 422));
    EXPECT_EQ(Ctl<QLabel>("Label2")->text(), TLUM[text::CatalogueUpdate]);
    EXPECT_EQ(Ctl<QLabel>("Label2")->font().pixelSize(), 20);
    EXPECT_EQ(Ctl<QGroupBox>("GroupBox1")->title(), TLUM[text::CatalogueUpdate]);
    EXPECT_EQ(Ctl<QGroupBox>("GroupBox2")->title(), TLUM[text::PriceListUpdate]);
    for (const char* label : {"Label1", "Label3"}) {
        EXPECT_EQ(Ctl<QLabel>(label)->text(), TLUM[text::FilePath]);
        EXPECT_TRUE(Ctl<QLabel>(label)->font().bold());
    }
    for (const char* button : {"Button1", "Button2", "Button3"})
        EXPECT_EQ(Ctl<QPushButton>(button)->text(), TLUM[text::Load]);
    // Button1 has the Load caption like the others but is hidden; only Button3 starts a catalogue
    // run.
    EXPECT_FALSE(Ctl<QPushButton>("Button1")->isVisible());
    EXPECT_TRUE(Load()->isVisible());
    for (const char* edit : {"Edit1", "Edit2"}) {
        EXPECT_TRUE(Ctl<QLineEdit>(edit)->isReadOnly());
        EXPECT_TRUE(Ctl<QLineEdit>(edit)->text().isEmpty());
    }
    for (const char* memo : {"Memo1", "Memo2"}) {
        QPlainTextEdit* m = Ctl<QPlainTextEdit>(memo);
        EXPECT_TRUE(m->isReadOnly());
        EXPECT_EQ(m->document()->blockCount(), 1);
        EXPECT_TRUE(m->toPlainText().isEmpty());
        EXPECT_EQ(m->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(m->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
    // The catalogue group lies above the price-list group.
    EXPECT_LT(Ctl<QGroupBox>("GroupBox1")->geometry().bottom(),
              Ctl<QGroupBox>("GroupBox2")->geometry().top());
    // Both file dialogs share one title and mode and differ only in their filter.
    for (const auto& [name, filter] :
         {std::pair{"OpenDialog1", "ZIP (*.zip)"}, std::pair{"OpenDialog2", "CSV (*.csv)"}}) {
        QFileDialog* d = Ctl<QFileDialog>(name);
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Otwórz istniejący plik"));
        EXPECT_EQ(d->nameFilters(), QStringList{QString::fromLatin1(filter)});
        EXPECT_EQ(d->fileMode(), QFileDialog::AnyFile); // a typed missing name comes back
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptOpen);
    }
}

TEST_F(UpdateWindowTest, CancellingTheDialogChangesNothing) {
    rir_form->show();
    // choice_ is unset, so the chooser cancels and the run never starts.
    ClickLoad();
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0]->objectName(), QStringLiteral("OpenDialog1"));
    EXPECT_TRUE(Ctl<QLineEdit>("Edit1")->text().isEmpty());
    EXPECT_TRUE(Load()->isEnabled());
    EXPECT_FALSE(rir_form->UpdateRunning());
    EXPECT_TRUE(CloseWindow());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(UpdateWindowTest, ARunDisablesLoadRefusesToCloseAndLogsUntilItsEnd) {
    const std::string zip = SamplePackage();
    Choose(zip);
    rir_form->show();
    ClickLoad();
    EXPECT_EQ(Ctl<QLineEdit>("Edit1")->text().toStdString(), zip);
    EXPECT_FALSE(Load()->isEnabled());
    EXPECT_TRUE(rir_form->UpdateRunning());

    // The worker waits until each line is taken: while this thread takes none, nothing is merged.
    QThread::msleep(300);
    // Nothing has been merged yet because the worker is blocked until this thread takes its log
    // lines.
    EXPECT_EQ(Catalogue("select count(*) from urzadzenia"), "0");

    // Closing during a run is refused and answered with the UpdateRunning message.
    EXPECT_FALSE(CloseWindow());
    EXPECT_EQ(BoxTexts(), std::vector<QString>{texts::UpdateRunning()});

    WaitForIdle();
    const QStringList lines = LogLines();
    // The count is the empty first line, the please-wait and OK! lines, and 10 * 6 table lines,
    // whose first heading names table 1 of 10.
    ASSERT_EQ(lines.size(), 1 + 2 + 10 * 6) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines[0], QString());
    EXPECT_EQ(lines[1], TLUM[text::PleaseWait]);
    EXPECT_EQ(lines[2].toStdString(), update::TableHeadingLine(1, 10, "producenci"));
    EXPECT_EQ(lines.last(), QStringLiteral("OK! "));
    EXPECT_EQ(Catalogue("select count(*) from urzadzenia"), "1");
    EXPECT_TRUE(CloseWindow());
}

TEST_F(UpdateWindowTest, ASecondLoadReusesThePathAndTheLogKeepsEveryRun) {
    Choose(SamplePackage());
    rir_form->show();
    ClickLoad();
    WaitForIdle();
    const int firstRun = LogLines().size();
    // The path from the first run is reused, so the chooser is not called again and dialogs_ stays
    // at one.
    ClickLoad();
    EXPECT_EQ(dialogs_.size(), 1u);
    WaitForIdle();
    const QStringList lines = LogLines();
    // Each run appends firstRun - 1 lines after the single shared empty line. For example, a first
    // run of 63 lines gives 1 + 2 * 62 = 125 lines after two runs.
    EXPECT_EQ(lines.size(), 1 + 2 * (firstRun - 1));
    EXPECT_EQ(lines[0], QString());
    EXPECT_EQ(lines[firstRun], TLUM[text::PleaseWait]);
    EXPECT_EQ(lines.last(), QStringLiteral("OK! "));

    // Hidden and shown again, the window still offers the same path and keeps its log.
    EXPECT_TRUE(CloseWindow());
    rir_form->show();
    EXPECT_EQ(LogLines().size(), lines.size());
    ClickLoad();
    EXPECT_EQ(dialogs_.size(), 1u);
    WaitForIdle();
}

TEST_F(UpdateWindowTest, ATypedNameOfAMissingFileEndsTheRunWithNothingLogged) {
    const std::string missing = folder.path().toStdString() + "missing.zip";
    Choose(missing);
    rir_form->show();
    ClickLoad();
    WaitForIdle();
    EXPECT_EQ(Ctl<QLineEdit>("Edit1")->text().toStdString(), missing);
    // The path is kept in the edit, but the log gets no line at all, and no rir entry is left in
    // the folder.
    EXPECT_EQ(LogLines(), QStringList{QString()});
    EXPECT_FALSE(fs::exists(folder.path().toStdString() + "rir"));
}

// One way a run can end. name becomes the test's suffix, package writes a file into the given
// folder and returns its path, and lastLineStart gives the expected start of the final log line.
struct EndCase {
    const char* name;
    std::function<std::string(const std::string& dir)> package;
    QString (*lastLineStart)(); // how the last log line starts
};

class UpdateWindowEnds : public UpdateWindowTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(UpdateWindowEnds, TheWindowReturnsToIdleWithTheReasonInTheLog) {
    const EndCase& c = GetParam();
    Choose(c.package(folder.path().toStdString()));
    rir_form->show();
    ClickLoad();
    WaitForIdle();
    EXPECT_TRUE(LogLines().last().startsWith(c.lastLineStart())) << LogLines().last().toStdString();
    EXPECT_TRUE(CloseWindow());
    EXPECT_TRUE(Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, UpdateWindowEnds,
    ::testing::Values(
        EndCase{
            "DamagedPackage",
            [](const std::string& dir) {
                // Begins with the two letters that open a zip archive but is not an archive.
                std::ofstream(dir + "bad.zip") << "PK but no zip";
                return dir + "bad.zip";
            },
            [] { return texts::PackageNotLoaded(texts::PackageDamaged(TextMark)).section(TextMark, 0, 0); }},
        EndCase{
            "ZipSlip",
            [](const std::string& dir) {
                // The entry name climbs out of the unpack folder with "../", so the package must
                // be refused.
                demo::writeZip(dir + "slip.zip", {{"../../evil", demo::ZipEntry::Kind::File, "x", {}, {}}});
                return dir + "slip.zip";
            },
            [] { return texts::PackageNotLoaded(texts::PackageRefused(QString())); }},
        EndCase{
            "ListedTableMissingInThePackage",
            [](const std::string& dir) {
                const std::string db = dir + "package.db";
                {
                    Database d(db);
                    // The packaged database holds only producenci, so the merge fails once it
                    // reaches czesci, and the expected message quotes that SQLite error.
                    d.exec("create table producenci (klucz, wer)");
                }
                demo::writeZip(dir + "partial.zip", {{"baza11.db", demo::ZipEntry::Kind::File, {}, db, {}}});
                return dir + "partial.zip";
            },
            [] {
                return texts::UpdateStopped(texts::DatabaseFailed("Sqlite3Dataset2: no such table: czesci"));
            }}),
    [](const auto& info) { return std::string(info.param.name); });

// A file of the package that reaches for the catalogue's journal is not copied: its line reaches the
// log, the other files are copied, and the catalogue stays sound.
TEST_F(UpdateWindowTest, AFileThatIsNotCopiedIsLoggedAndTheRunEnds) {
    const std::string dir = folder.path().toStdString();
    const std::string before = Catalogue("select count(*) from urzadzenia");
    demo::writeZip(dir + "journal.zip",
                   {{"files/baza11.db-journal", demo::ZipEntry::Kind::File, std::string(512, '\xd9'), {}, {}},
                    {"files/ok.txt", demo::ZipEntry::Kind::File, "ok", {}, {}}});
    Choose(dir + "journal.zip");
    rir_form->show();
    ClickLoad();
    WaitForIdle();
    EXPECT_EQ(LogLines(),
              (QStringList{QString(), texts::FileNotCopied(QStringLiteral("files/baza11.db-journal"),
                                                           texts::NotCopiedDatabaseFile())}));
    // The journal entry is not written next to the catalogue, while ok.txt is. The integrity check
    // and the unchanged device count show the catalogue is intact.
    EXPECT_FALSE(fs::exists(dir + "baza11.db-journal"));
    EXPECT_TRUE(fs::exists(dir + "ok.txt"));
    EXPECT_EQ(Catalogue("pragma integrity_check"), "ok");
    EXPECT_EQ(Catalogue("select count(*) from urzadzenia"), before);
    EXPECT_TRUE(CloseWindow());
}

TEST_F(UpdateWindowTest, StopUpdateEndsARunAtABatchBoundaryAndLoadingAgainCompletesIt) {
    // A large catalogue of its own, in the test's program folder.
    const std::string dir = folder.path().toStdString() + "large/";
    const std::string zip = demo::writeLargeUpdate(dir, {60000, 600});
    // The program folder is pointed at large/, so the run merges into that folder's own catalogue.
    KATALOGPROGRAMU = QString::fromStdString(dir);
    BAZA_KAT = KATALOGPROGRAMU;
    Choose(zip);

    rir_form->show();
    ClickLoad();
    QTRY_VERIFY_WITH_TIMEOUT(LogLines().size() > 8, 30000); // into the parts table
    // The checks that follow run with no wait, so StopUpdate returns only after the worker has
    // ended and Load is back.
    rir_form->StopUpdate();
    EXPECT_TRUE(Load()->isEnabled());
    EXPECT_FALSE(rir_form->UpdateRunning());
    EXPECT_FALSE(LogLines().contains(QStringLiteral("OK! ")));
    {
        // Scoped so this handle is gone before the second Load runs against the same file.
        Database db(dir + "baza11.db");
        Statement check(db, "pragma integrity_check");
        ASSERT_TRUE(check.step());
        EXPECT_EQ(check.columnText(0), "ok");
    }

    ClickLoad();
    WaitForIdle();
    // Loading the same package again finishes the merge that was stopped.
    EXPECT_EQ(LogLines().last(), QStringLiteral("OK! "));
}

} // namespace
