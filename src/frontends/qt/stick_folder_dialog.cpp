/*
 * Sets up a QFileDialog that takes folders only and leaves the rest to ChosenPath(), which also
 * gets the one static answerer that setAnswerer() replaces.
 */
#include "frontends/qt/stick_folder_dialog.h"
#include "frontends/qt/file_dialog.h"

namespace vantoli
{

std::optional<std::string> StickFolderDialog::show(QWidget* parent, std::string_view title)
{
    QFileDialog dialog(parent, QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return ChosenPath(dialog, answerer());
}

void StickFolderDialog::setAnswerer(Answerer answer)
{
    answerer() = std::move(answer);
}

StickFolderDialog::Answerer& StickFolderDialog::answerer()
{
    static Answerer answer;
    return answer;
}

} // namespace vantoli
