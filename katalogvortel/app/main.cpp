/*
 * Reads the parameters, builds the application and windows, shows nag_form.
 */
#include "app/app.h"
#include "app/nag_form.h"
#include "base/parametry.h"

int main(int argc, char** argv) {
    InitParametry();
    KvApplication app(argc, argv);
    CreateWindows();
    nag_form->show();
    return app.exec();
}
