#pragma once
#include "shell/kvwindow.h"
#include "ui_urzadzenia_form.h"

class Turzadzenia_form : public KvWindow {
    Q_OBJECT
public:
    explicit Turzadzenia_form(QWidget* parent = nullptr);

    Ui::urzadzenia_form ui;

    // The state the main window's "Catalogue" button opens the window in: CheckBox1 ticked,
    // CheckBox2 unticked, the device list empty.
    void ResetForCatalogue();
};

extern Turzadzenia_form* urzadzenia_form;
