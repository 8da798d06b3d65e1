#pragma once

#include <QWidget>

#include <memory>

namespace quintel::qt {

// The window to which modal dialogs of commands are parented: the active modal
// widget, else the host's main window; null when the host shows no window.
// The pointer does not own the window.
std::shared_ptr<QWidget> getModalParent();

// Centres a window over its parent, else over the host's main window, else on its screen, as
// centerOver does.
void centerToParentAfxWindow(QWidget* window);

// Centres a window over the reference window, or on its own screen without one, and keeps it
// wholly on the screen that holds the reference, made smaller where it does not fit.
void centerOver(QWidget* window, const QWidget* reference);

// How much the window manager's frame adds around the window on each side.
QMargins frameMargins(const QWidget* window);

// The host program registers its main window here.
void setMainWindow(QWidget* window);

// The width a window needs for its title bar to show the title whole beside the bar's
// icon and buttons; a window whose content is narrower than its title has it cut.
int titleBarWidth(const QWidget* window);

} // namespace quintel::qt

namespace quintel::qt {

// The process's own command line, in storage that lives as long as the process,
// with argv[argc] == nullptr, as QApplication needs it.
struct ProcessArguments
{
    int argc = 0;
    char** argv = nullptr;
};
ProcessArguments& processArguments();

// The folder of the host's data (translation catalogues, the demo's content), relative to
// the program's own folder, so that an installed tree keeps working when it is moved.
QString dataFolder();

// Prepares the process for constructing a QApplication: without a display and
// without a chosen platform, selects the offscreen platform instead of aborting.
void preparePlatform();

} // namespace quintel::qt
