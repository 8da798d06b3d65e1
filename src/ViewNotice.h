#pragma once

#include <QLabel>

class QAbstractItemView;

// A few words in the middle of an item view, in place of rows it cannot show: the rows are
// still on their way, or a search has found none. Hidden until shown; clicks go through to the
// view.
class ViewNotice : public QLabel
{
    Q_OBJECT

public:
    ViewNotice(const QString& objectName, QAbstractItemView* view);
};
