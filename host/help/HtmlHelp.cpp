#include "HtmlHelp.h"

#include "HelpWindow.h"
#include "QuintelQt.h"

#include <QApplication>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QWindow>

namespace {

struct State
{
    QMutex mutex;
    std::vector<quintel::help::Request> requests;
};

State& state()
{
    static State instance;
    return instance;
}

// The one help window of the viewer; it goes when the user closes it.
QPointer<quintel::help::HelpWindow> helpWindow;
int desktopWindow;

// The window showing the file, made or reused; null when the file holds no page or there is no
// GUI thread to show it in.
quintel::help::HelpWindow* windowFor(const QString& path)
{
    const auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application || QThread::currentThread() != application->thread())
        return nullptr;
    const bool opening = !helpWindow;
    auto* window = opening ? new quintel::help::HelpWindow : helpWindow.data();
    if (!window->open(path)) {
        if (opening)
            delete window;
        return nullptr;
    }
    helpWindow = window;
    helpWindow->setAttribute(Qt::WA_DeleteOnClose);
    // Help is read beside the dialog that asked for it: a window that belongs to the modal
    // dialog is not blocked by it. It opens over that dialog, wholly on its screen; once open,
    // it stays where the user has put it.
    QWidget* modal = QApplication::activeModalWidget();
    if (opening)
        quintel::qt::centerOver(helpWindow, modal ? modal->window() : nullptr);
    helpWindow->winId();
    if (modal)
        helpWindow->windowHandle()->setTransientParent(modal->window()->windowHandle());
    helpWindow->show();
    helpWindow->raise();
    helpWindow->activateWindow();
    return helpWindow;
}

} // namespace

HWND HtmlHelpA(HWND caller, LPCSTR file, UINT command, DWORD_PTR data)
{
    quintel::help::Request request { caller, file ? file : "", command, {}, false };
    if (command == HH_KEYWORD_LOOKUP && data) {
        const auto* link = reinterpret_cast<const HH_AKLINK*>(data);
        request.keyword = link->pszKeywords ? link->pszKeywords : "";
        request.indexOnFail = link->fIndexOnFail != 0;
    }
    {
        QMutexLocker locker(&state().mutex);
        state().requests.push_back(request);
    }
    if (command != HH_DISPLAY_TOC && command != HH_KEYWORD_LOOKUP)
        return nullptr;
    quintel::help::HelpWindow* window = windowFor(QString::fromLocal8Bit(request.file.c_str()));
    if (!window)
        return nullptr;
    if (command == HH_DISPLAY_TOC)
        window->showContents();
    else if (!window->showKeyword(QString::fromLocal8Bit(request.keyword.c_str())) && request.indexOnFail)
        window->showIndex();
    return window;
}

HWND GetDesktopWindow()
{
    return &desktopWindow;
}

namespace quintel::help {

std::vector<Request> requests()
{
    QMutexLocker locker(&state().mutex);
    return state().requests;
}

void clearRequests()
{
    QMutexLocker locker(&state().mutex);
    state().requests.clear();
}

QWidget* window()
{
    return helpWindow;
}

} // namespace quintel::help
