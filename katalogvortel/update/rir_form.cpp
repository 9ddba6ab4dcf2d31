#include "update/rir_form.h"

Takt_form* rir_form = nullptr;

Takt_form::Takt_form(QWidget* parent) : KvWindow(parent) {
    ui.setupUi(this);
}
