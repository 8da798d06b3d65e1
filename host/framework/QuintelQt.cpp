#include "QuintelQt.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>

namespace quintel::qt {

namespace {

QPointer<QWidget>& mainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

std::shared_ptr<QWidget> getModalParent()
{
    QWidget* window = QApplication::activeModalWidget();
    if (!window)
        window = mainWindow().data();
    return std::shared_ptr<QWidget>(window, [](QWidget*) {});
}

void centerToParentAfxWindow(QWidget* window)
{
    if (!window)
        return;
    QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : mainWindow().data();
    const QRect area =
        parent ? parent->frameGeometry() : (window->screen() ? window->screen()->availableGeometry() : QRect());
    if (area.isEmpty())
        return;
    QRect frame(QPoint(), window->frameGeometry().size().expandedTo(window->sizeHint()));
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

void setMainWindow(QWidget* window)
{
    mainWindow() = window;
}

int titleBarWidth(const QWidget* window)
{
    // The bar's icon and its three buttons are each about as wide as the bar is high.
    return window->fontMetrics().horizontalAdvance(window->windowTitle())
        + 4 * window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

} // namespace quintel::qt

#include <QDir>
#include <QFile>

#include <vector>

namespace quintel::qt {

ProcessArguments& processArguments()
{
    static std::vector<QByteArray> storage;
    static std::vector<char*> pointers;
    static ProcessArguments arguments = [] {
        QFile cmdline(QStringLiteral("/proc/self/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly))
            storage = [](const QByteArray& all) {
                std::vector<QByteArray> parts;
                for (const QByteArray& part : all.split('\0')) {
                    if (!part.isEmpty())
                        parts.push_back(part);
                }
                return parts;
            }(cmdline.readAll());
        if (storage.empty())
            storage.push_back(QByteArrayLiteral("quintel"));
        for (QByteArray& argument : storage)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        return ProcessArguments { static_cast<int>(storage.size()), pointers.data() };
    }();
    return arguments;
}

QString dataFolder()
{
    return QDir::cleanPath(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(QUINTEL_DATA_FROM_PROGRAMS)));
}

void preparePlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
}

} // namespace quintel::qt
