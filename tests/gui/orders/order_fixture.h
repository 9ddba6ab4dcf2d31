#pragma once
// Shared by the order window and archive tests: parts in the catalogue, orders and lines written
// straight into the database, and the order window driven through its controls.
#include "base/parametry.h"
#include "gui_fixture.h"

#include "orders/dod_form.h"
#include "orders/farch_zam.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTest>

#include <string>
#include <vector>

// Every visible label, button, group box, spin box and one-line edit of `window` is at least as wide
// as its content (a line edit: its current text).
inline void ExpectContentsShownWhole(QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->parentWidget() == nullptr ||
            qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            continue;
        int need = -1;
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            QStyleOptionFrame option;
            option.initFrom(edit);
            option.lineWidth =
                edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
            const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
            const int room = contents.width() - edit->textMargins().left() - edit->textMargins().right() - 4;
            need = edit->fontMetrics().horizontalAdvance(edit->text()) + (edit->width() - room);
        } else if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap()) {
            EXPECT_GE(w->height(), label->heightForWidth(w->width())) << w->objectName().toStdString();
            continue;
        } else if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
            need = w->sizeHint().width();
        } else if (qobject_cast<QGroupBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) {
            need = w->minimumSizeHint().width();
        }
        EXPECT_GE(w->width(), need) << w->objectName().toStdString() << " \""
                                    << w->property("text").toString().toStdString() << "\"";
    }
}

class OrderTest : public GuiTest {
protected:
    // A catalogue part; an empty price or replacement code is stored as NULL.
    void AddPart(const std::string& code, const std::string& description, const std::string& price,
                 const std::string& scode = {}) {
        folder.exec("insert into czesci (id_czesci, code, scode, description, price) values (?, ?, ?, ?, ?)",
                    {SqlValue::integer(++partId_), SqlValue::text(code),
                     scode.empty() ? SqlValue::null() : SqlValue::text(scode), SqlValue::text(description),
                     SqlValue::number(price)});
    }

    void AddOrder(int id, int stan, const std::string& number = {}) {
        folder.exec("insert into zamowienie (id_zamowienie, data, ilosc, wartosc, stan, cid_zamowienia) "
                    "values (?, '2024-01-02', 0, 0, ?, ?)",
                    {SqlValue::integer(id), SqlValue::integer(stan),
                     SqlValue::text(number.empty() ? std::to_string(id) : number)});
    }

    void AddStoredLine(int order, int poz, const std::string& code, const std::string& cena, int ilosc,
                       const std::string& nazwa = "part") {
        folder.exec("insert into zamowienie_e (id_zamowienie, poz, code, cena, ilosc, wartosc, nazwa) "
                    "values (?, ?, ?, ?, ?, ?, ?)",
                    {SqlValue::integer(order), SqlValue::integer(poz), SqlValue::text(code),
                     SqlValue::number(cena), SqlValue::integer(ilosc),
                     SqlValue::real(std::stod(cena) * ilosc), SqlValue::text(nazwa)});
    }

    template <class T> T* Ctl(QWidget* w, const char* name) {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QPushButton* Btn(const char* name) { return Ctl<QPushButton>(dod_form, name); }
    QLineEdit* Edit(const char* name) { return Ctl<QLineEdit>(dod_form, name); }
    QSpinBox* Quantity() { return Ctl<QSpinBox>(dod_form, "Edit5"); }
    QTableView* Grid() { return Ctl<QTableView>(dod_form, "DBGrid1"); }
    void Click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    // Shows the order window as the other windows do: code first, then show.
    void ShowOrder(const QString& code = QString()) {
        dod_form->RIR_CODE = code;
        dod_form->show();
    }

    // Types a code into the code box, looks it up with "Change" and adds `quantity`.
    void AddByCode(const QString& code, int quantity) {
        Edit("Edit3")->setText(code);
        Click(Btn("Button8"));
        Quantity()->setValue(quantity);
        Click(Btn("Button2"));
    }

    std::string OpenId() { return folder.scalar("select id_zamowienie from zamowienie where stan=0"); }

    // "poz code cena ilosc wartosc" of the open order's lines, in line order.
    std::vector<std::string> Lines() {
        std::vector<std::string> rows;
        Statement st(
            folder.db(),
            "select poz, code, ifnull(cena,'-'), ilosc, ifnull(wartosc,'-') from zamowienie_e "
            "where id_zamowienie=(select id_zamowienie from zamowienie where stan=0) order by poz, oid");
        while (st.step())
            rows.push_back(st.columnText(0) + " " + st.columnText(1) + " " + st.columnText(2) + " " +
                           st.columnText(3) + " " + st.columnText(4));
        return rows;
    }

    // "ilosc wartosc" of the open order's header.
    std::string Totals() {
        return folder.scalar("select ilosc || ' ' || wartosc from zamowienie where stan=0");
    }

    // Text the lines grid shows.
    QString GridText(int row, int column) { return Grid()->model()->index(row, column).data().toString(); }

private:
    int partId_ = 0;
};
