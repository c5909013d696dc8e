#pragma once

#include <QCheckBox>

namespace ui {

// The grid check box. The window's focus mark rings it from outside, so it
// draws itself as it looks without the focus: the toolkit's own focus
// highlight would show beside the mark, a second sign of the same thing.
class GridCheckBox : public QCheckBox {
    Q_OBJECT

public:
    GridCheckBox(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ui
