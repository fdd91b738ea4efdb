#pragma once

#include <QFileDialog>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace vantoli
{

// The open and save dialogs of Load Set and Save Set. No overwrite question, no test that the file
// exists, no extension added; the last file chosen is offered the next time, in either dialog.
class FileDialog
{
public:
    // The chosen file's path as bytes; nothing on Cancel.
    std::optional<std::string> showOpen(QWidget* parent) { return show(parent, QFileDialog::AcceptOpen); }
    std::optional<std::string> showSave(QWidget* parent) { return show(parent, QFileDialog::AcceptSave); }

    // Test hook: while set, a dialog is handed, fully set up, to `answer` instead of being shown. The
    // answer is the chosen file, or nothing for Cancel.
    using Answerer = std::function<std::optional<QString>(QFileDialog& dialog)>;
    static void setAnswerer(Answerer answer);

private:
    std::optional<std::string> show(QWidget* parent, QFileDialog::AcceptMode mode);
    static Answerer& answerer();

    QString m_fileName;
};

} // namespace vantoli
