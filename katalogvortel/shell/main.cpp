/*
 * Starts the program: parameters first, then the application, its windows and nag_form.
 */
#include "shell/app.h"
#include "shell/nag_form.h"
#include "shell/parametry.h"

int main(int argc, char** argv) {
    InitParametry();
    KvApplication app(argc, argv);
    CreateWindows();
    nag_form->show();
    return app.exec();
}
