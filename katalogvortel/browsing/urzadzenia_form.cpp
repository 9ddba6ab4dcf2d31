#include "browsing/urzadzenia_form.h"

Turzadzenia_form* urzadzenia_form = nullptr;

Turzadzenia_form::Turzadzenia_form(QWidget* parent) : KvWindow(parent) {
    ui.setupUi(this);
}

void Turzadzenia_form::ResetForCatalogue() {
    ui.CheckBox1->setChecked(true);
    ui.CheckBox2->setChecked(false);
    ui.ListView1->clear();
}
