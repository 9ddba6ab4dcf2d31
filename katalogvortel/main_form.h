/*
 * Declares a KvWindow whose widgets come from the generated Ui::main_form, plus its global
 * pointer.
 */
#pragma once
#include "kvwindow.h"
#include "ui_main_form.h"

class Tmain_form : public KvWindow {
    Q_OBJECT
public:
    explicit Tmain_form(QWidget* parent = nullptr);

    Ui::main_form ui;
};

extern Tmain_form* main_form;
