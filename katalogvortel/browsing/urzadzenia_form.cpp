#include "browsing/urzadzenia_form.h"

Turzadzenia_form* urzadzenia_form = nullptr;

Turzadzenia_form::Turzadzenia_form(QWidget* parent) : KvWindow(parent) {
    ui.setupUi(this);
}
