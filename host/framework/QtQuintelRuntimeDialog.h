#pragma once

#include <QDialog>

// Base of the dialogs that commands open over the host window.
class QtQuintelRuntimeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QtQuintelRuntimeDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
};
