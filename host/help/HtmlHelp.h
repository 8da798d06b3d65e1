#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

// The help viewer of the host platform, with the types and commands its callers use.
using HWND = void*;
using LPCSTR = const char*;
using UINT = unsigned int;
using BOOL = int;
using DWORD_PTR = std::uintptr_t;

constexpr UINT HH_DISPLAY_TOC = 0x0001;
constexpr UINT HH_KEYWORD_LOOKUP = 0x000D;

struct HH_AKLINK
{
    int cbStruct;
    BOOL fReserved;
    LPCSTR pszKeywords;
    LPCSTR pszUrl;
    LPCSTR pszMsgText;
    LPCSTR pszMsgTitle;
    LPCSTR pszWindow;
    BOOL fIndexOnFail;
};

// Shows a help file (see quintel::help::HelpFile) in the help window: HH_DISPLAY_TOC opens it
// at its contents, HH_KEYWORD_LOOKUP (data: an HH_AKLINK*) at the page of the keyword, or at
// the index when no page has it and fIndexOnFail is set. Gives the help window, or null when
// the file cannot be shown.
HWND HtmlHelpA(HWND caller, LPCSTR file, UINT command, DWORD_PTR data);
HWND GetDesktopWindow();

namespace quintel::help {

struct Request
{
    HWND caller = nullptr;
    std::string file;
    UINT command = 0;
    std::string keyword;
    bool indexOnFail = false;
};

// Every request made so far, for tests.
std::vector<Request> requests();
void clearRequests();
// The help window while it is open, else null.
QWidget* window();

} // namespace quintel::help
