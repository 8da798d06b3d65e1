#pragma once

#include "HelpFile.h"

#include <QTextBrowser>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;

namespace quintel::help {

// Shows the pages of a help file, with their links and pictures, from the file itself.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit HelpBrowser(const HelpFile& file, QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    const HelpFile& file_;
};

// The help viewer's window: the contents and the index of a help file beside its pages.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Reads the help file, unless it is the one shown; false when it holds no page.
    bool open(const QString& path);
    QString path() const { return path_; }
    // Shows the contents, and the first page unless a page is shown.
    void showContents();
    // Shows the page of a keyword; false when no page has it.
    bool showKeyword(const QString& keyword);
    void showIndex();

private:
    void showPage(const QString& name);
    void fillIndex(const QString& filter);

    HelpFile file_;
    QString path_;
    QTabWidget* navigation_;
    QListWidget* contents_;
    QLineEdit* indexFilter_;
    QListWidget* index_;
    HelpBrowser* browser_;
};

} // namespace quintel::help
