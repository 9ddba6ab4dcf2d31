#pragma once
#include "shell/kvwindow.h"
#include "ui_urzadzenia_form.h"

class Turzadzenia_form : public KvWindow {
    Q_OBJECT
public:
    explicit Turzadzenia_form(QWidget* parent = nullptr);

    Ui::urzadzenia_form ui;
};

extern Turzadzenia_form* urzadzenia_form;
