#include "DialogScreenshot.h"

#include "QuintaskExec.h"

#include <QApplication>
#include <QDialog>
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
    if (!dialog || *detailRuns_ < fixtures_ || QThreadPool::globalInstance()->activeThreadCount() > 0)
        return;
    timer_.stop();
    QCoreApplication::processEvents();
    if (dialog->grab().save(file_))
        written_ = true;
    else
        error_ = tr("Could not write %1.").arg(file_);
    dialog->reject();
}
