#pragma once

#include <QDialog>
#include <QWidget>

namespace vantoli
{

// Shows `dialog` modally, then hands the keyboard back to the window it was shown over: without a
// window manager nobody else does, and keys would reach no window at all.
inline int execModal(QDialog& dialog)
{
    const int result = dialog.exec();
    if (QWidget* owner = dialog.parentWidget()) {
        owner->window()->activateWindow();
    }
    return result;
}

} // namespace vantoli
