#include "InvokeFunction.h"

#include "Diagnostics.h"
#include "QuintelQt.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QSemaphore>
#include <QThread>

namespace {

// The application created for a host that had none. It lives as long as the
// process: destroying it from the exit handlers, after Qt's own globals are
// gone, would crash the host on its way out.
QApplication* ownedApplication = nullptr;

constexpr int kApplicationFlags = 0x050C04;
constexpr int kWaitBetweenEventRoundsMs = 10;

QObject* applicationObject()
{
    if (!QCoreApplication::instance()) {
        quintel::qt::preparePlatform();
        quintel::qt::ProcessArguments& arguments = quintel::qt::processArguments();
        ownedApplication = new QApplication(arguments.argc, arguments.argv, kApplicationFlags);
    }
    return QCoreApplication::instance();
}

} // namespace

bool invokeFunction(const std::function<void()>& function, QObject* target)
{
    QSemaphore semaphore(1);
    semaphore.acquire();

    if (!target)
        target = applicationObject();
    if (auto* thread = qobject_cast<QThread*>(target))
        target = QAbstractEventDispatcher::instance(thread);
    if (!target) {
        semaphore.release();
        return false;
    }

    // Nothing may escape into the event loop of the target thread.
    const bool posted = QMetaObject::invokeMethod(
        target,
        [&function, &semaphore] {
            try {
                function();
            } catch (const std::exception& e) {
                FM_TRACE(2, "invokeFunction : %s", e.what());
            } catch (...) {
                FM_TRACE(2, "invokeFunction : unknown exception caught");
            }
            semaphore.release();
        },
        Qt::AutoConnection);
    if (!posted) {
        semaphore.release();
        return false;
    }

    // A short wait between rounds keeps a caller in another thread from spinning
    // a core for as long as the target runs (a modal dialog may stay open for hours).
    while (!semaphore.tryAcquire(1, kWaitBetweenEventRoundsMs))
        QCoreApplication::processEvents();
    semaphore.release();
    return true;
}
