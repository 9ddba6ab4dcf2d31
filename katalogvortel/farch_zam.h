/*
 * Declares a KvWindow whose widgets come from the generated Ui::farch_zam, plus its global
 * pointer.
 */
#pragma once
#include "kvwindow.h"
#include "ui_farch_zam.h"

class Tfarch_zam : public KvWindow {
    Q_OBJECT
public:
    explicit Tfarch_zam(QWidget* parent = nullptr);

    Ui::farch_zam ui;
};

extern Tfarch_zam* farch_zam;
