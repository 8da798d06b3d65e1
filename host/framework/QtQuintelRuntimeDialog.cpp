/*
 * Gives command dialogs a QDialog base that takes Qt's parent and window flags.
 */
#include "QtQuintelRuntimeDialog.h"

QtQuintelRuntimeDialog::QtQuintelRuntimeDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{}
