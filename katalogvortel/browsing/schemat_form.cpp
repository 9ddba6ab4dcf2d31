#include "browsing/schemat_form.h"

Tschemat_form* schemat_form = nullptr;

Tschemat_form::Tschemat_form(QWidget* parent) : KvWindow(parent) {
    ui.setupUi(this);
}
