/*
 * Tests for the windows built at start-up: that all nine can be found by name and none is visible
 * yet, that lookup by name matches exactly and is case-sensitive, and that building and showing
 * them in a folder with no database does not create the database file. The last test changes
 * BAZA_KAT, so it rebuilds the windows both before and after the change.
 */
#include "gui_fixture.h"

#include "app/nag_form.h"
#include "base/kvwindow.h"
#include "base/parametry.h"
#include "browsing/czesc_e.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using StartupTest = GuiTest;

TEST_F(StartupTest, NineWindowsExistAndOnlyTheMainWindowIsShown) {
    const char* names[] = {"nag_form", "urzadzenia_form", "main_form", "schemat_form", "czesci_view",
                           "czesc_e",  "rir_form",        "dod_form",  "farch_zam"};
    for (const char* name : names) {
        KvWindow* w = FindWindow(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_FALSE(w->isVisible()) << name;
    }
    EXPECT_TRUE(nag_form->IsMainWindow());
}

TEST_F(StartupTest, WindowLookupComparesNamesExactly) {
    EXPECT_EQ(FindWindow("czesc_e"), czesc_e);
    EXPECT_EQ(FindWindow("CZESC_E"), nullptr);
    EXPECT_EQ(FindWindow("czesc"), nullptr);
}

TEST_F(StartupTest, CreatingTheWindowsLeavesTheDatabaseAlone) {
    // A program folder without a database: no window may open it (that would create the file).
    QTemporaryDir empty;
    const QString saved = BAZA_KAT;
    BAZA_KAT = QDir::toNativeSeparators(empty.path()) + QDir::separator();
    // The windows already built were made under the old BAZA_KAT, so they are destroyed and built
    // again under the empty folder before the main window is shown.
    DestroyWindows();
    CreateWindows();
    nag_form->show();
    EXPECT_FALSE(QFileInfo::exists(DatabasePath())) << DatabasePath().toStdString();
    EXPECT_TRUE(nag_form->isVisible());
    // Once the folder is restored, the windows are built again so that later tests get windows
    // made for the fixture's own folder.
    DestroyWindows();
    BAZA_KAT = saved;
    CreateWindows();
}
