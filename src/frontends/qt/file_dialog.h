#pragma once

#include <QFileDialog>
#include <QString>

#include "app/front_end.h"

#include <functional>
#include <optional>
#include <string>

namespace vantoli
{

// The open and save dialogs of Load Set and Save Set, as the window's rules ask for them: their
// filters, the name offered. No overwrite question, no test that the file exists, no extension added.
class FileDialog
{
public:
    // The chosen file's path as bytes; nothing on Cancel.
    static std::optional<std::string> show(QWidget* parent, const SetFileDialog& request);

    // Test hook: while set, a dialog is handed, fully set up, to `answer` instead of being shown. The
    // answer is the chosen file, or nothing for Cancel.
    using Answerer = std::function<std::optional<QString>(QFileDialog& dialog)>;
    static void setAnswerer(Answerer answer);

private:
    static Answerer& answerer();
};

// Shows `dialog`, or hands it to `answerer` where a test set one, and gives the chosen path's bytes;
// nothing on Cancel.
std::optional<std::string> ChosenPath(QFileDialog& dialog, const FileDialog::Answerer& answerer);

} // namespace vantoli
