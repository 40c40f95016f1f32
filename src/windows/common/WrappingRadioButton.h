#pragma once

#include <QRadioButton>

// A radio button whose caption wraps onto further lines instead of being cut off. It asks for
// the height its caption needs at the width it is given, so layouts grow it rather than clip it.
// The caption is drawn as written: an ampersand is text, not an access key.
class WrappingRadioButton : public QRadioButton {
public:
    explicit WrappingRadioButton(QWidget* parent = nullptr);
    WrappingRadioButton(const QString& caption, QWidget* parent = nullptr);

    void setCaption(const QString& caption);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QSize indicatorSize() const;
    int labelSpacing() const;
    // Where the caption stands inside `area`: right of the indicator, wrapped to the width left,
    // centred vertically when the area is taller than the caption.
    QRect textRect(const QRect& area) const;
};
