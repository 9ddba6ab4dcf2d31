/*
 * Test helpers that insert catalogue rows with folder.exec, binding each value as a SqlValue, and
 * that write plain white images of chosen pixel sizes into the program folder. Each test picture
 * has its own size, so a later test can tell which file a window loaded just by checking the
 * pixmap's size. SetUp runs GuiTest's setup first and then writes the start picture and the
 * no-photo picture, so every derived test has both before adding its own rows. The remaining
 * helpers look up controls by object name, read list columns and wait for a window to become
 * active.
 */
#pragma once
// Shared by the device window and exploded view tests: a small catalogue written straight into the
// database, its pictures written into the program folder, and the two windows' controls by name.
#include "base/parametry.h"
#include "gui_fixture.h"

#include "browsing/czesc_e.h"
#include "browsing/schemat_form.h"
#include "browsing/urzadzenia_form.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <string>
#include <vector>

class DeviceTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        WritePicture("graf/start2008_2009.bmp", 944, 60, "BMP");
        WritePicture("graf/no photo.jpg", 320, 240);
    }

    // A picture of that size in the program folder (folders made as needed).
    void WritePicture(const QString& relative, int width, int height, const char* format = "JPG") {
        // The relative path is appended to folder.path() exactly as given, with no separator
        // added.
        const QString file = folder.path() + relative;
        // Creates graf/, schemat/ or any deeper folder the file needs, because QImage::save does
        // not create folders.
        QDir().mkpath(QFileInfo(file).path());
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        // Inside a void helper, ASSERT returns only from this helper; the calling test still goes
        // on.
        ASSERT_TRUE(image.save(file, format)) << file.toStdString();
    }

    // The tests give the root group parent 0; every other group names its parent's id.
    void AddGroup(int id, int parent, const std::string& description) {
        folder.exec("insert into grupy (id_grupy, id_pot, description) values (?, ?, ?)",
                    {SqlValue::integer(id), SqlValue::integer(parent), SqlValue::text(description)});
    }
    // Adds one grupy_o row for each id in listed, pairing group with it; the device window tests
    // show that a click on a group lists the devices of exactly these groups.
    void ListsGroups(int group, std::vector<int> listed) {
        for (int g : listed)
            folder.exec("insert into grupy_o (id_grupy, id_pot) values (?, ?)",
                        {SqlValue::integer(group), SqlValue::integer(g)});
    }
    // An empty photo name is stored as SQL NULL rather than as an empty text.
    void AddDevice(int id, int group, const std::string& description, const std::string& photo = {}) {
        folder.exec(
            "insert into urzadzenia (id_urzadzenia, id_grupy, description, photo) values (?, ?, ?, ?)",
            {SqlValue::integer(id), SqlValue::integer(group), SqlValue::text(description),
             photo.empty() ? SqlValue::null() : SqlValue::text(photo)});
    }
    void AddDescriptionRow(int device, const std::string& title, const std::string& body) {
        folder.exec("insert into opist (id_urzadzenia, tytul, opis) values (?, ?, ?)",
                    {SqlValue::integer(device), SqlValue::text(title), SqlValue::text(body)});
    }
    // A part (producer 1 unless given) used by `device` at `position`, with its rectangle on drawing
    // `drawing` when `rect` has four values.
    void AddProducer(int id, const std::string& name) {
        folder.exec("insert into producenci (id_producenci, description) values (?, ?)",
                    {SqlValue::integer(id), SqlValue::text(name)});
    }
    // The price is passed as text, for example "18.5", and is bound with SqlValue::number;
    // producer defaults to 1.
    void AddPart(int id, const std::string& code, const std::string& description,
                 const std::string& price = "9.5", int producer = 1) {
        folder.exec(
            "insert into czesci (id_czesci, code, description, price, id_producenci) values (?, ?, ?, ?, ?)",
            {SqlValue::integer(id), SqlValue::text(code), SqlValue::text(description),
             SqlValue::number(price), SqlValue::integer(producer)});
    }
    // The insert puts the part id before the device id, the reverse of the argument order.
    void UsePart(int device, int part) {
        folder.exec("insert into czesci_urzadzenia (id_czesci, id_urzadzenia) values (?, ?)",
                    {SqlValue::integer(part), SqlValue::integer(device)});
    }
    // nr_rys defaults to 0, which is the drawing number the layout test also gives to
    // AddRectangle.
    void AddPosition(int device, int part, const std::string& position, int cposition,
                     const std::string& description, int drawing = 0) {
        folder.exec(
            "insert into schematy_map (id_schematy, id_czesci, position, cposition, nr_rys, description) "
            "values (?, ?, ?, ?, ?, ?)",
            {SqlValue::integer(device), SqlValue::integer(part), SqlValue::text(position),
             SqlValue::integer(cposition), SqlValue::integer(drawing), SqlValue::text(description)});
    }
    // The two corners of a box on the drawing; for example, 100,100 and 130,130 give a 30 by 30
    // square.
    void AddRectangle(int device, int part, const std::string& position, int drawing, int x1, int y1, int x2,
                      int y2) {
        folder.exec("insert into schematy_poz (id_schematy, id_czesci, position, nr_rys, x1, y1, x2, y2) "
                    "values (?, ?, ?, ?, ?, ?, ?, ?)",
                    {SqlValue::integer(device), SqlValue::integer(part), SqlValue::text(position),
                     SqlValue::integer(drawing), SqlValue::integer(x1), SqlValue::integer(y1),
                     SqlValue::integer(x2), SqlValue::integer(y2)});
    }
    // A drawing of the device with its picture in schemat/.
    void AddDrawing(int device, const std::string& file, int width, int height) {
        // The row stores only the file name, and the picture itself is written under schemat/ in
        // the program folder.
        folder.exec("insert into schematy (id_schematy, file) values (?, ?)",
                    {SqlValue::integer(device), SqlValue::text(file)});
        WritePicture(QStringLiteral("schemat/") + QString::fromStdString(file), width, height);
    }

    // findChild searches every descendant by object name. A missing control is recorded as a
    // failure, but the helper still returns null to its caller.
    template <class T> T* In(QWidget* window, const char* name) {
        T* c = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Shortcuts for controls in the device window (Dev) and in the exploded view (View).
    template <class T> T* Dev(const char* name) { return In<T>(urzadzenia_form, name); }
    template <class T> T* View(const char* name) { return In<T>(schemat_form, name); }

    // Texts of a list's items in one column, in list order.
    static std::vector<std::string> Column(QTreeWidget* list, int column) {
        std::vector<std::string> out;
        // Only top-level items are read, so child items of a tree are not included.
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            out.push_back(list->topLevelItem(r)->text(column).toStdString());
        return out;
    }

    // Waits until the window has been activated (its activation handler has run).
    static void Activated(QWidget* window) {
        window->activateWindow();
        // Waits up to two seconds, then processes the events that the activation queued so that
        // its handler has run.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window, 2000));
        QApplication::processEvents();
    }
};
