// The update window's price-list group: the dialog, the path edit, the log and the prices written,
// driven through the Load button of the group.
#include "gui_fixture.h"

#include "base/message_texts.h"
#include "base/parametry.h"
#include "update/rir_form.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class PriceListWindowTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        rir_form->SetFileChooser([this](QFileDialog& dialog, QString& path) {
            dialogs_.push_back(dialog.objectName());
            if (!choice_)
                return false;
            path = *choice_;
            return true;
        });
        // Part i costs i.
        int id = 0;
        for (const char* code : {"AB-12", "CD_3", "CDX3", "X", ""})
            folder.exec("insert into czesci (id_czesci, code, price) values (?1, ?2, ?1)",
                        {SqlValue::integer(++id), SqlValue::text(code)});
        rir_form->show();
    }

    template <class T> T* Ctl(const char* name) {
        T* c = rir_form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QString PathEdit() { return Ctl<QLineEdit>("Edit2")->text(); }
    QStringList LogLines() { return Ctl<QPlainTextEdit>("Memo2")->toPlainText().split(QLatin1Char('\n')); }

    // Writes a file into the test's folder; its full path.
    QString Write(const char* name, const QByteArray& content) {
        QFile f(folder.path() + QString::fromLatin1(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    }
    // Chooses `path` in the dialog (nothing: cancels it) and clicks the group's Load.
    void Load(std::optional<QString> path) {
        choice_ = std::move(path);
        QTest::mouseClick(Ctl<QPushButton>("Button2"), Qt::LeftButton);
    }

    // The prices that differ from the starting price i of part i, as id -> price.
    std::map<int, std::string> Changed() {
        std::map<int, std::string> out;
        Statement st(folder.db(), "select id_czesci, ifnull(price, 'NULL') from czesci where "
                                  "price is null or price <> id_czesci order by id_czesci");
        while (st.step())
            out[int(st.columnInt(0))] = st.columnText(1);
        return out;
    }

    std::vector<QString> dialogs_;
    std::optional<QString> choice_;
};

TEST_F(PriceListWindowTest, AGoodFileShowsItsPathLogsEachLineAndWritesThePrices) {
    const QString path = Write("prices.csv", "code;price\r\n"
                                             "ab-12;3,50\r\n" // lower case, "," decimals
                                             "CD_3; 12,5\r\n" // "_" only itself; a blank before the price
                                             "NOPE;9\r\n"     // matches no part
                                             "X;n/a\r\n"      // no number: logged, not written
                                             "closing note"); // no ";", no line end: empty code
    Load(path);
    EXPECT_EQ(dialogs_, std::vector<QString>{QStringLiteral("OpenDialog2")});
    EXPECT_EQ(PathEdit(), QDir::toNativeSeparators(path));
    EXPECT_EQ(LogLines(),
              (QStringList{TLUM[text::PriceListUpdating], "ab-12 - 3.50", "CD_3 -  12.5", "NOPE - 9",
                           "X - n/a", " - closing note", TLUM[text::PriceListUpdated]}));
    EXPECT_EQ(Changed(), (std::map<int, std::string>{{1, "3.5"}, {2, "12.5"}}));
    EXPECT_TRUE(Boxes().empty());
    // The catalogue group is left as it was.
    EXPECT_TRUE(Ctl<QLineEdit>("Edit1")->text().isEmpty());
    EXPECT_EQ(Ctl<QPlainTextEdit>("Memo1")->toPlainText(), QString());
}

TEST_F(PriceListWindowTest, ASecondImportClearsTheLogOfTheFirst) {
    Load(Write("a.csv", "h\nAB-12;6\nX;2\n"));
    const QString second = Write("b.csv", "h\nX;5\n");
    Load(second);
    EXPECT_EQ(PathEdit(), QDir::toNativeSeparators(second));
    EXPECT_EQ(LogLines(),
              (QStringList{TLUM[text::PriceListUpdating], "X - 5", TLUM[text::PriceListUpdated]}));
    EXPECT_EQ(Changed(), (std::map<int, std::string>{{1, "6.0"}, {4, "5.0"}}));

    // A header alone: the two texts and nothing between them.
    Load(Write("empty.csv", "code;price\n"));
    EXPECT_EQ(LogLines(), (QStringList{TLUM[text::PriceListUpdating], TLUM[text::PriceListUpdated]}));
}

TEST_F(PriceListWindowTest, ACancelledDialogChangesNothing) {
    Load(std::nullopt);
    EXPECT_TRUE(PathEdit().isEmpty());
    EXPECT_EQ(LogLines(), QStringList{QString()});

    const QString path = Write("prices.csv", "h\nX;7\n");
    Load(path);
    const QStringList log = LogLines();
    Load(std::nullopt);
    EXPECT_EQ(dialogs_.size(), 3u);
    EXPECT_EQ(PathEdit(), QDir::toNativeSeparators(path));
    EXPECT_EQ(LogLines(), log);
    EXPECT_EQ(Changed(), (std::map<int, std::string>{{4, "7.0"}}));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PriceListWindowTest, ANameThatIsNoFileShowsFileDoesNotExistAndImportsNothing) {
    Load(Write("first.csv", "h\nX;7\n"));
    const QStringList log = LogLines();
    for (const QString& path : {folder.path() + "typed.csv", folder.path()}) {
        Load(path);
        EXPECT_EQ(PathEdit(), TLUM[text::FileDoesNotExist]) << path.toStdString();
        EXPECT_EQ(LogLines(), log);
    }
    EXPECT_EQ(Changed(), (std::map<int, std::string>{{4, "7.0"}}));
    EXPECT_TRUE(Boxes().empty());
}

// A file whose reading fails: the error reaches the program's exception report, the window goes on,
// and the prices of the import before stay.
TEST_F(PriceListWindowTest, AFileThatCannotBeReadReachesTheExceptionReport) {
    if (!QFile(QStringLiteral("/proc/self/mem")).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no /proc/self/mem to stand for a file that fails when it is read";
    Load(Write("first.csv", "h\nX;7\n"));
    // A regular file that can be opened; reading its first bytes fails with an input-output error.
    const QString broken = folder.path() + "broken.csv";
    fs::create_symlink("/proc/self/mem", broken.toStdString());
    Load(broken);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].kind, msg::Kind::ExceptionReport);
    EXPECT_TRUE(
        Boxes()[0].text.startsWith(texts::PriceListUnreadable(QDir::toNativeSeparators(broken), QString())))
        << Boxes()[0].text.toStdString();
    EXPECT_EQ(PathEdit(), QDir::toNativeSeparators(broken));
    EXPECT_EQ(LogLines(), QStringList{QString()}); // cleared, and the header could not be read
    EXPECT_EQ(Changed(), (std::map<int, std::string>{{4, "7.0"}}));

    // The window goes on: the next file is imported.
    Load(Write("next.csv", "h\nCDX3;8\n"));
    EXPECT_EQ(LogLines(),
              (QStringList{TLUM[text::PriceListUpdating], "CDX3 - 8", TLUM[text::PriceListUpdated]}));
    EXPECT_EQ(Changed(), (std::map<int, std::string>{{3, "8.0"}, {4, "7.0"}}));
}

} // namespace
