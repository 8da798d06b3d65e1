#pragma once

// What the fixture manager's dialog gives the pages it is made of: the one error box, the
// controls gated by the user's rights, the confirmations and the structure of elements. A page
// knows its dialog only through this, so that it can be read and changed on its own.

#include "UserControl.h"

#include <QKeySequence>
#include <QList>
#include <QString>

#include <exception>
#include <string>
#include <utility>

class QAbstractButton;
class QAction;
class QPoint;
class QShortcut;
class QWidget;

class PageSupport
{
public:
    // The explanation, then the exception's text.
    virtual void showError(const std::exception& exception, const QString& additionalText) = 0;
    // Enables the widget only if the user's permission for it allows; a refusal
    // is explained once at the end of its tool tip.
    virtual void setWidgetEnabled(QWidget* widget, bool enabled) = 0;
    // From now on the widget is enabled only for a user with the permission.
    virtual void gate(QWidget* widget, UserControl::Permission permission) = 0;
    // A key of the whole window that clicks the button while the tab is shown, so that another
    // tab may give the same key to a button of its own.
    virtual QShortcut* tabShortcut(const QKeySequence& key, QWidget* tab, QAbstractButton* button) = 0;
    // Adds the keys that work the widget to its tool tip.
    virtual void nameShortcuts(QWidget* widget, const QList<QKeySequence>& keys) = 0;
    virtual bool confirmDeletion(const QString& question) = 0;
    // The context menu of an element, or of a filter, whose structure is the elements it
    // selects; the element's own actions come first.
    virtual void showItemStructureMenu(const QPoint& position, const QString& id, const QList<QAction*>& actions) = 0;
    virtual void showFilterStructureMenu(const QPoint& position, const std::pair<std::string, std::string>& filter) = 0;
    virtual void showInspection(const QString& id) = 0;

protected:
    ~PageSupport() = default;
};
