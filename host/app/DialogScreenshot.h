#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>

// Takes a picture of the command's dialog once it has settled: every fixture's
// details have been fetched and no background work is left. Then closes it.
class DialogScreenshot : public QObject
{
    Q_OBJECT

public:
    DialogScreenshot(const QString& file, int fixtures, QObject* parent = nullptr);

    // True once the picture was written.
    bool written() const { return written_; }
    QString error() const { return error_; }

private:
    void poll();

    QString file_;
    int fixtures_;
    std::shared_ptr<std::atomic<int>> detailRuns_;
    QTimer timer_;
    int polls_ = 0;
    bool written_ = false;
    QString error_;
};
