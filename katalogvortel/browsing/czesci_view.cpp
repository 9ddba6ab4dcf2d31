#include "browsing/czesci_view.h"

Tczesci_view* czesci_view = nullptr;

Tczesci_view::Tczesci_view(QWidget* parent) : KvWindow(parent) {
    ui.setupUi(this);
}
