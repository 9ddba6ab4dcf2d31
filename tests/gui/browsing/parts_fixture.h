#pragma once
// Shared by the parts search and part card tests: a small catalogue with producers, parts, devices,
// positions and photos, and the two windows driven through their controls.
#include "gui_fixture.h"

#include "browsing/czesc_e.h"
#include "browsing/czesci_view.h"
#include "catalogue_rows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <string>
#include <vector>

class PartsTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        QDir(folder.path()).mkpath(QStringLiteral("cphoto"));
        QDir(folder.path()).mkpath(QStringLiteral("graf"));
        WritePicture(NoPhotoFile(), Qt::gray);
        // The device window's start picture, for the tests that reach it.
        QImage start(944, 60, QImage::Format_RGB32);
        start.fill(Qt::white);
        ASSERT_TRUE(start.save(folder.path() + "graf" + QDir::separator() + "start2008_2009.bmp", "BMP"));
    }

    // A JPEG picture of one colour.
    static void WritePicture(const QString& file, Qt::GlobalColor colour) {
        QImage picture(80, 60, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(file, "JPG")) << file.toStdString();
    }
    QString PhotoFile(const QString& name) const {
        return folder.path() + "cphoto" + QDir::separator() + name;
    }
    QString NoPhotoFile() const { return folder.path() + "graf" + QDir::separator() + "no photo.jpg"; }

    template <class T> static T* Ctl(QWidget* w, const char* name) {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static void Click(QWidget* w, const char* button) {
        QTest::mouseClick(Ctl<QPushButton>(w, button), Qt::LeftButton);
    }

    // ---- the parts search ----
    QTableView* List() { return Ctl<QTableView>(czesci_view, "ListView1"); }
    QString ListText(int row, int column) { return List()->model()->index(row, column).data().toString(); }
    // The codes the result list shows, in order.
    std::vector<std::string> ListedCodes() {
        std::vector<std::string> codes;
        for (int r = 0; r < List()->model()->rowCount(); ++r)
            codes.push_back(ListText(r, 1).toStdString());
        return codes;
    }
    QString StatusCode() { return Ctl<QLabel>(czesci_view, "StatusBar1Panel2")->text(); }
    void Search() { Click(czesci_view, "Button1"); }
    void SelectRow(int row) {
        List()->selectionModel()->setCurrentIndex(
            List()->model()->index(row, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // ---- the part card ----
    QString CardField(const char* name) { return Ctl<QLineEdit>(czesc_e, name)->text(); }
    QString CardCode() { return CardField("DBEdit2"); }
    QStringList CardDevices() {
        QStringList names;
        auto* model = Ctl<QListView>(czesc_e, "ListView1")->model();
        for (int r = 0; r < model->rowCount(); ++r)
            names << model->index(r, 0).data().toString();
        return names;
    }
    QPlainTextEdit* Notes() { return Ctl<QPlainTextEdit>(czesc_e, "Memo1"); }
    // The codes that stepping shows, `steps` times in one direction.
    std::vector<std::string> StepCodes(bool forward, int steps) {
        std::vector<std::string> codes;
        for (int i = 0; i < steps; ++i) {
            Click(czesc_e, forward ? "Button4" : "Button3");
            codes.push_back(CardCode().toStdString());
        }
        return codes;
    }

    CatalogueRows rows{folder};
};
