#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>

// Hands every modal window and popup menu that opens while it lives to the
// handler, once, and remembers what each one showed: a message box as
// "title | text", or "title | text | details" when it has details, a menu as "menu | actions", any other window by its
// title. A handler must not block: whatever opens a window of its own has to be posted.
class WindowHandler : public QObject
{
public:
    using Handler = std::function<void(QWidget*)>;

    explicit WindowHandler(Handler handler)
        : handler_(std::move(handler))
    {
        connect(&timer_, &QTimer::timeout, this, &WindowHandler::poll);
        timer_.start(0);
    }

    QStringList seen() const { return seen_; }

    // Clicks the window's button of that text, or presses Escape when it has none.
    static void click(QWidget* window, const QString& buttonText)
    {
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (button->text() == buttonText) {
                button->click();
                return;
            }
        }
        QTest::keyClick(window, Qt::Key_Escape);
    }

    // The usual answers.
    static Handler clicking(const QString& buttonText)
    {
        return [buttonText](QWidget* window) { click(window, buttonText); };
    }
    static Handler pressingEscape()
    {
        return [](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); };
    }

private:
    void poll()
    {
        QWidget* window = QApplication::activePopupWidget();
        if (!window)
            window = QApplication::activeModalWidget();
        if (!window || !window->isVisible())
            return;
        for (const QPointer<QWidget>& handled : qAsConst(handled_)) {
            if (handled == window)
                return;
        }
        handled_.append(window);
        seen_.append(describe(window));
        handler_(window);
    }

    static QString describe(QWidget* window)
    {
        if (auto* box = qobject_cast<QMessageBox*>(window)) {
            QString shown = box->windowTitle() + QStringLiteral(" | ") + box->text();
            if (!box->detailedText().isEmpty())
                shown += QStringLiteral(" | ") + box->detailedText();
            return shown;
        }
        if (auto* menu = qobject_cast<QMenu*>(window)) {
            QStringList texts;
            for (const QAction* action : menu->actions())
                texts << action->text();
            return QStringLiteral("menu | ") + texts.join(QLatin1Char(','));
        }
        return window->windowTitle();
    }

    Handler handler_;
    QTimer timer_;
    QList<QPointer<QWidget>> handled_;
    QStringList seen_;
};
