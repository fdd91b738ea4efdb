#include "frontends/qt/stick_folder_dialog.h"
#include "frontends/qt/exec_modal.h"

#include <QFile>

namespace vantoli
{

std::optional<std::string> StickFolderDialog::show(QWidget* parent, std::string_view title)
{
    QFileDialog dialog(parent, QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    std::optional<QString> chosen;
    if (answerer()) {
        chosen = answerer()(dialog);
    } else if (execModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        chosen = dialog.selectedFiles().constFirst();
    }
    if (!chosen || chosen->isEmpty()) {
        return std::nullopt;
    }
    return QFile::encodeName(*chosen).toStdString();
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
