// window-shots: opens every window of the catalogue on a program folder the way a user does (main
// window buttons, a device found by name, its exploded view, the part card, the order, the archive,
// the print choice and the preview, the open-order question) and saves each, at the size it opens
// with, as a PNG picture. For looking at the layouts in both languages.
//   window-shots PROGRAM_FOLDER OUT_FOLDER
#include "app/app.h"
#include "app/main_form.h"
#include "app/nag_form.h"
#include "base/messages.h"
#include "base/parametry.h"
#include "browsing/czesc_e.h"
#include "browsing/czesci_view.h"
#include "browsing/schemat_form.h"
#include "browsing/urzadzenia_form.h"
#include "database.h"
#include "orders/dod_form.h"
#include "orders/farch_zam.h"
#include "report/report_preview.h"
#include "update/rir_form.h"

#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

QString outFolder;

void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(60);
    }
}

void shot(QWidget* w, const char* name) {
    settle();
    const QString file = outFolder + QString::fromLatin1(name) + QStringLiteral(".png");
    w->grab().save(file);
    std::printf("%s %dx%d\n", qPrintable(file), w->width(), w->height());
}

void click(QWidget* window, const char* button) {
    QTest::mouseClick(window->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    settle();
}

QWidget* topLevel(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: window-shots PROGRAM_FOLDER OUT_FOLDER\n");
        return 2;
    }
    InitParametry();
    KvApplication app(argc, argv);
    KATALOGPROGRAMU =
        QDir::toNativeSeparators(QDir(QString::fromLocal8Bit(argv[1])).absolutePath()) + QDir::separator();
    BAZA_KAT = KATALOGPROGRAMU;
    outFolder = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + QLatin1Char('/');
    QDir().mkpath(outFolder);
    // Boxes are answered OK and written down instead of waiting for a user.
    msg::SetResponder([](const msg::Box& box) {
        std::printf("box: %s: %s\n", qPrintable(box.caption), qPrintable(box.text));
        return true;
    });
    std::optional<PreparedReport> report;
    SetReportPreviewer([&report](const PreparedReport& r) { report = r; });
    CreateWindows();

    nag_form->show();
    shot(nag_form, "01-main-window");
    click(nag_form, "klawisz1");
    QString device; // the first device of the catalogue, found by its first word
    {
        Database db(DatabasePath().toStdString());
        Statement first(db, "select description from urzadzenia order by id_urzadzenia limit 1");
        if (first.step())
            device = QString::fromStdString(first.columnText(0));
    }
    auto* find = urzadzenia_form->findChild<QLineEdit*>(QStringLiteral("Edit3"));
    find->setText(device.section(QLatin1Char(' '), 0, 0));
    QTest::keyClick(find, Qt::Key_Return);
    shot(urzadzenia_form, "02-device-window");
    click(urzadzenia_form, "Button1");
    shot(schemat_form, "03-exploded-view");
    click(schemat_form, "Button2");
    shot(czesc_e, "04-part-card");
    click(schemat_form, "Button3");
    if (QWidget* print = topLevel(QStringLiteral("WydrukForm"))) {
        shot(print, "05-print-choice");
        click(print, "Button1");
        print->close();
    }
    if (report) {
        TReportPreview preview(*report);
        preview.show();
        shot(&preview, "06-print-preview");
    }
    click(schemat_form, "Button4");
    shot(dod_form, "07-order-window");
    farch_zam->show();
    shot(farch_zam, "08-order-archive");
    farch_zam->hide();
    click(nag_form, "Button2");
    shot(czesci_view, "09-parts-search");
    click(nag_form, "Button3");
    shot(rir_form, "10-update-window");
    click(nag_form, "Button5");
    shot(main_form, "11-info-window");
    auto box =
        msg::MakeBox({msg::Kind::OkCancel, TLUM[text::OpenOrderDetected], TLUM[text::CompleteOpenOrder]});
    box->show();
    shot(box.get(), "12-open-order-question");
    box->hide();
    DestroyWindows();
    return 0;
}
