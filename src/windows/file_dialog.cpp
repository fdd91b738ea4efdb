#include "windows/file_dialog.h"
#include "windows/exec_modal.h"

#include <QFile>

namespace vantoli
{

namespace
{

// The file filters, as the dialog lists them. Qt's "*.*" would only match names with a dot, so
// each filter carries the pattern it really uses after its shown description.
constexpr char kAllFilesFilter[] = "All Files (*.*) (*)";
constexpr char kSetFilesFilter[] = "Vantoli Sets(*.vtl) (*.vtl)";

} // namespace

std::optional<std::string> FileDialog::show(QWidget* parent, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog, because only it shows the filters by their descriptions alone.
    dialog.setOptions(
        QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite | QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters({QString::fromLatin1(kAllFilesFilter), QString::fromLatin1(kSetFilesFilter)});
    dialog.selectNameFilter(QString::fromLatin1(kSetFilesFilter));
    if (!m_fileName.isEmpty()) {
        dialog.selectFile(m_fileName);
    }

    std::optional<QString> chosen;
    if (answerer()) {
        chosen = answerer()(dialog);
    } else if (execModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        chosen = dialog.selectedFiles().constFirst();
    }
    if (!chosen || chosen->isEmpty()) {
        return std::nullopt;
    }
    m_fileName = *chosen;
    return QFile::encodeName(*chosen).toStdString();
}

void FileDialog::setAnswerer(Answerer answer)
{
    answerer() = std::move(answer);
}

FileDialog::Answerer& FileDialog::answerer()
{
    static Answerer answer;
    return answer;
}

} // namespace vantoli
