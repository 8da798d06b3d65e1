#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

// A labelled text field with a browse button that picks a file below the
// folder of a user path kind (see Quinteluser_GetAbsolutPath).
class QEditString : public QWidget
{
    Q_OBJECT

public:
    // `mustExist`: browse for an existing file to open rather than a file to save.
    QEditString(const QString& label, const QString& filter, bool mustExist, int pathKind, QWidget* parent = nullptr);

    QLineEdit* getLineEdit() const;
    // Sets the text as the program's, not the user's: the line edit stays unmodified.
    void setText(const QString& text);
    // Larger controls for finger use.
    void setTouchScreenMode(bool enabled);

private:
    void browse();

    QString filter_;
    bool mustExist_;
    int pathKind_;
    QLabel* label_;
    QLineEdit* lineEdit_;
    QToolButton* browseButton_;
};
