#pragma once
#include "shell/kvwindow.h"
#include "ui_czesc_e.h"

class Tczesc_e : public KvWindow {
    Q_OBJECT
public:
    explicit Tczesc_e(QWidget* parent = nullptr);

    Ui::czesc_e ui;
};

extern Tczesc_e* czesc_e;
