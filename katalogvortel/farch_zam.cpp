/*
 * Defines the global Tfarch_zam pointer, left null, and a constructor that builds the generated
 * form.
 */
#include "farch_zam.h"

Tfarch_zam* farch_zam = nullptr;

Tfarch_zam::Tfarch_zam(QWidget* parent) : KvWindow(parent) {
    ui.setupUi(this);
}
