// Plain units of the orders: line values, remarks, number display, "zam.dat", the grid model.
#include "base/message_texts.h"
#include "orders/order_error.h"
#include "orders/order_store.h"
#include "orders/purchaser_file.h"
#include "program_folder.h"
#include "widgets/dataset_model.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <limits>

#include <sys/stat.h>

// The value text has no trailing zeros ("10", "0") and no double-precision noise, and it is not
// rounded to cents. An empty or unparsable price gives an empty value. "1e3" is read as 1000.
TEST(OrderLineValue, IsQuantityTimesPriceWithoutRoundingToCents) {
    struct Case {
        long long quantity;
        const char* price;
        const char* value;
    } cases[] = {
        {3, "12.1", "36.3"},   // 36.300000000000004 in double precision
        {0, "2.5", "0"},       // quantity 0 is a line of value 0
        {7, "0.333", "2.331"}, // not rounded to cents
        {4, "2.5", "10"},      //
        {1, "", ""},           // no price: no value
        {2, "abc", ""},        // no number: no value
        {9999999, "1e3", "9999999000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(order_store::LineValue(c.quantity, c.price), c.value) << c.quantity << " x " << c.price;
}

TEST(OrderLineValue, UsesAPointWhateverTheLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale's result may be overwritten by the next call, so the name is copied before
    // LC_NUMERIC is switched.
    const std::string saved = old ? old : "C";
    // Either locale writes numbers with a decimal comma. If neither is installed the test is
    // skipped, and the saved locale is restored at the end.
    if (!std::setlocale(LC_NUMERIC, "pl_PL.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    EXPECT_EQ(order_store::LineValue(3, "12.1"), "36.3");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(OrderRemarks, LineBreaksAreRemovedWithoutSeparator) {
    // Both CR and LF are removed and nothing is put in their place, so "ring" and "before" join
    // into "ringbefore".
    EXPECT_EQ(order_store::JoinRemarks("ring\r\nbefore\ndelivery\r"), "ringbeforedelivery");
    EXPECT_EQ(order_store::JoinRemarks("\n"), "");
    EXPECT_EQ(order_store::JoinRemarks("one line"), "one line");
}

// Two decimals, rounded, with a blank between groups of three digits. 999.995 rounds up across a
// group boundary to "1 000.00". -0.001 rounds to "0.00" with no minus sign, and negative values
// keep the minus in front of the first group.
TEST(GroupedNumber, ThousandsAreGroupedWithBlanks) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0.00"},
        {36.3, "36.30"},
        {999.994, "999.99"},
        {999.995, "1 000.00"},
        {1000, "1 000.00"},
        {123456.7, "123 456.70"},
        {1234567.891, "1 234 567.89"},
        {-1234.5, "-1 234.50"},
        {-0.001, "0.00"},
        {999999999.99, "999 999 999.99"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatGroupedNumber(c.value).toStdString(), c.text) << c.value;
}

TEST(PurchaserFile, MissingFileReadsAsNothing) {
    QTemporaryDir dir;
    // A missing file is not an error: Read returns an empty optional.
    EXPECT_FALSE(purchaser_file::Read(dir.filePath("zam.dat")).has_value());
}

// Each newline is written as CRLF, nothing is added after the last line, and the text is stored as
// UTF-8. Read gives back the memo with plain newlines, so a memo ending in "\n" comes back ending
// in "\n".
TEST(PurchaserFile, WritesCrLfBetweenLinesAndNothingAfterTheLast) {
    QTemporaryDir dir;
    const QString path = dir.filePath("zam.dat");
    struct Case {
        const char* memo;
        const char* bytes;
    } cases[] = {
        {"Jan\nKowalski", "Jan\r\nKowalski"},
        {"Change your personal details\n", "Change your personal details\r\n"},
        {"", ""},
        {"\xC5\x81\xC3\xB3\x64\xC5\xBA", "\xC5\x81\xC3\xB3\x64\xC5\xBA"}, // UTF-8
    };
    for (const Case& c : cases) {
        const QString memo = QString::fromUtf8(c.memo);
        purchaser_file::Write(path, memo);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray(c.bytes)) << c.memo;
        EXPECT_EQ(purchaser_file::Read(path).value_or("<none>"), memo) << c.memo;
    }
    // A text that begins with a byte order mark keeps it behind a signature of its own.
    const QString marked = QChar(0xFEFF) + QStringLiteral("Jan");
    purchaser_file::Write(path, marked);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Two signatures are in the file: the one Write puts in front, and the text's own mark. Read
    // drops only the first, so the mark survives the round trip.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFJan"));
    EXPECT_EQ(purchaser_file::Read(path).value_or("<none>"), marked);
}

TEST(PurchaserFile, ASignatureAtTheStartIsNoText) {
    QTemporaryDir dir;
    const QString path = dir.filePath("zam.dat");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBFJan\r\n");
    f.close();
    // The leading signature is dropped, and the CRLF comes back as a plain newline.
    EXPECT_EQ(purchaser_file::Read(path).value_or("<none>"), "Jan\n");
}

// Only a regular file of at most 1 MiB is read; a pipe, a device or a larger file is an error that
// names the file, and nothing waits or grows.
TEST(PurchaserFile, OnlyARegularFileOfAtMostOneMebibyteIsRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath("zam.dat");
    // The cases run in order on one path. "one byte more" appends to the largest file left by the
    // case before it, so it is not cleaned first. Every other case first removes whatever is
    // there, a file or a folder.
    const struct {
        const char* name;
        std::function<void()> make;
        QString error; // empty: read
    } cases[] = {
        {"largest",
         [&] {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // Exactly kMaxBytes bytes, the largest size that is still read.
             f.write(QByteArray(purchaser_file::kMaxBytes, 'x'));
         },
         {}},
        {"one byte more",
         [&] {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("x");
         },
         texts::PurchaserFileTooLarge(path, "1 MiB")},
        {"pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         texts::PurchaserFileNotRegular(path)},
        {"link to an endless device", [&] { ASSERT_TRUE(QFile::link("/dev/zero", path)); },
         texts::PurchaserFileNotRegular(path)},
        {"folder", [&] { ASSERT_TRUE(QDir().mkpath(path)); }, texts::PurchaserFileNotRegular(path)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) != "one byte more") {
            QFile::remove(path);
            QDir(path).removeRecursively();
        }
        c.make();
        if (c.error.isEmpty()) {
            // One character per 'x', so the text read has exactly kMaxBytes characters.
            EXPECT_EQ(purchaser_file::Read(path).value_or("<none>").size(), purchaser_file::kMaxBytes);
            continue;
        }
        // Read must throw OrderError with exactly the message text that texts:: builds for this
        // path. Returning normally is a failure.
        try {
            purchaser_file::Read(path);
            ADD_FAILURE() << "read";
        } catch (const OrderError& e) {
            EXPECT_EQ(QString::fromStdString(e.what()), c.error);
        }
        if (std::string(c.name) == "pipe") { // neither does writing block on it
            EXPECT_THROW(purchaser_file::Write(path, "x"), OrderError);
        }
    }
}

TEST(PurchaserFile, AFileThatCannotBeWrittenIsAnError) {
    QTemporaryDir dir;
    EXPECT_THROW(purchaser_file::Write(dir.filePath("no/such/folder/zam.dat"), "x"), std::runtime_error);
}

// Bytes that are not valid UTF-8 are read as Windows-1250. Writing the text back stores UTF-8,
// with CRLF between the lines.
TEST(PurchaserFile, AWindows1250FileIsReadAsSuchAndWrittenBackInUtf8) {
    QTemporaryDir dir;
    const QString path = dir.filePath("zam.dat");
    // "Łódź, ul. Żółta 5" and "tel. 123 ąęś" as the earlier program wrote them.
    const QByteArray cp1250 = "\xA3\xF3\x64\x9F, ul. \xAF\xF3\xB3ta 5\r\ntel. 123 \xB9\xEA\x9C";
    const QString text = QString::fromUtf8("Łódź, ul. Żółta 5\ntel. 123 ąęś");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp1250);
    }
    EXPECT_EQ(purchaser_file::Read(path).value_or("<none>"), text);
    purchaser_file::Write(path, *purchaser_file::Read(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QString::fromUtf8("Łódź, ul. Żółta 5\r\ntel. 123 ąęś").toUtf8());

    // Valid UTF-8 stays UTF-8, even where its bytes would also be Windows-1250 letters.
    EXPECT_EQ(purchaser_file::DecodeText("\xC5\x81\xC3\xB3"), QString::fromUtf8("Łó"));
    // A cut-off UTF-8 sequence at the end is no UTF-8.
    EXPECT_EQ(purchaser_file::DecodeText("ab\xC5"), QString::fromUtf8("abĹ"));
}

// ---- the open order's statements ----

class OrderStoreTest : public ::testing::Test {
protected:
    // Every order_store call below takes work and runs its statements on work's connection to the
    // folder's database.
    void SetUp() override { work.SetFileName(folder.dbPath()); }
    // The id is any SQL value, so ids that are no whole number can be stored. Each order starts
    // with the number 'n' in cid_zamowienia.
    void addOrder(const SqlValue& id, int stan, int ilosc = 0, double wartosc = 0) {
        folder.exec("insert into zamowienie (id_zamowienie, data, ilosc, wartosc, stan, cid_zamowienia) "
                    "values (?, '2024-01-02', ?, ?, ?, 'n')",
                    {id, SqlValue::integer(ilosc), SqlValue::real(wartosc), SqlValue::integer(stan)});
    }
    // The stored line value is cena × ilosc, which later tests overwrite to check that it is not
    // used for the header.
    void addLine(int order, int poz, const char* code, double cena = 2.5, int ilosc = 1) {
        folder.exec("insert into zamowienie_e (id_zamowienie, poz, code, cena, ilosc, wartosc, nazwa) "
                    "values (?, ?, ?, ?, ?, ?, 'part')",
                    {SqlValue::integer(order), SqlValue::integer(poz), SqlValue::text(code),
                     SqlValue::real(cena), SqlValue::integer(ilosc), SqlValue::real(cena * ilosc)});
    }
    // "poz:code" of an order's lines in line order.
    std::string lines(int order) {
        // Sorted by poz and then oid, so lines with the same poz show in insert order. An order
        // without lines reads as an empty string.
        return folder.scalar(
            "select group_concat(poz||':'||code, ' ') from (select poz, code from zamowienie_e "
            "where id_zamowienie=? order by poz, oid)",
            {SqlValue::integer(order)});
    }
    // wartosc is a real column, so 0 reads as "0.0" and 7.5 as "7.5".
    std::string header(int order) {
        return folder.scalar("select stan||' '||ilosc||' '||wartosc||' '||cid_zamowienia from zamowienie "
                             "where id_zamowienie=?",
                             {SqlValue::integer(order)});
    }
    TestProgramFolder folder;
    Dataset work{"PomDataset"};
};

// An open order whose id reads as no whole number (as a carried-over database can hold) is passed
// over: lines added to it could never be shown.
TEST_F(OrderStoreTest, AnOpenOrderWhoseIdIsNoWholeNumberIsPassedOver) {
    const struct {
        const char* name;
        SqlValue id;
    } unreadable[] = {
        {"NULL", SqlValue::null()},
        {"12a", SqlValue::text("12a")},
        {"beyond 64 bits", SqlValue::text("99999999999999999999")},
        {"a fraction", SqlValue::real(7.5)},
    };
    // Each round stores one unreadable open order. FindOpenOrder finds nothing. A sent order 3
    // makes the next id "4", so the unreadable id did not count. A readable open order 4 is then
    // found, and the unreadable row is neither deleted nor changed.
    for (const auto& c : unreadable) {
        SCOPED_TRACE(c.name);
        folder.exec("delete from zamowienie");
        addOrder(c.id, 0);
        EXPECT_FALSE(order_store::FindOpenOrder(work).has_value());
        addOrder(SqlValue::integer(3), 2);
        EXPECT_EQ(order_store::NextOrderId(work), "4");
        addOrder(SqlValue::integer(4), 0);
        EXPECT_EQ(order_store::FindOpenOrder(work).value_or("<none>"), "4");
        EXPECT_EQ(folder.scalar("select count(*) from zamowienie where stan=0"), "2"); // left as it was
    }
    // A sent order with such an id does not lift the next number either.
    addOrder(SqlValue::text("99999999999999999999"), 2);
    EXPECT_EQ(order_store::NextOrderId(work), "4");
}

TEST_F(OrderStoreTest, DeletingTheLinesSetsTheTotalsToZeroOrChangesNothing) {
    addOrder(SqlValue::integer(5), 0, 3, 7.5);
    addLine(5, 1, "a", 2.5, 3);
    addOrder(SqlValue::integer(6), 2, 1, 2.5);
    addLine(6, 1, "b");
    // Only order 5 changes: its lines go, its quantity and value become zero, and its state and
    // number stay. Order 6 is untouched.
    EXPECT_TRUE(order_store::DeleteLines(work, "5"));
    EXPECT_EQ(lines(5), "");
    EXPECT_EQ(header(5), "0 0 0.0 n");
    EXPECT_EQ(header(6), "2 1 2.5 n");

    // The zeroing fails while running: the lines stay as well.
    addLine(5, 1, "a", 2.5, 3);
    folder.exec("update zamowienie set ilosc=3, wartosc=7.5 where id_zamowienie=5");
    // The trigger refuses every update of zamowienie. The zeroing fails, DeleteLines returns
    // false, and the deleted line is back, so both steps are undone together.
    folder.exec("create trigger keep before update on zamowienie begin select raise(abort, 'locked'); end");
    EXPECT_FALSE(order_store::DeleteLines(work, "5"));
    EXPECT_EQ(lines(5), "1:a");
    EXPECT_EQ(header(5), "0 3 7.5 n");
}

TEST_F(OrderStoreTest, DeletingALineStoresTotalsAndRenumbersInOneStep) {
    addOrder(SqlValue::integer(1), 0);
    const char* codes[] = {"a", "b", "c", "d", "e"};
    // Two pairs share a poz. Sorted by poz and then oid the lines are a, b, c, d, e.
    const int poz[] = {1, 1, 2, 2, 3};
    for (int i = 0; i < 5; ++i)
        addLine(1, poz[i], codes[i], 1.5, i + 1);
    const std::string oidOfB = folder.scalar("select oid from zamowienie_e where code='b'");
    // Removing b renumbers a, c, d, e as 1 to 4. The quantities left are 1 + 3 + 4 + 5 = 13, and
    // 13 × 1.5 = 19.5.
    order_store::DeleteLineAndRenumber(work, "1", QString::fromStdString(oidOfB));
    EXPECT_EQ(lines(1), "1:a 2:c 3:d 4:e");
    EXPECT_EQ(header(1), "0 13 19.5 n");

    // A row id of another order's line deletes nothing there.
    addOrder(SqlValue::integer(2), 2, 4, 6.0);
    addLine(2, 1, "x", 1.5, 4);
    const std::string oidOfX = folder.scalar("select oid from zamowienie_e where code='x'");
    // The deletion is limited to order 1, so an oid of order 2 deletes nothing, and order 1 is
    // left as it was.
    order_store::DeleteLineAndRenumber(work, "1", QString::fromStdString(oidOfX));
    EXPECT_EQ(lines(2), "1:x");
    EXPECT_EQ(lines(1), "1:a 2:c 3:d 4:e");

    // A renumbering that fails takes the delete back with it.
    folder.exec(
        "create trigger keep before update of poz on zamowienie_e begin select raise(abort, 'locked'); end");
    const std::string oidOfA = folder.scalar("select oid from zamowienie_e where code='a'");
    // The trigger refuses the renumbering that follows the deletion of a. DbError is thrown, and a
    // is back with the header unchanged.
    EXPECT_THROW(order_store::DeleteLineAndRenumber(work, "1", QString::fromStdString(oidOfA)), DbError);
    EXPECT_EQ(lines(1), "1:a 2:c 3:d 4:e");
    EXPECT_EQ(header(1), "0 13 19.5 n");
}

TEST_F(OrderStoreTest, LinesFromTheArchiveGoInAllTogetherOrNotAtAll) {
    addOrder(SqlValue::integer(2), 0);
    addLine(2, 1, "a");
    addLine(2, 2, "b");
    const std::vector<order_store::Line> archived = {{"1", "x", "5.5", "2", "11", "X"},
                                                     {"2", "y", "7", "1", "7", "Y"}};
    // Added lines keep their poz and are sorted after existing lines with the same poz, so a, x,
    // b, y are numbered 1 to 4. Quantity 1 + 2 + 1 + 1 = 5, and value 2.5 + 11 + 2.5 + 7 = 23.
    order_store::AddLinesAndRenumber(work, "2", archived);
    EXPECT_EQ(lines(2), "1:a 2:x 3:b 4:y");
    EXPECT_EQ(header(2), "0 5 23.0 n");

    folder.exec("create trigger refuse before insert on zamowienie_e when new.code='bad' begin "
                "select raise(abort, 'refused'); end");
    const std::vector<order_store::Line> failing = {{"1", "z", "1", "1", "1", "Z"},
                                                    {"2", "bad", "1", "1", "1", "B"}};
    // The second insert is refused, and the first, already inserted, is taken back with it.
    EXPECT_THROW(order_store::AddLinesAndRenumber(work, "2", failing), DbError);
    EXPECT_EQ(lines(2), "1:a 2:x 3:b 4:y");
    EXPECT_EQ(header(2), "0 5 23.0 n");
}

TEST_F(OrderStoreTest, TheArchiveRowIsFinalOnlyWhenTheHandOverSucceeded) {
    addOrder(SqlValue::integer(7), 0);
    addLine(7, 1, "a");
    int handedOver = 0;
    // The hand-over fails (or fails with an exception): the order stays open.
    EXPECT_FALSE(order_store::CloseOrderWithHandOver(work, "7", "r", "N7", [&] {
        ++handedOver;
        return false;
    }));
    // A hand-over that throws passes its exception through and changes nothing. It does not count,
    // so handedOver ends at 2.
    EXPECT_THROW(order_store::CloseOrderWithHandOver(work, "7", "r", "N7",
                                                     [&]() -> bool { throw std::runtime_error("printer"); }),
                 std::runtime_error);
    EXPECT_EQ(header(7), "0 0 0.0 n");
    // It succeeds: the order is archived with its remarks and number.
    EXPECT_TRUE(order_store::CloseOrderWithHandOver(work, "7", "r", "N7", [&] {
        ++handedOver;
        return true;
    }));
    EXPECT_EQ(handedOver, 2);
    EXPECT_EQ(header(7), "2 0 0.0 N7");
    EXPECT_EQ(folder.scalar("select uwagi from zamowienie where id_zamowienie=7"), "r");
}

TEST_F(OrderStoreTest, AnArchiveWriteThatFailsHandsNothingOver) {
    addOrder(SqlValue::integer(7), 0);
    folder.exec(
        "create trigger readonly before update on zamowienie begin select raise(abort, 'read-only'); end");
    bool handedOver = false;
    // When the archive update is refused, the hand-over is never called.
    EXPECT_THROW(order_store::CloseOrderWithHandOver(work, "7", "", "7", [&] { return handedOver = true; }),
                 DbError);
    EXPECT_FALSE(handedOver);
    EXPECT_EQ(header(7), "0 0 0.0 n");
}

TEST_F(OrderStoreTest, ACommitThatFailsAfterTheHandOverSaysSoAndKeepsTheOrderOpen) {
    // A deferred check that fails only at the commit: a row elsewhere still refers to the number.
    addOrder(SqlValue::integer(7), 0);
    // The unique index makes cid_zamowienia a valid target for the deferred foreign key. "kept"
    // refers to 'n', the number order 7 holds while open.
    folder.exec("create unique index order_number on zamowienie(cid_zamowienia)");
    folder.exec("create table kept (nr varchar(40) references zamowienie(cid_zamowienia) "
                "deferrable initially deferred)");
    folder.exec("insert into kept values ('n')");
    // Foreign keys are switched on for work's own connection. SQLite checks them per connection.
    work.Connection().exec("PRAGMA foreign_keys=ON");
    bool handedOver = false;
    // Changing the number to N7 breaks kept's reference, and that is found only at commit, after
    // the hand-over ran. The call throws ArchiveAfterHandOverError, and the order stays open with
    // its old number.
    EXPECT_THROW(order_store::CloseOrderWithHandOver(work, "7", "", "N7", [&] { return handedOver = true; }),
                 order_store::ArchiveAfterHandOverError);
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(header(7), "0 0 0.0 n");
    // The connection is usable again.
    EXPECT_TRUE(order_store::FindOpenOrder(work).has_value());
}

TEST_F(OrderStoreTest, TheNextIdAfterTheLargestWholeNumberIsRefusedAndNothingIsCreated) {
    const std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    addOrder(SqlValue::integer(largest - 1), 2);
    // One below the largest 64-bit value gives the largest as the next id.
    EXPECT_EQ(order_store::NextOrderId(work).toStdString(), std::to_string(largest));
    addOrder(SqlValue::integer(largest), 2);
    // With the largest id used, NextOrderId throws, and no open order row has been added.
    EXPECT_THROW(order_store::NextOrderId(work), order_store::NoNextOrderIdError);
    EXPECT_EQ(folder.scalar("select count(*) from zamowienie where stan=0"), "0");
}

// A quantity changes the open order's line only; an archived order's line with the same number
// stays as it was.
TEST_F(OrderStoreTest, AQuantityChangesTheOpenOrdersLineOnly) {
    // UpdateLineQuantity changes only the line. ChangeLineQuantity also writes the header, with
    // number N2 and remarks r. In both cases the arguments name order 2, poz 1, quantity 4 and
    // value 10.
    const std::function<void(Dataset&)> changes[] = {
        [](Dataset& w) { order_store::UpdateLineQuantity(w, "2", "1", "4", "10"); },
        [](Dataset& w) { order_store::ChangeLineQuantity(w, "2", "1", "4", "10", "N2", "r"); },
    };
    for (const auto& change : changes) {
        folder.exec("delete from zamowienie");
        folder.exec("delete from zamowienie_e");
        addOrder(SqlValue::integer(1), 2, 1, 2.5);
        addLine(1, 1, "archived", 2.5, 1);
        addOrder(SqlValue::integer(2), 0, 1, 2.5);
        addLine(2, 1, "open", 2.5, 1);
        change(work);
        EXPECT_EQ(folder.scalar("select ilosc||' '||wartosc from zamowienie_e where id_zamowienie=1"),
                  "1 2.5");
        EXPECT_EQ(header(1), "2 1 2.5 n");
        EXPECT_EQ(folder.scalar("select ilosc||' '||wartosc from zamowienie_e where id_zamowienie=2"),
                  "4 10.0");
    }
    // Only the last round, with ChangeLineQuantity, leaves the header carrying N2 and the new
    // totals.
    EXPECT_EQ(header(2), "0 4 10.0 N2");
}

// The header's value is the sum of price times quantity, whatever value a line holds (a line
// carried over can hold a stale value or none).
TEST_F(OrderStoreTest, TheHeaderValueIsPriceTimesQuantityNotTheStoredLineValues) {
    const std::function<void(Dataset&)> totals[] = {
        [](Dataset& w) { order_store::StoreTotalsAndRenumber(w, "3"); },
        [](Dataset& w) { order_store::StoreHeader(w, "3", "n", ""); },
        [](Dataset& w) { order_store::AddLinesAndRenumber(w, "3", {}); },
        [](Dataset& w) {
            order_store::AddLine(w, "3", {"", "new", "1", "1", "1", "N"}, "n", "");
        },
    };
    // Only AddLine adds a line, of 1 × 1, to the totals.
    const double added[] = {0, 0, 0, 1};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        folder.exec("delete from zamowienie");
        folder.exec("delete from zamowienie_e");
        addOrder(SqlValue::integer(3), 0);
        addLine(3, 1, "stale", 2.5, 2);
        addLine(3, 2, "null", 4, 3);
        folder.exec("update zamowienie_e set wartosc=999 where code='stale'");
        folder.exec("update zamowienie_e set wartosc=NULL where code='null'");
        // The stale line counts 2.5 × 2 = 5, and the line with no value counts 4 × 3 = 12:
        // quantity 5, value 17. After AddLine they are 6 and 18.
        totals[i](work);
        EXPECT_EQ(folder.scalar("select ilosc||' '||wartosc from zamowienie where id_zamowienie=3"),
                  (added[i] ? "6 " : "5 ") + std::to_string(int(17 + added[i])) + ".0");
    }
}

// Each change of an order by the user is one transaction: a statement that fails takes back those
// before it (the line added, the quantity changed, the archived lines deleted).
TEST_F(OrderStoreTest, EachActionChangesAllOrNothing) {
    const struct {
        const char* name;
        const char* refuse; // the trigger event that fails
        std::function<void(Dataset&)> action;
    } cases[] = {
        {"add with header update", "update on zamowienie",
         [](Dataset& w) {
             order_store::AddLine(w, "4", {"", "new", "1", "1", "1", "N"}, "n", "");
         }},
        {"quantity with header update", "update on zamowienie",
         [](Dataset& w) { order_store::ChangeLineQuantity(w, "4", "1", "9", "22.5", "n", ""); }},
        {"archive delete", "delete on zamowienie", [](Dataset& w) { order_store::DeleteOrder(w, "4"); }},
        {"renumbering", "update of poz on zamowienie_e",
         [](Dataset& w) { order_store::StoreTotalsAndRenumber(w, "4"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.exec("drop trigger if exists refuse");
        folder.exec("delete from zamowienie");
        folder.exec("delete from zamowienie_e");
        addOrder(SqlValue::integer(4), 2);
        addLine(4, 1, "a", 2.5, 1);
        // Both lines are at poz 1, so the renumbering has to change a poz and meets the refusing
        // trigger.
        addLine(4, 1, "b", 2.5, 1);
        const std::string before = lines(4) + " | " + header(4) + " | " +
                                   folder.scalar("select group_concat(ilosc) from zamowienie_e");
        // Each case refuses one event with a trigger. Its action must throw DbError and leave
        // lines, header and quantities as they were.
        folder.exec(std::string("create trigger refuse before ") + c.refuse +
                    " begin select raise(abort, 'refused'); end");
        EXPECT_THROW(c.action(work), DbError);
        EXPECT_EQ(lines(4) + " | " + header(4) + " | " +
                      folder.scalar("select group_concat(ilosc) from zamowienie_e"),
                  before);
    }
}

// An archived order whose mail program failed late is put back to open only while nothing else
// happened to it or to the new open order.
TEST_F(OrderStoreTest, AnOrderIsReopenedOnlyWhileItHasNotMovedOn) {
    const struct {
        const char* name;
        std::function<void()> meanwhile;
        const char* number;
        bool reopened;
    } cases[] = {
        {"nothing happened", [] {}, "N8", true},
        {"the new order has a line", [&] { addLine(9, 1, "x"); }, "N8", false},
        {"deleted from the archive", [&] { folder.exec("delete from zamowienie where id_zamowienie=8"); },
         "N8", false},
        {"its id now names another order", [] {}, "N7", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.exec("delete from zamowienie");
        folder.exec("delete from zamowienie_e");
        // Order 8 gets a line and is archived, and a new empty open order 9 follows, before the
        // event of the case.
        addOrder(SqlValue::integer(8), 0);
        addLine(8, 1, "a");
        order_store::CloseOrder(work, "8", "r", "N8");
        addOrder(SqlValue::integer(9), 0);
        c.meanwhile();
        const std::string before =
            folder.scalar("select group_concat(id_zamowienie||':'||stan, ' ') from zamowienie");
        // When the order is reopened, the empty order 9 is gone and 8 is open again. Otherwise the
        // table is exactly as before, and a number other than the archived one counts as a
        // different order.
        EXPECT_EQ(order_store::ReopenArchivedOrder(work, "8", c.number), c.reopened);
        EXPECT_EQ(folder.scalar("select group_concat(id_zamowienie||':'||stan, ' ') from zamowienie"),
                  c.reopened ? "8:0" : before);
    }
}

TEST_F(OrderStoreTest, ReadingTheLinesLeavesTheCursorWhereItIs) {
    addOrder(SqlValue::integer(1), 0);
    addLine(1, 1, "a", 1.5, 2);
    addLine(1, 2, "b", 2, 1);
    Dataset linesDs{"Lines"};
    linesDs.SetFileName(folder.dbPath());
    // The cursor is put on the second row before reading, and any dataset event after this point
    // is counted.
    order_store::OpenLines(linesDs, "1");
    linesDs.SetRecNo(1);
    int moves = 0;
    linesDs.Subscribe([&](Dataset::Event) { ++moves; });
    // ReadLines must read every line without moving the cursor: no event, and RecNo still 1.
    // Values come back as text, so the stored 3.0 reads as "3".
    const std::vector<order_store::Line> read = order_store::ReadLines(linesDs);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].code, "a");
    EXPECT_EQ(read[0].cena, "1.5");
    EXPECT_EQ(read[0].wartosc, "3");
    EXPECT_EQ(read[1].poz, "2");
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(linesDs.RecNo(), 1);
}

// ---- the grid model over a dataset ----

class DatasetModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Order 1 has two lines, the second with NULL price and value. Order 2 has one line.
        folder.exec(
            "insert into zamowienie_e (id_zamowienie, poz, code, cena, ilosc, wartosc, nazwa) values "
            "(1, 1, 'a', 1.5, 2, 3, 'A'), (1, 2, 'b', NULL, 1, NULL, 'B'), (2, 1, 'c', 4, 1, 4, 'C')");
        ds.SetFileName(folder.dbPath());
    }
    TestProgramFolder folder;
    Dataset ds{"Lines"};
};

TEST_F(DatasetModelTest, ShowsConfiguredFieldsIgnoringCaseAndFollowsOpenAndClose) {
    DatasetModel model(ds);
    // Fields are matched regardless of case ("Code" matches code, "CENA" matches cena). A field
    // missing from the query keeps its column but yields no data.
    model.setColumns({{"Code", "Code", -1, {}}, {"CENA", "Price", -1, {}}, {"missing", "?", -1, {}}});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 3);

    ds.Open("select * from zamowienie_e where id_zamowienie=? order by poz", {SqlValue::integer(1)});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0, 0).data().toString(), "a");
    EXPECT_EQ(model.index(0, 1).data().toString(), "1.5");
    // A NULL cell shows as empty text.
    EXPECT_EQ(model.index(1, 1).data().toString(), ""); // NULL
    EXPECT_FALSE(model.index(0, 2).data().isValid());
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Price");

    // The model follows the dataset: a new Open replaces the rows, and Close empties them.
    ds.Open("select * from zamowienie_e where id_zamowienie=?", {SqlValue::integer(2)});
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 0).data().toString(), "c");
    ds.Close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(DatasetModelTest, WithoutColumnsEveryFieldIsShown) {
    DatasetModel model(ds);
    // With no columns set, every field of the query is shown, headed by its name.
    ds.Open("select code, nazwa from zamowienie_e order by oid");
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "nazwa");
    EXPECT_EQ(model.index(2, 1).data().toString(), "C");
}

TEST_F(DatasetModelTest, AnnouncesTheCursorRow) {
    DatasetModel model(ds);
    QSignalSpy spy(&model, &DatasetModel::currentRowChanged);
    ds.Open("select * from zamowienie_e order by oid");
    ds.Last();
    ds.SetRecNo(1);
    // Open puts the cursor on row 0, Last on row 2, and SetRecNo(1) on row 1. Only the last three
    // signals are checked, since opening may emit more.
    ASSERT_GE(spy.count(), 3);
    EXPECT_EQ(spy.at(spy.count() - 3).at(0).toInt(), 0);
    EXPECT_EQ(spy.at(spy.count() - 2).at(0).toInt(), 2);
    EXPECT_EQ(spy.at(spy.count() - 1).at(0).toInt(), 1);
}

TEST_F(DatasetModelTest, ADisplayFormatAppliesToNonNullCells) {
    DatasetModel model(ds);
    model.setColumns({{"wartosc", "Value", -1,
                       [](const std::string& t) { return QString::fromStdString("<" + t + ">"); }}});
    ds.Open("select * from zamowienie_e where id_zamowienie=1 order by poz");
    // The format gets the cell's text as read, so a stored 3 reads "3.0". A NULL cell is not
    // formatted and shows empty.
    EXPECT_EQ(model.index(0, 0).data().toString(), "<3.0>");
    EXPECT_EQ(model.index(1, 0).data().toString(), "");
}
