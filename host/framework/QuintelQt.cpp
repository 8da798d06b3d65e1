/*
 * Places command windows: a weak pointer to the host's main window serves as the fallback parent
 * and centring reference, and centerOver sizes and moves a window within its screen's available
 * area, allowing for frame decoration. It also supplies the process's command line for
 * QApplication, the data folder beside the program, and an offscreen fallback platform.
 */
#include "QuintelQt.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>

namespace quintel::qt {

namespace {

QPointer<QWidget>& mainWindow()
{
    // A QPointer turns null when the registered window is destroyed, so callers never get a
    // dangling main window.
    static QPointer<QWidget> window;
    return window;
}

} // namespace

// Example: a frame of (0,0)-(809,629) around a geometry of (8,30)-(801,621) gives margins of left
// 8, top 30, right 8 and bottom 8.
QMargins frameMargins(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

std::shared_ptr<QWidget> getModalParent()
{
    QWidget* window = QApplication::activeModalWidget();
    if (!window)
        window = mainWindow().data();
    // The empty deleter makes this a non-owning handle, so releasing the shared pointer never
    // deletes the window.
    return std::shared_ptr<QWidget>(window, [](QWidget*) {});
}

void centerToParentAfxWindow(QWidget* window)
{
    if (!window)
        return;
    centerOver(window, window->parentWidget() ? window->parentWidget()->window() : mainWindow().data());
}

void centerOver(QWidget* window, const QWidget* reference)
{
    if (!window)
        return;
    const QRect area = reference ? reference->frameGeometry() : QRect();
    QScreen* screen = area.isEmpty() ? nullptr : QGuiApplication::screenAt(area.center());
    if (!screen)
        screen = reference ? reference->screen() : window->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QRect centre = area.isEmpty() ? available : area;
    if (centre.isEmpty())
        return;
    // A window not shown yet has no frame; the window manager will decorate it as it has
    // decorated the reference.
    const QWidget* decorated = window->isVisible() || !reference ? window : reference;
    const QMargins decoration = frameMargins(decorated);
    // Starts from the larger of the current size and the size hint, and shrinks only when that
    // exceeds the screen minus the decoration, never below the minimum sizes.
    QSize size = window->size().expandedTo(window->sizeHint());
    if (!available.isEmpty()) {
        const QSize room = available.size().shrunkBy(decoration);
        if (size.boundedTo(room) != size) {
            size = size.boundedTo(room).expandedTo(window->minimumSizeHint()).expandedTo(window->minimumSize());
            window->resize(size);
        }
    }
    QRect frame(QPoint(), size.grownBy(decoration));
    frame.moveCenter(centre.center());
    if (!available.isEmpty()) {
        // A window larger than the screen keeps its title bar in sight.
        frame.moveLeft(qMax(available.left(), qMin(frame.left(), available.right() + 1 - frame.width())));
        // Example: available top 0 and bottom 1079, with a frame 1200 high centred at top -60,
        // gives min(-60, -120) = -120, then max(0, -120) = 0, so the top edge stays on the screen.
        frame.moveTop(qMax(available.top(), qMin(frame.top(), available.bottom() + 1 - frame.height())));
    }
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

// Built once on the first call; storage and pointers are static, so the argv entries point into
// byte arrays that outlive any QApplication. Empty arguments are dropped, and an unreadable or
// empty command line yields the single argument "quintel".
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
    // Acts only when no platform is chosen and neither an X11 nor a Wayland display is named; an
    // empty variable counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
}

} // namespace quintel::qt
