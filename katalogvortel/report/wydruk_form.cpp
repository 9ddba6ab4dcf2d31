/*
 * A print-choice dialog. CREATE and CREATECZESCI set it up either for a device's parts list and
 * drawings or for one part card. FormShow lists the choices as ticked items, and each button runs
 * PRINT, which passes what is ticked to a new TReportDM. Button1 previews and Button2 prints
 * directly.
 */
#include "report/wydruk_form.h"

#include "base/parametry.h"
#include "report/report_dm.h"
#include "ui_wydruk_form.h"

#include <QApplication>
#include <QGuiApplication>
#include <QListWidgetItem>
#include <QScreen>

TWydrukForm::TWydrukForm(QWidget* AOWNER) : KvWindow(AOWNER), ui(std::make_unique<Ui::WydrukForm>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("WydrukForm"));
    setWindowFlags(Qt::Dialog);
    OnClick(ui->Button1, [this] { Button1Click(); });
    OnClick(ui->Button2, [this] { Button2Click(); });
    ui->Button1->setFocus();
    // FormCreate runs after setupUi, so the widgets exist by then.
    FormCreate();
}

TWydrukForm::~TWydrukForm() = default;

TWydrukForm* TWydrukForm::CREATE(QWidget* AOWNER, const QString& PAKT_ID_URZADZENIA, const QString& UNAME) {
    auto* form = new TWydrukForm(AOWNER);
    form->WYDRUKTYPE = TWYDRUKTYPE::ESCHEMAT;
    form->RIR_ID_URZADZENIA = PAKT_ID_URZADZENIA;
    // NAMESLIST starts empty; the caller fills it before the dialog is shown.
    form->NAMESLIST.clear();
    form->PRINTCAPTION = UNAME;
    return form;
}

TWydrukForm* TWydrukForm::CREATECZESCI(QWidget* AOWNER, const QString& PID_CZESCI, const QString& FILENAME) {
    auto* form = new TWydrukForm(AOWNER);
    form->WYDRUKTYPE = TWYDRUKTYPE::ECZESCI;
    form->PICTNAME = FILENAME;
    form->ID_CZESCI = PID_CZESCI;
    form->NAMESLIST.clear();
    return form;
}

void TWydrukForm::ShowModal() {
    setWindowModality(Qt::ApplicationModal);
    // The dialog's own place on the screen, unless that is off every screen (then the system places
    // it over its owner).
    const QRect place(kDesignPosition, frameGeometry().size().expandedTo(size()));
    const QScreen* screen = QGuiApplication::screenAt(place.topLeft());
    if (screen && screen->availableGeometry().contains(place))
        move(kDesignPosition);
    show();
    ui->Button1->setFocus();
}

void TWydrukForm::FormShow() {
    // The list is cleared first, so showing the dialog again does not list the items twice; every
    // item starts ticked.
    ui->CheckListBox1->clear();
    ui->Button2->setText(TLUM[text::Print]);
    ui->Button1->setText(TLUM[text::Print]);
    setWindowTitle(TLUM[text::Printout]);
    ui->Label1->setText(TLUM[text::PrintDetails]);
    auto add = [this](const QString& text) {
        auto* item = new QListWidgetItem(text, ui->CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    };
    // Row 0 is the parts list and rows from 1 are the drawings in NAMESLIST order; PRINT reads the
    // rows in this order.
    if (WYDRUKTYPE == TWYDRUKTYPE::ESCHEMAT) {
        add(TLUM[text::DrawingPartsList]);
        for (const QString& name : std::as_const(NAMESLIST))
            add(name);
    } else {
        add(TLUM[text::PartCard]);
    }
}

void TWydrukForm::PRINT(bool BPRINT) {
    // The application owns the module; the run frees it at its end, also when it fails.
    std::unique_ptr<TReportDM> dm = std::make_unique<TReportDM>(qApp);
    dm->BPRINT = BPRINT;
    if (WYDRUKTYPE == TWYDRUKTYPE::ECZESCI) {
        // The card is printed whether its line is ticked or not.
        dm->ID_CZESCI = ID_CZESCI;
        dm->SHOWCZESCI(PICTNAME);
        return;
    }
    dm->RIR_ID_URZADZENIA = RIR_ID_URZADZENIA;
    dm->HEADERTEXT = PRINTCAPTION;
    QListWidget* list = ui->CheckListBox1;
    if (list->count() > 0 && list->item(0)->checkState() == Qt::Checked)
        dm->SCHOWSCHEMATTAB();
    // Each further ticked row passes its text, a drawing's file name, to ADDPICT.
    for (int i = 1; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            dm->ADDPICT(list->item(i)->text());
    // This is called whatever is ticked.
    dm->SHOWREPPICTURES();
}

void TWydrukForm::Button1Click() {
    PRINT(false);
}

void TWydrukForm::Button2Click() {
    PRINT(true);
}
