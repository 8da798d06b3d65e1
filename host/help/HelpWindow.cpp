/*
 * Shows a HelpFile in a window with a contents list, a filterable keyword index and a browser. The
 * browser reads every page, stylesheet and picture from the shared HelpFile through help: URLs.
 * List items carry page paths in Qt::UserRole, so clicking or activating one calls showPage.
 * Navigation in the browser feeds back through sourceChanged to select the matching contents row
 * and retitle the window.
 */
#include "HelpWindow.h"

#include <QLineEdit>
#include <QListWidget>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace quintel::help {

namespace {

// Pages are addressed inside the help file, so that links and pictures never reach the disk.
const QString kScheme = QStringLiteral("help");

// "a/b.html" becomes help:/a/b.html; pageOf reverses this by dropping the leading '/', and returns
// empty for any other scheme.
QUrl urlOf(const QString& page)
{
    QUrl url;
    url.setScheme(kScheme);
    url.setPath(QLatin1Char('/') + page);
    return url;
}

QString pageOf(const QUrl& url)
{
    return url.scheme() == kScheme ? url.path().mid(1) : QString();
}

} // namespace

HelpBrowser::HelpBrowser(const HelpFile& file, QWidget* parent)
    : QTextBrowser(parent)
    , file_(file)
{}

// A missing file yields an empty variant, so the browser shows nothing for it; HTML and
// stylesheets are returned as text, pictures as raw bytes.
QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    const QByteArray data = file_.file(pageOf(name));
    if (data.isEmpty())
        return QVariant();
    if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(data);
    return data;
}

// The browser keeps a reference to file_, so when open assigns file_, later loads read the new
// help file.
HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , navigation_(new QTabWidget)
    , contents_(new QListWidget)
    , indexFilter_(new QLineEdit)
    , index_(new QListWidget)
    , browser_(new HelpBrowser(file_))
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(tr("Help"));
    resize(960, 640);

    contents_->setObjectName(QStringLiteral("helpContents"));
    index_->setObjectName(QStringLiteral("helpIndex"));
    indexFilter_->setObjectName(QStringLiteral("helpIndexFilter"));
    indexFilter_->setPlaceholderText(tr("Keyword"));
    browser_->setObjectName(QStringLiteral("helpPage"));

    auto* indexPage = new QWidget;
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexLayout->addWidget(indexFilter_);
    indexLayout->addWidget(index_);
    navigation_->addTab(contents_, tr("Contents"));
    navigation_->addTab(indexPage, tr("Index"));

    auto* splitter = new QSplitter;
    splitter->addWidget(navigation_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ 260, 700 });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);

    const auto showItem = [this](QListWidgetItem* item) {
        if (item)
            showPage(item->data(Qt::UserRole).toString());
    };
    // Both signals are connected, so a single click as well as Return or a double click opens the
    // item's page.
    connect(contents_, &QListWidget::itemActivated, this, showItem);
    connect(contents_, &QListWidget::itemClicked, this, showItem);
    connect(index_, &QListWidget::itemActivated, this, showItem);
    connect(index_, &QListWidget::itemClicked, this, showItem);
    connect(indexFilter_, &QLineEdit::textChanged, this, &HelpWindow::fillIndex);
    // Return opens the current index row, which fillIndex sets to the first matching keyword.
    connect(indexFilter_, &QLineEdit::returnPressed, this, [this, showItem] { showItem(index_->currentItem()); });
    // Escape puts the help away, as it closes a dialog.
    connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, this, &QWidget::close);
    // Links move through the pages; the contents and the title follow.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        const QString page = pageOf(url);
        // If no contents row matches the page, the previous selection stays.
        for (int row = 0; row < contents_->count(); ++row) {
            if (contents_->item(row)->data(Qt::UserRole).toString() == page)
                contents_->setCurrentRow(row);
        }
        setWindowTitle(tr("%1 - Help").arg(browser_->documentTitle()));
    });
}

bool HelpWindow::open(const QString& path)
{
    // Reopening the loaded path does nothing; the file is opened into a local first, so a failure
    // keeps the current help.
    if (path == path_ && !file_.pages().isEmpty())
        return true;
    HelpFile file;
    if (!file.open(path))
        return false;
    file_ = file;
    path_ = path;
    browser_->clear();
    contents_->clear();
    for (const HelpFile::Page& page : file_.pages()) {
        auto* item = new QListWidgetItem(page.title, contents_);
        item->setData(Qt::UserRole, page.name);
    }
    indexFilter_->clear();
    fillIndex(QString());
    return true;
}

void HelpWindow::showContents()
{
    navigation_->setCurrentWidget(contents_);
    // The first page is shown only when nothing is displayed yet, so returning to the contents
    // keeps the reader's place.
    if (browser_->source().isEmpty() && !file_.pages().isEmpty())
        showPage(file_.pages().constFirst().name);
}

bool HelpWindow::showKeyword(const QString& keyword)
{
    const QString page = file_.pageOf(keyword);
    if (page.isEmpty())
        return false;
    showPage(page);
    return true;
}

void HelpWindow::showIndex()
{
    // The index list sits inside the tab's page widget, so the tab is found through its parent.
    navigation_->setCurrentIndex(navigation_->indexOf(index_->parentWidget()));
    indexFilter_->setFocus();
}

void HelpWindow::showPage(const QString& name)
{
    browser_->setSource(urlOf(name));
}

void HelpWindow::fillIndex(const QString& filter)
{
    index_->clear();
    for (const HelpFile::Keyword& entry : file_.index()) {
        // This is a case-insensitive prefix match: "pr" keeps "Print" and "printer", and an empty
        // filter keeps every keyword.
        if (!entry.keyword.startsWith(filter, Qt::CaseInsensitive))
            continue;
        auto* item = new QListWidgetItem(entry.keyword, index_);
        item->setData(Qt::UserRole, entry.page);
    }
    index_->setCurrentRow(0);
}

} // namespace quintel::help
