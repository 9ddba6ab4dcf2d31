/*
 * Runs InitParametry before the application object exists, creates the windows, shows nag_form
 * first and runs the event loop.
 */
#include "app.h"
#include "nag_form.h"
#include "parametry.h"

int main(int argc, char** argv) {
    InitParametry();
    KvApplication app(argc, argv);
    CreateWindows();
    nag_form->show();
    return app.exec();
}
