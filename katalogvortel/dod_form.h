/*
 * Declares a KvWindow whose widgets come from the generated Ui::dod_form, plus its global pointer.
 */
#pragma once
#include "kvwindow.h"
#include "ui_dod_form.h"

class Tdod_form : public KvWindow {
    Q_OBJECT
public:
    explicit Tdod_form(QWidget* parent = nullptr);

    Ui::dod_form ui;
};

extern Tdod_form* dod_form;
