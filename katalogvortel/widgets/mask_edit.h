#pragma once
// A line edit for a fixed input mask (the order window's part code "0000.000"): when it gets the
// focus or is clicked, a cursor that would stand after the first empty position of the mask (where
// typed characters would be ignored) goes to that position instead; focus by keyboard (Tab,
// Shift+Tab) puts it there too. A click on a character already
// typed keeps its place, so that it can be corrected; a selection made with the mouse stays.
#include <QLineEdit>

class MaskEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskEdit(QWidget* parent = nullptr);

    // Position of the first empty input position of the mask, or -1 when every position is filled
    // (or there is no mask).
    int FirstEmptyPosition() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void KeepCursorInReach();
};
