#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// Opens a help file: HH_DISPLAY_TOC gives the help window, or null when the file
// cannot be shown; HH_KEYWORD_LOOKUP takes an HH_AKLINK* as data.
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
// Whether HH_DISPLAY_TOC also opens the file with the desktop's viewer (off by default).
void setOpenWithDesktop(bool enabled);

} // namespace quintel::help
