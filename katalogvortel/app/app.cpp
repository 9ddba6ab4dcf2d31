/*
 * Sets up the application object (title, icon, quit policy, Qt's Polish translation) and passes
 * every event through RunHandler; creates the nine windows into their global pointers and destroys
 * them in reverse order.
 */
#include "app/app.h"

#include "app/main_form.h"
#include "app/nag_form.h"
#include "base/kvwindow.h"
#include "base/messages.h"
#include "base/parametry.h"
#include "browsing/czesc_e.h"
#include "browsing/czesci_view.h"
#include "browsing/schemat_form.h"
#include "browsing/urzadzenia_form.h"
#include "orders/dod_form.h"
#include "orders/farch_zam.h"
#include "update/rir_form.h"

#include <QLibraryInfo>
#include <QTranslator>

KvApplication::KvApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The application title. (No display name: Qt would append it to every window's caption.)
    setApplicationName(msg::ApplicationTitle());
    setWindowIcon(MakeWindowIcon());
    // Closing the main window ends the program, whatever other windows are open.
    setQuitOnLastWindowClosed(false);
    // JEZYK is read here, so InitParametry must run before the application object is made, as main
    // does.
    InstallQtTranslation(*this, JEZYK);
}

bool InstallQtTranslation(QCoreApplication& app, int jezyk) {
    // Any language but 0 needs no Qt translation and counts as success: InstallQtTranslation(app,
    // 1) returns true and installs nothing.
    if (jezyk != 0)
        return true;
    // The translator is a child of app, which frees it; after a failed load it is deleted here
    // instead.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

bool KvApplication::notify(QObject* receiver, QEvent* event) {
    // If the handler throws, the assignment never happens and the event reports as unhandled.
    bool handled = false;
    RunHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void CreateWindows() {
    nag_form = new Tnag_form;
    urzadzenia_form = new Turzadzenia_form;
    main_form = new Tmain_form;
    schemat_form = new Tschemat_form;
    czesci_view = new Tczesci_view;
    czesc_e = new Tczesc_e;
    rir_form = new Takt_form;
    dod_form = new Tdod_form;
    farch_zam = new Tfarch_zam;
}

// Nulling the pointer lets DestroyWindows run again without a double delete.
template <class T> static void destroy(T*& w) {
    delete w;
    w = nullptr;
}

void DestroyWindows() {
    destroy(farch_zam);
    destroy(dod_form);
    destroy(rir_form);
    destroy(czesc_e);
    destroy(czesci_view);
    destroy(schemat_form);
    destroy(main_form);
    destroy(urzadzenia_form);
    destroy(nag_form);
}
