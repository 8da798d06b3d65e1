#include "HtmlHelp.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMutex>
#include <QUrl>

namespace {

struct State
{
    QMutex mutex;
    std::vector<quintel::help::Request> requests;
    bool openWithDesktop = false;
};

State& state()
{
    static State instance;
    return instance;
}

// Stands for the one help window the viewer keeps.
int helpWindow;
int desktopWindow;

} // namespace

HWND HtmlHelpA(HWND caller, LPCSTR file, UINT command, DWORD_PTR data)
{
    quintel::help::Request request { caller, file ? file : "", command, {}, false };
    if (command == HH_KEYWORD_LOOKUP && data) {
        const auto* link = reinterpret_cast<const HH_AKLINK*>(data);
        request.keyword = link->pszKeywords ? link->pszKeywords : "";
        request.indexOnFail = link->fIndexOnFail != 0;
    }
    bool openWithDesktop = false;
    {
        QMutexLocker locker(&state().mutex);
        state().requests.push_back(request);
        openWithDesktop = state().openWithDesktop;
    }
    const QString path = QString::fromLocal8Bit(request.file.c_str());
    if (!QFileInfo(path).isFile())
        return nullptr;
    if (command == HH_DISPLAY_TOC && openWithDesktop)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return &helpWindow;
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

void setOpenWithDesktop(bool enabled)
{
    QMutexLocker locker(&state().mutex);
    state().openWithDesktop = enabled;
}

} // namespace quintel::help
