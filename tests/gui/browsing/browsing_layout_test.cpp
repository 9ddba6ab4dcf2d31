// The layouts of the four browsing windows, in the build's language: at the size each window opens
// with, and at its smallest size, no button, radio button, check box, group box title or caption is
// narrower than its text; maximised, the lists, trees and drawings take the room.
//
// With KV_SHOTS_DIR set, every window is also saved as a PNG at its smallest and its maximised size
// (run under a real display to look at them).
#include "device_fixture.h"

#include "base/kvwindow.h"
#include "base/window_calls.h"
#include "browsing/czesci_view.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QScreen>

#include <functional>

namespace {

class BrowsingLayout : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        AddGroup(1, 0, "All");
        ListsGroups(1, {1});
        AddProducer(1, "Vortel");
        AddDevice(10, 1, "Convector CH-2000 with a rather long name for its heading", "ch.jpg");
        WritePicture("graf/ch.jpg", 480, 300);
        AddDescriptionRow(10, "Power", "2 kW");
        AddPart(1, "1100.001", "Heating element with a description longer than its column", "18.5");
        AddPart(2, "2300.001", "Screw", "0.2");
        UsePart(10, 1);
        UsePart(10, 2);
        AddPosition(10, 1, "1", 1, "Heating element with a description longer than its column");
        AddPosition(10, 2, "2", 2, "Screw");
        AddRectangle(10, 1, "1", 0, 100, 100, 130, 130);
        AddDrawing(10, "ch_1.jpg", 1400, 1000);
        QDir(folder.path()).mkpath(QStringLiteral("cphoto"));
    }

    struct Window {
        const char* name;
        std::function<KvWindow*()> open;
    };
    std::vector<Window> Windows() {
        return {
            {"urzadzenia_form",
             [] {
                 urzadzenia_form->show();
                 return urzadzenia_form;
             }},
            {"schemat_form",
             [] {
                 schemat_form->ShowDevice("10", "Convector CH-2000 with a rather long name for its heading");
                 return schemat_form;
             }},
            {"czesci_view",
             [] {
                 czesci_view->show();
                 return czesci_view;
             }},
            {"czesc_e",
             [] {
                 calls::OpenPartCard("1100.001", QString());
                 return czesc_e;
             }},
        };
    }

    // Every visible control whose text must show whole and is cut.
    static QStringList CutControls(QWidget* window) {
        QStringList cut;
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (b->isVisible() && !b->text().isEmpty() && b->width() < b->sizeHint().width())
                cut << QStringLiteral("%1 %2<%3")
                           .arg(b->objectName())
                           .arg(b->width())
                           .arg(b->sizeHint().width());
        for (QGroupBox* g : window->findChildren<QGroupBox*>())
            if (g->isVisible() && g->width() < g->minimumSizeHint().width())
                cut << QStringLiteral("%1 %2<%3")
                           .arg(g->objectName())
                           .arg(g->width())
                           .arg(g->minimumSizeHint().width());
        for (QLabel* l : window->findChildren<QLabel*>()) {
            // Pictures, and headings that show a name from the catalogue (cut, with the name as tip).
            if (!l->isVisible() || l->text().isEmpty() || l->wordWrap() || !l->toolTip().isEmpty())
                continue;
            if (l->width() < l->sizeHint().width())
                cut << QStringLiteral("%1 %2<%3")
                           .arg(l->objectName())
                           .arg(l->width())
                           .arg(l->sizeHint().width());
        }
        return cut;
    }

    static void Settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    static void Shot(QWidget* window, const char* name, const char* size) {
        const QByteArray dir = qgetenv("KV_SHOTS_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(QString::fromLocal8Bit(dir));
        const QString file = QStringLiteral("%1/%2-%3-%4.png")
                                 .arg(QString::fromLocal8Bit(dir), name, size, KV_JEZYK == 0 ? "pl" : "en");
        EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
    }
};

} // namespace

TEST_F(BrowsingLayout, NoControlIsNarrowerThanItsTextAtTheOpeningAndTheSmallestSize) {
    for (const Window& w : Windows()) {
        KvWindow* window = w.open();
        Settle();
        ASSERT_TRUE(window->isVisible()) << w.name;
        EXPECT_EQ(CutControls(window), QStringList()) << w.name << " opening";
        // The smallest size holds every control too.
        window->resize(window->minimumSize());
        Settle();
        EXPECT_EQ(window->size(), window->minimumSize()) << w.name;
        EXPECT_EQ(CutControls(window), QStringList()) << w.name << " smallest";
        Shot(window, w.name, "min");
        window->close();
    }
}

TEST_F(BrowsingLayout, MaximisedTheListsTreesAndDrawingsTakeTheRoom) {
    for (const Window& w : Windows()) {
        KvWindow* window = w.open();
        Settle();
        const QSize opened = window->size();
        window->resize(opened + QSize(600, 400));
        Settle();
        EXPECT_EQ(CutControls(window), QStringList()) << w.name;
        // Maximised: the whole screen (a display without window manager does not maximise).
        window->showMaximized();
        window->setGeometry(window->screen()->availableGeometry());
        Settle();
        Shot(window, w.name, "max");
        window->showNormal();
        window->close();
    }
    // The exploded view's drawing page and the device window's tree and list grew.
    schemat_form->ShowDevice("10", "Convector");
    Settle();
    const QSize page = schemat_form->findChild<QTabWidget*>("PageControl1")->size();
    schemat_form->resize(schemat_form->size() + QSize(600, 400));
    Settle();
    // The drawing takes the most of the new width (the parts list the rest) and all the new height.
    const QSize grown = schemat_form->findChild<QTabWidget*>("PageControl1")->size();
    EXPECT_GE(grown.width(), page.width() + 400);
    EXPECT_EQ(grown.height(), page.height() + 400);
    urzadzenia_form->show();
    Settle();
    auto* tree = urzadzenia_form->findChild<QTreeWidget*>("TreeView1");
    auto* photo = urzadzenia_form->findChild<QLabel*>("Image1");
    const int treeHeight = tree->height();
    const QSize photoBox = photo->size();
    urzadzenia_form->resize(urzadzenia_form->size() + QSize(600, 400));
    Settle();
    EXPECT_GT(tree->height(), treeHeight);
    EXPECT_GT(photo->width(), photoBox.width());
    EXPECT_GT(photo->height(), photoBox.height());
}
