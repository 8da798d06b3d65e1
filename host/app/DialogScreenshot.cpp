#include "DialogScreenshot.h"

#include "QuintaskExec.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <QThreadPool>
#include <QWidget>

namespace {

constexpr int kPollMs = 50;
constexpr int kGiveUpAfterPolls = 20 * 60 * 1000 / kPollMs;

} // namespace

DialogScreenshot::DialogScreenshot(const QString& file, int fixtures, QObject* parent)
    : QObject(parent)
    , file_(file)
    , fixtures_(fixtures)
    , detailRuns_(std::make_shared<std::atomic<int>>(0))
{
    // Count the detail runs (the first of the three runs per fixture) as the command answers them.
    const quintel::exec::Command getInfo = quintel::exec::findCommand("GET FIXTURE INFO");
    quintel::exec::registerCommand("GET FIXTURE INFO", [getInfo, runs = detailRuns_](quintel::exec::Call& call) {
        getInfo(call);
        if (call.has("&FACTORY_ID"))
            ++*runs;
    });
    connect(&timer_, &QTimer::timeout, this, &DialogScreenshot::poll);
    timer_.start(kPollMs);
}

void DialogScreenshot::poll()
{
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (++polls_ > kGiveUpAfterPolls) {
        error_ = tr("The dialog did not settle in time.");
        timer_.stop();
        if (dialog)
            dialog->reject();
        return;
    }
    // The answers reach the lists a pass of the event loop later, and the group
    // tree is read after them and fills in and opens up over several passes; the
    // dialog hides its loading label once the tree is there. One poll more lets
    // the tree open up.
    const auto* list =
        dialog ? dialog->findChild<QAbstractItemView*>(QStringLiteral("listViewAvailableFixtures")) : nullptr;
    const auto* groupsLoading = dialog ? dialog->findChild<QWidget*>(QStringLiteral("labelGroupsLoading")) : nullptr;
    const bool listed = !list || list->model()->rowCount() >= fixtures_;
    const bool treeRead = !groupsLoading || groupsLoading->isHidden();
    const bool settled = dialog && *detailRuns_ >= fixtures_ && QThreadPool::globalInstance()->activeThreadCount() == 0
        && listed && treeRead;
    settledPolls_ = settled ? settledPolls_ + 1 : 0;
    if (settledPolls_ < 2)
        return;
    timer_.stop();
    written_ = takePictures(dialog);
    dialog->reject();
}

bool DialogScreenshot::takePictures(QDialog* dialog)
{
    if (!fixtureToSelect_.isEmpty()) {
        auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listViewAvailableFixtures"));
        const QModelIndexList found = list
            ? list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, fixtureToSelect_, 1, Qt::MatchExactly)
            : QModelIndexList();
        if (found.isEmpty()) {
            error_ = tr("There is no fixture \"%1\".").arg(fixtureToSelect_);
            return false;
        }
        list->setCurrentIndex(found.constFirst());
        list->scrollTo(found.constFirst(), QAbstractItemView::PositionAtCenter);
        // The fixture's picture is read in the background.
        QThreadPool::globalInstance()->waitForDone();
    }
    QCoreApplication::processEvents();
    if (!dialog->grab().save(file_)) {
        error_ = tr("Could not write %1.").arg(file_);
        return false;
    }
    if (groupsFile_.isEmpty())
        return true;
    auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    if (!tabs || tabs->count() < 2) {
        error_ = tr("The dialog has no groups tab.");
        return false;
    }
    tabs->setCurrentIndex(1);
    QCoreApplication::processEvents();
    if (!dialog->grab().save(groupsFile_)) {
        error_ = tr("Could not write %1.").arg(groupsFile_);
        return false;
    }
    return true;
}
