#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>

class QDialog;

// Takes a picture of the command's dialog once it has settled: every fixture's
// details have been fetched and no background work is left. Then closes it.
// On request it first selects a fixture by name, and takes a second picture
// with the groups tab shown.
class DialogScreenshot : public QObject
{
    Q_OBJECT

public:
    DialogScreenshot(const QString& file, int fixtures, QObject* parent = nullptr);

    void selectFixture(const QString& name) { fixtureToSelect_ = name; }
    void alsoTakeGroupsTab(const QString& file) { groupsFile_ = file; }

    // True once the picture was written.
    bool written() const { return written_; }
    QString error() const { return error_; }

private:
    void poll();
    bool takePictures(QDialog* dialog);

    QString file_;
    QString fixtureToSelect_;
    QString groupsFile_;
    int fixtures_;
    std::shared_ptr<std::atomic<int>> detailRuns_;
    QTimer timer_;
    int polls_ = 0;
    // Polls in a row that found the dialog settled.
    int settledPolls_ = 0;
    bool written_ = false;
    QString error_;
};
