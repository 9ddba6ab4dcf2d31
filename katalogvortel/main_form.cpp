/*
 * Defines the global Tmain_form pointer, left null, and a constructor that builds the generated
 * form.
 */
#include "main_form.h"

Tmain_form* main_form = nullptr;

Tmain_form::Tmain_form(QWidget* parent) : KvWindow(parent) {
    ui.setupUi(this);
}
