#include "ViewNotice.h"

#include <QAbstractItemView>
#include <QVBoxLayout>

ViewNotice::ViewNotice(const QString& objectName, QAbstractItemView* view)
    : QLabel(view->viewport())
{
    setObjectName(objectName);
    setAlignment(Qt::AlignCenter);
    // A search text of any length: the words wrap rather than widen the view.
    setWordWrap(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    QLayout* layout = view->viewport()->layout();
    if (!layout)
        layout = new QVBoxLayout(view->viewport());
    layout->addWidget(this);
}
