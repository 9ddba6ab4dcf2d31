/*
 * Defines the global Tdod_form pointer, left null, and a constructor that builds the generated
 * form.
 */
#include "dod_form.h"

Tdod_form* dod_form = nullptr;

Tdod_form::Tdod_form(QWidget* parent) : KvWindow(parent) {
    ui.setupUi(this);
}
