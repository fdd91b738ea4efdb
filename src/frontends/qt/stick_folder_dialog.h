#pragma once

#include <QFileDialog>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantoli
{

// The stick window's folder chooser: a folder to search or leave out, or the folder to fill.
class StickFolderDialog
{
public:
    // The chosen folder's path as bytes; nothing on Cancel.
    static std::optional<std::string> show(QWidget* parent, std::string_view title);

    // Test hook: while set, the dialog is handed, set up, to `answer` instead of being shown.
    using Answerer = std::function<std::optional<QString>(QFileDialog& dialog)>; // as FileDialog's
    static void setAnswerer(Answerer answer);

private:
    static Answerer& answerer();
};

} // namespace vantoli
