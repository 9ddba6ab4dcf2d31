/*
 * Builds the generated form for nag_form and makes it the main window through SetMainWindow(true).
 */
#include "nag_form.h"

Tnag_form* nag_form = nullptr;

Tnag_form::Tnag_form(QWidget* parent) : KvWindow(parent) {
    ui.setupUi(this);
    SetMainWindow(true);
}
