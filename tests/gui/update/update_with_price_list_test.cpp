// A catalogue update and a price-list import at the same time on the update window: the worker merges
// a large package while the price-list Load imports a large price list, each through its own
// connection. Neither fails on the locked database, and the catalogue ends as the update alone would
// leave it with the list's prices written over.
#include "gui_fixture.h"

#include "base/message_texts.h"
#include "base/parametry.h"
#include "update/rir_form.h"
#include "update/update_pass.h"
#include "update_package.h"
#include "write_turn.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Parts of the catalogue and rows of the package (a third of them new parts); the list names every
// third part. The import reads and logs its lines in a fraction of the time the merge of the parts
// takes, so that it writes its prices while the update writes its parts.
constexpr int Rows = 60000;
constexpr int Deletes = 600;
constexpr int ListEvery = 3;

std::string Scalar(Database& db, const std::string& sql) {
    Statement st(db, sql);
    return st.step() ? st.columnText(0) : std::string();
}

// The price of part i in the list, in cents.
int ListCents(int i) {
    return 100 + (i * 37) % 99900;
}

// Lines for parts of the catalogue before the update (some of them deleted by it, every other code
// in lower case, prices with "," decimals), lines that match nothing, and a price that is no number.
// No line names a part that the update adds: whether the list's price or the package's would win
// there depends on which of the two comes first.
QByteArray PriceList() {
    QByteArray text = "code;price\r\n";
    for (int i = ListEvery; i <= Rows; i += ListEvery) {
        QByteArray code = "VT-" + QByteArray::number(1000000 + i);
        if (i % 2 == 0)
            code = code.toLower();
        const int cents = ListCents(i);
        text += code + ';' + QByteArray::number(cents / 100) + ',' +
                QByteArray::number(cents % 100).rightJustified(2, '0') + "\r\n";
    }
    text += "NO-SUCH-PART;1,00\r\nVT-1000003X;2,00\r\nVT-1000006;n/a";
    return text;
}
constexpr int ListLines = Rows / ListEvery + 3;

class UpdateWithPriceList : public GuiTest {
protected:
    template <class T> T* Ctl(const char* name) {
        T* c = rir_form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QStringList Lines(const char* memo) {
        return Ctl<QPlainTextEdit>(memo)->toPlainText().split(QLatin1Char('\n'));
    }
};

TEST_F(UpdateWithPriceList, BothWriteTheCatalogueAtOnceAndBothResultsAreComplete) {
    const std::string dir = folder.path().toStdString() + "large/";
    const std::string zip = demo::writeLargeUpdate(dir, {Rows, Deletes});
    // The reference: the same update alone, on a copy of the catalogue in a program folder of its own.
    const std::string refDir = folder.path().toStdString() + "reference/";
    fs::create_directories(refDir);
    fs::copy_file(dir + "baza11.db", refDir + "baza11.db");
    const QString csv = folder.path() + "prices.csv";
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(PriceList());
    }

    KATALOGPROGRAMU = QString::fromStdString(dir);
    BAZA_KAT = KATALOGPROGRAMU;
    rir_form->SetFileChooser([&](QFileDialog& dialog, QString& path) {
        path = dialog.objectName() == QStringLiteral("OpenDialog1") ? QString::fromStdString(zip) : csv;
        return true;
    });
    rir_form->show();

    // An observer of the catalogue: how many parts the update has written so far.
    Database observer(dir + "baza11.db");
    const auto merged = [&] {
        return std::stoi(Scalar(observer, "select count(*) from czesci where remarks = 'Revised'"));
    };

    // The import's log holds every line of the file once it begins to write its prices.
    QElapsedTimer clock;
    qint64 writeStart = -1;
    int mergedAtWriteStart = -1;
    bool runningAtWriteStart = false;
    QObject::connect(Ctl<QPlainTextEdit>("Memo2"), &QPlainTextEdit::blockCountChanged, [&](int blocks) {
        if (blocks == ListLines + 1 && writeStart < 0) {
            writeStart = clock.elapsed();
            mergedAtWriteStart = merged();
            runningAtWriteStart = rir_form->UpdateRunning();
        }
    });

    // The catalogue's write turn is held by another writer until the import has logged its lines and
    // is about to write: the update then waits with its first batch, and the turns go update, import,
    // update, import ... however fast either side is.
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        WriteTurn turn(dir + "baza11.db");
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QObject::connect(Ctl<QPlainTextEdit>("Memo2"), &QPlainTextEdit::blockCountChanged, [&](int blocks) {
        if (blocks == ListLines + 1)
            release = true;
    });

    clock.start();
    QTest::mouseClick(Ctl<QPushButton>("Button3"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Lines("Memo1").join('\n').contains(QStringLiteral("[czesci]")), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(WriteTurn::Waiting(dir + "baza11.db"), 1, 30000);
    const qint64 importStart = clock.elapsed();
    ASSERT_TRUE(rir_form->UpdateRunning());
    QTest::mouseClick(Ctl<QPushButton>("Button2"), Qt::LeftButton);
    release = true;
    holder.join();
    const qint64 importEnd = clock.elapsed();
    const int mergedAtImportEnd = merged();
    QTRY_VERIFY_WITH_TIMEOUT(!rir_form->UpdateRunning(), 60000);
    const qint64 updateEnd = clock.elapsed();
    const int mergedInAll = merged();

    std::cout << "update 0.." << updateEnd << " ms (parts from " << importStart << " ms); import "
              << importStart << ".." << importEnd << " ms, writing from " << writeStart
              << " ms; parts merged when it began writing: " << mergedAtWriteStart << ", when it ended "
              << mergedAtImportEnd << ", in all " << mergedInAll << "\n";
    // They overlapped: the update was running and wrote parts while the import wrote its prices.
    ASSERT_GE(writeStart, 0);
    EXPECT_TRUE(runningAtWriteStart);
    EXPECT_LT(mergedAtWriteStart, mergedAtImportEnd);
    EXPECT_LT(mergedAtWriteStart, mergedInAll);

    // Both ran to their ends without an error.
    EXPECT_TRUE(Boxes().empty());
    const QStringList updateLog = Lines("Memo1");
    EXPECT_EQ(updateLog.last(), QStringLiteral("OK! "));
    for (const QString& line : updateLog)
        EXPECT_FALSE(line.contains(QStringLiteral("locked")) ||
                     line.startsWith(texts::UpdateStopped(QString())))
            << line.toStdString();
    const QStringList importLog = Lines("Memo2");
    ASSERT_EQ(importLog.size(), ListLines + 2);
    EXPECT_EQ(importLog.first(), TLUM[text::PriceListUpdating]);
    EXPECT_EQ(importLog[2], QStringLiteral("vt-1000006 - 3.22"));
    EXPECT_EQ(importLog.last(), TLUM[text::PriceListUpdated]);

    // The reference update, then the list's prices written by one statement.
    update::PassSite site;
    site.programFolder = refDir;
    site.catalogueDatabase = refDir + "baza11.db";
    site.databaseFile = "baza11.db";
    site.pleaseWait = TLUM[text::PleaseWait].toStdString();
    ASSERT_EQ(update::RunUpdatePass(zip, site, [](const std::string&) {}), update::PassEnd::Finished);
    {
        Database ref(refDir + "baza11.db");
        ref.exec("create temp table list (code text primary key, price real)");
        Statement add(ref, "insert into list values (?1, ?2)");
        for (int i = ListEvery; i <= Rows; i += ListEvery)
            add.run(
                {SqlValue::text("VT-" + std::to_string(1000000 + i)), SqlValue::real(ListCents(i) / 100.0)});
        ref.exec("update czesci set price = list.price from list where list.code = upper(czesci.code)");
    }

    // Every table, row ids included, as the reference has it.
    Statement(observer, "attach database ?1 as ref").run({SqlValue::text(refDir + "baza11.db")});
    Statement tables(observer, "select name from main.sqlite_master where type = 'table' order by name");
    int compared = 0;
    while (tables.step()) {
        const std::string t = quoteIdentifier(tables.columnText(0));
        for (const auto& [a, b] : {std::pair{"main", "ref"}, std::pair{"ref", "main"}})
            EXPECT_EQ(Scalar(observer, "select count(*) from (select rowid, * from " + std::string(a) + "." +
                                           t + " except select rowid, * from " + b + "." + t + ")"),
                      "0")
                << t << " rows in " << a << " only";
        ++compared;
    }
    EXPECT_GT(compared, 10);
    // Every part that the list names and the update kept carries the list's price.
    const std::string kept =
        "id_czesci <= " + std::to_string(Rows) + " and id_czesci % " + std::to_string(ListEvery) + " = 0";
    EXPECT_GE(std::stoi(Scalar(observer, "select count(*) from czesci where " + kept)),
              (Rows - Deletes) / ListEvery);
    EXPECT_EQ(Scalar(observer, "select count(*) from czesci where " + kept +
                                   " and price is not (100 + id_czesci * 37 % 99900) / 100.0"),
              "0");
}

} // namespace
