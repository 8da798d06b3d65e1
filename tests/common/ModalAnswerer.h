#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

// Answers every modal message box that opens while it lives, by the button of
// the given role, and remembers what the boxes said.
class ModalAnswerer : public QObject
{
public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QString details;
    };

    explicit ModalAnswerer(QMessageBox::ButtonRole answer = QMessageBox::AcceptRole)
        : answer_(answer)
    {
        connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::answer);
        timer_.start(0);
    }

    const QList<Box>& boxes() const { return boxes_; }

private:
    void answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        boxes_.append({ box->windowTitle(), box->text(), box->icon(), box->detailedText() });
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) == answer_) {
                button->click();
                return;
            }
        }
        box->reject();
    }

    QMessageBox::ButtonRole answer_;
    QTimer timer_;
    QList<Box> boxes_;
};
