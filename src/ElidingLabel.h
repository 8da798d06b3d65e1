#pragma once

#include <QLabel>

// A label for values of any length, such as fixture names. A text too long for
// the label is cut with "…" rather than widening the layout, and the whole text
// shows as the label's tool tip. Values are shown as plain text, so that a name
// like "Ø40 <rev B>" is never taken for markup.
class ElidingLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidingLabel(QWidget* parent = nullptr);

    // Whether the text is cut to fit the label's width.
    bool isCut() const;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textArea() const;
    QString shownText() const;
};
