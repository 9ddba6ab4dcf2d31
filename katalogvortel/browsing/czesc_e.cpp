#include "browsing/czesc_e.h"

Tczesc_e* czesc_e = nullptr;

Tczesc_e::Tczesc_e(QWidget* parent) : KvWindow(parent) {
    ui.setupUi(this);
}
