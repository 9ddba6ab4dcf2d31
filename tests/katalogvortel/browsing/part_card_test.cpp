// The part card without its window: the notes as stored and shown, the notes update, the walk
// through the caller's list, and the picture it shows.
#include "browsing/part_card.h"
#include "browsing/picture_file.h"
#include "catalogue_rows.h"
#include "picture_fixtures.h"
#include "program_folder.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace part_card;

// Lines may end in LF, CRLF or a lone CR, and each one is stored followed by a CR. A trailing
// break adds an empty last line, so "ends with a break\n" becomes "...break\r\r". An empty memo
// stays empty.
TEST(PartCardNotes, EveryLineIsStoredWithACarriageReturn) {
    struct Case {
        const char* memo;
        const char* stored;
    } cases[] = {
        {"", ""},
        {"one", "one\r"},
        {"first\nsecond", "first\rsecond\r"},
        {"first\n\nthird", "first\r\rthird\r"},
        {"ends with a break\n", "ends with a break\r\r"},
        {"\n", "\r\r"},
        {"crlf\r\nand cr\ronly", "crlf\rand cr\ronly\r"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NotesForStorage(QString::fromUtf8(c.memo)), QString::fromUtf8(c.stored)) << c.memo;
}

// CR ends a line and lines are shown joined by LF, without the final terminator. CRLF counts as
// one break, and text with no final CR is kept whole.
TEST(PartCardNotes, StoredNotesShowAsLinesAndStoreBackTheSame) {
    struct Case {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"", ""},
        {"one\r", "one"},
        {"first\rsecond\r", "first\nsecond"},
        {"first\r\rthird\r", "first\n\nthird"},
        {"empty last line\r\r", "empty last line\n"},
        {"windows\r\nlines\r\n", "windows\nlines"},
        {"no break at the end", "no break at the end"},
    };
    for (const Case& c : cases) {
        const QString shown = NotesForDisplay(QString::fromUtf8(c.stored));
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.stored;
        // What the card itself stored comes back unchanged.
        const QString stored = NotesForStorage(shown);
        EXPECT_EQ(NotesForStorage(NotesForDisplay(stored)), stored) << c.stored;
    }
}

// Each "_", "%" and backslash gets a backslash before it, so the result used as a LIKE pattern
// with backslash as the escape character matches only the code itself. An empty code stays empty.
TEST(PartCardNotes, CodeMatchesOnlyItselfUnderLike) {
    EXPECT_EQ(LikeExact("1234.567"), "1234.567");
    EXPECT_EQ(LikeExact("A_1"), "A\\_1");
    EXPECT_EQ(LikeExact("50%"), "50\\%");
    EXPECT_EQ(LikeExact("a\\b"), "a\\\\b");
    EXPECT_EQ(LikeExact(""), "");
}

// The codes are built so that a wildcard or case slip would reach extra rows. "ab_1" must not
// reach "abx1" or "ab_12", and "ab%1" must not reach "abc%1".
TEST(PartCardNotes, UpdateReachesCodesEqualApartFromCaseAndNoOther) {
    TestProgramFolder folder;
    CatalogueRows rows(folder);
    for (const char* code : {"ab_1", "AB_1", "Ab_1", "abx1", "ab_12", "AB%1", "ab%1", "abc%1", "a\\b", "A\\B",
                             "ab", "ąb_1", "Ąb_1"})
        rows.Part(code);
    Dataset ds("SqliteUpdateDataset2");
    ds.SetFileName(folder.dbPath());
    // Lists "code=notes " for rows whose notes are not null, in id order. ifnull marks null notes
    // with "-" so they can be skipped.
    auto notesOf = [&] {
        std::string out;
        Statement st(folder.db(), "select code, ifnull(notes, '-') from czesci order by id_czesci");
        while (st.step())
            if (st.columnText(1) != "-")
                out += st.columnText(0) + "=" + st.columnText(1) + " ";
        return out;
    };
    struct Case {
        const char* code;
        const char* reached;
    } cases[] = {
        {"ab_1", "ab_1=N AB_1=N Ab_1=N "},
        {"ab%1", "AB%1=N ab%1=N "},
        {"A\\b", "a\\b=N A\\B=N "},
        {"AB", "ab=N "},
        {"ąb_1", "ąb_1=N "}, // only ASCII letters ignore case
        {"missing", ""},
    };
    for (const Case& c : cases) {
        // Clearing notes before each case makes notesOf show only the rows this SaveNotes call
        // reached.
        folder.exec("update czesci set notes = null");
        SaveNotes(ds, QString::fromUtf8(c.code), QStringLiteral("N"));
        EXPECT_EQ(notesOf(), c.reached) << c.code;
    }
    // The notes are stored exactly as given, CRs included, with no conversion on the way in.
    SaveNotes(ds, QStringLiteral("abx1"), QStringLiteral("line one\rline two\r"));
    EXPECT_EQ(folder.scalar("select notes from czesci where code = 'abx1'"), "line one\rline two\r");
}

// StepRow moves one row in the given direction, wraps at either end and passes over codes that are
// exactly "N/A" or "S/R"; case and spaces count, so "n/a" is orderable. When the shown row is the
// only orderable one it is returned. With none, or with an empty list, the result is -1. For
// example, from row 2 forward in {"N/A","B","C","S/R"} it wraps past both placeholders to row 1.
TEST(PartCardStep, WalksOverPlaceholdersAndWrapsAround) {
    struct Case {
        const char* name;
        std::vector<QString> codes;
        int start;
        bool forward;
        int row;
    } cases[] = {
        {"Forward", {"A", "B", "C"}, 0, true, 1},
        {"Back", {"A", "B", "C"}, 1, false, 0},
        {"ForwardFromTheLastToTheFirst", {"A", "B", "C"}, 2, true, 0},
        {"BackFromTheFirstToTheLast", {"A", "B", "C"}, 0, false, 2},
        {"PassesOverPlaceholders", {"A", "N/A", "S/R", "D"}, 0, true, 3},
        {"PassesOverPlaceholdersBack", {"A", "N/A", "S/R", "D"}, 3, false, 0},
        {"WrapsPastPlaceholdersAtTheEnd", {"N/A", "B", "C", "S/R"}, 2, true, 1},
        {"WrapsPastPlaceholdersAtTheStart", {"N/A", "B", "C", "S/R"}, 1, false, 2},
        {"OnlyOrderableRowIsTheShownOne", {"N/A", "B", "S/R"}, 1, true, 1},
        {"OnlyOrderableRowIsTheShownOneBack", {"N/A", "B", "S/R"}, 1, false, 1},
        {"StartingOnAPlaceholder", {"N/A", "S/R", "C"}, 0, false, 2},
        {"SingleRow", {"A"}, 0, true, 0},
        {"PlaceholdersCompareExactly", {"A", "n/a", " S/R"}, 0, true, 1},
        {"NoOrderableRow", {"N/A", "S/R", "N/A"}, 1, true, -1},
        {"NoOrderableRowBack", {"N/A", "S/R"}, 0, false, -1},
        {"EmptyList", {}, 0, true, -1},
    };
    for (const Case& c : cases) {
        int calls = 0;
        // The lambda counts how often a code is read, so the check below can demand that each row
        // is read at most once.
        const int row = StepRow(static_cast<int>(c.codes.size()), c.start, c.forward, [&](int r) {
            ++calls;
            return c.codes.at(static_cast<size_t>(r));
        });
        EXPECT_EQ(row, c.row) << c.name;
        EXPECT_LE(calls, static_cast<int>(c.codes.size())) << c.name << ": each row visited at most once";
    }
}

TEST(PartCardPhoto, OwnPhotoWhenItExistsElseTheNoPhotoPicture) {
    TestProgramFolder folder;
    const QString dir = folder.path();
    QDir(dir).mkpath(QStringLiteral("cphoto"));
    // An empty file is enough, because only whether the photo exists decides which path is shown.
    QFile f(dir + QStringLiteral("cphoto/there.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString sep = QDir::separator();
    const QString fallback = dir + "graf" + sep + "no photo.jpg";

    EXPECT_EQ(PhotoToShow(dir, "there.jpg"), dir + "cphoto" + sep + "there.jpg");
    EXPECT_EQ(PhotoToShow(dir, "missing.jpg"), fallback);
    // An empty name gives the cphoto folder itself, which is no photo, so the no-photo picture is
    // shown.
    EXPECT_EQ(PhotoToShow(dir, ""), fallback); // names the folder itself
    // PhotoPath only builds the path and does not check that the file is there.
    EXPECT_EQ(PhotoPath(dir, "missing.jpg"), dir + "cphoto" + sep + "missing.jpg");
    EXPECT_EQ(PhotoPath(dir, ""), dir + "cphoto" + sep);
}

// Both files hold the same picture under a .jpg name, but only the real JPEG loads. PNG content
// and a missing file each throw PictureError.
TEST(PartCardPhoto, OnlyAReadableJpegIsShown) {
    TestProgramFolder folder;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString jpeg = folder.path() + "part.jpg";
    const QString png = folder.path() + "png-named.jpg";
    ASSERT_TRUE(picture.save(jpeg, "JPG"));
    ASSERT_TRUE(picture.save(png, "PNG"));
    EXPECT_EQ(LoadJpegPicture(jpeg).size(), QSize(40, 30));
    EXPECT_THROW(LoadJpegPicture(png), PictureError);
    EXPECT_THROW(LoadJpegPicture(folder.path() + "missing.jpg"), PictureError);
}

// Drawings and photos are read with the same bound as the reports: an A4 drawing scanned at 600 dpi
// (above Qt's default allocation limit) is shown, a picture whose header claims 400 million pixels is
// refused before it is decoded, by name.
TEST(PartCardPhoto, AFullPageScanIsReadAndAnOversizedPictureIsRefused) {
    TestProgramFolder folder;
    const QString scan = folder.path() + "scan.jpg";
    {
        QImage page(4960, 7016, QImage::Format_RGB888);
        page.fill(QColor(250, 250, 245));
        ASSERT_TRUE(page.save(scan, "JPG", 50));
    }
    EXPECT_EQ(LoadJpegPicture(scan).size(), QSize(4960, 7016));

    // The bytes claim 20000 x 20000, which is 400 million pixels. The empty check makes sure the
    // fixture really produced a file to test.
    const QByteArray bytes = JpegClaimingSize(20000, 20000);
    ASSERT_FALSE(bytes.isEmpty());
    const QString huge = folder.path() + "huge.jpg";
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // try and catch are used instead of EXPECT_THROW so the message can be checked to name the
    // refused file.
    try {
        LoadJpegPicture(huge);
        FAIL() << "a picture of 400 million pixels was read";
    } catch (const PictureError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(huge)) << e.what();
    }
}
