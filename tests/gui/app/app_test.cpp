// The main window, start-up state, shutdown check, exception report and calls by name.
#include "gui_fixture.h"

#include "app/main_form.h"
#include "app/nag_form.h"
#include "base/kvwindow.h"
#include "base/message_texts.h"
#include "base/parametry.h"
#include "browsing/czesci_view.h"
#include "browsing/urzadzenia_form.h"
#include "orders/dod_form.h"
#include "update/rir_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <stdexcept>

namespace {

// A window of our own for the window framework: counts its show handler, lets a test hook into
// its handlers and offers named operations.
class ProbeWindow : public KvWindow {
public:
    // The object name is what CallByName matches windows by. The button's click runs inside
    // RunHandler, so an exception from onClick reaches the exception report rather than escaping
    // Qt's signal delivery.
    explicit ProbeWindow(const QString& name = QStringLiteral("probe_window")) {
        setObjectName(name);
        resize(200, 100);
        button = new QPushButton(QStringLiteral("Go"), this);
        button->setObjectName(QStringLiteral("Go"));
        button->setGeometry(10, 10, 80, 25);
        connect(button, &QPushButton::clicked, this, [this] {
            RunHandler([this] {
                if (onClick)
                    onClick();
            });
        });
    }
    // Makes the protected RegisterOperation available to the tests.
    void AddOperation(const QString& name, Operation op) { RegisterOperation(name, std::move(op)); }
    // Both operations that the part card offers, recording their calls.
    void AddCardOperations() {
        // The two names differ in letter case ("wyp_dane" and "wyp_DATASET"), which the
        // case-folding tests rely on. Each operation records "name:argument" in calls.
        AddOperation(QStringLiteral("wyp_dane"),
                     [this](const QString& a) { calls << QStringLiteral("wyp_dane:") + a; });
        AddOperation(QStringLiteral("wyp_DATASET"),
                     [this](const QString& a) { calls << QStringLiteral("wyp_DATASET:") + a; });
    }

    // Counts FormShow calls, so tests can tell a real show from a repeated show(), raise() or
    // restore.
    int shows = 0;
    QStringList calls;
    QPushButton* button;
    std::function<void()> onShow;
    std::function<void()> onClick;
    std::function<void(CloseAction&)> onClose;

protected:
    void FormShow() override {
        ++shows;
        if (onShow)
            onShow();
    }
    // onClose may change the action, for example to CloseAction::None to refuse the close.
    void FormClose(CloseAction& action) override {
        if (onClose)
            onClose(action);
    }
};

// A widget whose event handling fails, to reach the application's backstop.
class FailingWidget : public QWidget {
public:
    // This can be replaced so that a test can throw something other than std::runtime_error.
    std::function<void()> fail = [] { throw std::runtime_error("event failed"); };

protected:
    // Only events of type QEvent::User fail. Every other event takes the usual QWidget path.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            fail();
        return QWidget::event(e);
    }
};

} // namespace

class AppTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The recorder replaces the real ending of the program, so tests read the exit codes from
        // ends while the process keeps running. TearDown restores the default by passing nullptr.
        SetProgramEnder([this](int code) { ends.push_back(code); });
    }
    void TearDown() override {
        SetProgramEnder(nullptr);
        GuiTest::TearDown();
    }
    QPushButton* button(const char* name) {
        // findChild searches all descendants, so buttons placed on Panel1 are found as well. It
        // returns null when no button has the name.
        return nag_form->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    void click(const char* name) {
        QPushButton* b = button(name);
        ASSERT_NE(b, nullptr) << name;
        // A real mouse click through QTest, so the button's clicked signal runs just as it does
        // for a user.
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Inserts an order row into the fixture's database. In these tests, stan 0 is an open order
    // and stan 1 a finished one.
    void addOrder(int id, int stan) {
        folder.exec("insert into zamowienie(id_zamowienie, data, ilosc, wartosc, stan) values (?, "
                    "'2024-01-02', 0, 0, ?)",
                    {SqlValue::integer(id), SqlValue::integer(stan)});
    }
    void addLine(int order, int poz, const char* code) {
        folder.exec("insert into zamowienie_e(id_zamowienie, poz, code, cena, ilosc, wartosc, nazwa) "
                    "values (?, ?, ?, 2.5, 1, 2.5, 'part')",
                    {SqlValue::integer(order), SqlValue::integer(poz), SqlValue::text(code)});
    }
    int lines(int order) {
        return std::stoi(folder.scalar("select count(*) from zamowienie_e where id_zamowienie=?",
                                       {SqlValue::integer(order)}));
    }
    std::string stanOf(int order) {
        return folder.scalar("select stan from zamowienie where id_zamowienie=?", {SqlValue::integer(order)});
    }

    std::vector<int> ends;
};

TEST_F(AppTest, ApplicationTitleIsSPVortel) {
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("SPVortel"));
}

TEST_F(AppTest, ShowingTheMainWindowSetsCaptionAndButtonTexts) {
    // Before the first show the window still carries its initial title. Showing it sets the
    // translated title, two spaces and SP_VERSION.
    EXPECT_EQ(nag_form->windowTitle(), QStringLiteral("Katalog części zamiennych VORTEL"));
    nag_form->show();
    EXPECT_EQ(nag_form->windowTitle(), TLUM[text::CatalogueTitle] + QStringLiteral("  ") + SP_VERSION);
    // JEZYK != 0 is the English build, whose texts are checked literally. Button5 reads Info in
    // either language.
    if (JEZYK != 0) {
        EXPECT_EQ(nag_form->windowTitle(), QStringLiteral("Spare parts catalogue VORTEL  1.1"));
        EXPECT_EQ(button("klawisz1")->text(), QStringLiteral("Catalogue"));
        EXPECT_EQ(button("Button2")->text(), QStringLiteral("Parts database"));
        EXPECT_EQ(button("Button3")->text(), QStringLiteral("Update"));
        EXPECT_EQ(button("Button4")->text(), QStringLiteral("Order"));
    }
    EXPECT_EQ(button("Button5")->text(), QStringLiteral("Info"));
}

TEST_F(AppTest, MainWindowIsAFixedStrip) {
    // Equal minimum and maximum sizes fix the window at 944 by 92.
    EXPECT_EQ(nag_form->minimumSize(), QSize(944, 92));
    EXPECT_EQ(nag_form->maximumSize(), QSize(944, 92));
    const Qt::WindowFlags f = nag_form->windowFlags();
    EXPECT_TRUE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(f & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(nag_form->focusWidget(), button("klawisz1"));

    auto* panel = nag_form->findChild<QWidget*>("Panel1");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 944, 96));
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(Qt::black));
    auto* image = panel->findChild<QLabel*>("Image1");
    ASSERT_NE(image, nullptr);
    // The label starts one pixel left of the panel, and its 947-wide pixmap is wider than the
    // 945-wide label.
    EXPECT_EQ(image->geometry(), QRect(-1, 0, 945, 88));
    EXPECT_EQ(image->pixmap().size(), QSize(947, 88));

    const struct {
        const char* name;
        QRect geometry;
        bool onPanel;
    } buttons[] = {
        {"klawisz1", {370, 2, 120, 28}, true}, {"Button2", {493, 2, 120, 28}, false},
        {"Button3", {616, 2, 120, 28}, false}, {"Button4", {739, 2, 120, 28}, false},
        {"Button5", {893, 2, 48, 28}, false},
    };
    QWidget* previous = nullptr;
    for (const auto& b : buttons) {
        QPushButton* w = button(b.name);
        ASSERT_NE(w, nullptr) << b.name;
        EXPECT_EQ(w->geometry(), b.geometry) << b.name;
        // Only klawisz1 sits on Panel1. The other buttons are direct children of the main window.
        EXPECT_EQ(w->parentWidget(), b.onPanel ? panel : static_cast<QWidget*>(nag_form)) << b.name;
        EXPECT_TRUE(w->font().bold()) << b.name;
        EXPECT_EQ(w->font().pixelSize(), 14) << b.name;
        EXPECT_EQ(w->palette().color(QPalette::Button), QColor(0x80, 0, 0)) << b.name;
        EXPECT_EQ(w->palette().color(QPalette::ButtonText), QColor(Qt::black)) << b.name;
        if (previous) {
            // Tab order: the next widget taking the tab focus.
            QWidget* next = previous->nextInFocusChain();
            // Widgets without tab focus are skipped, so the comparison is with the next tab stop
            // after the previous button.
            while (next && !(next->focusPolicy() & Qt::TabFocus))
                next = next->nextInFocusChain();
            EXPECT_EQ(next, w) << b.name;
        }
        previous = w;
    }
}

TEST_F(AppTest, EachButtonShowsItsWindow) {
    const struct {
        const char* button;
        std::function<KvWindow*()> window;
    } cases[] = {
        {"klawisz1", [] { return urzadzenia_form; }}, {"Button2", [] { return czesci_view; }},
        {"Button3", [] { return rir_form; }},         {"Button4", [] { return dod_form; }},
        {"Button5", [] { return main_form; }},
    };
    nag_form->show();
    for (const auto& c : cases) {
        // Each window must be hidden before its button is clicked. After the click it must be
        // shown while the main window stays visible.
        KvWindow* w = c.window();
        ASSERT_FALSE(w->isVisible()) << c.button;
        click(c.button);
        EXPECT_TRUE(w->isVisible()) << c.button;
        EXPECT_TRUE(nag_form->isVisible()) << c.button;
    }
}

TEST_F(AppTest, CatalogueButtonResetsTheDeviceFiltersAndEmptiesTheList) {
    nag_form->show();
    auto* checkBox1 = urzadzenia_form->findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
    auto* checkBox2 = urzadzenia_form->findChild<QCheckBox*>(QStringLiteral("CheckBox2"));
    auto* list = urzadzenia_form->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    ASSERT_TRUE(checkBox1 && checkBox2 && list);
    // The loop runs twice, first with the device window hidden and then with it already visible
    // from the first round. Both times the click must reset the check boxes and empty the list.
    for (bool alreadyVisible : {false, true}) {
        checkBox1->setChecked(false);
        checkBox2->setChecked(true);
        // An item added by hand, so that it can be seen to be removed.
        new QTreeWidgetItem(list, QStringList{QStringLiteral("Heater"), QStringLiteral("7")});
        EXPECT_EQ(urzadzenia_form->isVisible(), alreadyVisible);
        click("klawisz1");
        EXPECT_TRUE(checkBox1->isChecked());
        EXPECT_FALSE(checkBox2->isChecked());
        EXPECT_EQ(list->topLevelItemCount(), 0);
        EXPECT_TRUE(urzadzenia_form->isVisible());
    }
}

TEST_F(AppTest, OrderButtonClearsTheHandedOverCode) {
    nag_form->show();
    // The first click opens the order window, which is hidden until then.
    dod_form->RIR_CODE = QStringLiteral("1234.567");
    click("Button4");
    EXPECT_TRUE(dod_form->isVisible());
    dod_form->RIR_CODE = QStringLiteral("1234.567");
    click("Button4"); // already visible: only the code is cleared
    EXPECT_TRUE(dod_form->RIR_CODE.isEmpty());
    EXPECT_TRUE(dod_form->isVisible());
}

TEST_F(AppTest, ShowingAVisibleWindowDoesNotRunItsShowHandlerAgain) {
    nag_form->show();
    // The title and text are changed and show() is called again on the visible window. The changes
    // survive, which shows FormShow did not run again. After hide(), the next show runs it and
    // restores the title.
    nag_form->setWindowTitle(QStringLiteral("changed"));
    button("klawisz1")->setText(QStringLiteral("changed"));
    nag_form->show();
    EXPECT_EQ(nag_form->windowTitle(), QStringLiteral("changed"));
    EXPECT_EQ(button("klawisz1")->text(), QStringLiteral("changed"));
    nag_form->hide();
    nag_form->show();
    EXPECT_EQ(nag_form->windowTitle(), TLUM[text::CatalogueTitle] + QStringLiteral("  ") + SP_VERSION);

    ProbeWindow probe;
    probe.show();
    probe.show();
    probe.raise();
    EXPECT_EQ(probe.shows, 1);
    probe.showMinimized();
    probe.showNormal(); // restoring is not a show
    EXPECT_EQ(probe.shows, 1);
    probe.close(); // a secondary window hides
    EXPECT_FALSE(probe.isVisible());
    probe.show();
    EXPECT_EQ(probe.shows, 2);
}

// --- Closing the main window: the check for an unfinished order ---

TEST_F(AppTest, ClosingWithoutAnOpenOrderEndsTheProgramWithoutAQuestion) {
    // A stan of 1 is not open, so closing asks nothing, the program ender gets 0 and the finished
    // order keeps its line.
    addOrder(1, 1);
    addLine(1, 1, "1000.001");
    nag_form->show();
    EXPECT_TRUE(nag_form->close());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(nag_form->isVisible());
    EXPECT_EQ(ends, std::vector<int>{0});
    EXPECT_EQ(lines(1), 1);
}

TEST_F(AppTest, AnOpenOrderWithoutLinesEndsTheProgramAndKeepsItsRow) {
    // An open order without lines raises no question, and its row is neither deleted nor changed.
    addOrder(3, 0);
    nag_form->show();
    EXPECT_TRUE(nag_form->close());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(ends, std::vector<int>{0});
    EXPECT_EQ(stanOf(3), "0");
}

TEST_F(AppTest, OkOnAnOpenOrderWithLinesKeepsTheProgramAndShowsTheOrderWindow) {
    addOrder(4, 0);
    addLine(4, 1, "1000.001");
    addLine(4, 2, "1000.002");
    nag_form->show();
    dod_form->RIR_CODE = QStringLiteral("1000.001");
    // Each queued answer is taken by the next message box: true for OK, false for Cancel. OK here
    // refuses the close, shows the order window and deletes no lines.
    QueueAnswer(true);
    EXPECT_FALSE(nag_form->close());

    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].kind, msg::Kind::OkCancel);
    EXPECT_EQ(Boxes()[0].text, TLUM[text::CompleteOpenOrder]);
    EXPECT_EQ(Boxes()[0].caption, TLUM[text::OpenOrderDetected]);
    if (JEZYK != 0) {
        EXPECT_EQ(Boxes()[0].text, QStringLiteral("Do you want to complete it?"));
        EXPECT_EQ(Boxes()[0].caption, QStringLiteral("Open order detected"));
    }
    EXPECT_TRUE(nag_form->isVisible());
    EXPECT_TRUE(dod_form->isVisible());
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(lines(4), 2);

    // Closing again asks again.
    QueueAnswer(true);
    EXPECT_FALSE(nag_form->close());
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_TRUE(ends.empty());
}

TEST_F(AppTest, CancelOnAnOpenOrderDeletesItsLinesAndKeepsItsRow) {
    addOrder(1, 1);
    addLine(1, 1, "1000.001");
    addOrder(2, 0);
    addLine(2, 1, "1000.001");
    addLine(2, 2, "1000.002");
    // Non-zero totals, so the test can see that Cancel resets them.
    folder.exec("update zamowienie set ilosc=2, wartosc=5 where id_zamowienie=2");
    nag_form->show();
    QueueAnswer(false);
    EXPECT_TRUE(nag_form->close());
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(lines(2), 0);
    EXPECT_EQ(stanOf(2), "0");
    // The totals go with the lines: the next showing has no totals over an empty grid.
    EXPECT_EQ(folder.scalar("select ilosc||' '||wartosc from zamowienie where id_zamowienie=2"), "0 0.0");
    EXPECT_EQ(lines(1), 1); // other orders keep theirs
    EXPECT_FALSE(nag_form->isVisible());
    EXPECT_FALSE(dod_form->isVisible());
    EXPECT_EQ(ends, std::vector<int>{0});
}

// Purchaser data typed into the order window are kept when the program ends with it open, with
// or without the question about the open order.
TEST_F(AppTest, EndingTheProgramWithTheOrderWindowOpenKeepsThePurchaserData) {
    const QString file = folder.path() + "zam.dat";
    for (const bool withLines : {false, true}) {
        SCOPED_TRACE(withLines ? "Cancel at the question" : "no question");
        // The file is removed so that each round reads a freshly written file.
        QFile::remove(file);
        if (withLines) {
            addOrder(9, 0);
            addLine(9, 1, "1000.001");
            // Cancel at the question, so the program still ends in this round.
            QueueAnswer(false);
        }
        nag_form->show();
        // An empty code opens the order window without handing over a part.
        dod_form->ShowForCode(QString());
        auto* memo = dod_form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        ASSERT_NE(memo, nullptr);
        memo->setPlainText(QStringLiteral("Service Shop\nMain St 5"));
        EXPECT_TRUE(nag_form->close());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The file stores CRLF line endings, so the newline typed into the memo arrives as "\r\n".
        EXPECT_EQ(f.readAll(), "Service Shop\r\nMain St 5");
    }
    EXPECT_EQ(ends, (std::vector<int>{0, 0}));
}

TEST_F(AppTest, OnlyTheFirstOpenOrderIsExamined) {
    // The first open order has no lines: no question, although a later one has lines.
    addOrder(7, 0);
    addOrder(8, 0);
    // Order 8 has a line, but order 7 is the first open order and has none.
    addLine(8, 1, "1000.001");
    nag_form->show();
    EXPECT_TRUE(nag_form->close());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(lines(8), 1);
}

TEST_F(AppTest, CancelDeletesOnlyTheLinesOfTheFirstOpenOrder) {
    addOrder(8, 0);
    addLine(8, 1, "1000.001");
    addOrder(9, 0);
    addLine(9, 1, "1000.002");
    nag_form->show();
    QueueAnswer(false);
    EXPECT_TRUE(nag_form->close());
    // Only order 8, the first open one, loses its line. Order 9 keeps its line.
    EXPECT_EQ(lines(8), 0);
    EXPECT_EQ(lines(9), 1);
}

TEST_F(AppTest, ADeleteThatFailsWhileRunningLetsTheProgramEndWithTheLinesKept) {
    addOrder(3, 0);
    addLine(3, 1, "1000.001");
    // The trigger makes every delete from zamowienie_e fail while it runs. That failure produces
    // no report, the lines stay, and the program still ends with 0.
    folder.exec("create trigger keep_lines before delete on zamowienie_e begin "
                "select raise(abort, 'lines are locked'); end");
    nag_form->show();
    QueueAnswer(false);
    EXPECT_TRUE(nag_form->close());
    EXPECT_EQ(Boxes().size(), 1u); // only the question, no report
    EXPECT_EQ(lines(3), 1);
    EXPECT_EQ(ends, std::vector<int>{0});
}

TEST_F(AppTest, ADeleteThatCannotBePreparedIsReportedAndKeepsTheMainWindowOpen) {
    // The lines can be read but not deleted: a view in place of the table.
    folder.exec("create table lines_kept (id_zamowienie INTEGER, poz INTEGER, code VARCHAR(20), cena FLOAT, "
                "ilosc INTEGER, wartosc FLOAT, nazwa VARCHAR(200))");
    folder.exec("insert into lines_kept values (6, 1, '1000.001', 2.5, 1, 2.5, 'part')");
    folder.exec("drop table zamowienie_e");
    // Reading from a view works, but SQLite refuses a DELETE on a view without an INSTEAD OF
    // trigger when the statement is prepared. That failure is reported, and its text names
    // zamowienie_e.
    folder.exec("create view zamowienie_e as select * from lines_kept");
    addOrder(6, 0);
    nag_form->show();
    QueueAnswer(false); // the question: Cancel, delete the lines
    QueueAnswer(true);  // the report: go on
    EXPECT_FALSE(nag_form->close());
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].kind, msg::Kind::OkCancel);
    EXPECT_EQ(Boxes()[1].kind, msg::Kind::ExceptionReport);
    EXPECT_TRUE(Boxes()[1].text.contains(QStringLiteral("zamowienie_e"))) << Boxes()[1].text.toStdString();
    EXPECT_TRUE(nag_form->isVisible());
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(lines(6), 1);
}

TEST_F(AppTest, AFailingCheckIsReportedAndKeepsTheMainWindowOpen) {
    addOrder(5, 0);
    // Without zamowienie_e the check itself fails. OK in the report keeps the main window open,
    // and Cancel ends the program with code 1.
    folder.exec("drop table zamowienie_e");
    nag_form->show();
    QueueAnswer(true); // the report: go on
    EXPECT_FALSE(nag_form->close());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].kind, msg::Kind::ExceptionReport);
    EXPECT_EQ(Boxes()[0].caption, QStringLiteral("SPVortel"));
    EXPECT_FALSE(Boxes()[0].text.isEmpty());
    EXPECT_TRUE(nag_form->isVisible());
    EXPECT_TRUE(ends.empty());

    QueueAnswer(false); // the report: end the program
    EXPECT_FALSE(nag_form->close());
    EXPECT_EQ(ends, std::vector<int>{1});
}

// --- The exception report ---

TEST_F(AppTest, AnExceptionEscapingAHandlerIsReportedAndTheProgramGoesOn) {
    ProbeWindow probe;
    int clicks = 0;
    // The handler counts its calls and then throws, so the test can see that the second click runs
    // it again.
    probe.onClick = [&] {
        ++clicks;
        throw std::runtime_error("The part list cannot be read");
    };
    probe.show();
    // The report box takes this answer. OK continues the program.
    QueueAnswer(true);
    QTest::mouseClick(probe.button, Qt::LeftButton);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].kind, msg::Kind::ExceptionReport);
    EXPECT_EQ(Boxes()[0].caption, QStringLiteral("SPVortel"));
    EXPECT_EQ(Boxes()[0].text, QStringLiteral("The part list cannot be read"));
    EXPECT_TRUE(ends.empty());
    EXPECT_TRUE(probe.isVisible());

    // The program goes on: the handler runs again; Cancel now ends the program.
    QueueAnswer(false);
    QTest::mouseClick(probe.button, Qt::LeftButton);
    // Cancel in the report ends the program with code 1, the same code as the failing close check.
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(ends, std::vector<int>{1});
}

TEST_F(AppTest, AnExceptionInAShowHandlerIsReportedAndTheWindowShows) {
    ProbeWindow probe;
    // The show handler throws, yet the window still becomes visible and the report shows the
    // message.
    probe.onShow = [] { throw std::runtime_error("show failed"); };
    probe.show();
    EXPECT_TRUE(probe.isVisible());
    EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("show failed")});
    EXPECT_TRUE(ends.empty());
}

TEST_F(AppTest, AnExceptionInEventDeliveryReachesTheReport) {
    FailingWidget w;
    // sendEvent delivers the event synchronously through QCoreApplication, so the report has
    // already been recorded when the call returns.
    QEvent e(QEvent::User);
    QCoreApplication::sendEvent(&w, &e);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].kind, msg::Kind::ExceptionReport);
    EXPECT_EQ(Boxes()[0].text, QStringLiteral("event failed"));
    EXPECT_TRUE(ends.empty());
}

TEST_F(AppTest, AnExceptionWithoutAMessageIsReportedOnEveryRoute) {
    // Two thrown values with no std::exception base, an int and a std::string. Every route must
    // report them with texts::UnknownException().
    const std::function<void()> throwers[] = {[] { throw 42; },
                                              [] { throw std::string("not an exception class"); }};
    for (const auto& thrower : throwers) {
        // The boxes are cleared for each thrower, so each round counts its own four reports.
        ClearBoxes();
        ProbeWindow probe;
        probe.onClick = thrower;
        probe.onShow = thrower;
        probe.onClose = [&](CloseAction&) { thrower(); };
        // As the main window, the close goes through the main window's handling, where a failing
        // handler keeps the window open. A secondary window would simply hide instead.
        probe.SetMainWindow(true);
        probe.show();                                    // show handler
        QTest::mouseClick(probe.button, Qt::LeftButton); // control handler
        EXPECT_FALSE(probe.close());                     // close handler: stays open
        FailingWidget w;
        w.fail = thrower;
        QEvent e(QEvent::User);
        QCoreApplication::sendEvent(&w, &e); // event delivery
        // One report per route: show, click, close and event delivery.
        EXPECT_EQ(BoxTexts(), std::vector<QString>(4, texts::UnknownException()));
        for (const auto& box : Boxes())
            EXPECT_EQ(box.kind, msg::Kind::ExceptionReport);
        EXPECT_TRUE(probe.isVisible());
        EXPECT_TRUE(ends.empty());
    }
}

TEST_F(AppTest, AnExceptionInTheMainWindowsCloseHandlerKeepsItOpen) {
    ProbeWindow probe;
    probe.SetMainWindow(true);
    probe.onClose = [](CloseAction&) { throw std::runtime_error("close failed"); };
    probe.show();
    EXPECT_FALSE(probe.close());
    EXPECT_TRUE(probe.isVisible());
    EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("close failed")});
    EXPECT_TRUE(ends.empty());
}

TEST_F(AppTest, ACloseHandlerMayRefuseTheClose) {
    ProbeWindow probe;
    probe.SetMainWindow(true);
    // Setting the action to None refuses the close. Once the handler is removed, the main window
    // closes and the program ender receives 0.
    probe.onClose = [](CloseAction& a) { a = CloseAction::None; };
    probe.show();
    EXPECT_FALSE(probe.close());
    EXPECT_TRUE(probe.isVisible());
    EXPECT_TRUE(ends.empty());
    probe.onClose = nullptr;
    EXPECT_TRUE(probe.close());
    EXPECT_EQ(ends, std::vector<int>{0});
}

// --- Calls by name ---

TEST_F(AppTest, CallByNameCallsBothOperationsInOrderAndShowsTheWindow) {
    ProbeWindow probe;
    probe.AddCardOperations();
    // The arguments are the window name, then the first operation with its argument, then the
    // second operation with its argument. The second name is given in a different case from the
    // one registered.
    CallByName(QStringLiteral("probe_window"), QStringLiteral("wyp_dane"), QStringLiteral("1000.001"),
               QStringLiteral("wyp_dataset"), QStringLiteral("list"));
    EXPECT_EQ(probe.calls,
              (QStringList{QStringLiteral("wyp_dane:1000.001"), QStringLiteral("wyp_DATASET:list")}));
    EXPECT_TRUE(probe.isVisible());
    EXPECT_EQ(probe.shows, 1);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AppTest, CallByNameIgnoresTheLetterCaseOfOperationNames) {
    ProbeWindow probe;
    probe.AddCardOperations();
    const struct {
        const char* op1;
        const char* op2;
    } cases[] = {{"WYP_DANE", "WYP_DATASET"}, {"Wyp_Dane", "wyp_DataSet"}, {"wyp_dane", "wyp_DATASET"}};
    for (const auto& c : cases) {
        probe.calls.clear();
        CallByName(QStringLiteral("probe_window"), QString::fromLatin1(c.op1), QStringLiteral("A"),
                   QString::fromLatin1(c.op2), QStringLiteral("B"));
        EXPECT_EQ(probe.calls, (QStringList{QStringLiteral("wyp_dane:A"), QStringLiteral("wyp_DATASET:B")}))
            << c.op1;
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AppTest, CallByNameWithAMissingFirstOperationSaysNieMaAndStillShows) {
    ProbeWindow probe;
    probe.AddCardOperations();
    CallByName(QStringLiteral("probe_window"), QStringLiteral("wyp_liste_z"), QStringLiteral("1000.001"),
               QStringLiteral("wyp_dataset"), QStringLiteral("list"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].kind, msg::Kind::Message);
    EXPECT_EQ(Boxes()[0].text, QStringLiteral("nie ma"));
    EXPECT_TRUE(probe.calls.isEmpty()); // the second operation is not called either
    EXPECT_TRUE(probe.isVisible());
}

// Only ASCII letters are folded: "WYP_CZęść" finds "wyp_część", but upper-case Polish letters do
// not match their lower-case forms, and ß never matches SS.
TEST_F(AppTest, CallByNameFoldsOnlyAsciiLettersOfOperationNames) {
    const struct {
        const char* declared;
        const char* called;
        bool found;
    } cases[] = {
        {"wyp_liste_z", "WYP_LISTE_Z", true},
        {"wyp_część", "WYP_CZęść", true},
        {"wyp_część", "WYP_CZĘŚĆ", false},
        {"wyp_ß", "WYP_SS", false},
        {"wyp_ß", "WYP_ß", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.called);
        ProbeWindow probe;
        // The lambda captures probe by reference, and probe lives only for this loop round.
        probe.AddOperation(QString::fromUtf8(c.declared), [&](const QString& a) { probe.calls << a; });
        // Cleared per case, so BoxTexts holds only this case's message.
        ClearBoxes();
        CallByName(QStringLiteral("probe_window"), QString::fromUtf8(c.called), QStringLiteral("A"));
        EXPECT_EQ(probe.calls.size(), c.found ? 1 : 0);
        EXPECT_EQ(BoxTexts(),
                  c.found ? std::vector<QString>{} : std::vector<QString>{QStringLiteral("nie ma")});
    }
}

TEST_F(AppTest, CallByNameReachesEveryWindowOfTheName) {
    // Two windows share the name and a third one has another name.
    ProbeWindow first, second, other(QStringLiteral("other_window"));
    for (ProbeWindow* w : {&first, &second, &other})
        w->AddCardOperations();
    CallByName(QStringLiteral("probe_window"), QStringLiteral("wyp_dane"), QStringLiteral("A"),
               QStringLiteral("wyp_dataset"), QStringLiteral("B"));
    for (ProbeWindow* w : {&first, &second}) {
        EXPECT_EQ(w->calls, (QStringList{QStringLiteral("wyp_dane:A"), QStringLiteral("wyp_DATASET:B")}));
        EXPECT_TRUE(w->isVisible());
    }
    EXPECT_TRUE(other.calls.isEmpty());
    EXPECT_FALSE(other.isVisible());
}

TEST_F(AppTest, CallByNameSkipsAMissingSecondOperationSilently) {
    ProbeWindow probe;
    // Only the first operation is registered. The missing second one produces no box.
    probe.AddOperation(QStringLiteral("wyp_dane"), [&](const QString& a) { probe.calls << a; });
    CallByName(QStringLiteral("probe_window"), QStringLiteral("wyp_dane"), QStringLiteral("1000.001"),
               QStringLiteral("wyp_dataset"), QStringLiteral("list"));
    EXPECT_EQ(probe.calls, QStringList{QStringLiteral("1000.001")});
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(probe.isVisible());
}

TEST_F(AppTest, CallByNameComparesWindowNamesExactly) {
    ProbeWindow probe;
    probe.AddCardOperations();
    // Differences in case, a prefix and a trailing space all fail to match. An unmatched window
    // name produces no box and no show, unlike a missing operation.
    for (const char* name : {"Probe_Window", "PROBE_WINDOW", "probe", "probe_window "}) {
        CallByName(QString::fromLatin1(name), QStringLiteral("wyp_dane"), QStringLiteral("A"));
        EXPECT_TRUE(probe.calls.isEmpty()) << name;
    }
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(probe.isVisible());
}

TEST_F(AppTest, CallByNameOnAVisibleWindowDoesNotRunItsShowHandlerAgain) {
    ProbeWindow probe;
    probe.AddCardOperations();
    probe.show();
    CallByName(QStringLiteral("probe_window"), QStringLiteral("wyp_dane"), QStringLiteral("A"));
    // The window was already visible, so FormShow does not run again.
    EXPECT_EQ(probe.shows, 1);
    EXPECT_EQ(probe.calls.size(), 1);
}

TEST_F(AppTest, CallByNameRestoresAMinimisedWindow) {
    ProbeWindow probe;
    probe.AddCardOperations();
    probe.show();
    probe.showMinimized();
    ASSERT_TRUE(probe.isMinimized());
    CallByName(QStringLiteral("probe_window"), QStringLiteral("wyp_dane"), QStringLiteral("A"));
    EXPECT_FALSE(probe.isMinimized());
    EXPECT_TRUE(probe.isVisible());
    // Restoring from minimised is not a show, so the count stays at 1.
    EXPECT_EQ(probe.shows, 1);
}

TEST_F(AppTest, CallByNameShowsAWindowThatClosedItselfInTheOperation) {
    ProbeWindow probe;
    // The operation closes the window, and CallByName shows it again afterwards, which counts as a
    // second show.
    probe.AddOperation(QStringLiteral("wyp_liste_z"), [&](const QString&) { probe.close(); });
    probe.show();
    CallByName(QStringLiteral("probe_window"), QStringLiteral("wyp_liste_z"), QStringLiteral("S/R"));
    EXPECT_TRUE(probe.isVisible());
    EXPECT_EQ(probe.shows, 2);
}

TEST_F(AppTest, AFailingOperationLeavesTheCallAtOnce) {
    ProbeWindow probe;
    probe.AddOperation(QStringLiteral("wyp_dane"),
                       [](const QString&) { throw std::runtime_error("no such table: czesci"); });
    probe.AddOperation(QStringLiteral("wyp_DATASET"), [&](const QString& a) { probe.calls << a; });
    // CallByName is called directly here, so RunHandler catches what it throws. The exception ends
    // the call before the second operation runs and before the window is shown, and it becomes a
    // single report.
    RunHandler([] {
        CallByName(QStringLiteral("probe_window"), QStringLiteral("wyp_dane"), QStringLiteral("A"),
                   QStringLiteral("wyp_dataset"), QStringLiteral("list"));
    });
    EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("no such table: czesci")});
    EXPECT_TRUE(probe.calls.isEmpty());
    EXPECT_FALSE(probe.isVisible());
}
