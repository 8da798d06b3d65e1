// Runs in a process that has no Qt application object and no display, as a host
// without Qt would: the first call creates the application, later calls reuse it.
#include "InvokeFunction.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main()
{
    int failed = 0;
    auto check = [&failed](bool condition, const char* what) {
        std::printf("%s: %s\n", condition ? "PASS" : "FAIL", what);
        failed += condition ? 0 : 1;
    };

    check(QCoreApplication::instance() == nullptr, "no application object at start");
    QThread* ranIn = nullptr;
    check(invokeFunction([&] { ranIn = QThread::currentThread(); }, nullptr), "first call ran");
    QCoreApplication* created = QCoreApplication::instance();
    check(created != nullptr, "an application object was created");
    check(ranIn == QThread::currentThread(), "the callable ran in the application's thread");
    check(invokeFunction([] {}, nullptr), "second call ran");
    check(QCoreApplication::instance() == created, "the second call reused the application object");
    std::printf("%d passed, %d failed\n", 6 - failed, failed);
    return failed == 0 ? 0 : 1;
}
